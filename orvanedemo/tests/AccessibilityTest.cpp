// What a screen reader reads from OrvaneDemo's windows: texts that change at run time (status
// lines, the image caption) are read as they stand; fixed captions stay the controls' names.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include "AccessibleText.h"
#include "UCaptureForm.h"
#include "orvane/sim/SimProcess.h"
#include "support/GuiHelpers.h"

using orvane::demo::testing::DataFile;
using orvane::demo::testing::MainFormFixture;
using orvane::sim::SimProcess;

// Takes the main window through start, connection, tree selection and capture, and after each
// stage compares what is shown with what is read, because each stage changes a text at run time.
// The stages build on one another: connecting fills the tree, the click on a leaf sets the address
// in the status line, and the capture button opens the second window. ASSERT is used where a later
// step would have nothing to work on.
TEST(Accessibility, StatusLinesAndTheImageCaptionAreReadAsShown)
{
    SimProcess sim({"--site", DataFile("site.xml")});
    MainFormFixture f;
    orvane::testing::expectShownTextsRead(f.form.get(), false);

    f.control<QLineEdit>("HostEdit")->setText(QString::fromStdString(sim.host()));
    f.control<QLineEdit>("PortEdit")->setText(QString::fromStdString(sim.port()));
    f.control<QPushButton>("ConnectButton")->click();
    ASSERT_TRUE(f.form->statusBar()->currentMessage().startsWith("Connecting to server ... Done!"));
    orvane::testing::expectShownTextsRead(f.form.get(), false);

    auto* view = f.control<QTreeWidget>("ServicesView");
    // Takes the first child at each of four levels, so it needs the tree that the connection has
    // just filled.
    QTreeWidgetItem* door = view->topLevelItem(0)->child(0)->child(0)->child(0);
    view->scrollToItem(door);
    // Cleared before the click, since the click builds the address: unchecked, it ends in "?jpeg".
    f.control<QCheckBox>("ExCheckBox")->setChecked(false);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(door).center());
    ASSERT_TRUE(f.form->statusBar()->currentMessage().endsWith("/video?jpeg"));
    orvane::testing::expectShownTextsRead(f.form.get(), false);
    EXPECT_EQ(orvane::testing::accessibleName(f.control<QPushButton>("ConnectButton")), "Connect");
    EXPECT_EQ(orvane::testing::accessibleName(f.control<QLineEdit>("HostEdit")), "Name or IP");

    f.control<QPushButton>("CaptureButton")->click();
    TCaptureForm* capture = f.form->CaptureForm();
    ASSERT_NE(capture, nullptr);
    auto* image = capture->findChild<QGroupBox*>("ImageGroupBox");
    EXPECT_TRUE(QTest::qWaitFor([&] { return image->title() == "image/jpeg"; }, 15000)) << image->title().toStdString();
    // Closing ends the polling, so status line and caption stay put while they are compared.
    capture->close();
    EXPECT_TRUE(capture->StatusText().startsWith("Connecting To server ... Done!")) << capture->StatusText().toStdString();
    orvane::testing::expectShownTextsRead(capture, false);
    EXPECT_EQ(orvane::testing::accessibleName(capture->findChild<QGroupBox*>("XMLGroupBox")), "XML Data");
}
