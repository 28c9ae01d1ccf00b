/*
 * Fills the start-up window with its controls, turns a server's object list into tree rows and
 * turns the chosen row into addresses for the configuration page and the capture window. Data runs
 * from the host fields through the Connect request and the parsed XML into rows, and from the
 * clicked row, through m_activeService, into the address builders. That pointer is borrowed from a
 * row, so every row destructor reports back to the window, which drops the pointer before the
 * object goes. The proxy fields take a separate path: each edit is copied into a shared text store
 * that requests read from.
 */
#include "UMainForm.h"

#include <QAuthenticator>
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "RequestSetup.h"
#include "ServiceRowActions.h"
#include "ServiceUrls.h"
#include "StartupNotice.h"
#include "TreeIcons.h"
#include "UCaptureForm.h"
#include "orvane/ContentType.h"
#include "orvane/HttpClient.h"
#include "orvane/ObjectTree.h"
#include "orvane/ServerUrl.h"
#include "orvane/qt/AnsiText.h"
#include "orvane/qt/LoginDialog.h"

using orvane::qt::fromAnsi;
using orvane::qt::toAnsi;

namespace {

// A tree row that owns the object attached to it; deleting the row runs the window's deletion
// handler first, as the tree control does for every row it removes.
class ServiceRow final : public QTreeWidgetItem {
public:
    // Handing the parent to the base class puts the row under it at once, as its last child, and
    // makes the parent its owner. The texts and icon are set by the caller afterwards.
    ServiceRow(QTreeWidgetItem* parent, TMainForm* form, std::unique_ptr<TOrvaneService> service)
        : QTreeWidgetItem(parent), m_form(form), m_service(std::move(service))
    {
    }
    // The destructor body runs while m_service is still alive and the object still counts as a
    // ServiceRow, so the handler can cast the row and compare its service. Child rows are deleted
    // later, by the base destructor, so a parent reports before its children do.
    ~ServiceRow() override { m_form->ServicesViewDeletion(this); }
    Q_DISABLE_COPY_MOVE(ServiceRow)

    TOrvaneService* service() const { return m_service.get(); }
    // Destroys the service here and now, unlike unique_ptr::release(), which would hand it over
    // undestroyed. service() returns null from then on.
    void release() { m_service.reset(); }

private:
    // Not owned. It must outlive the row, since the destructor calls through it.
    TMainForm* m_form;
    std::unique_ptr<TOrvaneService> m_service;
};

QString asText(const std::exception& e)
{
    return fromAnsi(e.what());
}

// Draws the logo at run time, so no image file is needed. The 114 by 26 size has to match the
// fixed size given to the Image1 label in BuildControls.
QPixmap logo()
{
    QPixmap pixmap(114, 26);
    pixmap.fill(QColor(16, 48, 96));
    QPainter p(&pixmap);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(16);
    p.setFont(font);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("ORVANE"));
    return pixmap;
}

} // namespace

// The order matters. The proxy store exists before BuildControls connects the fields that write to
// it, and the controls exist before FormCreate opens a modal notice over the window. The
// constructor therefore returns only after the user has dismissed that notice.
TMainForm::TMainForm(QWidget* parent, QString captureDir)
    : QMainWindow(parent), m_proxy(std::make_shared<orvane::demo::ProxyTexts>()), m_captureDir(std::move(captureDir))
{
    m_images = orvane::demo::MakeTreeImages();
    BuildControls();
    FormCreate();
}

TMainForm::~TMainForm()
{
    // Rows call back into this window when deleted; remove them while it is still whole.
    ServicesView->clear();
}

