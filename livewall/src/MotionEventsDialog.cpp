#include "MotionEventsDialog.h"

#include "WallModel.h"

namespace livevideo {

MotionEventsDialog::MotionEventsDialog(const WallModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setObjectName(QStringLiteral("MotionEventsDialog"));
    setWindowTitle(QStringLiteral("Motion events"));
}

MotionEventsDialog::~MotionEventsDialog() = default;

} // namespace livevideo
