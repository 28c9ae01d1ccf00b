#include "MotionEventsDialog.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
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
// Rows are as tall as the thumbnails, within reason.
constexpr int kLargestRowHeight = 120;
} // namespace

MotionEventsDialog::MotionEventsDialog(const WallModel& model, QWidget* parent)
    : MotionEventsDialog(model.motionEvents(), [&model] { return model.motionLogPath(); }, parent)
{
    connect(&model, &WallModel::motionEventsChanged, this, &MotionEventsDialog::refresh);
}

MotionEventsDialog::MotionEventsDialog(const MotionEventList& events, std::function<QString()> logPath,
                                       QWidget* parent)
    : QDialog(parent),
      m_events(events),
      m_logPath(std::move(logPath)),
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
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // A double-click and Enter both activate a row.
    connect(m_table, &QTableView::activated, this, &MotionEventsDialog::openEvent);

    // Its text is the file's path, which changes with the recordings folder.
    m_logLabel->setObjectName(QStringLiteral("MotionLogLabel"));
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

    m_logLabel->setText(QStringLiteral("Written to %1").arg(m_logPath()));
    fitRows();
    m_table->resizeColumnsToContents();
    resize(640, 420);
}

MotionEventsDialog::~MotionEventsDialog() = default;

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
        const int row = m_rows->rowOf(anchor);
        if (row >= 0)
            m_table->scrollTo(m_rows->index(row, 0), QAbstractItemView::PositionAtTop);
    }
    fitRows();
    m_logLabel->setText(QStringLiteral("Written to %1").arg(m_logPath()));
}

void MotionEventsDialog::fitRows()
{
    // All thumbnails are alike: the newest gives the rows their height.
    const MotionEventEntry* newest = m_rows->entryAt(0);
    const int thumbnail = newest ? newest->Thumbnail.height() : 0;
    const int height = std::clamp(thumbnail + 4, fontMetrics().height() + 6, kLargestRowHeight);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(height);
}

void MotionEventsDialog::openEvent(const QModelIndex& index)
{
    const MotionEventEntry* entry = m_rows->entryAt(index.row());
    if (!entry)
        return;
    auto* viewer = new MotionFrameViewer(*entry, this);
    viewer->show();
}

void MotionEventsDialog::openFolder()
{
    // Handed to the desktop, which starts its file manager without waiting for it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_logPath()).absolutePath()));
}

} // namespace livevideo
