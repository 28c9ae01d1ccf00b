#include "WallModel.h"

// The model's side of motion detection: what the windows' workers are told, what the cells show
// of it, and the events list. The detector itself runs on the workers (FrameWorker).
namespace livevideo {

void WallModel::setMotionDetector(bool on)
{
    m_settings.MotionDetector = on;
}

SourceMotion WallModel::motionOf(int window) const
{
    const auto it = m_settings.Motion.find(sourceOf(window));
    return it == m_settings.Motion.end() ? SourceMotion{} : it->second;
}

void WallModel::setSensitivity(int window, int sensitivity)
{
    const QString source = sourceOf(window);
    if (!source.isEmpty())
        m_settings.Motion[source].Sensitivity = sensitivity;
}

void WallModel::setMask(int window, const orvane::motion::BlockSet& mask)
{
    const QString source = sourceOf(window);
    if (!source.isEmpty())
        m_settings.Motion[source].Mask = mask;
}

QString WallModel::motionLogPath() const
{
    return recordFolderOf(m_settings) + QStringLiteral("/motion-events.csv");
}

QString WallModel::motionText(int window) const
{
    return m_settings.MotionDetector && cell(window).Motion ? QStringLiteral("MOTION") : QString();
}

} // namespace livevideo
