/*
 * Checks the two ways of handing a step to the thread that owns a QObject: a call that waits for
 * the step and one that queues it. Where a second thread is needed, onWorker runs it while this
 * thread serves events, without which the step could not arrive. Results are compared after that
 * thread is joined.
 */
#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "orvane/Error.h"
#include "orvane/qt/UiHandOver.h"

namespace {

constexpr int kBoundMs = 10000;

// Runs `work` on a thread of its own while this thread serves events, as a window does.
template <class Work>
void onWorker(Work work)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    const bool ended = QTest::qWaitFor([&] { return done.load(); }, kBoundMs);
    // Joined before the assertion, which returns on failure: destroying a thread that is still
    // joinable ends the program.
    worker.join();
    ASSERT_TRUE(ended);
}

// What the step writes on the UI thread is the worker's to read once the call returns; under
// ThreadSanitizer this is the order the check must see.
TEST(HandOver, StepRunsOnTheOwnersThreadAndItsResultsReachTheWorker)
{
    QObject window;
    std::vector<std::string> seen;
    QThread* ranOn = nullptr;
    onWorker([&] {
        for (int i = 0; i < 50; ++i) {
            std::string text = "frame " + std::to_string(i);
            orvane::qt::runOnUiThreadAndWait(&window, [&] {
                ranOn = QThread::currentThread();
                seen.push_back(text);
            });
            text.assign(100, 'x'); // the worker reuses what it handed over
        }
    });
    EXPECT_EQ(ranOn, window.thread());
    ASSERT_EQ(seen.size(), 50u);
    // The last pass has i = 49; a step that ran late would have stored the 100 x's instead.
    EXPECT_EQ(seen.back(), "frame 49");
}

TEST(HandOver, FailureOfTheStepIsRethrownOnTheWorker)
{
    QObject window;
    std::string message;
    onWorker([&] {
        try {
            orvane::qt::runOnUiThreadAndWait(&window, [] { throw orvane::Error("bad picture"); });
        } catch (const orvane::Error& e) {
            // Caught inside the work, since an exception that leaves a std::thread's function ends
            // the program.
            message = e.what();
        }
    });
    EXPECT_EQ(message, "bad picture");
}

TEST(HandOver, OnTheOwnersThreadTheStepRunsAtOnce)
{
    QObject window;
    bool ran = false;
    // No events are served here, so queueing the step and waiting for it would never return.
    orvane::qt::runOnUiThreadAndWait(&window, [&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(HandOver, QueuedCallCarriesItsCapturesToTheOwnersThread)
{
    QObject window;
    std::vector<std::string> received;
    QThread* ranOn = nullptr;
    onWorker([&] {
        for (int i = 0; i < 20; ++i)
            orvane::qt::postToThreadOf(&window, [&, text = std::string(64, char('a' + i))] {
                ranOn = QThread::currentThread();
                received.push_back(text);
            });
    });
    // The worker may end before its calls are delivered, so events are served until all 20 have
    // run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 20; }, kBoundMs));
    EXPECT_EQ(ranOn, window.thread());
    EXPECT_EQ(received.front(), std::string(64, 'a'));
}

TEST(HandOver, QueuedCallIsDroppedWithItsReceiver)
{
    auto window = std::make_unique<QObject>();
    bool ran = false;
    orvane::qt::postToThreadOf(window.get(), [&] { ran = true; });
    // Freed before events are served, while the call is still pending.
    window.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
