// The motion events list (its bounds), its rows for a view, and the "Motion events..." box with
// its frame viewer, fed through the list's own calls; no server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

#include "MotionEvents.h"
#include "MotionEventsDialog.h"
#include "MotionEventsModel.h"
#include "MotionFrameViewer.h"
#include "WallModel.h"
#include "orvane/sim/SimProcess.h"

using namespace livevideo;

namespace {

// Built from local time on purpose: the time column shows local time, so the digits expected below
// hold in whatever zone the tests run.
const QDateTime kT0 = QDateTime(QDate(2026, 12, 18), QTime(3, 4, 5, 678)).toUTC(); // local time

// At 64 x 36 it differs in size from each frame the tests make, so a picture's size alone tells
// whether the viewer shows the frame or fell back to the thumbnail.
QImage thumbnail(QColor colour = Qt::darkGreen)
{
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Encodes in memory through a QBuffer. A missing JPEG writer throws here, so it is not mistaken
// later for a frame that the viewer failed to decode.
std::shared_ptr<const std::string> jpegOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG"))
        throw std::runtime_error("no JPEG writer");
    return std::make_shared<const std::string>(bytes.toStdString());
}

// Start, source and moniker all come from `second`, so "Camera 4" is the event that began 4 s
// after kT0. Without a length, End stays unset and the event is open. Id is left alone, since the
// list gives it in add().
MotionEventEntry event(int second, std::optional<double> length = std::nullopt,
                       std::shared_ptr<const std::string> frame = nullptr)
{
    MotionEventEntry e;
    e.Start = kT0.addSecs(second);
    // Rounded, not cut, so a length with no exact binary form still lands on its nearest
    // millisecond.
    if (length)
        e.End = e.Start.addMSecs(qRound64(*length * 1000));
    e.Source = QStringLiteral("Camera %1").arg(second);
    e.Moniker = QStringLiteral("cam-%1").arg(second);
    e.Window = 1;
    e.PeakScore = 0.5;
    e.Thumbnail = thumbnail();
    e.Frame = std::move(frame);
    return e;
}

// A frame a quarter of the list's memory bound and a byte more: four do not fit.
std::shared_ptr<const std::string> quarterFrame()
{
    // Made once and shared by every entry that asks for it. The list counts the size for each
    // entry holding it, so the bound can be reached without really filling that much memory.
    static const auto frame = std::make_shared<const std::string>(MotionEventList::kMaxFrameBytes / 4 + 1, 'x');
    return frame;
}

// The ids come out in the list's own order, oldest first, which the expected vectors rely on.
std::vector<std::uint64_t> idsWithFrames(const MotionEventList& list)
{
    std::vector<std::uint64_t> ids;
    for (const MotionEventEntry& e : list.entries())
        if (e.Frame)
            ids.push_back(e.Id);
    return ids;
}

} // namespace

TEST(MotionEventList, KeepsTheNewestThousandAndEndsOnlyWhatItHolds)
{
    MotionEventList list;
    for (int i = 0; i < 1005; ++i)
        EXPECT_EQ(list.add(event(i)), static_cast<std::uint64_t>(i + 1));
    ASSERT_EQ(list.entries().size(), MotionEventList::kMaxEvents);
    // Ids count up from 1 in the order of adding, so 1005 adds with room for 1000 lose ids 1 to 5.
    EXPECT_EQ(list.entries().front().Id, 6u);
    EXPECT_EQ(list.entries().back().Id, 1005u);
    EXPECT_EQ(list.find(5), nullptr);
    // Ending an id that has left the list, or one never given out, answers null. An end can arrive
    // after its event was pushed out, so callers have to check.
    EXPECT_EQ(list.end(5, kT0, 1.0), nullptr);
    EXPECT_EQ(list.end(2000, kT0, 1.0), nullptr);

    ASSERT_TRUE(list.find(700)->open());
    const MotionEventEntry* ended = list.end(700, kT0.addSecs(800), 0.25);
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->Id, 700u);
    EXPECT_FALSE(list.find(700)->open());
    EXPECT_EQ(list.find(700)->End, kT0.addSecs(800));
    EXPECT_DOUBLE_EQ(list.find(700)->PeakScore, 0.5) << "a lower score ends no peak";
    // The score given with the end can only raise the peak: 0.25 left event 700 at 0.5, while 0.75
    // replaces the 0.5 here.
    EXPECT_DOUBLE_EQ(list.end(701, kT0, 0.75)->PeakScore, 0.75);
}

