#pragma once
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QDateTime;
class QKeySequence;
class QWidget;

namespace orvanevideo {

class TPlaybackWorker;
class TVideoFrame;

// The operator's actions on a viewer window's picture, in the picture's context menu and on
// keys: save the frame on show as received (Ctrl+S), copy the picture (Ctrl+C), the info overlay
// (I) and, for playback, pause (Space) and single steps (Right, Left). Nothing changes until the
// user asks. UI thread only.
class TFrameActions final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrameActions)

public:
    // window: whose keys these are; `windowWide` makes them work anywhere in it, otherwise only
    // while the picture has the focus (a click gives it). proposedName: the file name a save
    // proposes, without folder.
    TFrameActions(QWidget* window, TVideoFrame* frame, bool windowWide, std::function<QString()> proposedName);

    // Adds pause and steps for the worker `worker()` returns (none: the actions do nothing).
    void AddPlayback(std::function<TPlaybackWorker*()> worker);

    // Writes the frame's received bytes unchanged; false with a reason when there is no frame
    // or the file cannot be written.
    bool SaveFrameTo(const QString& path, QString* error) const;
    QString ProposedFileName() const { return m_proposedName(); }
    void SaveFrame();
    void CopyPicture();
    void TogglePause();
    void StepFrame(int delta);

    // "<name> <yyyy-MM-dd HH-mm-ss>[ <suffix>].jpg", with what no file name may hold replaced.
    static QString FileName(const QString& name, const QDateTime& time, const QString& suffix = {});

private:
    QAction* AddAction(const QString& text, const QKeySequence& keys);

    QWidget* m_window;
    TVideoFrame* m_frame;
    bool m_windowWide;
    std::function<QString()> m_proposedName;
    std::function<TPlaybackWorker*()> m_worker;
    QAction* m_pause = nullptr;
};

} // namespace orvanevideo
