#include "Retry.h"

#include <algorithm>

#include "orvane/Error.h"

namespace livevideo {

Failure classifyFailure(const std::exception& error)
{
    const auto* answer = dynamic_cast<const orvane::HttpStatusError*>(&error);
    if (!answer)
        return Failure::Transient; // the connection, a time-out, a half-read answer
    const int status = answer->status();
    if (status == 401)
        return Failure::LoginRequired;
    // 408 and 429 ask to come back later; every other 4xx refuses the request as it stands.
    if (status >= 400 && status < 500 && status != 408 && status != 429)
        return Failure::Permanent;
    return Failure::Transient;
}

std::chrono::milliseconds RetryDelay::after(Failure failure)
{
    if (failure != Failure::Transient) {
        m_transientInRow = 0;
        return kRefused;
    }
    const int doublings = std::min(m_transientInRow++, 3);
    return std::min(kFirst * (1 << doublings), kLongestTransient);
}

} // namespace livevideo
