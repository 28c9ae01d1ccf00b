/*
 * Builds the dialog in which an operator edits a motion mask over a still picture. The picture and
 * the starting mask go straight into a MaskCanvas, and the dialog itself keeps only the window
 * number and source it was opened for. Clear acts on the canvas alone, while OK and Cancel end the
 * dialog through accept and reject. mask() asks the canvas at the moment of the call and does not
 * look at how the dialog ended, so the caller has to check for acceptance.
 */
#include "MaskEditor.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "MaskCanvas.h"

namespace livevideo {

MaskEditor::MaskEditor(int window, const QString& source, const QString& name, QImage picture,
                       const orvane::motion::BlockSet& mask, QWidget* parent)
    : QDialog(parent), m_window(window), m_source(source), m_canvas(new MaskCanvas(std::move(picture), mask, this))
{
    setObjectName(QStringLiteral("MaskEditor"));
    setWindowTitle(QStringLiteral("Motion mask of %1").arg(name));
    auto* hint = new QLabel(QStringLiteral("Click or drag over the blocks where motion never counts "
                                           "(trees in the wind, a screen, a road beyond the fence)."),
                            this);
    hint->setObjectName(QStringLiteral("MaskHint"));
    hint->setAccessibleName(hint->text());
    hint->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("MaskButtons"));
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("MaskOkButton"));
    ok->setAccessibleName(ok->text());
    ok->setDefault(true);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("MaskCancelButton"));
    cancel->setAccessibleName(cancel->text());
    // ResetRole raises neither accepted nor rejected, so a click leaves the dialog open.
    QPushButton* clear = buttons->addButton(QStringLiteral("Clear"), QDialogButtonBox::ResetRole);
    clear->setObjectName(QStringLiteral("MaskClearButton"));
    clear->setAccessibleName(clear->text());
    // With auto-default on, Enter would wipe the mask while this button has the focus; now it goes
    // to OK.
    clear->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(clear, &QPushButton::clicked, m_canvas, &MaskCanvas::clear);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_canvas, 1);
    layout->addWidget(buttons);
}

MaskEditor::~MaskEditor() = default;

// Returns a reference, good only while the dialog and its child canvas live: copy the set to keep
// it longer.
const orvane::motion::BlockSet& MaskEditor::mask() const
{
    return m_canvas->mask();
}

} // namespace livevideo
