// The frame fetcher asks for the next frame ahead on a kept connection; a server that loses such
// a request costs the export one time-out, after which frames are asked for one at a time.
#include <gtest/gtest.h>

#include "FrameFetcher.h"
#include "support/ScriptedServer.h"

namespace {

using namespace std::chrono_literals;
using orvane::testing::Action;
using orvane::testing::httpAnswer;
using orvane::testing::ScriptedServer;
using orvane::media::Fetched;

orvane::testing::Reply picture(const std::string& bytes)
{
    return {Action::send(httpAnswer("HTTP/1.1 200 OK", bytes, {"Content-Type: image/jpeg"}))};
}

TEST(FrameFetcher, RequestAskedAheadThatIsNeverAnsweredCostsOneTimeOutThenFramesComeOneAtATime)
{
    ScriptedServer server;
    server.enqueue(picture("frame 1"));
    server.enqueue(picture("frame 2"));
    server.enqueue({Action::stall()}); // /3, asked ahead, is never answered on that connection
    server.enqueue(picture("frame 3"));
    server.enqueue(picture("frame 4"));
    orvane::SearchSettings settings;
    orvane::media::CancelSignal cancel;
    orvane::media::FrameFetcher fetcher(settings, 300, 1, 10ms, cancel);
    const auto url = [&](int n) { return server.base() + "/" + std::to_string(n); };
    orvane::ServerResponse answer;
    for (int n = 1; n <= 4; ++n) {
        ASSERT_EQ(fetcher.fetch(url(n), answer, url(n + 1)), Fetched::Picture) << n << ": " << fetcher.lastError();
        EXPECT_EQ(answer.Body, "frame " + std::to_string(n));
        EXPECT_EQ(fetcher.asksAhead(), n < 3) << n;
    }
    std::vector<std::string> lines;
    for (const std::string& request : server.requests())
        lines.push_back(request.substr(0, request.find(' ', 4)));
    EXPECT_EQ(lines, (std::vector<std::string>{"GET /1", "GET /2", "GET /3", "GET /3", "GET /4"}));
}

} // namespace
