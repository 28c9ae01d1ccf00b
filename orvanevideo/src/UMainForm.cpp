/*
 * Builds a window that requests an object tree from a server, lists the video sources found in it
 * and opens a viewer for the selected one. StartButtonClick empties the list, reads the fields and
 * requests the tree; CheckSource then adds a row for a walked source, probes it and attaches a
 * connection record if it can be shown. That record links the two halves: its presence on the
 * selected row enables the button and the menu action, and SelectedSource hands it to a new
 * viewer. Viewers are children of the window, so closing or destroying it can find and stop their
 * workers first.
 */
#include "UMainForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTreeWidget>

#include <exception>

#include "FrameWorker.h"
#include "UArchiveForm.h"
#include "UCaptureForm.h"
#include "VideoFrame.h"
#include "orvane/Numbers.h"
#include "orvane/ScriptsList.h"
#include "orvane/SourceSearch.h"
#include "orvane/qt/AnsiText.h"
#include "orvane/qt/WindowsFonts.h"

namespace orvanevideo {

// Held as UTF-8 bytes in a narrow literal, so it has to be turned into a QString with fromUtf8,
// not fromLatin1.
const char* const TMainForm::kNotice = "Пример работает с Orvane версии не ниже 4.20.82!";

namespace {

// A source row owns the record the search made for it (none for rows without a usable source).
class TSourceRow final : public QTreeWidgetItem {
public:
    explicit TSourceRow(QTreeWidget* list) : QTreeWidgetItem(list) {}
    // Null means the row cannot be shown; the button state and both show handlers rely on that
    // test.
    std::unique_ptr<TTandrilSource> Source;
};

TSourceRow* sourceRow(QTreeWidgetItem* item)
{
    // The cast is unchecked. It holds because CheckSource is the one place that adds rows, and it
    // adds TSourceRow; a plain QTreeWidgetItem in this list would make it undefined behaviour.
    return static_cast<TSourceRow*>(item);
}

// The label text doubles as the accessible name. The edit belongs to its Qt parent, so the
// returned pointer is for access, not for deleting.
QLineEdit* addField(QFormLayout* form, QWidget* parent, const char* name, const QString& label,
                    const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(label);
    form->addRow(label, edit);
    return edit;
}

} // namespace

TMainForm::TMainForm(bool showNotice)
{
    FormCreate(showNotice);
}

TMainForm::~TMainForm()
{
    // Every viewer's worker ends here, while all windows still exist: a worker blocked in a
    // hand-over is served by the wait, and none outlives the window it reports to.
    orvane::qt::stopAndWaitServingEvents(findChildren<orvane::qt::Worker*>());
    // Must run in this destructor body: it touches the list, the button and the action, which are
    // child objects that the base class destructor deletes later.
    ClearSources();
}

void TMainForm::FormCreate(bool showNotice)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Orvane SDK Video Demo [Video Server and Archive Server]"));
    QFont font = orvane::qt::WindowsFont(QStringLiteral("Times New Roman"));
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);
    resize(1021, 363);
    // Moves the top left corner by the difference of the two centres. On an available area of 1920
    // x 1080 at 0,0 the centres are (959, 539) and (510, 181) for the 1021 x 363 window, which
    // puts it at (449, 358). Without a primary screen the placement is left to the system.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* grid = new QGridLayout(central);

    SourcesListView = new QTreeWidget(central);
    SourcesListView->setObjectName(QStringLiteral("SourcesListView"));
    SourcesListView->setAccessibleName(QStringLiteral("Video sources"));
    SourcesListView->setColumnCount(2);
    SourcesListView->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Video")});
    SourcesListView->setRootIsDecorated(false);
    SourcesListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    SourcesListView->setSelectionMode(QAbstractItemView::SingleSelection);
    SourcesListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SourcesListView->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    QHeaderView* header = SourcesListView->header();
    // With the last section stretching, the header would override the fixed 140 pixels of the
    // second column; the name column takes the spare width instead.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->resizeSection(1, 140);
    grid->addWidget(SourcesListView, 0, 0, 2, 1);

    HostGroupBox = new QGroupBox(QStringLiteral("Host"), central);
    HostGroupBox->setObjectName(QStringLiteral("HostGroupBox"));
    HostGroupBox->setAccessibleName(QStringLiteral("Host"));
    auto* form = new QFormLayout(HostGroupBox);
    HostIPEdit = addField(form, HostGroupBox, "HostIPEdit", QStringLiteral("IP or Name"),
                          QStringLiteral("127.0.0.1"));
    HostPortEdit = addField(form, HostGroupBox, "HostPortEdit", QStringLiteral("Port"),
                            QStringLiteral("3107"));
    LoginEdit = addField(form, HostGroupBox, "LoginEdit", QStringLiteral("Login"), QString());
    PasswordEdit = addField(form, HostGroupBox, "PasswordEdit", QStringLiteral("Password"), QString());
    PasswordEdit->setEchoMode(QLineEdit::Password);
    TimeoutEdit = addField(form, HostGroupBox, "TimeoutEdit", QStringLiteral("Timeout(ms)"),
                           QStringLiteral("60000"));
    StartButton = new QPushButton(QStringLiteral("Search for video sources"), HostGroupBox);
    StartButton->setObjectName(QStringLiteral("StartButton"));
    StartButton->setAccessibleName(StartButton->text());
    form->addRow(StartButton);
    grid->addWidget(HostGroupBox, 0, 1, Qt::AlignTop);

    ShowButton = new QPushButton(QStringLiteral("Show Video..."), central);
    ShowButton->setObjectName(QStringLiteral("ShowButton"));
    ShowButton->setAccessibleName(ShowButton->text());
    // Nothing is selected yet; SourcesListViewSelectItem enables it once a row with a record is.
    ShowButton->setEnabled(false);
    grid->addWidget(ShowButton, 1, 1, Qt::AlignTop);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);

    StatusBar = statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));

    connect(StartButton, &QPushButton::clicked, this, &TMainForm::StartButtonClick);
    connect(ShowButton, &QPushButton::clicked, this, &TMainForm::ShowButtonClick);
    connect(SourcesListView, &QTreeWidget::itemSelectionChanged, this, &TMainForm::SelectionChanged);

    // Reached only from the list itself: its context menu, a double-click and Enter. A row is
    // opened by double-click rather than by "activation", which some styles give a single click.
    ShowLiveAction = new QAction(QStringLiteral("Show live"), SourcesListView);
    ShowLiveAction->setObjectName(QStringLiteral("ShowLiveAction"));
    ShowLiveAction->setEnabled(false);
    SourcesListView->addAction(ShowLiveAction);
    SourcesListView->setContextMenuPolicy(Qt::ActionsContextMenu);
    SourcesListView->installEventFilter(this);
    connect(ShowLiveAction, &QAction::triggered, this, &TMainForm::ShowLiveClick);
    // The signal's item and column are dropped: ShowButtonClick goes by the list's selection, as
    // it does for the button and for Enter.
    connect(SourcesListView, &QTreeWidget::itemDoubleClicked, this, &TMainForm::ShowButtonClick);

    // Comes last because exec() runs its own event loop and returns only when the box is closed;
    // by then the widgets and connections are complete.
    if (showNotice) {
        // No application title is set, so the box carries the program file's name.
        QMessageBox notice(QMessageBox::NoIcon, QCoreApplication::applicationName(),
                           QString::fromUtf8(kNotice), QMessageBox::Ok);
        notice.setObjectName(QStringLiteral("NoticeBox"));
        notice.exec();
    }
}