// Creates the controls first and connects them last, so every handler finds the widgets it reads.
// Most widgets are made without a parent; the layouts give them one when installed, which also
// settles who deletes them.
void TMainForm::BuildControls()
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("SOFTWARE"));
    // CustomizeWindowHint switches off the default title bar set, so just the parts listed here
    // appear. There is no maximize button, in keeping with the fixed size set below.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto named = [](QWidget* w, const char* name, const QString& accessible) {
        w->setObjectName(QString::fromLatin1(name));
        w->setAccessibleName(accessible);
    };
    auto labelled = [&](QGridLayout* grid, int row, const QString& caption, QWidget* w) {
        auto* label = new QLabel(caption);
        label->setBuddy(w);
        grid->addWidget(label, row, 0);
        grid->addWidget(w, row, 1);
    };

    auto* hostGroup = new QGroupBox(QStringLiteral("Host"));
    named(hostGroup, "HostGroupBox", QStringLiteral("Host"));
    auto* hostGrid = new QGridLayout(hostGroup);
    HostEdit = new QLineEdit(QStringLiteral("127.0.0.1"));
    named(HostEdit, "HostEdit", QStringLiteral("Name or IP"));
    PortEdit = new QLineEdit(QStringLiteral("3107"));
    named(PortEdit, "PortEdit", QStringLiteral("Port"));
    ConnectButton = new QPushButton(QStringLiteral("Connect"));
    named(ConnectButton, "ConnectButton", QStringLiteral("Connect"));
    labelled(hostGrid, 0, QStringLiteral("Name or IP"), HostEdit);
    labelled(hostGrid, 1, QStringLiteral("Port"), PortEdit);
    hostGrid->addWidget(ConnectButton, 2, 1, Qt::AlignRight);

    auto* proxyGroup = new QGroupBox(QStringLiteral("Proxy"));
    named(proxyGroup, "ProxyGroupBox", QStringLiteral("Proxy"));
    auto* proxyGrid = new QGridLayout(proxyGroup);
    ProxyServerEdit = new QLineEdit;
    named(ProxyServerEdit, "ProxyServerEdit", QStringLiteral("Server"));
    ProxyPortEdit = new QLineEdit;
    named(ProxyPortEdit, "ProxyPortEdit", QStringLiteral("Port"));
    labelled(proxyGrid, 0, QStringLiteral("Server"), ProxyServerEdit);
    labelled(proxyGrid, 1, QStringLiteral("Port"), ProxyPortEdit);

    auto* parametersGroup = new QGroupBox(QStringLiteral("Parameters"));
    named(parametersGroup, "ParametersGroupBox", QStringLiteral("Parameters"));
    auto* parameters = new QVBoxLayout(parametersGroup);
    parameters->addWidget(new QLabel(QStringLiteral("Access type")));
    NameRButton = new QRadioButton(QStringLiteral("Access by Name") + QString(26, QLatin1Char(' ')) +
                                   QStringLiteral("[ Simple ]"));
    named(NameRButton, "NameRButton", NameRButton->text());
    // Both radio buttons end up under the same group box, where Qt keeps them exclusive. With one
    // chosen from the start, the state of MonikerRButton alone tells the access type, and that is
    // the one the handlers read.
    NameRButton->setChecked(true);
    MonikerRButton = new QRadioButton(QStringLiteral("Access by Moniker") + QString(20, QLatin1Char(' ')) +
                                      QStringLiteral("[    Safe   ]"));
    named(MonikerRButton, "MonikerRButton", MonikerRButton->text());
    ExCheckBox = new QCheckBox(QStringLiteral("Capture extended information"));
    named(ExCheckBox, "ExCheckBox", ExCheckBox->text());
    ExCheckBox->setChecked(true);
    parameters->addWidget(NameRButton);
    parameters->addWidget(MonikerRButton);
    parameters->addWidget(ExCheckBox);

    auto* itemsGroup = new QGroupBox(QStringLiteral("Items"));
    named(itemsGroup, "ItemsGroupBox", QStringLiteral("Items"));
    auto* items = new QVBoxLayout(itemsGroup);
    ServicesView = new QTreeWidget;
    named(ServicesView, "ServicesView", QStringLiteral("Items"));
    ServicesView->setHeaderHidden(true);
    ServicesView->setColumnCount(1);
    ServicesView->setIndentation(19);
    ServicesView->setIconSize(QSize(16, 16));
    CaptureButton = new QPushButton(QStringLiteral("Capture/Просмотр видео"));
    named(CaptureButton, "CaptureButton", CaptureButton->text());
    auto* image1 = new QLabel;
    named(image1, "Image1", QStringLiteral("Logo"));
    image1->setPixmap(logo());
    image1->setFixedSize(114, 26);
    auto* itemsBottom = new QHBoxLayout;
    itemsBottom->addWidget(image1);
    itemsBottom->addStretch();
    itemsBottom->addWidget(CaptureButton);
    items->addWidget(ServicesView);
    items->addLayout(itemsBottom);

    const QString configCaption = QStringLiteral("Окно конфигурирования/Функция реализована частично");
    auto* configGroup = new QGroupBox(configCaption);
    named(configGroup, "ConfigGroupBox", configCaption);
    auto* config = new QVBoxLayout(configGroup);
    ConfigWebBrowser = new QWebEngineView;
    named(ConfigWebBrowser, "ConfigWebBrowser", configCaption);
    config->addWidget(ConfigWebBrowser);

    auto* left = new QVBoxLayout;
    left->addWidget(hostGroup);
    left->addWidget(proxyGroup);
    left->addWidget(parametersGroup);
    // The stretch of 1 gives the tree the spare height of the left column, as the one below gives
    // the configuration page the spare width.
    left->addWidget(itemsGroup, 1);
    auto* central = new QWidget;
    auto* columns = new QHBoxLayout(central);
    columns->addLayout(left);
    columns->addWidget(configGroup, 1);
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(false);

    // The size must be fixed before the move, because rect() supplies half of it. On a free area
    // of 1920 by 1040 at the origin, the centre (959, 519) less (479, 319) puts the window at
    // (480, 200).
    setFixedSize(960, 640);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The access lambda reads the two controls each time it is called, so row actions follow the
    // present choice and not the one at start-up. Failures come back as text for the status bar.
    new orvane::demo::TServiceRowActions(
        ServicesView, &TMainForm::ServiceOf,
        [this] { return orvane::demo::TServiceRowActions::Access{MonikerRButton->isChecked(), ExCheckBox->isChecked()}; },
        [this](const QString& failure) { SetStatusText(failure); });

    // The lambda bridges the signal's bool argument and the handler's sender parameter, which the
    // handler ignores.
    connect(ConnectButton, &QPushButton::clicked, this, [this] { ConnectButtonClick(ConnectButton); });
    HostEdit->installEventFilter(this);
    // The tree's click is any click in it: on a row, an expander or empty space.
    ServicesView->viewport()->installEventFilter(this);
    // Enter or Space on the current row, for those who work the tree from the keyboard.
    ServicesView->installEventFilter(this);
    connect(ConfigWebBrowser->page(), &QWebEnginePage::authenticationRequired, this,
            &TMainForm::ConfigWebBrowserAuthenticationRequired);
    // clicked reports a user's click and stays silent on setChecked(), so a choice made from code
    // does not refresh the address or the page by itself.
    connect(NameRButton, &QRadioButton::clicked, this, &TMainForm::NameRButtonClick);
    connect(MonikerRButton, &QRadioButton::clicked, this, &TMainForm::MonikerRButtonClick);
    connect(ExCheckBox, &QCheckBox::clicked, this, &TMainForm::ExCheckBoxClick);
    connect(CaptureButton, &QPushButton::clicked, this, &TMainForm::CaptureButtonClick);
    // textChanged fires on each edit, typed or set from code, so the shared proxy texts follow the
    // fields without waiting for Connect.
    connect(ProxyServerEdit, &QLineEdit::textChanged, this, &TMainForm::StoreProxyTexts);
    connect(ProxyPortEdit, &QLineEdit::textChanged, this, &TMainForm::StoreProxyTexts);
}

