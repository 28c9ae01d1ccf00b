#pragma once
#include <QMainWindow>

#include <memory>
#include <string>

#include "TandrilSource.h"
#include "orvane/SourceSearch.h"
#include "orvane/XmlDocument.h"

class QAction;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvanevideo {

// The source discovery window: searches a server for video sources, probes each one and lists
// it with its state (in the order of the tree's walk; an "Error" or "No signal" row says why in
// its tooltip); "Show Video..." opens a live or an archive window for the selected source.
// Everything here runs on the UI thread; the search blocks it while it lasts. Viewer windows are
// children of this window; its destruction first stops every worker they run.
class TMainForm final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMainForm)

public:
    // showNotice: the start-up notice box (a modal box the user closes before the window opens).
    explicit TMainForm(bool showNotice = true);
    ~TMainForm() override;

    static const char* const kNotice;

    void StartButtonClick();
    void ShowButtonClick();
    // The list's context menu: a live view window for the selected row, also for an archive row.
    void ShowLiveClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Enter on the list does what "Show Video..." does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(bool showNotice);
    void CheckSource(const std::string& displayName, const orvane::XmlNode& node);
    void SourcesListViewSelectItem(QTreeWidgetItem* item, bool selected);
    void SourcesListViewDeletion(QTreeWidgetItem* item);
    void SelectionChanged();
    // The record of the selected row, if it has one.
    const TTandrilSource* SelectedSource() const;
    void ClearSources();
    void SetStatus(const QString& text);
    // Host, port, login and password as the fields hold them now (no time-out).
    orvane::SearchSettings FieldSettings() const;

    QTreeWidget* SourcesListView = nullptr;
    QGroupBox* HostGroupBox = nullptr;
    QLineEdit* HostIPEdit = nullptr;
    QLineEdit* HostPortEdit = nullptr;
    QLineEdit* LoginEdit = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QLineEdit* TimeoutEdit = nullptr;
    QPushButton* StartButton = nullptr;
    QPushButton* ShowButton = nullptr;
    QStatusBar* StatusBar = nullptr;
    QAction* ShowLiveAction = nullptr;
};

} // namespace orvanevideo
