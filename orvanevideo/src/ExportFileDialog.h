#pragma once
#include <QFileDialog>

class QSpinBox;

namespace orvanevideo {

// The save dialog of "Export range...": the file, proposed in the user's videos folder, and the
// frame period the frames' times are counted with (the range's begin plus one period per frame;
// 40 ms unless the operator knows the archive records at another rate). Qt's own dialog rather
// than the desktop's, which could not hold the period. UI thread only.
class TExportFileDialog final : public QFileDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TExportFileDialog)

public:
    static constexpr int kDefaultPeriodMs = 40;

    // proposedName: a file name without folder.
    TExportFileDialog(QWidget* parent, const QString& proposedName);

    QString FilePath() const;
    int FramePeriodMs() const;
    void SetFramePeriodMs(int periodMs);

private:
    QSpinBox* FramePeriodSpinBox = nullptr;
};

} // namespace orvanevideo
