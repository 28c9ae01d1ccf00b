// Saving from the capture window: the picture as drawn, zones included, and the last XML body
// byte for byte; the window's own save dialogs are answered here, and so are its failure boxes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "UCaptureForm.h"
#include "orvane/sim/SimProcess.h"
#include "support/GuiHelpers.h"

using orvane::demo::testing::DataFile;
using orvane::sim::SimProcess;

namespace {

// Answers the window's modal dialogs while it lives: a save dialog gets `answer` (an empty
// text cancels it), a message box is accepted. Keeps what each proposed or said.
class DialogAnswerer final {
public:
    explicit DialogAnswerer(QString answer) : m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                dialogNames << dialog->objectName();
                proposals << dialog->selectedFiles().value(0);
                if (m_answer.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->selectFile(m_answer);
                    static_cast<QDialog*>(dialog)->accept(); // the file dialog's own checks run

                }
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxTexts << box->text();
                box->accept();
            }
        });
        m_timer.start(5);
    }
    QStringList dialogNames;
    QStringList proposals;
    QStringList boxTexts;

private:
    QString m_answer;
    QTimer m_timer;
};

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One capture window that has shown a multipart frame with its zones, then stopped polling, so
// that what it shows stays put.
struct SavingFixture : ::testing::Test {
    SimProcess sim{{"--site", DataFile("site.xml")}};
    QTemporaryDir dir;
    std::shared_ptr<orvane::demo::ProxyTexts> proxy = std::make_shared<orvane::demo::ProxyTexts>();
    TCaptureForm form{nullptr, proxy, dir.path()};
    QAction* savePicture = form.findChild<QAction*>(QStringLiteral("SavePictureAction"));
    QAction* saveXml = form.findChild<QAction*>(QStringLiteral("SaveXmlAction"));

    void SetUp() override
    {
        ASSERT_NE(savePicture, nullptr);
        ASSERT_NE(saveXml, nullptr);
        EXPECT_FALSE(savePicture->isEnabled()) << "nothing to save before the first frame";
        EXPECT_FALSE(saveXml->isEnabled());
        form.show();
        form.Capture("http://" + sim.host() + ":" + sim.port() + "/Orvane.Video/Cameras/Door%201/video?info");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Picture().isNull() && !form.LastXml().empty(); }, 15000))
            << form.StatusText().toStdString();
        form.close();
    }
};

TEST_F(SavingFixture, PictureWithZonesAndXmlBodyAsShownFromMenuAndShortcuts)
{
    EXPECT_EQ(form.contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_TRUE(form.actions().contains(savePicture));
    EXPECT_TRUE(form.actions().contains(saveXml));
    EXPECT_EQ(savePicture->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(saveXml->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    ASSERT_TRUE(savePicture->isEnabled());
    ASSERT_TRUE(saveXml->isEnabled());

    const QString picturePath = dir.filePath(QStringLiteral("shot.png"));
    {
        DialogAnswerer answerer(picturePath);
        savePicture->trigger();
        EXPECT_EQ(answerer.dialogNames, QStringList{QStringLiteral("SavePictureDialog")});
        ASSERT_EQ(answerer.proposals.size(), 1);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("/capture \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.png$"))
                        .match(answerer.proposals[0]).hasMatch())
            << answerer.proposals[0].toStdString();
        EXPECT_TRUE(answerer.boxTexts.isEmpty()) << answerer.boxTexts.join('\n').toStdString();
    }
    const QImage saved(picturePath);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), form.Picture().convertToFormat(QImage::Format_RGB32));
    const bool anyRed = [&] {
        for (int y = 0; y < saved.height(); ++y)
            for (int x = 0; x < saved.width(); ++x)
                if (saved.pixel(x, y) == qRgb(255, 0, 0))
                    return true;
        return false;
    }();
    EXPECT_TRUE(anyRed) << "the zones are drawn in the saved picture";

    const QString xmlPath = dir.filePath(QStringLiteral("body.xml"));
    {
        DialogAnswerer answerer(xmlPath);
        saveXml->trigger();
        EXPECT_EQ(answerer.dialogNames, QStringList{QStringLiteral("SaveXmlDialog")});
        // The next proposal is in the folder the last save went to.
        ASSERT_EQ(answerer.proposals.size(), 1);
        EXPECT_TRUE(answerer.proposals[0].startsWith(dir.path() + QLatin1Char('/'))) << answerer.proposals[0].toStdString();
        EXPECT_TRUE(answerer.proposals[0].endsWith(QStringLiteral(".xml")));
    }
    EXPECT_EQ(contents(xmlPath).toStdString(), form.LastXml());
}

struct FailureCase {
    const char* name;
    const char* answer; // relative to the test's folder; "" cancels the dialog
    const char* box;    // what the failure box says, start ("" for no box)
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class SavingFailure : public SavingFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SavingFailure, SaysSoAndLeavesNoFile)
{
    const FailureCase& c = GetParam();
    const QString answer = *c.answer ? dir.filePath(QString::fromLatin1(c.answer)) : QString();
    DialogAnswerer answerer(answer);
    savePicture->trigger();
    ASSERT_EQ(answerer.proposals.size(), 1);
    if (*c.box) {
        ASSERT_EQ(answerer.boxTexts.size(), 1);
        EXPECT_TRUE(answerer.boxTexts[0].startsWith(QString::fromLatin1(c.box))) << answerer.boxTexts[0].toStdString();
    } else {
        EXPECT_TRUE(answerer.boxTexts.isEmpty());
    }
    if (!answer.isEmpty()) {
        EXPECT_FALSE(QFile::exists(answer));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SavingFailure, ::testing::Values(
    FailureCase{"cancelled", "", ""},
    FailureCase{"missingFolder", "no such folder/shot.png", "Cannot save the picture to "},
    FailureCase{"unknownFormat", "shot.unknownformat", "Cannot save the picture to "}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
