// Motion on the wall's window: the amber "MOTION" mark and the outlines of the changed blocks as
// the cell painter draws them, the menu's motion entries and what they call, the mask editor.
// The window is built here as the control builds it; the tests read the results from its model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "CellPainter.h"
#include "MaskCanvas.h"
#include "MaskEditor.h"
#include "MotionEventsDialog.h"
#include "MotionPainter.h"
#include "VideoGrid.h"
#include "orvane/sim/SimProcess.h"

using namespace livevideo;
using orvane::motion::BlockSet;
using orvane::motion::blockIndex;

namespace {

constexpr int kBoundMs = 15000;

bool isAmber(QRgb pixel)
{
    return qAbs(qRed(pixel) - kMotionAmber.red()) < 20 && qAbs(qGreen(pixel) - kMotionAmber.green()) < 20
           && qBlue(pixel) < 40;
}

int amberIn(const QImage& image, const QRect& area)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += isAmber(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

BlockSet blocks(std::initializer_list<std::pair<int, int>> columnsAndRows)
{
    BlockSet set;
    for (const auto& [column, row] : columnsAndRows)
        set.set(static_cast<std::size_t>(blockIndex(column, row)));
    return set;
}

// A 320x200 cell, its picture grey over all of it but the strip.
struct PaintedCell {
    QImage image{320, 200, QImage::Format_ARGB32_Premultiplied};
    QRect picture{0, 0, 320, 180};
    StripCache strip;

    QImage paint(const CellLook& look)
    {
        image.fill(QColor(128, 128, 128));
        QPainter painter(&image);
        paintCellOverlay(painter, image.rect(), look, strip);
        return image;
    }
};

// The amber mark and the outline come with an event only; the outline goes round the region of
// changed blocks (not between two of them) and leaves out what is masked, which is shaded.
TEST(MotionPainting, MarkAndOutlinesFollowTheEvent)
{
    PaintedCell cell;
    CellLook look;
    look.Window = 3;
    look.Name = QStringLiteral("Room");
    look.Picture = cell.picture;
    const QRect stripArea(0, 180, 320, 20);

    QImage quiet = cell.paint(look);
    EXPECT_EQ(amberIn(quiet, quiet.rect()), 0);

    look.Motion = QStringLiteral("MOTION");
    look.Changed = blocks({{3, 2}, {4, 2}, {10, 6}});
    look.Masked = blocks({{10, 6}, {0, 0}});
    const QImage moving = cell.paint(look);
    EXPECT_GT(amberIn(moving, stripArea.intersected(moving.rect())), 50);
    // Blocks of a 320x180 picture are 20x20: block (3,2) spans x 60..79, y 40..59.
    const QRect first = blockRect(cell.picture, blockIndex(3, 2));
    ASSERT_EQ(first, QRect(60, 40, 20, 20));
    EXPECT_GT(amberIn(moving, QRect(first.left(), first.top() + 5, 1, 10)), 5) << "left edge";
    EXPECT_GT(amberIn(moving, QRect(first.left() + 5, first.top(), 10, 1)), 5) << "top edge";
    EXPECT_EQ(amberIn(moving, QRect(first.right(), first.top() + 5, 2, 10)), 0) << "the edge shared with (4,2)";
    EXPECT_EQ(amberIn(moving, first.adjusted(4, 4, -4, -4)), 0) << "inside";
    EXPECT_GT(amberIn(moving, blockRect(cell.picture, blockIndex(4, 2))), 20);
    const QRect masked = blockRect(cell.picture, blockIndex(10, 6));
    EXPECT_EQ(amberIn(moving, masked.adjusted(-2, -2, 2, 2)), 0) << "a masked block is never outlined";
    EXPECT_LT(qGray(moving.pixel(masked.center())), 100) << "a masked block is shaded";
    EXPECT_LT(qGray(moving.pixel(5, 5)), 100);

    // The event over: the strip loses its mark (the cached strip is laid out again).
    look.Motion.clear();
    look.Changed.reset();
    const QImage after = cell.paint(look);
    EXPECT_EQ(amberIn(after, stripArea), 0);
    EXPECT_EQ(amberIn(after, after.rect()), 0);
}

// Blocks on the picture's border are outlined inside it: nothing amber beyond the picture, where
// a letterboxed cell's bars or the next cell lie.
TEST(MotionPainting, OutlinesStayInsideThePicture)
{
    QImage image(320, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    const QRect picture(40, 10, 240, 135);
    {
        QPainter painter(&image);
        painter.setClipRect(QRect(0, 0, 320, 160));
        paintMotionBlocks(painter, picture, blocks({{0, 0}, {15, 8}, {15, 0}, {0, 8}}), {});
    }
    EXPECT_GT(amberIn(image, picture), 40);
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            outside += !picture.contains(x, y) && isAmber(image.pixel(x, y)) ? 1 : 0;
    }
    EXPECT_EQ(outside, 0);
}

// Both marks at once: "REC" and "MOTION" share the strip and neither hides the other.
TEST(MotionPainting, RecordAndMotionTogether)
{
    PaintedCell cell;
    CellLook look;
    look.Window = 1;
    look.Name = QStringLiteral("Room");
    look.Record = QStringLiteral("REC 0:12");
    look.RecordState = CellLook::RecordTone::Writing;
    look.Motion = QStringLiteral("MOTION");
    const QImage image = cell.paint(look);
    int red = 0;
    for (int y = 180; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const QRgb p = image.pixel(x, y);
            red += qRed(p) > 200 && qGreen(p) < 90 ? 1 : 0;
        }
    }
    EXPECT_GT(red, 5);
    EXPECT_GT(amberIn(image, QRect(0, 180, 320, 20)), 50);
}

// The wall on orvane-sim's motion camera (an object crosses every 4 s, for 2 s): with the
// detector on, the cell in an event shows the amber mark in its strip and outlines over its
// picture, the property names it; with the detector off, nothing amber is drawn.
TEST(MotionWall, CellInMotionIsMarkedOnTheSimsMotionCamera)
{
    orvane::sim::SimProcess sim({"--site", LIVEVIDEO_TEST_DATA "/wall-motion-site.xml"});
    auto* grid = new VideoGrid;
    const std::unique_ptr<VideoGrid> owner(grid);
    WallModel& model = grid->model();
    grid->resize(617, 493);
    grid->show();
    model.setServer(QString::fromStdString(sim.host()), QString::fromStdString(sim.port()));
    model.setLayout(4);
    model.setSource(1, QStringLiteral("room"));
    model.openWindow(1);
    grid->setMotionDetector(true);

    const QRect cell = model.grid().cellRect(1, grid->size());
    const QFontMetrics metrics(grid->font());
    const QRect strip(cell.left(), cell.bottom() - metrics.height() - 3, cell.width(), metrics.height() + 4);
    const QRect above(cell.left(), cell.top(), cell.width(), strip.top() - cell.top());
    int stripAmber = 0;
    int pictureAmber = 0;
    // Drawn as the window paints it, until a frame of an event shows both.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage shot = grid->grab().toImage();
            stripAmber = amberIn(shot, strip);
            pictureAmber = amberIn(shot, above);
            return stripAmber > 50 && pictureAmber > 20;
        },
        kBoundMs))
        << "strip " << stripAmber << ", picture " << pictureAmber << ", frames " << model.cell(1).Frames;
    EXPECT_TRUE(grid->property("motionWindows").toList().contains(1));
    EXPECT_FALSE(model.motionEvents().entries().empty());

    grid->setMotionDetector(false);
    const QImage off = grid->grab().toImage();
    EXPECT_EQ(amberIn(off, cell), 0);
    EXPECT_TRUE(grid->property("motionWindows").toList().isEmpty());
}