// Runs the notice in its own event loop and returns once it is closed. No row exists yet, so no
// object can be active.
void TMainForm::FormCreate()
{
    QMessageBox notice(QMessageBox::NoIcon, QStringLiteral("OrvaneDemo"), orvane::demo::StartupNoticeText(),
                       QMessageBox::Ok, this);
    notice.setObjectName(QStringLiteral("StartupNotice"));
    notice.exec();
    // Qt widgets are double-buffered already; nothing to switch on.
    m_activeService = nullptr;
}

// Sees events before their widgets do. Returning true swallows an event, which happens just for
// the plain Enter and Space keys on the tree; mouse releases and host keys still reach their
// widgets after the handler has run.
bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ServicesView->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Runs before the view's own release handling; the press has already chosen the row.
        ServicesViewClick();
    }
    if (watched == ServicesView && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the numeric keypad carries KeypadModifier, so that bit is masked out before the
        // test. Keypad Enter counts as plain, while Shift+Enter or Ctrl+Space does not and goes on
        // to the view.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)) {
            // Taken here: the view would start a type-ahead search with the blank.
            ServicesViewClick();
            return true;
        }
    }
    if (watched == HostEdit && event->type() == QEvent::KeyPress) {
        // Arrow and function keys give an empty text, so the length test also keeps at(0) within
        // range.
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (typed.size() == 1)
            HostEditKeyPress(typed.at(0));
    }
    return QMainWindow::eventFilter(watched, event); // the key goes on to the edit unchanged
}

// Return and Enter both arrive as character 13. The connection attempt runs to its end inside the
// event filter, before the edit receives the key.
void TMainForm::HostEditKeyPress(QChar key)
{
    if (key == QChar(13))
        ConnectButtonClick(nullptr);
}

void TMainForm::SetStatusText(const QString& text)
{
    statusBar()->showMessage(text);
}

