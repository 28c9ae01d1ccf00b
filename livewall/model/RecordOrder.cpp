/*
 * Swaps in a new target under the mutex; setting an equal one leaves the version as it was.
 */
#include "RecordOrder.h"

namespace livevideo {

void RecordOrder::set(const RecordTarget& target)
{
    std::lock_guard lock(m_mutex);
    if (target == m_target)
        return;
    m_target = target;
    m_on.store(target.On);
    m_version.fetch_add(1);
}

RecordTarget RecordOrder::get() const
{
    std::lock_guard lock(m_mutex);
    return m_target;
}

} // namespace livevideo
