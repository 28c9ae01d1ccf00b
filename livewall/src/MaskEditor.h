#pragma once
#include <QDialog>
#include <QImage>
#include <QString>

#include "orvane/motion/BlockGrid.h"

namespace livevideo {

class MaskCanvas;

// "Edit motion mask...": the cell's current frame with the detector's grid, the masked blocks
// shaded; OK (Enter) keeps the mask, Cancel (Escape) drops the edits. Not modal, so the wall
// plays on while the operator edits. Who opened it takes mask() when it is accepted. UI thread only.
class MaskEditor final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaskEditor)

public:
    // `window` and `source` are what the mask is for; kept so the wall can tell whether the window
    // still plays that source when the operator is done.
    MaskEditor(int window, const QString& source, const QString& name, QImage picture,
               const orvane::motion::BlockSet& mask, QWidget* parent);
    ~MaskEditor() override;

    int window() const { return m_window; }
    const QString& source() const { return m_source; }
    const orvane::motion::BlockSet& mask() const;

private:
    int m_window;
    QString m_source;
    MaskCanvas* m_canvas;
};

} // namespace livevideo
