#pragma once
#include <QObject>

#include <atomic>
#include <functional>

namespace livevideo {

// How workers tell the UI thread that their cells' mailboxes hold news. The first ring after
// the UI thread last rearmed the bell queues one call of `answer` to `receiver`'s thread; later
// rings cost an atomic exchange until then. With the UI thread taking every cell's news in one
// go (after a rearm), sixteen cells at 25 frames a second wake it once per take rather than once
// per frame.
//
// `receiver` outlives every thread that rings (its owner ends them first). A queued call refers
// to the bell, so the bell must not go while events are still served to `receiver` (a member of
// the receiver goes with it; its queued calls are dropped).
class NewsBell final {
public:
    NewsBell(QObject* receiver, std::function<void()> answer);
    NewsBell(const NewsBell&) = delete;
    NewsBell& operator=(const NewsBell&) = delete;

    // Any thread, after the news is in its mailbox (under the mailbox's lock).
    void ring();
    // `receiver`'s thread, before it reads the mailboxes: news put in after this rings again.
    void rearm();

private:
    QObject* m_receiver;
    std::function<void()> m_answer;
    std::atomic<bool> m_rung{false};
};

} // namespace livevideo
