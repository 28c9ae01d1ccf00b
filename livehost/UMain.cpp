#include "UMain.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>

#include <exception>
#include <memory>

#include "Anchors.h"
#include "TandrilLiveVideoAx.h"
#include "orvane/com/UserProfile.h"
#include "orvane/com/Variant.h"
#include "orvane/qt/ShutdownSignals.h"
#include "orvane/qt/WindowsFonts.h"

using namespace orvane::com;

namespace {

UniqueVariant textVariant(const QString& text)
{
    return UniqueVariant::fromText(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                            static_cast<std::size_t>(text.size())));
}

const QString kLabel1Text = QStringLiteral("Компонент Live Video ActiveX добавляется в среду разработки через меню "
                                           "импорта компонентов ActiveX");
const QString kLabel2Text = QStringLiteral("Показать окно №");

// "MS Sans Serif", 11 pixels, as designed; where that face is missing, a stand-in face and size
// with which the fixed captions keep their whole text.
QFont formFont()
{
    return orvane::qt::FittingWindowsFont(QStringLiteral("MS Sans Serif"), 11,
                                          {{kLabel1Text, 600, true}, {kLabel2Text, 106, true}});
}

} // namespace

void ShowErrorMessage(QWidget* parent, const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), message,
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorMessageBox"));
    box.exec();
}

int RunLiveHost(const std::function<TForm1*()>& makeForm)
{
    TForm1* form = nullptr;
    try {
        form = makeForm();
    } catch (const std::exception& e) {
        // The control could not be created: there is no window to run.
        ShowErrorMessage(nullptr, QString::fromUtf8(e.what()));
        return 1;
    }
    // Closing the window destroys it while the event loop still runs, so the settings are saved
    // (and a failure to save is shown) before the program ends.
    const bool quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    form->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(form, &QObject::destroyed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    // Ended from outside (kill, logout, Ctrl+C), the window closes as if the user closed it.
    std::unique_ptr<orvane::qt::ShutdownSignals> shutdown;
    try {
        shutdown = std::make_unique<orvane::qt::ShutdownSignals>();
        QObject::connect(shutdown.get(), &orvane::qt::ShutdownSignals::requested, form, &QWidget::close);
    } catch (const std::exception& e) {
        ShowErrorMessage(form, QString::fromUtf8(e.what()));
    }
    form->show();
    const int code = QCoreApplication::exec();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
    return code;
}

QString TForm1::defaultSettingsPath()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\settings.ini");
#else
    return QString::fromStdString((userProfileDir() / "settings.ini").string());
#endif
}

TForm1::TForm1(QWidget* parent)
    : TForm1(defaultSettingsPath(), ClassRegistry::programControlsDir(), parent)
{
}

TForm1::TForm1(QString settingsPath, const std::filesystem::path& controlsDir, QWidget* parent)
    : QWidget(parent), m_settingsPath(std::move(settingsPath))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setFont(formFont());
    // Outer size 645 x 598 at 452, 151: the client area is that less a 4-pixel frame and a
    // 19-pixel title bar, and move() places the frame.
    resize(637, 571);
    move(452, 151);

    QFont bold = font();
    bold.setBold(true);

    Label1 = new QLabel(kLabel1Text, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(bold);
    Label1->setGeometry(8, 8, 600, 13);
    Label1->setAccessibleName(Label1->text());

    Label2 = new QLabel(kLabel2Text, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(bold);
    Label2->setGeometry(8, 30, 106, 13);
    Label2->setAccessibleName(Label2->text());

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setGeometry(120, 26, 321, 22);
    for (int i = 1; i <= 16; ++i) {
        ComboBox1->addItem(QString::number(i));
        ComboBox1->setItemData(i - 1, QSize(0, 16), Qt::SizeHintRole);
    }
    ComboBox1->setCurrentIndex(0);
    ComboBox1->setAccessibleName(Label2->text());
    Label2->setBuddy(ComboBox1);

    Button1 = new QPushButton(QStringLiteral("Открыть"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(448, 24, 169, 25);
    Button1->setAccessibleName(Button1->text());
    connect(Button1, &QPushButton::clicked, this, [this] { runHandler([this] { Button1Click(); }); });

    // The group box keeps its distances to the window's edges, so it and the control that
    // fills it grow and shrink with the window.
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setAccessibleName(QStringLiteral("Live Video"));
    GroupBox1->setGeometry(8, 56, 621, 510);
    AllSidesAnchor::attach(GroupBox1);

    TandrilLiveVideoAx1 = new TTandrilLiveVideoAx(ClassRegistry(controlsDir), GroupBox1);
    TandrilLiveVideoAx1->setGeometry(2, 15, 617, 493);
    AllSidesAnchor::attach(TandrilLiveVideoAx1);
}

TForm1::~TForm1()
{
    // Before the children (the control among them) are destroyed.
    runHandler([this] { FormDestroy(); });
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        runHandler([this] { FormShow(); });
}

void TForm1::FormShow()
{
    // Only a file is a settings file: a folder of that name is left alone here and makes the save
    // at exit fail with the control's own message.
    if (QFileInfo(m_settingsPath).isFile())
        TandrilLiveVideoAx1->LoadSettings(textVariant(m_settingsPath).get());
}

void TForm1::Button1Click()
{
    bool ok = false;
    const QString text = ComboBox1->currentText();
    const int window = text.toInt(&ok);
    if (!ok)
        throw std::runtime_error("'" + text.toStdString() + "' is not a valid integer value");
    TandrilLiveVideoAx1->OpenWindow(UniqueVariant::fromInt(window).get());
}

void TForm1::FormDestroy()
{
    TandrilLiveVideoAx1->SaveSettings(textVariant(m_settingsPath).get());
}

void TForm1::runHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, QString::fromUtf8(e.what()));
    }
}
