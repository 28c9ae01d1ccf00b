#pragma once
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

#include "PlaybackWorker.h"
#include "TandrilSource.h"
#include "orvane/XmlDocument.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvanevideo {

class TArchiveDatePicker;
class TArchiveForm;
class TFrameActions;
class TRangeExportAction;
class TVideoFrame;

// The playback worker: asks for a range's frames one by one through one client (5000 ms read
// time-out); every request names the range's begin and how many frames have been shown.
class TArchiveCaptureThread final : public TPlaybackWorker {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TArchiveCaptureThread)

public:
    TArchiveCaptureThread(TArchiveForm* form, std::shared_ptr<const orvane::qt::SharedSize> area);

    static constexpr int kReadTimeoutMs = 5000;

    // Starts playing from the range's first frame; `address` runs up to and including "&skip=",
    // the number of frames shown so far completes it.
    void Start(std::string address);
};

// The archive window of one archive source: lists the recorded ranges of a period and plays a
// chosen range back. Owned by the main window; a closed window hides, stops its worker and
// deletes itself once every worker it started (current or replaced) has ended.
class TArchiveForm final : public QWidget, public IFrameView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TArchiveForm)

public:
    explicit TArchiveForm(QWidget* owner);
    ~TArchiveForm() override;

    void SetSource(const TTandrilSource& source);

    void BuildButtonClick();
    void ShowButtonClick();

    TArchiveCaptureThread* CurrentWorker() const { return m_worker; }

    void ShowStatusText(const QString& text) override;
    void ShowFrame(const QImage& picture, std::string& bytes, std::int32_t frame) override;
    TFrameActions* Actions() const { return m_actions; }
    TRangeExportAction* Export() const { return m_export; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void ParseRanges(const orvane::XmlNode& root);
    void RangesListViewSelectItem(QTreeWidgetItem* item, bool selected);
    void RangesListViewDeletion(QTreeWidgetItem* item);
    void SelectionChanged();
    void ClearRanges();
    void SetStatus(const QString& text);
    void WorkerFinished(TArchiveCaptureThread* worker);
    void ReleaseWhenIdle();

    TVideoFrame* VideoFrame = nullptr;
    QStatusBar* StatusBar = nullptr;
    QGroupBox* RangesGroupBox = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    TArchiveDatePicker* FromDateTimePicker = nullptr;
    TArchiveDatePicker* ToDateTimePicker = nullptr;
    QComboBox* AsComboBox = nullptr;
    QPushButton* BuildButton = nullptr;
    QLineEdit* TimeoutEdit = nullptr;
    QPushButton* ShowButton = nullptr;
    QTreeWidget* RangesListView = nullptr;

    std::unique_ptr<TTandrilSource> m_source;
    TArchiveCaptureThread* m_worker = nullptr; // current worker; all workers are child objects
    TFrameActions* m_actions = nullptr;
    TRangeExportAction* m_export = nullptr;
    std::int64_t m_playBegin = 0;     // the range being played (none before the first)
    bool m_played = false;
    std::int32_t m_shownFrame = 0;    // its frame on show
    bool m_closed = false;
    bool m_destroying = false;
};

} // namespace orvanevideo
