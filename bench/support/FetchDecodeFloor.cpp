/*
 * Measures how fast a pool of threads can fetch and decode frames, and at what CPU cost. The
 * threads start at once and run freely; the caller's thread steers them through two flags, one
 * that opens the counting after the warm-up and one that ends the loops. Results and the first
 * error are read once the threads are joined.
 */
#include "FetchDecodeFloor.h"

#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <cstdint>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "orvane/HttpClient.h"

namespace orvane::bench {

FloorFigures measureFloor(const FloorWork& work, double seconds)
{
    if (work.Urls.empty() || work.Threads < 1)
        throw std::runtime_error("The floor needs at least one URL and one thread");
    std::atomic<std::uint64_t> frames{0};
    std::atomic<bool> measuring{false};
    std::atomic<bool> stop{false};
    std::mutex failureMutex;
    std::string failure;
    QSize picture;
    std::vector<std::thread> pool;
    for (int i = 0; i < work.Threads; ++i) {
        // Five threads on two URLs take them in the order 0, 1, 0, 1, 0. The lambda copies the
        // URL, and takes i == 0 by value because i changes while the threads run.
        const std::string& url = work.Urls[static_cast<std::size_t>(i) % work.Urls.size()];
        pool.emplace_back([&, url, first = i == 0] {
            try {
                orvane::HttpClient http(orvane::RequestSettings{});
                orvane::jpeg::FrameDecoder decoder;
                orvane::ServerResponse frame;
                auto next = std::chrono::steady_clock::now();
                while (!stop) {
                    if (work.Period.count() > 0) {
                        // Late frames are not made up for by a burst, as a window would not.
                        next = std::max(next + work.Period, std::chrono::steady_clock::now());
                        // With a 40 ms period, a frame that took 100 ms is followed at once by the
                        // next, and the schedule goes on from that moment.
                        std::this_thread::sleep_until(next);
                    }
                    http.Get(url, frame);
                    const QImage decoded = decoder.decode(frame.Body, work.Area, work.Fit);
                    if (decoded.isNull())
                        throw std::runtime_error("An empty frame from " + url);
                    if (measuring)
                        ++frames;
                    else if (first)
                        picture = decoded.size(); // read only after the threads are joined
                }
            } catch (const std::exception& e) {
                // An exception leaving a thread would end the process, so its text is kept for the
                // caller; the other threads go on until stopped.
                const std::lock_guard lock(failureMutex);
                if (failure.empty())
                    failure = e.what();
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::clock_t cpuBefore = std::clock();
    measuring = true;
    QElapsedTimer clock;
    clock.start();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // Read before the stop, so that frames finished during shutdown stay out of the rate.
    const std::uint64_t counted = frames.load();
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const std::clock_t cpuAfter = std::clock();
    stop = true;
    for (std::thread& t : pool)
        t.join();
    // Thrown only after the joins: destroying a joinable std::thread terminates the process.
    if (!failure.empty())
        throw std::runtime_error("A floor thread failed: " + failure);
    FloorFigures figures;
    figures.Fps = static_cast<double>(counted) / elapsed;
    if (counted > 0)
        figures.CpuPerFrame = static_cast<double>(cpuAfter - cpuBefore) / CLOCKS_PER_SEC / static_cast<double>(counted);
    figures.Picture = picture;
    return figures;
}

} // namespace orvane::bench
