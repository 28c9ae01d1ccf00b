/*
 * Shares searches between scrapes and runs them on a fixed set of threads. join() finds a search
 * by key or queues a new one, work() takes it from the queue and runs it, and end() releases its
 * waiters; leave() counts them down and drops or stops a search that has none left. The pool's
 * mutex guards the queue, the key map, the running list and the waiter counts, while each search's
 * own mutex guards its callbacks. Searches run and callbacks are called outside both.
 */
#include "SearchPool.h"

#include <algorithm>

namespace orvaneprobe {

SharedSearch::SharedSearch(orvane::SearchSettings settings, SearchOptions options)
    : m_settings(std::move(settings)), m_options(options)
{
    m_settings.Cancel = std::make_shared<orvane::Cancellation>();
}

void SharedSearch::stop()
{
    m_progress.requestStop();
    m_settings.Cancel->cancel();
}

void SharedSearch::whenFinished(std::function<void()> done)
{
    {
        // The test and the push share one lock with end(), so a callback is either in the list
        // end() takes or runs right here; none is lost or run twice.
        const std::lock_guard lock(m_mutex);
        if (!m_ended) {
            m_done.push_back(std::move(done));
            return;
        }
    }
    done();
}

void SharedSearch::run()
{
    SearchSite(m_settings, m_options, m_progress);
}

void SharedSearch::end()
{
    std::vector<std::function<void()>> done;
    {
        const std::lock_guard lock(m_mutex);
        // Makes a second call harmless: the callbacks run once.
        if (m_ended)
            return;
        m_ended = true;
        done.swap(m_done);
    }
    // A search that never ran still ends finished, with nothing found.
    if (!m_progress.finished()) {
        m_progress.treeFailed("the search was stopped before it began");
        m_progress.finish();
    }
    for (const auto& callback : done)
        callback();
}

SearchPool::SearchPool(int maxRunning, int maxQueued) : m_maxQueued(static_cast<std::size_t>(std::max(maxQueued, 0)))
{
    const int threads = std::max(maxRunning, 1);
    m_threads.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { work(); });
}

SearchPool::~SearchPool() { shutdown(); }

void SearchPool::shutdown()
{
    // Dropped searches are ended after the lock is released, as their callbacks may call back into
    // the pool, whose mutex is not recursive.
    std::deque<std::shared_ptr<SharedSearch>> dropped;
    {
        const std::lock_guard lock(m_mutex);
        if (m_closing && m_threads.empty())
            return;
        m_closing = true;
        dropped.swap(m_queue);
        m_byKey.clear();
        for (const auto& search : m_running)
            search->stop();
    }
    m_wake.notify_all();
    for (const auto& search : dropped)
        search->end();
    // Must happen without the mutex, which work() needs to retire its search before its thread can
    // end.
    m_threads.clear(); // joins: each running search ends at once, its requests cancelled
}

std::shared_ptr<SharedSearch> SearchPool::join(const std::string& key,
                                               const std::function<std::shared_ptr<SharedSearch>()>& make)
{
    std::shared_ptr<SharedSearch> search;
    {
        const std::lock_guard lock(m_mutex);
        if (m_closing)
            throw PoolFull();
        if (const auto found = m_byKey.find(key); found != m_byKey.end()) {
            ++found->second->m_waiters;
            return found->second;
        }
        // Room to start at once counts as a place in the queue too: a free thread takes it next.
        // A search whose waiters have been told it ended no longer counts, though its thread may
        // not have come back for the next one yet.
        const auto busy = static_cast<std::size_t>(std::count_if(
            m_running.begin(), m_running.end(), [](const auto& running) { return !running->m_progress.finished(); }));
        // Idle threads add to the room: with 4 threads, 2 of them busy, and m_maxQueued 100, up to
        // 102 searches may sit in the queue.
        if (m_queue.size() >= m_maxQueued + (m_threads.size() - std::min(busy, m_threads.size())))
            throw PoolFull();
        // Runs under the pool's mutex, so `make` must not call the pool. If it throws, nothing has
        // been registered yet.
        search = make();
        search->m_key = key;
        search->m_waiters = 1;
        m_byKey.emplace(key, search);
        m_queue.push_back(search);
    }
    m_wake.notify_one();
    return search;
}

void SearchPool::leave(const std::shared_ptr<SharedSearch>& search)
{
    std::shared_ptr<SharedSearch> unqueued;
    {
        const std::lock_guard lock(m_mutex);
        if (--search->m_waiters > 0)
            return;
        // The pointer is compared as well, because the key may by now belong to a newer search.
        if (const auto found = m_byKey.find(search->m_key); found != m_byKey.end() && found->second == search)
            m_byKey.erase(found);
        if (const auto queued = std::find(m_queue.begin(), m_queue.end(), search); queued != m_queue.end()) {
            m_queue.erase(queued);
            unqueued = search;
        } else if (!search->m_progress.finished()) {
            search->stop();
        }
    }
    if (unqueued)
        unqueued->end();
}

void SearchPool::work()
{
    for (;;) {
        std::shared_ptr<SharedSearch> search;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_closing || !m_queue.empty(); });
            if (m_closing)
                return;
            // Leaves the queue and enters m_running under one lock, so shutdown() finds the search
            // in one of the two.
            search = std::move(m_queue.front());
            m_queue.pop_front();
            m_running.push_back(search);
            ++m_started;
        }
        search->run();
        {
            const std::lock_guard lock(m_mutex);
            m_running.erase(std::find(m_running.begin(), m_running.end(), search));
            // Later scrapes start a search of their own rather than read this finished one.
            if (const auto found = m_byKey.find(search->m_key); found != m_byKey.end() && found->second == search)
                m_byKey.erase(found);
        }
        // Comes after the key is released, so a callback that joins the same key gets a fresh
        // search.
        search->end();
    }
}

int SearchPool::running() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_running.size());
}

int SearchPool::queued() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_queue.size());
}

std::uint64_t SearchPool::started() const
{
    const std::lock_guard lock(m_mutex);
    return m_started;
}

} // namespace orvaneprobe
