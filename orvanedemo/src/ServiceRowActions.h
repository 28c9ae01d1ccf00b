#pragma once
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "OrvaneService.h"

class QAction;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvane::demo {

// The service tree's context menu: copy the current row's capture address, configuration
// address, moniker or name path to the clipboard, or open its configuration page in the
// desktop's browser. Addresses follow the window's access choice at the moment of the action,
// as the status bar does. The actions are the tree's (its context menu) and are enabled only on
// a row with an object. Lives as a child of the tree; UI thread only.
class TServiceRowActions final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TServiceRowActions)

public:
    struct Access {
        bool ByMoniker = false;
        bool Extended = false;
    };
    using ServiceOfRow = std::function<const TOrvaneService*(QTreeWidgetItem*)>;
    using AccessChoice = std::function<Access()>;
    using Report = std::function<void(const QString&)>;

    // failure receives the text of an action that could not be done.
    TServiceRowActions(QTreeWidget* tree, ServiceOfRow serviceOf, AccessChoice access, Report failure);

private:
    const TOrvaneService* currentService() const;
    void updateActions();
    void copyAddress(bool configuration);
    void copyText(const std::string& ansi);
    void openConfigPage();

    QTreeWidget* m_tree;
    ServiceOfRow m_serviceOf;
    AccessChoice m_access;
    Report m_failure;
    QAction* m_copyCapture = nullptr;
    QAction* m_copyConfig = nullptr;
    QAction* m_copyMoniker = nullptr;
    QAction* m_copyNamePath = nullptr;
    QAction* m_openConfig = nullptr;
};

// A leaf row's tooltip: its moniker and its video signal (videoSignal: the "videosignal" text,
// none when it could not be read).
QString LeafToolTip(const std::string& moniker, const std::optional<std::string>& videoSignal);

} // namespace orvane::demo
