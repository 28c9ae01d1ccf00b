/*
 * Runs a nested event loop on the calling thread until a single-shot timer quits it; one variant
 * also measures how far the gaps between ticks exceed their interval.
 */
#include "EventLoopLatency.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace orvane::bench {

double runEventLoopForWorstLatency(double seconds)
{
    constexpr int kTickMs = 2;
    qint64 worstNs = 0;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // A gap of 9 ms counts as 7 ms late; an early tick gives a negative value and changes
        // nothing.
        worstNs = std::max(worstNs, sinceTick.nsecsElapsed() - kTickMs * 1000000LL);
        sinceTick.restart();
    });
    sinceTick.start();
    tick.start(kTickMs);
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    tick.stop();
    return static_cast<double>(worstNs) / 1e6;
}

void runEventLoop(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace orvane::bench
