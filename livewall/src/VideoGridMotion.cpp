// The wall's motion entries: the detector on or off, a cell's sensitivity and mask, the events list.
#include "VideoGrid.h"

#include <QActionGroup>
#include <QByteArrayView>
#include <QImage>
#include <QMenu>

#include <utility>

#include "MaskEditor.h"
#include "MotionEventsDialog.h"
#include "orvane/motion/Sensitivity.h"

namespace livevideo {

void VideoGrid::addMotionEntries(QMenu& menu, int window)
{
    // Sensitivity and mask are kept by source: a window without one has nothing to set.
    const bool hasSource = !m_model.sourceOf(window).isEmpty();
    const SourceMotion motion = m_model.motionOf(window);
    QMenu* sensitivity = menu.addMenu(QStringLiteral("Sensitivity"));
    sensitivity->setObjectName(QStringLiteral("SensitivityMenu"));
    sensitivity->setEnabled(hasSource);
    auto* choice = new QActionGroup(sensitivity);
    for (int level = orvane::motion::kMinSensitivity; level <= orvane::motion::kMaxSensitivity; ++level) {
        QAction* pick = sensitivity->addAction(QString::number(level));
        pick->setObjectName(QStringLiteral("Sensitivity%1").arg(level));
        pick->setCheckable(true);
        pick->setChecked(level == motion.Sensitivity);
        choice->addAction(pick);
        connect(pick, &QAction::triggered, this, [this, window, level] {
            m_model.setSensitivity(window, level);
            update(cellRect(window));
        });
    }
    QAction* mask = menu.addAction(QStringLiteral("Edit motion mask..."));
    mask->setObjectName(QStringLiteral("EditMaskAction"));
    mask->setEnabled(hasSource);
    connect(mask, &QAction::triggered, this, [this, window] { editMask(window); });
}

void VideoGrid::addDetectorEntries(QMenu& menu)
{
    QAction* detector = menu.addAction(QStringLiteral("Motion detector"));
    detector->setObjectName(QStringLiteral("MotionDetectorAction"));
    detector->setCheckable(true);
    detector->setChecked(m_model.motionDetector());
    connect(detector, &QAction::triggered, this, [this](bool on) { setMotionDetector(on); });
    QAction* events = menu.addAction(QStringLiteral("Motion events..."));
    events->setObjectName(QStringLiteral("MotionEventsAction"));
    connect(events, &QAction::triggered, this, [this] { showMotionEvents(); });
}

void VideoGrid::editMask(int window)
{
    if (m_maskEditor) {
        m_maskEditor->raise();
        m_maskEditor->activateWindow();
        return;
    }
    const QString source = m_model.sourceOf(window);
    if (source.isEmpty())
        return;
    // The frame as received, at its full size: the cell's own copy is decoded for a cell that may
    // be a sixteenth of the wall, too coarse to place a mask by.
    const Cell& c = m_model.cell(window);
    QImage picture;
    if (!c.Bytes.empty())
        picture = QImage::fromData(QByteArrayView(c.Bytes.data(), static_cast<qsizetype>(c.Bytes.size())), "JPEG");
    if (picture.isNull())
        picture = c.Frame;
    auto* editor = new MaskEditor(window, source, m_model.fullNameOf(window), std::move(picture),
                                  m_model.motionOf(window).Mask, this);
    m_maskEditor = editor;
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::NonModal);
    connect(editor, &QDialog::accepted, this, [this, editor] {
        // The mask belongs to the source it was drawn on: a window that plays another one by
        // now keeps the other's mask.
        if (m_model.sourceOf(editor->window()) != editor->source())
            return;
        m_model.setMask(editor->window(), editor->mask());
        update(cellRect(editor->window()));
    });
    editor->show();
}

void VideoGrid::showMotionEvents()
{
    if (m_eventsBox) {
        m_eventsBox->raise();
        m_eventsBox->activateWindow();
        return;
    }
    auto* box = new MotionEventsDialog(m_model, this);
    m_eventsBox = box;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

} // namespace livevideo
