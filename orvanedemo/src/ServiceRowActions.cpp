/*
 * Gives the service tree its context menu and the text of its leaf tooltips. The menu's handlers
 * keep no row or service between calls: each asks the tree for its current row and the window's
 * callback for the object behind it. A change of the current row switches all the actions on or
 * off together. Address failures are turned into text for the failure callback, so they do not
 * travel on into Qt's signal delivery.
 */
#include "ServiceRowActions.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QTreeWidget>
#include <QUrl>

#include <exception>

#include "ServiceUrls.h"
#include "orvane/qt/AnsiText.h"

namespace orvane::demo {

namespace {

// Actions start disabled because no row has been examined yet; updateActions enables them. The
// tree owns the action, and adding it to the tree's own list is what puts it into the context
// menu.
QAction* addAction(QTreeWidget* tree, const char* name, const QString& text)
{
    auto* action = new QAction(text, tree);
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(false);
    tree->addAction(action);
    return action;
}

} // namespace

TServiceRowActions::TServiceRowActions(QTreeWidget* tree, ServiceOfRow serviceOf, AccessChoice access, Report failure)
    : QObject(tree), m_tree(tree), m_serviceOf(std::move(serviceOf)), m_access(std::move(access)),
      m_failure(std::move(failure))
{
    // The menu lists the actions in the order they are added here.
    m_copyCapture = addAction(tree, "CopyCaptureUrlAction", QStringLiteral("Copy capture address"));
    m_copyConfig = addAction(tree, "CopyConfigUrlAction", QStringLiteral("Copy configuration address"));
    m_copyMoniker = addAction(tree, "CopyMonikerAction", QStringLiteral("Copy moniker"));
    m_copyNamePath = addAction(tree, "CopyNamePathAction", QStringLiteral("Copy name path"));
    m_openConfig = addAction(tree, "OpenConfigPageAction", QStringLiteral("Open configuration page in browser"));
    // A right-click makes its row the current one (not the active service: that takes a click),
    // so the menu acts on the row under the pointer.
    tree->setContextMenuPolicy(Qt::ActionsContextMenu);

    // The signal also comes when the tree loses its current row, which disables the actions.
    connect(tree, &QTreeWidget::currentItemChanged, this, &TServiceRowActions::updateActions);
    connect(m_copyCapture, &QAction::triggered, this, [this] { copyAddress(false); });
    connect(m_copyConfig, &QAction::triggered, this, [this] { copyAddress(true); });
    // The row is looked up when the action fires, not when the menu opens, so the null check is
    // needed even though the action was enabled.
    connect(m_copyMoniker, &QAction::triggered, this, [this] {
        if (const TOrvaneService* service = currentService())
            copyText(service->Moniker);
    });
    connect(m_copyNamePath, &QAction::triggered, this, [this] {
        if (const TOrvaneService* service = currentService())
            copyText(service->NamePath);
    });
    connect(m_openConfig, &QAction::triggered, this, &TServiceRowActions::openConfigPage);
}

// Null stands for two cases: no current row, or a row for which the callback gives no object. The
// object belongs to its row, so callers use the pointer at once and do not store it.
const TOrvaneService* TServiceRowActions::currentService() const
{
    QTreeWidgetItem* row = m_tree->currentItem();
    return row != nullptr ? m_serviceOf(row) : nullptr;
}

void TServiceRowActions::updateActions()
{
    const bool object = currentService() != nullptr;
    for (QAction* action : {m_copyCapture, m_copyConfig, m_copyMoniker, m_copyNamePath, m_openConfig})
        action->setEnabled(object);
}

void TServiceRowActions::copyAddress(bool configuration)
{
    const TOrvaneService* service = currentService();
    if (service == nullptr)
        return;
    // Asked anew each time, so a changed access choice counts from the next action on without any
    // notification.
    const Access access = m_access();
    // Building the address throws when the service has no host. The clipboard then keeps what it
    // held, and the error text goes to the failure callback.
    try {
        const std::string url = configuration ? BuildConfigUrl(*service, access.ByMoniker, access.Extended)
                                              : BuildCaptureUrl(*service, access.ByMoniker, access.Extended);
        QGuiApplication::clipboard()->setText(QString::fromLatin1(url));
    } catch (const std::exception& e) {
        m_failure(orvane::qt::fromAnsi(e.what()));
    }
}

void TServiceRowActions::copyText(const std::string& ansi)
{
    QGuiApplication::clipboard()->setText(orvane::qt::fromAnsi(ansi));
}

// Can fail in two ways, both reported through the same callback: the address cannot be built, and
// then no browser is asked, or the desktop declines to open it.
void TServiceRowActions::openConfigPage()
{
    const TOrvaneService* service = currentService();
    if (service == nullptr)
        return;
    const Access access = m_access();
    QString url;
    try {
        url = QString::fromLatin1(BuildConfigUrl(*service, access.ByMoniker, access.Extended));
    } catch (const std::exception& e) {
        m_failure(orvane::qt::fromAnsi(e.what()));
        return;
    }
    // The same address, read the same way, as the embedded browser is given.
    if (!QDesktopServices::openUrl(QUrl(url)))
        m_failure(QStringLiteral("No browser opened ") + url);
}

// Only the exact text "true" counts as a signal. No value gives "unknown (unreadable)", an empty
// one a plain "no", and a text such as "false" gives no ("false"), so the odd value stays visible.
QString LeafToolTip(const std::string& moniker, const std::optional<std::string>& videoSignal)
{
    QString signal;
    if (!videoSignal)
        signal = QStringLiteral("unknown (unreadable)");
    else if (*videoSignal == "true")
        signal = QStringLiteral("yes");
    else if (videoSignal->empty())
        signal = QStringLiteral("no");
    else
        signal = QStringLiteral("no (\"%1\")").arg(orvane::qt::fromAnsi(*videoSignal));
    // Both texts go in through one arg call, which fills the places in a single pass. With two
    // chained calls, a moniker containing "%2" would have the signal text put inside it.
    return QStringLiteral("Moniker: %1\nVideo signal: %2").arg(orvane::qt::fromAnsi(moniker), signal);
}

} // namespace orvane::demo