// The wall's window with its own source for window 1 (no server needed: sensitivity and mask are
// kept by source, in the settings).
class MotionMenu : public testing::Test {
protected:
    MotionMenu()
    {
        grid->resize(617, 493);
        model.setSource(1, QStringLiteral("room"));
        grid->show();
    }
    ~MotionMenu() override { delete grid; }

    // Opens window 1's menu and hands it to `act`, which must close it.
    void withMenu(const std::function<void(QMenu&)>& act)
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu) {
                seen = true;
                act(*menu);
            }
            if (QApplication::activePopupWidget())
                QApplication::activePopupWidget()->close();
        });
        const QPoint at = model.grid().cellRect(1, grid->size()).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid->mapToGlobal(at));
        QApplication::sendEvent(grid, &click);
        ASSERT_TRUE(seen);
    }

    QAction* action(QMenu& menu, const char* name)
    {
        return menu.findChild<QAction*>(QString::fromLatin1(name));
    }

    VideoGrid* grid = new VideoGrid;
    WallModel& model = grid->model();
};

TEST_F(MotionMenu, DetectorEntryAgreesWithTheProperty)
{
    bool checked = true;
    withMenu([&](QMenu& menu) {
        QAction* detector = action(menu, "MotionDetectorAction");
        ASSERT_NE(detector, nullptr);
        EXPECT_TRUE(detector->isCheckable());
        checked = detector->isChecked();
        detector->trigger();
    });
    EXPECT_FALSE(checked);
    EXPECT_TRUE(model.motionDetector());
    // Turned off the way the property does it: the menu follows.
    withMenu([&](QMenu& menu) { checked = action(menu, "MotionDetectorAction")->isChecked(); });
    EXPECT_TRUE(checked);
    grid->setMotionDetector(false);
    withMenu([&](QMenu& menu) { checked = action(menu, "MotionDetectorAction")->isChecked(); });
    EXPECT_FALSE(checked);
}