// Stores both texts whichever field changed, so the pair stays complete. Converting them here
// matters because widgets may be read on the UI thread only, while the store is shared with the
// capture worker.
void TMainForm::StoreProxyTexts()
{
    m_proxy->set(toAnsi(ProxyServerEdit->text()), toAnsi(ProxyPortEdit->text()));
}

// Clearing the tree first deletes the old rows, which also resets m_activeService through
// ServicesViewDeletion. A failed attempt thus leaves no objects of the previous server behind.
// Failures derived from std::exception end in the status bar, and control then reaches the line
// that enables the button again.
void TMainForm::ConnectButtonClick(QObject* /*sender*/)
{
    ServicesView->clear();
    SetStatusText(QStringLiteral("Connecting to server ..."));
    ConnectButton->setEnabled(false);
    try {
        const std::string host = toAnsi(HostEdit->text());
        const std::string port = toAnsi(PortEdit->text());
        const std::string url = orvane::BuildServerUrl({host, port}, "/enum/all");
        orvane::HttpClient client(orvane::demo::DemoRequestSettings(m_proxy->get()));
        const orvane::ServerResponse response = client.Get(url);
        SetStatusText(QStringLiteral("Connecting to server ... Done! %1 bytes recived.").arg(response.Body.size()));
        // An answer of another content type counts as a failure even though the request succeeded,
        // and its text replaces the byte count just set.
        if (!orvane::IsXmlResponse(response.ContentType)) {
            SetStatusText(QStringLiteral("Connecting to server ... Failed!"));
        } else {
            // The whole body is parsed before the first row is added, so a document that cannot be
            // parsed leaves the tree empty.
            const orvane::XmlDocument document = orvane::ParseObjectTree(response.Body);
            // These three hold the latest row of their level, under which the next deeper entry is
            // hung. Entries of levels 1, 2, 3 make A under the root, B under A and C under B; a
            // following level 1 entry D goes under the root and resets child, so nothing of D's
            // can land under B.
            QTreeWidgetItem* root = nullptr;
            QTreeWidgetItem* service = nullptr;
            QTreeWidgetItem* child = nullptr;
            orvane::FixedWalkVisitor visitor;
            // The root is a plain item, not a ServiceRow, so ServiceOf() gives null for it and
            // clicking it leaves the active object as it was.
            visitor.onCaption = [&](const std::string& caption) {
                root = new QTreeWidgetItem(ServicesView, QStringList{fromAnsi(caption)});
                root->setIcon(0, orvane::demo::RowIcon(m_images, 0));
            };
            visitor.onObject = [&](const orvane::ObjectEntry& entry) {
                auto object = std::make_unique<TOrvaneService>();
                // Host and port are the values used for this request. Editing the fields later
                // does not redirect rows that are already listed.
                object->Host = host;
                object->Port = port;
                object->NamePath = entry.NamePath;
                object->Moniker = entry.Moniker;
                object->IsLeaf = entry.Level == 3;
                QTreeWidgetItem* parent = entry.Level == 1 ? root : entry.Level == 2 ? service : child;
                if (parent == nullptr)
                    return; // the walk always hands the levels down in order; nothing to hang it on
                // The parent row owns the new one, so the raw pointer needs no delete. The service
                // has been moved into it, which is why the lines below read from entry and not
                // from object.
                auto* row = new ServiceRow(parent, this, std::move(object));
                row->setText(0, fromAnsi(entry.Description));
                // Icon 0 stands for a row without a signal state: levels 1 and 2, and leaves that
                // report none. A leaf reporting exactly "true" gets 1 and one reporting another
                // text gets 2, so "false" and "True" both give 2.
                int icon = 0;
                if (entry.Level == 3 && entry.VideoSignal)
                    icon = *entry.VideoSignal == "true" ? 1 : 2;
                row->setIcon(0, orvane::demo::RowIcon(m_images, icon));
                row->setData(0, Qt::UserRole, icon);
                if (entry.Level == 3)
                    row->setToolTip(0, orvane::demo::LeafToolTip(entry.Moniker, entry.VideoSignal));
                if (entry.Level == 1) {
                    service = row;
                    child = nullptr;
                } else if (entry.Level == 2) {
                    child = row;
                }
            };
            orvane::WalkObjectTreeFixed(document.documentElement(), visitor);
        }
    } catch (const std::exception& e) {
        SetStatusText(QStringLiteral("Connecting to server ... Failed! ") + asText(e));
    }
    // Stands after the catch block so that success and failure both pass through it.
    ConnectButton->setEnabled(true);
}

