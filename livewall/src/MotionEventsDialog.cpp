/*
 * Shows a list of motion events as a table with thumbnails and, below it, where the events are
 * logged. The constructor over a WallModel delegates to the one over a plain list, then connects
 * the model's change signal to refresh(); whoever uses the other constructor has to call refresh()
 * after changes. refresh() syncs the row model, puts the scroll position back and asks the stored
 * m_logFile callback for the log's state again. Activating a row opens a viewer of its own for
 * that entry.
 */
#include "MotionEventsDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "MotionEventsModel.h"
#include "MotionFrameViewer.h"
#include "WallModel.h"

namespace livevideo {

namespace {

// Thumbnails come at the cell's scale; the list shows them all at one small size.
constexpr QSize kThumbnailBox(96, 54);

// Draws the thumbnail scaled into its cell, aspect kept.
class ThumbnailDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints in two passes: the style draws background, selection and focus without any icon, then
    // the thumbnail goes on top at its own size. If the decoration stayed in, the style would draw
    // a picture as well.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QImage thumbnail = index.data(Qt::DecorationRole).value<QImage>();
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.icon = QIcon();
        plain.features &= ~QStyleOptionViewItem::HasDecoration;
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);
        if (thumbnail.isNull())
            return;
        // Leaves 2 pixels free on each side once centred. In a rectangle of 104 by 58 the box is
        // 100 by 54, and a 320 by 180 thumbnail becomes 96 by 54.
        QRect target(QPoint(), thumbnail.size().scaled(option.rect.size() - QSize(4, 4), Qt::KeepAspectRatio));
        target.moveCenter(option.rect.center());
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, thumbnail);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return kThumbnailBox; }
};

} // namespace

// The lambda holds a reference to the model, so path and problem are read afresh at each call
// rather than fixed when the dialog opens.
MotionEventsDialog::MotionEventsDialog(const WallModel& model, QWidget* parent)
    : MotionEventsDialog(
          model.motionEvents(), [&model] { return LogFile{model.motionLogPath(), model.motionLogProblem()}; }, parent)
{
    connect(&model, &WallModel::motionEventsChanged, this, &MotionEventsDialog::refresh);
}

