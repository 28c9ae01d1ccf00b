#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "orvane/Error.h"
#include "orvane/HttpClient.h"
#include "orvane/qt/UiHandOver.h"
#include "orvane/qt/Worker.h"
#include "support/ScriptedServer.h"

namespace {

using namespace std::chrono_literals;
using orvane::qt::Worker;
using orvane::qt::WorkerControl;

constexpr int kBoundMs = 10000;

// A worker whose body hands one step to `window` and records how the hand-over ended.
struct HandOverProbe {
    std::atomic<bool> waiting{false};
    std::atomic<bool> stepRan{false};

    void setError(std::string text)
    {
        const std::lock_guard lock(mutex);
        error = std::move(text);
    }
    std::string errorText() const
    {
        const std::lock_guard lock(mutex);
        return error;
    }

private:
    mutable std::mutex mutex;
    std::string error;
};

void startHandingOver(Worker& worker, QObject* window, const std::shared_ptr<HandOverProbe>& probe)
{
    worker.setBody([window, probe](WorkerControl& control) {
        probe->waiting = true;
        try {
            orvane::qt::runOnUiThreadAndWait(window, [probe] { probe->stepRan = true; });
        } catch (const orvane::Error& e) {
            probe->setError(e.what());
            return;
        }
        while (!control.stopRequested())
            control.pause(10ms);
    });
    worker.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe->waiting.load(); }, kBoundMs));
}

// Runs `check` from inside the application's event loop after it has been told to quit, the
// state in which windows are destroyed at the end of main().
template <class Check>
void afterQuit(Check check)
{
    QTimer::singleShot(0, [&] {
        QCoreApplication::quit();
        check();
    });
    QCoreApplication::exec();
}

// Destroys the window the moment a hand-over reaches it, before the step can run: what a
// window going away with a hand-over pending amounts to.
class DestroyOnArrival final : public QObject {
public:
    explicit DestroyOnArrival(std::unique_ptr<QObject>& window) : m_window(window) {}

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() != QEvent::MetaCall)
            return false;
        m_window.reset();
        return true;
    }

private:
    std::unique_ptr<QObject>& m_window;
};

TEST(Worker, ReceiverDestroyedDuringTheHandOverFailsTheWorkerAndNothingIsTouchedAfter)
{
    afterQuit([] {
        auto window = std::make_unique<QObject>();
        DestroyOnArrival destroyer(window);
        window->installEventFilter(&destroyer);
        auto probe = std::make_shared<HandOverProbe>();
        Worker worker;
        startHandingOver(worker, window.get(), probe);
        ASSERT_TRUE(QTest::qWaitFor([&] { return worker.isFinished(); }, kBoundMs));
        worker.wait();
        EXPECT_EQ(window, nullptr);
        EXPECT_FALSE(probe->stepRan);
        EXPECT_EQ(probe->errorText(), "The window is closed");
    });
}

TEST(Worker, WaitingForAWorkerInItsHandOverServesTheHandOver)
{
    afterQuit([] {
        QObject window;
        auto probe = std::make_shared<HandOverProbe>();
        Worker first;
        Worker second;
        startHandingOver(first, &window, probe);
        startHandingOver(second, &window, std::make_shared<HandOverProbe>());
        // Both workers wait on this thread; a plain wait() here would never return.
        orvane::qt::stopAndWaitServingEvents({&first, &second});
        EXPECT_TRUE(first.isFinished());
        EXPECT_TRUE(second.isFinished());
        EXPECT_TRUE(probe->stepRan);
    });
}

TEST(Worker, StopAbortsATricklingAnswerAfterTheGraceAndCutsPausesShort)
{
    orvane::testing::ScriptedServer server;
    server.enqueue({orvane::testing::Action::drip(
        "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(100000, 'x'), 1, 200ms)});
    auto outcome = std::make_shared<std::string>();
    auto requesting = std::make_shared<std::atomic<bool>>(false);
    Worker worker;
    worker.setBody([url = server.base() + "/video", outcome, requesting](WorkerControl& control) {
        orvane::RequestSettings settings;
        settings.ReadTimeoutMs = 60000;
        orvane::HttpClient client(settings);
        const WorkerControl::Connection connection(control, client);
        try {
            *requesting = true;
            client.Get(url);
        } catch (const orvane::Error& e) {
            *outcome = e.what();
        }
        // A stop during a long pause ends it too.
        control.pause(60s);
    });
    worker.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requesting->load(); }, kBoundMs));
    QTest::qWait(100); // let the request reach its trickle
    const auto start = std::chrono::steady_clock::now();
    orvane::qt::stopAndWaitServingEvents({&worker});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(*outcome, "Cancelled");
}

TEST(Worker, DestructorStopsAndWaitsBeforeTheBodysStateGoes)
{
    auto state = std::make_shared<int>(7);
    std::weak_ptr<int> watch = state;
    auto running = std::make_shared<std::atomic<bool>>(false);
    {
        Worker worker;
        worker.setBody([state = std::move(state), running](WorkerControl& control) {
            *running = true;
            while (control.pause(5ms))
                ++*state; // the state is alive for as long as the loop runs
        });
        worker.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return running->load(); }, kBoundMs));
    }
    EXPECT_TRUE(watch.expired());
}

#if defined(__linux__)
// A companion of a worker's body runs at a worker's priority even when the thread that starts
// it does not, and has ended once it is gone.
TEST(CompanionThread, RunsBelowNormalPriorityAndIsJoined)
{
    errno = 0;
    const int starter = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    ASSERT_EQ(errno, 0);
    if (starter >= 19)
        GTEST_SKIP() << "this process already runs at the lowest priority";
    int companion = starter;
    bool ran = false;
    {
        const orvane::qt::CompanionThread thread([&] {
            companion = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
            ran = true;
        });
    }
    EXPECT_TRUE(ran);
    EXPECT_GT(companion, starter);
}
#endif

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
