#pragma once
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>

#include "TandrilSource.h"
#include "orvane/media/MediaWriter.h"

class QAction;
class QWidget;

namespace orvanevideo {

class TFrameTap;
class TLiveRecorder;
class TVideoFrame;

// A live window's "Record" (checkable, Ctrl+R, in the picture's context menu): records the
// frames its worker fetches into "<display name> <yyyy-MM-dd HH-mm-ss>.mkv" in the user's videos
// folder until toggled off or the window closes. No dialog: an operator who presses Record wants
// the picture on show recorded now, not a question first. While recording the picture carries a
// red "REC" and the running length. A recording that cannot start, or that ends by itself (disk
// full, a failed write), says why in a message box. UI thread only.
class TRecordAction final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TRecordAction)

public:
    TRecordAction(QWidget* window, TVideoFrame* frame, std::shared_ptr<TFrameTap> tap);
    // Closes a recording under way properly.
    ~TRecordAction() override;

    // Before recording: the source recorded (its name, moniker and server are kept, no login).
    void SetSource(const TTandrilSource& source);
    // The folder new recordings go to; by default the user's videos folder (made when missing).
    void SetFolder(const QString& folder) { m_folder = folder; }
    const QString& Folder() const { return m_folder; }

    QAction* Action() const { return m_action; }
    bool Recording() const { return m_recorder != nullptr; }
    // The recording under way, else the last one made (empty before the first).
    const QString& FilePath() const { return m_filePath; }

    // What the action does when checked and unchecked; the action follows.
    void Start();
    void Stop();

private:
    void Toggled(bool on);
    void EndedByItself(std::uint64_t recording, const orvane::media::RecordingSummary& summary);
    void ShowMark();
    void SetChecked(bool on);
    void CloseFile();
    void ShowError(const QString& text);

    QWidget* m_window;
    TVideoFrame* m_frame;
    std::shared_ptr<TFrameTap> m_tap;
    QAction* m_action = nullptr;
    orvane::media::RecordingInfo m_info; // what every recording of this window says it holds
    QString m_name;                       // the source's display name; empty before SetSource
    QString m_folder;
    QString m_filePath;
    std::shared_ptr<TLiveRecorder> m_recorder;
    std::uint64_t m_recordings = 0; // numbers each recording, so a late end names its own
    QTimer m_markTimer;
};

} // namespace orvanevideo