// A long event still open when a thousand others came and went stays listed, so that its end
// can still be written down; the oldest ended ones make the room.
TEST(MotionEventList, AnOpenEventOutlastsTheEndedOnes)
{
    MotionEventList list;
    const std::uint64_t longOne = list.add(event(0));
    for (int i = 1; i <= 1500; ++i)
        list.add(event(i, 2.0));
    ASSERT_EQ(list.entries().size(), MotionEventList::kMaxEvents);
    EXPECT_EQ(list.entries().front().Id, longOne);
    // 1501 events were added. The open one takes one of the 1000 places, and the other 999 go to
    // the newest, ids 503 to 1501.
    EXPECT_EQ(list.entries()[1].Id, 503u); // the 999 newest beside it
    ASSERT_NE(list.end(longOne, kT0.addSecs(2000), 0.9), nullptr);
    // Ending the event does not remove it, as the pointer returned above shows. Room is made when
    // the next event is added.
    list.add(event(1501, 2.0));
    EXPECT_EQ(list.find(longOne), nullptr) << "once ended it is the oldest, and goes first";
}

TEST(MotionEventList, MemoryBoundDropsTheOldestFramesFirstAndKeepsThumbnails)
{
    MotionEventList list;
    list.add(event(0, 1.0, quarterFrame()));
    list.add(event(1, 1.0));
    list.add(event(2, 1.0, quarterFrame()));
    list.add(event(3, 1.0, quarterFrame()));
    // Id 2 came without a frame and uses none of the bound, so three frames of a quarter and a
    // byte each still fit.
    EXPECT_EQ(idsWithFrames(list), (std::vector<std::uint64_t>{1, 3, 4}));
    list.add(event(4, std::nullopt, quarterFrame()));
    // The fourth frame goes over the bound and id 1 gives up its frame. Only the frame goes: the
    // entry stays listed, as the loop over the thumbnails shows.
    EXPECT_EQ(idsWithFrames(list), (std::vector<std::uint64_t>{3, 4, 5}));
    list.add(event(5, std::nullopt, quarterFrame()));
    EXPECT_EQ(idsWithFrames(list), (std::vector<std::uint64_t>{4, 5, 6}));
    for (const MotionEventEntry& e : list.entries())
        EXPECT_FALSE(e.Thumbnail.isNull()) << e.Id;
}

// Frames that leave with their events give back their share: three new ones fit again.
TEST(MotionEventList, FramesLeavingWithTheirEventsFreeTheirShare)
{
    MotionEventList list;
    for (int i = 0; i < 3; ++i)
        list.add(event(i, 1.0, quarterFrame()));
    // A full list's worth of events without frames pushes out ids 1 to 3 together with their
    // frames, leaving ids 4 to 1003.
    for (int i = 0; i < static_cast<int>(MotionEventList::kMaxEvents); ++i)
        list.add(event(10 + i, 1.0));
    ASSERT_TRUE(idsWithFrames(list).empty());
    for (int i = 0; i < 3; ++i)
        list.add(event(2000 + i, 1.0, quarterFrame()));
    EXPECT_EQ(idsWithFrames(list), (std::vector<std::uint64_t>{1004, 1005, 1006}));
    // One frame more again costs the oldest its own. The share given back was therefore exact: too
    // little would have dropped a frame one step earlier, too much would let four stay.
    list.add(event(3000, 1.0, quarterFrame()));
    EXPECT_EQ(idsWithFrames(list), (std::vector<std::uint64_t>{1005, 1006, 1007}));
}

TEST(MotionEventsModel, RowTexts)
{
    struct Case {
        std::optional<double> length;
        double peak;
        const char* lengthText;
        const char* peakText;
    };
    // In these cases a part of a second counts as a whole one: 0.4 s reads 0:01, 2.5 s reads 0:03
    // and 59.6 s carries over to 1:00, while a length of zero stays 0:00. Minutes do not roll into
    // hours, so 3602 s is 60:02. The peak is rounded to the nearest percent: 0.004 gives 0% and
    // 0.375 gives 38%.
    const Case cases[] = {
        {std::nullopt, 0.42, "open", "42%"}, {0.4, 0.004, "0:01", "0%"},  {2.5, 0.375, "0:03", "38%"},
        {59.6, 1.0, "1:00", "100%"},         {65, 0.1, "1:05", "10%"},      {0, 0.5, "0:00", "50%"},     {3602, 0.999, "60:02", "100%"},
    };
    for (const Case& c : cases) {
        MotionEventEntry e = event(0, c.length);
        e.PeakScore = c.peak;
        EXPECT_EQ(MotionEventsModel::lengthText(e), QString::fromLatin1(c.lengthText));
        EXPECT_EQ(MotionEventsModel::peakText(e), QString::fromLatin1(c.peakText));
    }
    // The 678 ms in kT0 are cut off; rounding would show 03:04:06.
    EXPECT_EQ(MotionEventsModel::timeText(event(0)), QStringLiteral("2026-12-18 03:04:05"));
}

