/*
 * Lists the recorded ranges of a chosen period and plays one of them back. Build asks the server
 * on the UI thread and ParseRanges fills the list; the selected row's begin then serves both
 * playback and export. Show range starts a new worker thread, which is given this window as its
 * view. Closing only asks the worker to stop, and the window goes after the last one has finished;
 * the destructor, in contrast, waits for them.
 */
#include "UArchiveForm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTreeWidget>

#include <exception>
#include <limits>
#include <optional>

#include "ArchiveDatePicker.h"
#include "ArchiveExportJob.h"
#include "ArchiveDateText.h"
#include "ArchiveUrls.h"
#include "FrameActions.h"
#include "VideoFrame.h"
#include "orvane/ArchiveTime.h"
#include "orvane/ContentType.h"
#include "orvane/Error.h"
#include "orvane/HttpClient.h"
#include "orvane/Numbers.h"
#include "orvane/RangesDocument.h"
#include "orvane/qt/AnsiText.h"
#include "orvane/qt/WindowsFonts.h"
#include "orvane/qt/UiHandOver.h"

namespace orvanevideo {

namespace {

// A range row owns the range's begin exactly as the server sent it.
class TRangeRow final : public QTreeWidgetItem {
public:
    // Passing the list as parent appends the row at once and makes the list its owner.
    explicit TRangeRow(QTreeWidget* list) : QTreeWidgetItem(list) {}
    // Empty until ParseRanges sets it; the show button is enabled only for a row that has a value
    // here.
    std::optional<std::int64_t> Begin;
};

// The cast is unchecked. It holds because ParseRanges is the one place that adds rows, and it adds
// nothing but TRangeRow.
TRangeRow* rangeRow(QTreeWidgetItem* item)
{
    return static_cast<TRangeRow*>(item);
}

constexpr int kStatusHeight = 19;
// The picture keeps this width at the right edge. At the initial width it starts at 1041 - 594 =
// 447, just clear of the list, which ends at 8 + 433 = 441.
constexpr int kFrameWidth = 594;

} // namespace

// ---- the playback worker ----

TArchiveCaptureThread::TArchiveCaptureThread(TArchiveForm* form, std::shared_ptr<const orvane::qt::SharedSize> area)
    : TPlaybackWorker(form, form, std::move(area), kReadTimeoutMs)
{
}

void TArchiveCaptureThread::Start(std::string address)
{
    StartPlayback(std::move(address));
}

// ---- the window ----

TArchiveForm::TArchiveForm(QWidget* owner) : QWidget(owner, Qt::Window)
{
    FormCreate();
}

TArchiveForm::~TArchiveForm()
{
    // Must come before the wait: the wait serves events, so WorkerFinished may run during it, and
    // ReleaseWhenIdle must not queue the deletion of a window already being destroyed.
    m_destroying = true;
    // Searching the children also finds replaced workers that m_worker no longer points to. They
    // hold a pointer to this window and must end before its members go.
    orvane::qt::stopAndWaitServingEvents(findChildren<orvane::qt::Worker*>());
}

void TArchiveForm::FormCreate()
{
    setObjectName(QStringLiteral("ArchiveForm"));
    setWindowTitle(QStringLiteral("ArchiveForm"));
    QFont font = orvane::qt::WindowsFont(QStringLiteral("Times New Roman"));
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);
    // No child widget exists yet. Qt holds back the resize event of a hidden widget until it is
    // shown, so resizeEvent finds the picture, the list and the status bar in place.
    resize(1041, 466);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    VideoFrame = new TVideoFrame(this);
    VideoFrame->setObjectName(QStringLiteral("VideoFrame"));
    VideoFrame->setAccessibleName(QStringLiteral("Video"));
    // The keys work while the picture has the focus, so the list and the fields keep theirs.
    m_actions = new TFrameActions(this, VideoFrame, false, [this] {
        // Read at the moment of the call, so the name follows the range and frame then on show;
        // the begin is taken as UTC milliseconds since 1970.
        return TFrameActions::FileName(windowTitle(),
                                       QDateTime::fromMSecsSinceEpoch(m_playBegin, Qt::UTC),
                                       QStringLiteral("frame %1").arg(m_shownFrame));
    });
    // A getter and not the pointer itself, since ShowButtonClick replaces the worker and
    // WorkerFinished clears it.
    m_actions->AddPlayback([this] { return m_worker; });
    // The range selected in the list, else the one played last.
    m_export = new TRangeExportAction(
        this, VideoFrame,
        [this]() -> std::optional<TRangeExportAction::Range> {
            // The source is also gone once the window is closed, so a closed window offers nothing
            // to export.
            if (!m_source)
                return std::nullopt;
            std::optional<std::int64_t> begin;
            if (const QList<QTreeWidgetItem*> selected = RangesListView->selectedItems(); !selected.isEmpty())
                begin = rangeRow(selected.first())->Begin;
            // m_played tells a real begin from the initial 0 of m_playBegin, which would otherwise
            // pass for a range.
            if (!begin && m_played)
                begin = m_playBegin;
            if (!begin)
                return std::nullopt;
            return TRangeExportAction::Range{*m_source, *begin};
        },
        &MakeArchiveExportJob);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);

    RangesGroupBox = new QGroupBox(QStringLiteral("Ranges"), this);
    RangesGroupBox->setObjectName(QStringLiteral("RangesGroupBox"));
    RangesGroupBox->setAccessibleName(QStringLiteral("Ranges"));
    RangesGroupBox->setGeometry(6, 1, 435, 120);

    const auto label = [&](const char* name, const QString& text, int x, int y) {
        auto* l = new QLabel(text, RangesGroupBox);
        l->setObjectName(QString::fromLatin1(name));
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    Label1 = label("Label1", QStringLiteral("From"), 14, 20);
    Label2 = label("Label2", QStringLiteral("To"), 14, 43);
    Label3 = label("Label3", QStringLiteral("As"), 214, 19);
    Label4 = label("Label4", QStringLiteral("Timeout(ms)"), 214, 44);

    // Left untouched, the two pickers span 16:19:28.518 to 16:20:56.894 of the same day, that is
    // 88.376 seconds.
    FromDateTimePicker = new TArchiveDatePicker(QTime(16, 19, 28, 518), RangesGroupBox);
    FromDateTimePicker->setObjectName(QStringLiteral("FromDateTimePicker"));
    FromDateTimePicker->setAccessibleName(QStringLiteral("From"));
    FromDateTimePicker->setGeometry(64, 16, 145, 23);
    Label1->setBuddy(FromDateTimePicker);
    ToDateTimePicker = new TArchiveDatePicker(QTime(16, 20, 56, 894), RangesGroupBox);
    ToDateTimePicker->setObjectName(QStringLiteral("ToDateTimePicker"));
    ToDateTimePicker->setAccessibleName(QStringLiteral("To"));
    ToDateTimePicker->setGeometry(64, 40, 145, 23);
    Label2->setBuddy(ToDateTimePicker);

    AsComboBox = new QComboBox(RangesGroupBox);
    AsComboBox->setObjectName(QStringLiteral("AsComboBox"));
    AsComboBox->setAccessibleName(QStringLiteral("As"));
    // BuildButtonClick goes by position: index 0 is Hours and anything else Minutes, so the order
    // of these entries matters.
    AsComboBox->addItems({QStringLiteral("Hours"), QStringLiteral("Minutes")});
    AsComboBox->setCurrentIndex(0);
    AsComboBox->setGeometry(288, 16, 137, 22);
    Label3->setBuddy(AsComboBox);

    // Applies to the ranges request only; playback has its own kReadTimeoutMs.
    TimeoutEdit = new QLineEdit(QStringLiteral("60000"), RangesGroupBox);
    TimeoutEdit->setObjectName(QStringLiteral("TimeoutEdit"));
    TimeoutEdit->setAccessibleName(QStringLiteral("Timeout(ms)"));
    TimeoutEdit->setGeometry(288, 40, 137, 23);
    Label4->setBuddy(TimeoutEdit);

    BuildButton = new QPushButton(QStringLiteral("Build"), RangesGroupBox);
    BuildButton->setObjectName(QStringLiteral("BuildButton"));
    BuildButton->setAccessibleName(QStringLiteral("Build"));
    BuildButton->setGeometry(8, 77, 201, 29);

    // A child of the window itself, lying over the group box beside "Build".
    ShowButton = new QPushButton(QStringLiteral("Show range"), this);
    ShowButton->setObjectName(QStringLiteral("ShowButton"));
    ShowButton->setAccessibleName(QStringLiteral("Show range"));
    ShowButton->setGeometry(227, 78, 206, 29);
    ShowButton->setEnabled(false);
    // The two siblings overlap, so the button has to lie above the group box to be seen and to
    // receive clicks.
    ShowButton->raise();

    RangesListView = new QTreeWidget(this);
    RangesListView->setObjectName(QStringLiteral("RangesListView"));
    RangesListView->setAccessibleName(QStringLiteral("Recorded ranges"));
    RangesListView->setColumnCount(2);
    RangesListView->setHeaderLabels({QStringLiteral("From"), QStringLiteral("To")});
    RangesListView->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    RangesListView->setRootIsDecorated(false);
    RangesListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With single selection, selectedItems() holds at most one row, which is why its first entry
    // can stand for the choice.
    RangesListView->setSelectionMode(QAbstractItemView::SingleSelection);
    RangesListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RangesListView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    RangesListView->header()->setStretchLastSection(false);

    // Today's date in both pickers; each keeps its own time of day.
    FromDateTimePicker->setDate(QDate::currentDate());
    ToDateTimePicker->setDate(QDate::currentDate());

    connect(BuildButton, &QPushButton::clicked, this, &TArchiveForm::BuildButtonClick);
    connect(ShowButton, &QPushButton::clicked, this, &TArchiveForm::ShowButtonClick);
    connect(RangesListView, &QTreeWidget::itemSelectionChanged, this, &TArchiveForm::SelectionChanged);
}

