#pragma once
#include <QDialog>

namespace livevideo {

class WallModel;

// "Motion events...": the events the wall's detectors found, newest first, with their time,
// source, length and a thumbnail; a double-click shows the event's frame whole. Follows the
// model's list while open. UI thread only; the model outlives it.
class MotionEventsDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MotionEventsDialog)

public:
    MotionEventsDialog(const WallModel& model, QWidget* parent);
    ~MotionEventsDialog() override;

private:
    const WallModel& m_model;
};

} // namespace livevideo