// The cast yields null for a null row as well as for the plain root item, so callers can pass
// currentItem() unchecked. A row whose service was already released also gives null.
TOrvaneService* TMainForm::ServiceOf(QTreeWidgetItem* row)
{
    auto* serviceRow = dynamic_cast<ServiceRow*>(row);
    return serviceRow != nullptr ? serviceRow->service() : nullptr;
}

// Changes the active object only when the current row is selected and has a service. Otherwise the
// earlier choice stays, and the update below still refreshes its address and page.
void TMainForm::ServicesViewClick()
{
    QTreeWidgetItem* row = ServicesView->currentItem();
    if (row != nullptr && row->isSelected()) {
        if (TOrvaneService* object = ServiceOf(row))
            m_activeService = object;
    }
    UpdateActiveOrvaneService();
}

// Called from the row's destructor. The active pointer has to be compared and cleared before
// release() destroys the object, or later clicks would use a dangling pointer. A repeated call for
// the same row finds no service and returns.
void TMainForm::ServicesViewDeletion(QTreeWidgetItem* row)
{
    auto* serviceRow = dynamic_cast<ServiceRow*>(row);
    if (serviceRow == nullptr || serviceRow->service() == nullptr)
        return;
    if (serviceRow->service() == m_activeService)
        m_activeService = nullptr;
    serviceRow->release();
}

void TMainForm::NameRButtonClick() { UpdateActiveOrvaneService(); }
void TMainForm::MonikerRButtonClick() { UpdateActiveOrvaneService(); }
void TMainForm::ExCheckBoxClick() { UpdateActiveOrvaneService(); }

// Rebuilds both addresses from the active object and the present access settings, which is why row
// clicks and all three parameter controls end here. The status line is blanked first, so an old
// message goes even when no object is active. If building the page address throws, the error
// replaces the capture address and the browser keeps its current page.
void TMainForm::UpdateActiveOrvaneService()
{
    SetStatusText(QString());
    if (m_activeService == nullptr)
        return;
    const bool byMoniker = MonikerRButton->isChecked();
    const bool extended = ExCheckBox->isChecked();
    try {
        SetStatusText(QString::fromLatin1(orvane::demo::BuildCaptureUrl(*m_activeService, byMoniker, extended)));
        // The built address is escaped already: the browser gets its bytes as they go on the wire,
        // so it addresses the object exactly as the capture request does.
        const std::string config =
            orvane::WireUrl(orvane::demo::BuildConfigUrl(*m_activeService, byMoniker, extended));
        ConfigWebBrowser->setUrl(QUrl::fromEncoded(QByteArray::fromStdString(config)));
    } catch (const std::exception& e) {
        SetStatusText(asText(e));
    }
}

// The browser takes the login from the authenticator when this slot returns, so the dialog must be
// modal and the fields filled before then.
void TMainForm::ConfigWebBrowserAuthenticationRequired(const QUrl& url, QAuthenticator* authenticator)
{
    // The configuration page is the browser's own request, so the login is the browser's too: it
    // asks as a desktop browser does and keeps what was accepted in its memory for the run.
    const QString realm = authenticator->realm();
    orvane::qt::LoginDialog dialog(realm.isEmpty() ? url.authority() : url.authority() + QStringLiteral(" - ") + realm,
                                   this);
    if (dialog.exec() == QDialog::Accepted) {
        authenticator->setUser(dialog.user());
        authenticator->setPassword(dialog.password());
    } else {
        *authenticator = QAuthenticator(); // the browser then shows the server's own 401 page
    }
}

// Builds the address before touching the capture window, so a failure shows in the status bar and
// leaves a running capture as it was.
void TMainForm::CaptureButtonClick()
{
    if (m_activeService == nullptr)
        return;
    std::string url;
    try {
        url = orvane::demo::BuildCaptureUrl(*m_activeService, MonikerRButton->isChecked(), ExCheckBox->isChecked());
    } catch (const std::exception& e) {
        SetStatusText(asText(e));
        return;
    }
    // The window is made on the first click and reused afterwards, since closing it merely hides
    // it. It receives the same proxy store that StoreProxyTexts writes to, so later edits reach it
    // without another call.
    if (m_captureForm == nullptr)
        m_captureForm = new TCaptureForm(this, m_proxy, m_captureDir);
    m_captureForm->show();
    // show() does not bring forward a window that is already visible, so one hidden behind others
    // needs raise() as well.
    m_captureForm->raise();
    m_captureForm->Capture(url);
}