void TArchiveForm::resizeEvent(QResizeEvent* /*event*/)
{
    // At the initial height of 466 the picture gets 466 - 19 = 447 pixels and the list 447 - 134 =
    // 313, so the list ends at 128 + 313 = 441, 6 above the status bar. The lower limit of 0 keeps
    // tiny windows from giving negative heights.
    const int videoHeight = std::max(0, height() - kStatusHeight);
    VideoFrame->setGeometry(width() - kFrameWidth, 0, kFrameWidth, videoHeight);
    StatusBar->setGeometry(0, videoHeight, width(), kStatusHeight);
    RangesListView->setGeometry(8, 128, 433, std::max(0, videoHeight - 134));
}

void TArchiveForm::SetSource(const TTandrilSource& source)
{
    // The pointer also serves as the "source known" test: it is null before this call and again
    // after FormClose.
    m_source = std::make_unique<TTandrilSource>(source);
    setWindowTitle(orvane::qt::fromAnsi(source.Name));
}

void TArchiveForm::SetStatus(const QString& text)
{
    StatusBar->showMessage(text);
    // The ranges request holds the UI thread; paint the line now.
    StatusBar->repaint();
}

void TArchiveForm::BuildButtonClick()
{
    BuildButton->setEnabled(false);
    SetStatus(QStringLiteral("Building Ranges ... "));
    // The old rows go before the request, so a failed build leaves an empty list and not the
    // ranges of an earlier period.
    ClearRanges();
    try {
        // Thrown and not returned, so the handler below reports it and the button is enabled
        // again.
        if (!m_source)
            throw orvane::Error("No video source");
        const std::int64_t begin = orvane::PeriodBoundMs(orvane::DateTimeValue(FromDateTimePicker->Value()), -1);
        const std::int64_t end = orvane::PeriodBoundMs(orvane::DateTimeValue(ToDateTimePicker->Value()), +1);
        const RangeInterval interval =
            AsComboBox->currentIndex() == 0 ? RangeInterval::Hours : RangeInterval::Minutes;
        const std::string url = RangesURL(*m_source, begin, end, interval);

        orvane::RequestSettings settings;
        // Converted before the client is made: if the text makes the conversion throw, no request
        // is sent.
        settings.ReadTimeoutMs = orvane::StrToInt(orvane::qt::toAnsi(TimeoutEdit->text()));
        settings.Login = m_source->Login;
        settings.Password = m_source->Password;
        orvane::HttpClient http(std::move(settings));
        orvane::ServerResponse response = http.Get(url);
        SetStatus(QStringLiteral("Building Ranges ... Done! %1 bytes recived.")
                      .arg(static_cast<qulonglong>(response.Body.size())));
        // An answer of another type is no failure here: the "Done!" line stays and the list
        // remains empty.
        if (orvane::IsXmlResponse(response.ContentType)) {
            const orvane::XmlDocument document = orvane::XmlDocument::parse(response.Body);
            ParseRanges(document.documentElement());
        }
    } catch (const std::exception& error) {
        SetStatus(QStringLiteral("Building Ranges ... Failed! ") + orvane::qt::fromAnsi(error.what()));
    }
    // Reached after a failure too, because the handler swallows it. An early return inside the try
    // block would leave the button disabled.
    BuildButton->setEnabled(true);
}

