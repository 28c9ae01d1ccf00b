#include "NewsBell.h"

#include <utility>

#include "orvane/qt/UiHandOver.h"

namespace livevideo {

NewsBell::NewsBell(QObject* receiver, std::function<void()> answer) : m_receiver(receiver), m_answer(std::move(answer)) {}

void NewsBell::ring()
{
    // The call carries the bell, not a copy of the answer (see the header for its lifetime).
    if (!m_rung.exchange(true))
        orvane::qt::postToThreadOf(m_receiver, [this] { m_answer(); });
}

void NewsBell::rearm() { m_rung.store(false); }

} // namespace livevideo