void TMainForm::SetStatus(const QString& text)
{
    StatusBar->showMessage(text);
    // The search holds the UI thread; paint the line now so the user sees how far it got.
    StatusBar->repaint();
}

orvane::SearchSettings TMainForm::FieldSettings() const
{
    orvane::SearchSettings settings;
    settings.Endpoint = {orvane::qt::toAnsi(HostIPEdit->text()), orvane::qt::toAnsi(HostPortEdit->text())};
    settings.Login = orvane::qt::toAnsi(LoginEdit->text());
    settings.Password = orvane::qt::toAnsi(PasswordEdit->text());
    return settings;
}

void TMainForm::StartButtonClick()
{
    StartButton->setEnabled(false);
    SetStatus(QStringLiteral("Connecting to server ..."));
    // The old rows go before the request is made, so a failed search leaves no results from an
    // earlier one on show.
    ClearSources();
    try {
        // The time-out is read first: a field that is not a number sends nothing.
        const std::int32_t timeoutMs = orvane::StrToInt(orvane::qt::toAnsi(TimeoutEdit->text()));
        // FieldSettings leaves the time-out out, so it is added here for the tree request.
        orvane::SearchSettings settings = FieldSettings();
        settings.ReadTimeoutMs = timeoutMs;
        orvane::ServerResponse response = orvane::RequestObjectTree(settings);
        // The size has to be read before the response is moved into WalkSources below.
        SetStatus(QStringLiteral("Connecting to server ... Done! %1 bytes recived.")
                      .arg(static_cast<qulonglong>(response.Body.size())));
        orvane::WalkSources(std::move(response), [this](const std::string& displayName, const orvane::XmlNode& node) {
            CheckSource(displayName, node);
        });
    } catch (const std::exception& error) {
        // Also reached when the walk throws part way through; rows added up to then stay in the
        // list.
        SetStatus(QStringLiteral("Connecting to server ... Failed! ") + orvane::qt::fromAnsi(error.what()));
    }
    // Reached after success and after a caught exception alike, so a failed search can be tried
    // again.
    StartButton->setEnabled(true);
}

