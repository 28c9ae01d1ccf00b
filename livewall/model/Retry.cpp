#include "Retry.h"

#include <algorithm>
#include <random>

#include "orvane/Error.h"

namespace livevideo {

Failure classifyFailure(const std::exception& error)
{
    const auto* answer = dynamic_cast<const orvane::HttpStatusError*>(&error);
    if (!answer)
        return Failure::Unreachable; // the connection, a time-out, a half-read answer
    const int status = answer->status();
    if (status == 401)
        return Failure::LoginRequired;
    // 408 and 429 ask to come back later; every other 4xx refuses the request as it stands.
    if (status >= 400 && status < 500 && status != 408 && status != 429)
        return Failure::Permanent;
    return Failure::Transient; // the server answered: it is there, this source has trouble
}

std::chrono::milliseconds retryWait(Failure failure, int inRow, double spread)
{
    using std::chrono::milliseconds;
    milliseconds wait = RetryDelay::kRefused;
    if (failure == Failure::Transient || failure == Failure::Unreachable) {
        const int doublings = std::clamp(inRow, 0, 3);
        wait = std::min(RetryDelay::kFirst * (1 << doublings), RetryDelay::kLongestTransient);
    }
    const double off = RetryDelay::kJitter * std::clamp(spread, 0.0, 1.0);
    return milliseconds(static_cast<milliseconds::rep>(static_cast<double>(wait.count()) * (1.0 - off) + 0.5));
}

std::chrono::milliseconds RetryDelay::after(Failure failure)
{
    // One generator per thread: workers draw without sharing a lock.
    thread_local std::mt19937 generator{std::random_device{}()};
    return after(failure, std::uniform_real_distribution<double>(0.0, 1.0)(generator));
}

std::chrono::milliseconds RetryDelay::after(Failure failure, double spread)
{
    const bool passing = failure == Failure::Transient || failure == Failure::Unreachable;
    const std::chrono::milliseconds wait = retryWait(failure, passing ? m_transientInRow : 0, spread);
    m_transientInRow = passing ? m_transientInRow + 1 : 0;
    return wait;
}

} // namespace livevideo