void TArchiveForm::ParseRanges(const orvane::XmlNode& root)
{
    // Caught here and not left to BuildButtonClick, because rows added before the failure have to
    // be removed as well.
    try {
        for (const orvane::ArchiveRange& range : orvane::ReadRanges(root)) {
            auto* row = new TRangeRow(RangesListView);
            row->setText(0, ArchiveDateTimeText(range.BeginAt));
            row->setText(1, ArchiveDateTimeText(range.EndAt));
            row->setTextAlignment(1, Qt::AlignCenter);
            // The column texts are for display only; playback and export use this number.
            row->Begin = range.BeginMs;
        }
    } catch (const std::exception& error) {
        SetStatus(QStringLiteral("Build Ranges ... Failed! ") + orvane::qt::fromAnsi(error.what()));
        ClearRanges();
    }
}

void TArchiveForm::SelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = RangesListView->selectedItems();
    if (selected.isEmpty())
        RangesListViewSelectItem(nullptr, false);
    else
        RangesListViewSelectItem(selected.first(), true);
}

void TArchiveForm::RangesListViewSelectItem(QTreeWidgetItem* item, bool selected)
{
    // The item is null when nothing is selected, so it is tested before its begin is read.
    ShowButton->setEnabled(selected && item && rangeRow(item)->Begin.has_value());
}

