#include "NewsBell.h"

#include <utility>

#include "orvane/qt/UiHandOver.h"

namespace livevideo {

NewsBell::NewsBell(QObject* receiver, std::function<void()> answer) : m_receiver(receiver), m_answer(std::move(answer)) {}

void NewsBell::ring()
{
    if (!m_rung.exchange(true))
        orvane::qt::postToThreadOf(m_receiver, [answer = m_answer] { answer(); });
}

void NewsBell::rearm() { m_rung.store(false); }

} // namespace livevideo
