#pragma once
#include <chrono>
#include <exception>

namespace livevideo {

// What a failed request says about the next one. A passing trouble (no connection, a time-out, a
// server error) is worth trying again soon; a refusal (not found, a content type that is no
// picture) will not change by itself, and a login only once someone types one.
enum class Failure { Transient, Permanent, LoginRequired };

// The failure class of whatever a request, a parse or a decode threw.
Failure classifyFailure(const std::exception& error);

// Waits between attempts: a transient failure first waits 250 ms and each further one in a row
// twice as long, up to 2 s, so a server that comes back is seen within 2 s; a refusal waits
// 10 s, so a source that cannot play costs a request every 10 s and no more.
class RetryDelay final {
public:
    static constexpr std::chrono::milliseconds kFirst{250};
    static constexpr std::chrono::milliseconds kLongestTransient{2000};
    static constexpr std::chrono::milliseconds kRefused{10000};

    std::chrono::milliseconds after(Failure failure);
    // After a success: the next transient failure starts at the first wait again.
    void reset() { m_transientInRow = 0; }

private:
    int m_transientInRow = 0;
};

} // namespace livevideo
