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

#include "UCaptureForm.h"
#include "orvane/sim/SimProcess.h"
#include "support/GuiHelpers.h"

using orvane::demo::testing::DataFile;
using orvane::demo::testing::MainFormFixture;
using orvane::sim::SimProcess;

namespace {

QString accessibleName(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face != nullptr ? face->text(QAccessible::Name) : QStringLiteral("<no accessible interface>");
}

// The window's title, every status line and every group caption reach the reader as shown.
void expectShownTextsRead(QWidget* window)
{
    EXPECT_EQ(accessibleName(window), window->windowTitle());
    const QList<QStatusBar*> bars = window->findChildren<QStatusBar*>();
    EXPECT_FALSE(bars.isEmpty());
    for (QStatusBar* bar : bars)
        EXPECT_EQ(accessibleName(bar), bar->currentMessage()) << bar->objectName().toStdString();
    for (QGroupBox* box : window->findChildren<QGroupBox*>())
        EXPECT_EQ(accessibleName(box), box->title()) << box->objectName().toStdString();
}

} // namespace

TEST(Accessibility, StatusLinesAndTheImageCaptionAreReadAsShown)
{
    SimProcess sim({"--site", DataFile("site.xml")});
    MainFormFixture f;
    expectShownTextsRead(f.form.get());

    f.control<QLineEdit>("HostEdit")->setText(QString::fromStdString(sim.host()));
    f.control<QLineEdit>("PortEdit")->setText(QString::fromStdString(sim.port()));
    f.control<QPushButton>("ConnectButton")->click();
    ASSERT_TRUE(f.form->statusBar()->currentMessage().startsWith("Connecting to server ... Done!"));
    expectShownTextsRead(f.form.get());

    auto* view = f.control<QTreeWidget>("ServicesView");
    QTreeWidgetItem* door = view->topLevelItem(0)->child(0)->child(0)->child(0);
    view->scrollToItem(door);
    f.control<QCheckBox>("ExCheckBox")->setChecked(false);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(door).center());
    ASSERT_TRUE(f.form->statusBar()->currentMessage().endsWith("/video?jpeg"));
    expectShownTextsRead(f.form.get());
    EXPECT_EQ(accessibleName(f.control<QPushButton>("ConnectButton")), "Connect");
    EXPECT_EQ(accessibleName(f.control<QLineEdit>("HostEdit")), "Name or IP");

    f.control<QPushButton>("CaptureButton")->click();
    TCaptureForm* capture = f.form->CaptureForm();
    ASSERT_NE(capture, nullptr);
    auto* image = capture->findChild<QGroupBox*>("ImageGroupBox");
    EXPECT_TRUE(QTest::qWaitFor([&] { return image->title() == "image/jpeg"; }, 15000)) << image->title().toStdString();
    capture->close();
    EXPECT_TRUE(capture->StatusText().startsWith("Connecting To server ... Done!")) << capture->StatusText().toStdString();
    expectShownTextsRead(capture);
    EXPECT_EQ(accessibleName(capture->findChild<QGroupBox*>("XMLGroupBox")), "XML Data");
}
