/*
 * Keeps the target under a mutex and raises the version only when the new target differs from it.
 */
#include "MotionOrder.h"

namespace livevideo {

void MotionOrder::set(const MotionTarget& target)
{
    std::lock_guard lock(m_mutex);
    if (target == m_target)
        return;
    m_target = target;
    m_on.store(target.On);
    m_version.fetch_add(1);
}

MotionTarget MotionOrder::get() const
{
    std::lock_guard lock(m_mutex);
    return m_target;
}

} // namespace livevideo