// New events come in on top, ended ones change in place, the oldest leave at the bottom, and a
// selection stays on its event throughout: no reset.
TEST(MotionEventsModel, FollowsTheListWithoutResetting)
{
    MotionEventList list;
    // Ids 1 to 5, with only the last still open. Rows run the other way from the list, so id 5 is
    // row 0 and the selection made below, on row 1, is id 4.
    for (int i = 0; i < 5; ++i)
        list.add(event(i, i < 4 ? std::optional<double>(1.0) : std::nullopt));
    MotionEventsModel rows(list);
    QItemSelectionModel selection(&rows);
    ASSERT_EQ(rows.rowCount(), 5);
    EXPECT_EQ(rows.index(0, MotionEventsModel::SourceColumn).data().toString(), QStringLiteral("Camera 4"));
    EXPECT_EQ(rows.index(0, MotionEventsModel::LengthColumn).data().toString(), QStringLiteral("open"));
    EXPECT_FALSE(rows.index(0, MotionEventsModel::PictureColumn).data(Qt::DecorationRole).value<QImage>().isNull());
    selection.setCurrentIndex(rows.index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    // The model is brought up to date by sync(), which takes all changes since the last one
    // together: one end and two adds here, and the two new rows arrive in a single insertion.
    list.end(5, kT0.addSecs(10), 0.9);
    list.add(event(20, 2.0));
    list.add(event(21, 3.0));
    rows.sync();
    ASSERT_EQ(rows.rowCount(), 7);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(rows.index(0, 0).data(MotionEventsModel::kIdRole).toULongLong(), 7u);
    EXPECT_EQ(rows.index(1, 0).data(MotionEventsModel::kIdRole).toULongLong(), 6u);
    // Id 5 started at 4 s and was ended at 10 s. It moved from row 0 to row 2 under the two new
    // events.
    EXPECT_EQ(rows.index(2, MotionEventsModel::LengthColumn).data().toString(), QStringLiteral("0:06"));
    EXPECT_EQ(selection.currentIndex().data(MotionEventsModel::kIdRole).toULongLong(), 4u);
    EXPECT_TRUE(selection.isRowSelected(3));

    // Ids now reach 1007 and the list holds 8 to 1007, so every row the model had before is gone,
    // the selected one included. The model has to manage even that by inserting and removing rows.
    for (int i = 0; i < 1000; ++i)
        list.add(event(100 + i, 1.0));
    rows.sync();
    ASSERT_EQ(rows.rowCount(), 1000);
    EXPECT_EQ(rows.index(0, 0).data(MotionEventsModel::kIdRole).toULongLong(), 1007u);
    EXPECT_EQ(rows.index(999, 0).data(MotionEventsModel::kIdRole).toULongLong(), 8u);
    EXPECT_FALSE(selection.currentIndex().isValid()) << "the selected event left the list";
    EXPECT_EQ(resets.count(), 0);
    // With the newest id in row 0, the row is 1007 - 500. Id 7 is the first one past the bottom
    // and has no row.
    EXPECT_EQ(rows.rowOf(500), 507);
    EXPECT_EQ(rows.rowOf(7), -1);
}

namespace {

// Drives the box from a plain list with no wall behind it. Events added before open() are in the
// table at once; later changes to the list or to the log's state are shown after
// dialog->refresh().
class EventsBox : public testing::Test {
protected:
    void open()
    {
        // The box asks this callback again on a refresh, so a test changes what the label says by
        // setting logProblem.
        dialog = std::make_unique<MotionEventsDialog>(
            list, [this] { return MotionEventsDialog::LogFile{QStringLiteral("/tmp/rec/motion-events.csv"), logProblem}; },
            nullptr);
        dialog->show();
        // Clicks and scroll checks use row positions, which need a window that is shown and laid
        // out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        table = dialog->findChild<QTableView*>(QStringLiteral("MotionEventsTable"));
        ASSERT_NE(table, nullptr);
    }
    // Waits with the event loop running, because the viewer finishes loading some time after it is
    // created. Gives null after 10 s, never a viewer that is still loading.
    MotionFrameViewer* waitForViewer()
    {
        MotionFrameViewer* viewer = nullptr;
        const bool loaded = QTest::qWaitFor(
            [&] {
                viewer = dialog->findChild<MotionFrameViewer*>(QStringLiteral("MotionFrameViewer"));
                return viewer && viewer->loaded();
            },
            10000);
        return loaded ? viewer : nullptr;
    }

    MotionEventList list;
    QString logProblem;
    // Declared after the list and logProblem, so it is destroyed before them; it refers to both
    // for as long as it lives.
    std::unique_ptr<MotionEventsDialog> dialog;
    // Owned by the dialog and set by open(); null until then.
    QTableView* table = nullptr;
};

} // namespace

TEST_F(EventsBox, ShowsTheRowsAndNamesTheLogFile)
{
    list.add(event(0, 1.0));
    list.add(event(1));
    open();
    ASSERT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(table->model()->index(0, MotionEventsModel::SourceColumn).data().toString(), QStringLiteral("Camera 1"));
    const auto* label = dialog->findChild<QLabel*>(QStringLiteral("MotionLogLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().contains(QStringLiteral("/tmp/rec/motion-events.csv")));
    // The box says when the file could not be written, and once it can again.
    logProblem = QStringLiteral("disk full");
    dialog->refresh();
    EXPECT_TRUE(label->text().contains(QStringLiteral("not written"))) << label->text().toStdString();
    EXPECT_TRUE(label->text().contains(QStringLiteral("disk full")));
    logProblem.clear();
    dialog->refresh();
    EXPECT_FALSE(label->text().contains(QStringLiteral("not written")));
}

// A double-click or Enter opens the event: its frame whole, or its thumbnail with a note when
// the frame was dropped or does not decode. Enter leaves the box open.
TEST_F(EventsBox, OpeningAnEventShowsItsFrame)
{
    // Rows show the newest first: row 2 is the frame that does not decode, row 1 has no frame, and
    // row 0 has a good one of 320 x 180.
    list.add(event(0, 1.0, std::make_shared<const std::string>("not a JPEG")));
    list.add(event(1, 1.0));
    list.add(event(2, 1.0, jpegOf({320, 180})));
    open();
    // Enter is the table's: no button of the box may take it.
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> clicks;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        clicks.emplace_back(button->objectName(), std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
    // With no buttons found, the count check at the end would pass without having looked at
    // anything.
    ASSERT_FALSE(clicks.empty());
    struct Case {
        int row;
        bool keyboard;
        QSize picture;
        const char* note;
    };
    for (const Case& c : {Case{0, false, {320, 180}, ""}, Case{0, true, {320, 180}, ""},
                          Case{1, true, thumbnail().size(), "dropped"}, Case{2, false, thumbnail().size(), "decoded"}}) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << (c.keyboard ? " by Enter" : " by double-click"));
        const QModelIndex index = table->model()->index(c.row, MotionEventsModel::SourceColumn);
        if (c.keyboard) {
            table->setFocus();
            table->setCurrentIndex(index);
            QTest::keyClick(table, Qt::Key_Return);
        } else {
            // visualRect() answers in the viewport's coordinates, so the mouse events go to the
            // viewport, while the key goes to the table itself.
            const QPoint at = table->visualRect(index).center();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        }
        MotionFrameViewer* viewer = waitForViewer();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->eventId(), table->model()->index(c.row, 0).data(MotionEventsModel::kIdRole).toULongLong());
        const auto* picture = viewer->findChild<FittedPicture*>(QStringLiteral("FramePicture"));
        const auto* note = viewer->findChild<QLabel*>(QStringLiteral("FrameNote"));
        ASSERT_TRUE(picture && note);
        EXPECT_EQ(picture->image().size(), c.picture);
        // isVisibleTo() tells whether the note itself is hidden within the viewer, whatever the
        // state of the window on screen.
        EXPECT_EQ(note->isVisibleTo(viewer), *c.note != '\0');
        EXPECT_TRUE(note->text().contains(QLatin1String(c.note))) << note->text().toStdString();
        EXPECT_TRUE(dialog->isVisible());
        // The viewer is a child of the dialog. Left alive, it would be found again in the next
        // round, already loaded, and be checked against the wrong event.
        delete viewer;
    }
    for (const auto& [name, spy] : clicks)
        EXPECT_EQ(spy->count(), 0) << name.toStdString();
}

// While open the box takes in new events above the rows in view: the selection stays on its
// event, and rows scrolled to stay where they are.
TEST_F(EventsBox, FollowsTheListKeepingSelectionAndScroll)
{
    for (int i = 0; i < 200; ++i)
        list.add(event(i, 1.0));
    open();
    const auto idAt = [&](const QModelIndex& index) { return index.data(MotionEventsModel::kIdRole).toULongLong(); };
    table->setCurrentIndex(table->model()->index(120, 0));
    // Scrolled after the current row is set, because setting it may scroll the view too. Row 100
    // ends up at the top, with the selected row 120 below it.
    table->scrollTo(table->model()->index(100, 0), QAbstractItemView::PositionAtTop);
    ASSERT_GT(table->verticalScrollBar()->value(), 0);
    // Ids are remembered, not row numbers: two new events push the selected id 80 from row 120 to
    // 122, and the view has to scroll along by two rows.
    const std::uint64_t topId = idAt(table->indexAt(QPoint(0, 0)));
    const std::uint64_t selectedId = idAt(table->currentIndex());

    list.add(event(1000));
    list.add(event(1001));
    dialog->refresh();
    EXPECT_EQ(table->model()->rowCount(), 202);
    EXPECT_EQ(idAt(table->model()->index(0, 0)), 202u);
    EXPECT_EQ(idAt(table->currentIndex()), selectedId);
    EXPECT_EQ(idAt(table->indexAt(QPoint(0, 0))), topId);

    // At the top, the newest come into view.
    table->scrollToTop();
    list.add(event(1002));
    dialog->refresh();
    EXPECT_EQ(idAt(table->indexAt(QPoint(0, 0))), 203u);
}

// The box on the wall's model, one window watching orvane-sim's motion scene (a crossing every
// 3 s): it follows the events as the detector finds and ends them, and shows a frame whole.
TEST(WallEventsBox, FollowsTheWallsEventsAndShowsTheirFrames)
{
    // The locals are destroyed in reverse order: the dialog before the model it shows, and the
    // model before the simulator it is connected to.
    orvane::sim::SimProcess sim({"--site", LIVEVIDEO_TEST_DATA "/motion-events-site.xml"});
    QTemporaryDir recordings;
    WallModel model;
    ControlSettings settings = model.settings();
    // Set before the detector is turned on, so that recordings go to the temporary folder.
    // Starting from the model's own settings leaves the others as they were.
    settings.RecordFolder = recordings.path();
    model.applySettings(settings);
    model.setServer(QString::fromStdString(sim.host()), QString::fromStdString(sim.port()));
    model.setCellArea(1, QSize(160, 120));
    model.openWindow(1);
    model.setMotionDetector(true);

    MotionEventsDialog dialog(model, nullptr);
    dialog.show();
    auto* table = dialog.findChild<QTableView*>(QStringLiteral("MotionEventsTable"));
    ASSERT_NE(table, nullptr);
    const auto text = [&](int row, int column) { return table->model()->index(row, column).data().toString(); };
    // Two events, the older ended: the box took both in as the wall told it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return table->model()->rowCount() >= 2 && text(1, MotionEventsModel::LengthColumn) != u"open"; }, 30000))
        << table->model()->rowCount() << " rows";
    EXPECT_EQ(static_cast<std::size_t>(table->model()->rowCount()), model.motionEvents().entries().size());
    EXPECT_EQ(text(0, MotionEventsModel::SourceColumn), model.fullNameOf(1));
    // The time text runs from year down to second with leading zeros, so comparing the strings
    // compares the times.
    EXPECT_GE(text(0, MotionEventsModel::TimeColumn), text(1, MotionEventsModel::TimeColumn));
    EXPECT_FALSE(
        table->model()->index(1, MotionEventsModel::PictureColumn).data(Qt::DecorationRole).value<QImage>().isNull());

    const QPoint at = table->visualRect(table->model()->index(1, MotionEventsModel::SourceColumn)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    MotionFrameViewer* viewer = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            viewer = dialog.findChild<MotionFrameViewer*>(QStringLiteral("MotionFrameViewer"));
            return viewer && viewer->loaded();
        },
        10000));
    // The cell is only 160 x 120, so a picture of 320 x 240 shows that the frame was not kept at
    // the cell's size.
    EXPECT_EQ(viewer->findChild<FittedPicture*>(QStringLiteral("FramePicture"))->image().size(), QSize(320, 240));
    EXPECT_FALSE(viewer->findChild<QLabel*>(QStringLiteral("FrameNote"))->isVisibleTo(viewer));

    // The ended event went into the file the box names.
    EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("MotionLogLabel"))->text().contains(model.motionLogPath()));
    QFile log(model.motionLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << model.motionLogPath().toStdString();
    // readLine() keeps the line break, so the header is compared as a beginning.
    EXPECT_TRUE(log.readLine().startsWith("start,end,source,moniker,peak_score"));
    model.stopAll();
}

int main(int argc, char** argv)
{
    // Has to come before the QApplication, whose constructor picks the platform plugin. With
    // "offscreen" the widgets are laid out and take input without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