MotionEventsDialog::MotionEventsDialog(const MotionEventList& events, std::function<LogFile()> logFile,
                                       QWidget* parent)
    : QDialog(parent),
      m_logFile(std::move(logFile)),
      m_rows(new MotionEventsModel(events, this)),
      m_table(new QTableView(this)),
      m_logLabel(new QLabel(this)),
      m_folderButton(new QPushButton(QStringLiteral("Open folder"), this))
{
    setObjectName(QStringLiteral("MotionEventsDialog"));
    setWindowTitle(QStringLiteral("Motion events"));

    m_table->setObjectName(QStringLiteral("MotionEventsTable"));
    m_table->setAccessibleName(QStringLiteral("Motion events"));
    m_table->setModel(m_rows);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The scroll bar then counts rows, and a row scrolled to the top lies flush with the edge,
    // which lets refresh() put its anchor back exactly.
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_table->setWordWrap(false);
    // The view does not take ownership of a column's delegate; the parent given here is what
    // deletes it.
    m_table->setItemDelegateForColumn(MotionEventsModel::PictureColumn, new ThumbnailDelegate(m_table));
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setSectionResizeMode(MotionEventsModel::SourceColumn, QHeaderView::Stretch);
    // A double-click and Enter both activate a row.
    connect(m_table, &QTableView::activated, this, &MotionEventsDialog::openEvent);

    // Its text is the file's path, which changes with the recordings folder.
    m_logLabel->setObjectName(QStringLiteral("MotionLogLabel"));
    // As plain text, a path or an error message that contains markup characters is shown as it is.
    m_logLabel->setTextFormat(Qt::PlainText);
    m_logLabel->setWordWrap(true);
    m_logLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_folderButton->setObjectName(QStringLiteral("MotionLogFolderButton"));
    m_folderButton->setAccessibleName(m_folderButton->text());
    auto* closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    closeButton->setAccessibleName(closeButton->text());
    // Enter in the table opens the event: no button may take it as the dialog's default.
    for (QPushButton* button : {m_folderButton, closeButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(m_folderButton, &QPushButton::clicked, this, &MotionEventsDialog::openFolder);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_logLabel, 1);
    bottom->addWidget(m_folderButton);
    bottom->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(bottom);

    // This already calls m_logFile, so the function passed in must not be empty.
    showLogFile();
    fitRows();
    fitColumns();
    resize(720, 440);
}

MotionEventsDialog::~MotionEventsDialog() = default;

// The anchor is an event's id, read before sync(), because row numbers shift: an event on row 3 is
// on row 5 once two newer ones stand above it. An anchor of 0 means there is nothing to hold in
// place.
void MotionEventsDialog::refresh()
{
    // Scrolled down, the operator reads older rows: keep the top one in place while new rows
    // come in above. At the top, the newest stay in view.
    std::uint64_t anchor = 0;
    if (m_table->verticalScrollBar()->value() > 0) {
        const QModelIndex top = m_table->indexAt(QPoint(0, 0));
        if (top.isValid())
            anchor = top.data(MotionEventsModel::kIdRole).toULongLong();
    }
    m_rows->sync();
    if (anchor != 0) {
        // A negative row means the event is no longer in the list; the view then stays where the
        // sync left it.
        const int row = m_rows->rowOf(anchor);
        if (row >= 0)
            m_table->scrollTo(m_rows->index(row, 0), QAbstractItemView::PositionAtTop);
    }
    showLogFile();
}

void MotionEventsDialog::showLogFile()
{
    const LogFile file = m_logFile();
    // The two-argument arg() fills both places in one pass, so a "%2" inside the path is not
    // mistaken for the place of the problem text.
    m_logLabel->setText(file.Problem.isEmpty()
                            ? QStringLiteral("Events are written to %1").arg(file.Path)
                            : QStringLiteral("Events are not written to %1: %2").arg(file.Path, file.Problem));
}

void MotionEventsDialog::fitColumns()
{
    // Sized for their widest text once, not measured over a thousand rows at every change.
    const QFontMetrics metrics = fontMetrics();
    // Takes the wider of the header and the sample text plus 16 pixels: a sample of 120 under a
    // header of 90 gives 136.
    const auto fit = [&](int column, const QString& widest) {
        const int header = m_table->horizontalHeader()->sectionSizeHint(column);
        m_table->setColumnWidth(column, std::max(header, metrics.horizontalAdvance(widest) + 16));
    };
    fit(MotionEventsModel::TimeColumn, QStringLiteral("0000-00-00 00:00:00"));
    fit(MotionEventsModel::LengthColumn, QStringLiteral("000:00"));
    fit(MotionEventsModel::PeakColumn, QStringLiteral("100%"));
    // The picture column has no text to measure: it gets 96 + 8 = 104 pixels, or more if its
    // header needs it.
    m_table->setColumnWidth(MotionEventsModel::PictureColumn,
                            std::max(m_table->horizontalHeader()->sectionSizeHint(MotionEventsModel::PictureColumn),
                                     kThumbnailBox.width() + 8));
}

// One fixed height spares the view from measuring each row. It is 54 + 4 = 58 pixels, the 4 being
// what ThumbnailDelegate keeps free, unless a large font needs more.
void MotionEventsDialog::fitRows()
{
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(std::max(kThumbnailBox.height() + 4, fontMetrics().height() + 6));
}

// Each activation makes a new viewer, even for an event already on show. No pointer is kept, since
// the viewer deletes itself when closed, and as a child of this dialog it goes at the latest with
// it.
void MotionEventsDialog::openEvent(const QModelIndex& index)
{
    const MotionEventEntry* entry = m_rows->entryAt(index.row());
    if (!entry)
        return;
    auto* viewer = new MotionFrameViewer(*entry, this);
    viewer->show();
}

// The path is asked for at the click, so it follows a changed recordings folder. absolutePath()
// drops the file name: /a/b/events.log opens /a/b.
void MotionEventsDialog::openFolder()
{
    // Handed to the desktop, which starts its file manager without waiting for it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_logFile().Path).absolutePath()));
}

} // namespace livevideo
