#pragma once
#include <cassert>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace orvanevideo {

// A one-slot mailbox between one producer and one consumer thread. Items are swapped in and out,
// never copied: the producer gets back the item the consumer last swapped into the slot, so the
// buffers they hold circulate and a steady stream allocates nothing.
//
// The slot stays held from put() until the consumer releases it, which the consumer may do as soon
// as it has taken the item (the producer then works on the next one meanwhile) or only when it is
// done with it (the producer waits). So the producer is held back by what the consumer does,
// without asking it; and items come out in the order they went in, as there is only one.
//
// The producer may also deal with an item itself instead of putting it: waitUntilIdle() returns
// once the consumer has finished everything it took (done()), so the two never work at once.
//
// Every member may be called from either thread (the comments say whose call each is); the
// mutex orders each item's contents, and whatever either side did with them, from the producer to
// the consumer and back.
template <class Item>
class FrameMailbox final {
public:
    FrameMailbox() = default;
    FrameMailbox(const FrameMailbox&) = delete;
    FrameMailbox& operator=(const FrameMailbox&) = delete;

    // Producer: waits until the slot has been released.
    void waitUntilFree()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_held; });
    }

    // Producer: waits until the slot is free and the consumer has finished the last item it took,
    // so what it does next it does alone.
    void waitUntilIdle()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_held && !m_busy; });
    }

    // Producer: waits until the slot is free, then swaps `item` into it; `item` gets what the
    // slot held.
    void put(Item& item)
    {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_held; });
            assert(!m_closed);
            using std::swap;
            swap(m_slot, item);
            m_held = true;
            m_full = true;
        }
        m_changed.notify_all();
    }

    // Producer: nothing more comes. The consumer still takes an item put before.
    void close()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
    }

    // Consumer: waits for an item and swaps it into `item` (the slot keeps `item`'s old contents
    // for the producer); the slot stays held until release(). False when the mailbox was closed
    // and nothing is left.
    bool take(Item& item)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_full || m_closed; });
        if (!m_full)
            return false;
        using std::swap;
        swap(m_slot, item);
        m_full = false;
        m_busy = true;
        return true;
    }

    // Consumer: frees the slot taken last; the producer may put the next item. At most once per
    // take, before done().
    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            assert(m_held && !m_full);
            m_held = false;
        }
        m_changed.notify_all();
    }

    // Consumer: finished with the item taken last; frees its slot if release() did not.
    void done()
    {
        {
            const std::lock_guard lock(m_mutex);
            assert(m_busy);
            // A full slot is the next item's, put after an early release(): it stays held.
            if (!m_full)
                m_held = false;
            m_busy = false;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Item m_slot{};
    bool m_held = false;   // from put() to release()
    bool m_full = false;   // from put() to take()
    bool m_busy = false;   // from take() to done()
    bool m_closed = false;
};

} // namespace orvanevideo