void TMainForm::CheckSource(const std::string& displayName, const orvane::XmlNode& node)
{
    const QString shownName = orvane::qt::fromAnsi(displayName);
    SetStatus(QStringLiteral("Checking \"%1\" ...").arg(shownName));
    // Read before the row is created, so an exception here leaves no half-filled row behind.
    const std::string moniker = orvane::ReadMoniker(node);

    // The constructor puts the row into the list, which owns it from then on. Rows therefore
    // appear in the order of the calls.
    auto* row = new TSourceRow(SourcesListView);
    row->setText(0, shownName);
    row->setTextAlignment(1, Qt::AlignCenter);

    // These settings carry no value from the time-out field; that one applies to the tree request
    // alone.
    const orvane::SourceCheck check = orvane::CheckSourceState(FieldSettings(), orvane::HasVideoSignal(node), moniker);
    const orvane::SourceState state = check.State;
    row->setText(1, QString::fromLatin1(orvane::StateText(state)));
    if (!check.Reason.empty()) {
        // What the probe met, for the operator who wonders why a source cannot be shown.
        const QString reason = orvane::qt::fromAnsi(check.Reason);
        row->setToolTip(0, reason);
        row->setToolTip(1, reason);
    }
    // Other states get no record, which keeps their rows listed but impossible to open.
    if (state == orvane::SourceState::Realtime || state == orvane::SourceState::Archive) {
        // The address and login are copied into the record, so editing the fields after the search
        // does not change where a listed source is opened from.
        const orvane::SearchSettings fields = FieldSettings();
        auto source = std::make_unique<TTandrilSource>();
        source->Kind = state == orvane::SourceState::Archive ? TTandrilSource::kArchive : TTandrilSource::kRealtime;
        source->Name = displayName;
        source->Moniker = moniker;
        source->Host = fields.Endpoint.Host;
        source->Port = fields.Endpoint.Port;
        source->Login = fields.Login;
        source->Password = fields.Password;
        row->Source = std::move(source);
    }
    SetStatus(QStringLiteral("Checking \"%1\" ... Done.").arg(shownName));
}

void TMainForm::SelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = SourcesListView->selectedItems();
    if (selected.isEmpty())
        SourcesListViewSelectItem(nullptr, false);
    else
        SourcesListViewSelectItem(selected.first(), true);
}

void TMainForm::SourcesListViewSelectItem(QTreeWidgetItem* item, bool selected)
{
    // The order of the tests matters: SelectionChanged passes a null item when nothing is
    // selected, and sourceRow would dereference it.
    ShowButton->setEnabled(selected && item && sourceRow(item)->Source);
    ShowLiveAction->setEnabled(ShowButton->isEnabled());
}

void TMainForm::SourcesListViewDeletion(QTreeWidgetItem* item)
{
    // Disabled before the record goes, so neither control stays enabled for a row that has lost
    // its source.
    ShowButton->setEnabled(false);
    ShowLiveAction->setEnabled(false);
    sourceRow(item)->Source.reset();
}

void TMainForm::ClearSources()
{
    // Removes from the end until the list is empty. Deleting a QTreeWidgetItem also takes it out
    // of its tree, so the count falls by one on each pass.
    while (SourcesListView->topLevelItemCount() > 0) {
        QTreeWidgetItem* item = SourcesListView->topLevelItem(SourcesListView->topLevelItemCount() - 1);
        SourcesListViewDeletion(item);
        delete item;
    }
}

// Returns null both for no selection and for a row without a record. The row keeps ownership, so
// the pointer is valid only until ClearSources removes that row.
const TTandrilSource* TMainForm::SelectedSource() const
{
    const QList<QTreeWidgetItem*> selected = SourcesListView->selectedItems();
    return selected.isEmpty() ? nullptr : sourceRow(selected.first())->Source.get();
}

void TMainForm::ShowButtonClick()
{
    const TTandrilSource* source = SelectedSource();
    // Needed although the button is disabled for such rows: a double-click or Enter gets here
    // without going through the button.
    if (!source)
        return;
    if (source->Kind == TTandrilSource::kRealtime) {
        // Parented to this window, which puts the viewer within reach of the recursive
        // findChildren calls that stop the workers.
        auto* form = new TCaptureForm(this);
        form->show();
        form->SetSource(*source);
    } else if (source->Kind == TTandrilSource::kArchive) {
        auto* form = new TArchiveForm(this);
        form->show();
        form->SetSource(*source);
    }
}

// Unlike ShowButtonClick it ignores Kind and opens a TCaptureForm in either case.
void TMainForm::ShowLiveClick()
{
    const TTandrilSource* source = SelectedSource();
    if (!source)
        return;
    // An archive source serves live frames at the same address as a realtime one.
    auto* form = new TCaptureForm(this);
    form->show();
    form->SetSource(*source);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SourcesListView && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the numeric keypad arrives with KeypadModifier set, so that bit is masked out
        // before the test for no modifiers. Ctrl+Enter or Shift+Enter still fails it and goes on
        // to the base class.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            ShowButtonClick();
            // The key is consumed even when the selected row has nothing to open, so the list
            // never handles a plain Enter itself.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // The program ends with its main window, open viewer windows included; their workers end
    // first, while every window they report to still exists.
    event->accept();
    // The destructor makes the same call, which covers a window destroyed without having been
    // closed.
    orvane::qt::stopAndWaitServingEvents(findChildren<orvane::qt::Worker*>());
    // Only asks the event loop to exit; this handler still returns normally and the window is
    // destroyed afterwards.
    QCoreApplication::quit();
}

} // namespace orvanevideo