TEST_F(MotionMenu, SensitivityChecksTheCurrentLevel)
{
    const auto checkedLevels = [&] {
        std::vector<int> levels;
        withMenu([&](QMenu& menu) {
            auto* sub = menu.findChild<QMenu*>(QStringLiteral("SensitivityMenu"));
            ASSERT_NE(sub, nullptr);
            EXPECT_TRUE(sub->isEnabled());
            for (int level = 1; level <= 10; ++level) {
                QAction* pick = sub->findChild<QAction*>(QStringLiteral("Sensitivity%1").arg(level));
                ASSERT_NE(pick, nullptr) << level;
                EXPECT_EQ(pick->text(), QString::number(level));
                if (pick->isChecked())
                    levels.push_back(level);
            }
        });
        return levels;
    };
    EXPECT_EQ(checkedLevels(), std::vector<int>{5});
    withMenu([&](QMenu& menu) { action(menu, "Sensitivity8")->trigger(); });
    EXPECT_EQ(model.motionOf(1).Sensitivity, 8);
    EXPECT_EQ(checkedLevels(), std::vector<int>{8});
    // Kept by source: another window on the same source shows the same level.
    model.setSource(2, QStringLiteral("room"));
    EXPECT_EQ(model.motionOf(2).Sensitivity, 8);

    // A window with no source of its own and no server's list: nothing to set.
    model.setSource(1, QString());
    withMenu([&](QMenu& menu) {
        EXPECT_FALSE(menu.findChild<QMenu*>(QStringLiteral("SensitivityMenu"))->isEnabled());
        EXPECT_FALSE(action(menu, "EditMaskAction")->isEnabled());
    });
}

TEST_F(MotionMenu, EventsBoxOpensOnceAndIsRaisedAgain)
{
    withMenu([&](QMenu& menu) { action(menu, "MotionEventsAction")->trigger(); });
    auto boxes = grid->findChildren<MotionEventsDialog*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.front()->isVisible());
    EXPECT_FALSE(boxes.front()->isModal());
    withMenu([&](QMenu& menu) { action(menu, "MotionEventsAction")->trigger(); });
    EXPECT_EQ(grid->findChildren<MotionEventsDialog*>().size(), 1);
    boxes.front()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->findChildren<MotionEventsDialog*>().isEmpty(); }, kBoundMs));
    withMenu([&](QMenu& menu) { action(menu, "MotionEventsAction")->trigger(); });
    EXPECT_EQ(grid->findChildren<MotionEventsDialog*>().size(), 1);
}

// The mask editor: a click toggles one block, a drag paints every block it crosses with the state
// the first one took (masking or unmasking), Enter keeps the mask through the model and Escape
// drops the edits.
TEST_F(MotionMenu, MaskEditorClickDragAndKeys)
{
    const auto openEditor = [&]() -> MaskEditor* {
        withMenu([&](QMenu& menu) { action(menu, "EditMaskAction")->trigger(); });
        auto* editor = grid->findChild<MaskEditor*>(QStringLiteral("MaskEditor"));
        return editor && editor->isVisible() ? editor : nullptr;
    };
    MaskEditor* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isModal());
    auto* canvas = editor->findChild<MaskCanvas*>(QStringLiteral("MaskCanvas"));
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    const QRect picture = canvas->pictureRect();
    const auto centre = [&](int column, int row) { return blockRect(picture, blockIndex(column, row)).center(); };

    QTest::mouseClick(canvas, Qt::LeftButton, {}, centre(2, 1));
    EXPECT_EQ(canvas->mask(), blocks({{2, 1}}));
    // A quick drag: one move event from the first block to the last still takes those between.
    QTest::mousePress(canvas, Qt::LeftButton, {}, centre(5, 5));
    QTest::mouseMove(canvas, centre(9, 5));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, centre(9, 5));
    EXPECT_EQ(canvas->mask(), blocks({{2, 1}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}}));
    // Starting on a masked block unmasks what the drag crosses, and leaves unmasked blocks alone.
    QTest::mousePress(canvas, Qt::LeftButton, {}, centre(7, 5));
    QTest::mouseMove(canvas, centre(11, 5));
    QTest::mouseMove(canvas, centre(11, 7));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, centre(11, 7));
    const BlockSet wanted = blocks({{2, 1}, {5, 5}, {6, 5}});
    EXPECT_EQ(canvas->mask(), wanted);
    // Outside the picture: nothing.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(picture.left() - 1, picture.top() - 1));
    EXPECT_EQ(canvas->mask(), wanted);
    // From the keyboard: the arrows move to block (1,1), Space masks it, Space again unmasks it.
    canvas->setFocus();
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Space})
        QTest::keyClick(canvas, key);
    EXPECT_EQ(canvas->mask(), wanted | blocks({{1, 1}}));
    QTest::keyClick(canvas, Qt::Key_Space);
    EXPECT_EQ(canvas->mask(), wanted);
    EXPECT_EQ(model.motionOf(1).Mask, BlockSet{}) << "nothing is kept before OK";

    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->findChild<MaskEditor*>(); }, kBoundMs));
    EXPECT_EQ(model.motionOf(1).Mask, wanted);

    // Escape drops the edits; the editor opens on the mask kept.
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    canvas = editor->findChild<MaskCanvas*>();
    EXPECT_EQ(canvas->mask(), wanted);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, centre(0, 0));
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid->findChild<MaskEditor*>(); }, kBoundMs));
    EXPECT_EQ(model.motionOf(1).Mask, wanted);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