void TArchiveForm::RangesListViewDeletion(QTreeWidgetItem* item)
{
    ShowButton->setEnabled(false);
    rangeRow(item)->Begin.reset();
}

void TArchiveForm::ClearRanges()
{
    while (RangesListView->topLevelItemCount() > 0) {
        // Taking the last row each time leaves the indexes of the others unchanged.
        QTreeWidgetItem* item = RangesListView->topLevelItem(RangesListView->topLevelItemCount() - 1);
        RangesListViewDeletion(item);
        // Deleting an item also takes it out of its tree, so the count drops by one each round and
        // the loop ends.
        delete item;
    }
}

void TArchiveForm::ShowButtonClick()
{
    // The current playback is stopped before the selection is checked, so a call that then finds
    // no usable row still ends it.
    if (m_worker) {
        if (!m_worker->stopRequested())
            m_worker->stop();
        // Forgotten: it ends on its own and is freed when it does (WorkerFinished).
        m_worker = nullptr;
    }
    const QList<QTreeWidgetItem*> selected = RangesListView->selectedItems();
    if (selected.isEmpty() || !m_source)
        return;
    const std::optional<std::int64_t> begin = rangeRow(selected.first())->Begin;
    if (!begin)
        return;
    // Built before any worker exists, so a failure here leaves no thread to clean up.
    std::string address;
    try {
        address = ArchiveFrameURL(*m_source, *begin);
    } catch (const std::exception& error) {
        SetStatus(QString::fromLatin1(TFrameWorker::kConnecting) + QStringLiteral(" Failed! ") +
                  orvane::qt::fromAnsi(error.what()));
        return;
    }
    auto* worker = new TArchiveCaptureThread(this, VideoFrame->Area());
    // As a child the worker stays within reach of the destructor and ReleaseWhenIdle, even after
    // m_worker has moved on to another one.
    worker->setParent(this);
    worker->SetCredentials(m_source->Login, m_source->Password);
    // The lambda carries its own worker, since m_worker may name a later one by then. With the
    // window as context it runs on the UI thread.
    connect(worker, &QThread::finished, this, [this, worker] { WorkerFinished(worker); });
    m_worker = worker;
    // Set before the worker starts, so a file name asked for during the new playback carries the
    // new range's begin.
    m_playBegin = *begin;
    m_played = true;
    VideoFrame->SetPaused(false); // a new playback starts playing
    worker->Start(std::move(address));
}

void TArchiveForm::WorkerFinished(TArchiveCaptureThread* worker)
{
    // A replaced worker must not clear its successor: if A was replaced by B and A ends now,
    // m_worker stays B.
    if (worker == m_worker)
        m_worker = nullptr;
    // Deletion is only queued, so the finished worker is still a child during the next call. That
    // is why ReleaseWhenIdle asks which workers run and not whether there are any.
    worker->deleteLater();
    ReleaseWhenIdle();
}

void TArchiveForm::ReleaseWhenIdle()
{
    // An open window stays whatever its workers do, and one in its destructor must not be queued
    // for deletion again.
    if (!m_closed || m_destroying)
        return;
    const QList<TFrameWorker*> workers = findChildren<TFrameWorker*>();
    const bool busy = std::any_of(workers.begin(), workers.end(),
                                  [](const TFrameWorker* w) { return w->isRunning(); });
    if (!busy)
        deleteLater();
}

void TArchiveForm::ShowStatusText(const QString& text)
{
    // No forced repaint as in SetStatus, which has to show its line before the UI thread blocks.
    StatusBar->showMessage(text);
}

void TArchiveForm::ShowFrame(const QImage& picture, std::string& bytes, std::int32_t frame)
{
    // Kept for the file name that the frame actions ask for.
    m_shownFrame = frame;
    VideoFrame->SetFrameNumber(frame);
    VideoFrame->SetFrame(picture, bytes);
}

void TArchiveForm::closeEvent(QCloseEvent* event)
{
    // Accepting the event merely hides the window; the object lives on until ReleaseWhenIdle
    // deletes it.
    FormClose();
    event->accept();
}

void TArchiveForm::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // From here on ShowButtonClick starts no playback and the export finds no range, even if
    // called before the window is deleted.
    m_source.reset();
    if (m_worker) {
        if (!m_worker->stopRequested())
            m_worker->stop();
        m_worker = nullptr;
    }
    // Deletes the window now if no worker runs; otherwise WorkerFinished makes the same check as
    // each one ends.
    ReleaseWhenIdle();
}

} // namespace orvanevideo
