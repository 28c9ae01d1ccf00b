#include "ExportFileDialog.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include "RecordingFiles.h"

namespace orvanevideo {

namespace {

constexpr int kMaxPeriodMs = 60 * 60 * 1000;

} // namespace

TExportFileDialog::TExportFileDialog(QWidget* parent, const QString& proposedName)
    : QFileDialog(parent, QStringLiteral("Export range"))
{
    setObjectName(QStringLiteral("ExportFileDialog"));
    setOption(QFileDialog::DontUseNativeDialog);
    // Nothing is ever replaced (the writer numbers a name that is taken: "<name> (2).mkv", shown
    // when the export ends), so there is no overwrite to confirm.
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilter(QStringLiteral("Matroska video (*.mkv)"));
    setDefaultSuffix(QStringLiteral("mkv"));
    const QString folder = VideosFolder();
    setDirectory(QDir(folder).exists() ? folder : QDir::homePath());
    selectFile(proposedName);

    auto* label = new QLabel(QStringLiteral("Frame period:"), this);
    label->setObjectName(QStringLiteral("FramePeriodLabel"));
    FramePeriodSpinBox = new QSpinBox(this);
    FramePeriodSpinBox->setObjectName(QStringLiteral("FramePeriodSpinBox"));
    FramePeriodSpinBox->setAccessibleName(QStringLiteral("Frame period"));
    FramePeriodSpinBox->setRange(1, kMaxPeriodMs);
    FramePeriodSpinBox->setSuffix(QStringLiteral(" ms"));
    FramePeriodSpinBox->setValue(kDefaultPeriodMs);
    FramePeriodSpinBox->setToolTip(QStringLiteral("Each frame's time is the range's begin plus this much per frame."));
    label->setBuddy(FramePeriodSpinBox);
    // Qt's own dialog lays its rows out on a grid: the option goes below the file type.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(FramePeriodSpinBox, row, 1);
    }
}

QString TExportFileDialog::FilePath() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

int TExportFileDialog::FramePeriodMs() const
{
    return FramePeriodSpinBox->value();
}

void TExportFileDialog::SetFramePeriodMs(int periodMs)
{
    FramePeriodSpinBox->setValue(periodMs);
}

} // namespace orvanevideo
