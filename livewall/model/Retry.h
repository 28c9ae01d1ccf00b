#pragma once
#include <chrono>
#include <exception>

namespace livevideo {

// What a failed request says about the next one. A passing trouble of one source (a 5xx, a frame
// that does not decode) and a server out of reach (no connection, a reset, a time-out) are worth
// trying again soon, but only the second is an outage of the whole server; a refusal (not found,
// a content type that is no picture) will not change by itself, and a login only once someone
// types one.
enum class Failure { Transient, Unreachable, Permanent, LoginRequired };

// The failure class of whatever a request, a parse or a decode threw: an HTTP status by its
// number, anything else from the connection as the server being out of reach.
Failure classifyFailure(const std::exception& error);

// The wait before the next attempt. A passing failure waits 250 ms and each further one in a row
// (`inRow` before this one) twice as long, up to 2 s, so a server that comes back is seen within
// 2 s; a refusal waits 10 s. `spread` (0..1, drawn by the caller) takes up to a fifth off, so
// cells that failed together do not all try again at the same moment. Pure.
std::chrono::milliseconds retryWait(Failure failure, int inRow, double spread);

// The waits of one worker: counts the passing failures in a row and draws the spread. Owned by
// one thread.
class RetryDelay final {
public:
    static constexpr std::chrono::milliseconds kFirst{250};
    static constexpr std::chrono::milliseconds kLongestTransient{2000};
    static constexpr std::chrono::milliseconds kRefused{10000};
    // The share of a wait that the spread may take off.
    static constexpr double kJitter = 0.2;

    std::chrono::milliseconds after(Failure failure);
    // The same with a given spread (0..1).
    std::chrono::milliseconds after(Failure failure, double spread);
    // After a success: the next passing failure starts at the first wait again.
    void reset() { m_transientInRow = 0; }

private:
    int m_transientInRow = 0;
};

} // namespace livevideo
