// The one-slot mailbox between the live view's fetching and decoding threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "FrameMailbox.h"

using orvanevideo::FrameMailbox;

namespace {

struct Item {
    int number = -1;
    std::string buffer;
};

void swap(Item& a, Item& b) noexcept
{
    std::swap(a.number, b.number);
    a.buffer.swap(b.buffer);
}

TEST(FrameMailbox, BuffersGoRoundInsteadOfBeingCopied)
{
    FrameMailbox<Item> mailbox;
    Item produced{1, "first"};
    Item consumed{0, "consumer's old"};
    mailbox.put(produced);
    EXPECT_EQ(produced.buffer, ""); // the slot's own, empty at the start
    ASSERT_TRUE(mailbox.take(consumed));
    EXPECT_EQ(consumed.number, 1);
    EXPECT_EQ(consumed.buffer, "first");
    mailbox.release();
    produced = {2, "second"};
    mailbox.put(produced);
    EXPECT_EQ(produced.buffer, "consumer's old"); // handed back to be filled again
}

// The producer passes waitUntilFree() only once the consumer has released the item before, held
// for as long as the consumer likes, and every item comes out once, in order.
TEST(FrameMailbox, AHeldSlotHoldsTheProducerBackAndOrderIsKept)
{
    constexpr int kItems = 2000;
    FrameMailbox<Item> mailbox;
    std::atomic<int> released{0};
    std::vector<int> seen;
    std::thread consumer([&] {
        Item item;
        while (mailbox.take(item)) {
            seen.push_back(item.number);
            // Some items are let go at once, others after a while, as the decoder does.
            if (item.number % 3 != 0)
                std::this_thread::yield();
            ++released;
            mailbox.release();
        }
    });
    int early = 0;
    Item item;
    for (int i = 0; i < kItems; ++i) {
        mailbox.waitUntilFree();
        if (released.load() != i)
            ++early;
        item.number = i;
        mailbox.put(item);
    }
    mailbox.close();
    consumer.join();
    EXPECT_EQ(early, 0);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kItems));
    for (int i = 0; i < kItems; ++i)
        ASSERT_EQ(seen[static_cast<std::size_t>(i)], i);
}

TEST(FrameMailbox, ClosingLetsTheLastItemOutThenEnds)
{
    FrameMailbox<Item> mailbox;
    Item item{7, "last"};
    mailbox.put(item);
    mailbox.close();
    Item taken;
    ASSERT_TRUE(mailbox.take(taken));
    EXPECT_EQ(taken.number, 7);
    mailbox.release();
    EXPECT_FALSE(mailbox.take(taken));
    EXPECT_FALSE(mailbox.take(taken)); // and stays ended
}

// A producer that deals with some items itself never does so while the consumer still works on
// one it released early: the two touch the shared state alone, and the order stays.
TEST(FrameMailbox, TheProducerWorksAloneAfterWaitingUntilIdle)
{
    constexpr int kItems = 2000;
    FrameMailbox<Item> mailbox;
    std::atomic<int> working{0};
    std::atomic<int> overlaps{0};
    std::vector<int> order; // written by whoever holds the work, as the view is
    const auto work = [&](int number) {
        if (working.fetch_add(1) != 0)
            ++overlaps;
        order.push_back(number);
        std::this_thread::yield();
        working.fetch_sub(1);
    };
    std::thread consumer([&] {
        Item item;
        while (mailbox.take(item)) {
            mailbox.release(); // early, as a frame decoded ahead
            work(item.number);
            mailbox.done();
        }
    });
    Item item;
    for (int i = 0; i < kItems; ++i) {
        mailbox.waitUntilFree();
        item.number = i;
        if (i % 3 == 0) {
            mailbox.waitUntilIdle();
            work(i);
        } else {
            mailbox.put(item);
        }
    }
    mailbox.close();
    consumer.join();
    EXPECT_EQ(overlaps.load(), 0);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kItems));
    for (int i = 0; i < kItems; ++i)
        ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
}

} // namespace
