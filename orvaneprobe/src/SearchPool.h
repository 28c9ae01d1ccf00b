#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "SiteProbe.h"

namespace orvaneprobe {

// One search that any number of scrapes wait for. The pool owns the running; waiters hold it
// by shared_ptr and read its progress; every member is safe from any thread.
class SharedSearch final {
public:
    // The search gets a cancellation of its own, so a stop also ends the requests under way.
    SharedSearch(orvane::SearchSettings settings, SearchOptions options);

    const SearchProgress& progress() const { return m_progress; }

    // Runs `done` once the search has ended (at once, on the caller's thread, when it already
    // has; otherwise on the thread that ran it). `done` must be quick and must not throw.
    void whenFinished(std::function<void()> done);

private:
    friend class SearchPool;
    void run();   // on a pool thread
    void stop();  // no further source, and the requests under way end now
    void end();   // finished: every waiting callback runs

    orvane::SearchSettings m_settings;
    SearchOptions m_options;
    SearchProgress m_progress;
    std::mutex m_mutex;
    bool m_ended = false;
    std::string m_key;  // set once by the pool
    int m_waiters = 0; // under the pool's mutex
    std::vector<std::function<void()>> m_done;
};

// The queue is full: the scrape is answered 503 and nothing waits for it.
class PoolFull final : public std::runtime_error {
public:
    PoolFull() : std::runtime_error("too many searches are waiting; try again later") {}
};

// At most `maxRunning` searches at once on threads of its own, at most `maxQueued` more waiting
// their turn in arrival order. Scrapes of the same key (module and target) while its search
// waits or runs join that one search. A scrape that gives up (its time is over) leaves; a search
// nobody waits for any more is dropped from the queue, or when running stopped (its requests
// under way cancelled, so its thread is free again at once), and a later scrape of the same key
// starts afresh. Any thread may call any member; the destructor
// stops every search and joins its threads.
class SearchPool final {
public:
    SearchPool(int maxRunning, int maxQueued);
    ~SearchPool();
    SearchPool(const SearchPool&) = delete;
    SearchPool& operator=(const SearchPool&) = delete;

    // Joins the search of this key or queues a new one made by `make`. Throws PoolFull.
    std::shared_ptr<SharedSearch> join(const std::string& key,
                                       const std::function<std::shared_ptr<SharedSearch>()>& make);
    // The waiter is done with the search (each join is left once).
    void leave(const std::shared_ptr<SharedSearch>& search);

    int running() const;
    int queued() const;
    std::uint64_t started() const; // searches begun since the pool was made

    // Stops every search and joins the threads; later joins throw PoolFull. Idempotent.
    void shutdown();

private:
    void work();

    const std::size_t m_maxQueued;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_closing = false;
    std::map<std::string, std::shared_ptr<SharedSearch>> m_byKey; // queued or running, not stopped
    std::deque<std::shared_ptr<SharedSearch>> m_queue;
    std::vector<std::shared_ptr<SharedSearch>> m_running;
    std::uint64_t m_started = 0;
    std::vector<std::jthread> m_threads;
};

} // namespace orvaneprobe
