// The server over real sockets: started as a child process on an ephemeral port.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "RawHttp.h"
#include "TestSupport.h"
#include "orvane/sim/SimProcess.h"

namespace orvane::sim::test {
namespace {

// The extra arguments follow the site option, so tests can add faults.
std::vector<std::string> siteArgs(std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--site", dataPath("site.xml")};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The child orvane-sim of this test process (one runs at a time here).
int childServerPid() {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("/proc"), closedir);
    while (dirent* e = readdir(dir.get())) {
        // Entries that are not processes have names that convert to 0 and are skipped.
        const int pid = std::atoi(e->d_name);
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string pidText, comm, state;
        int ppid = 0;
        // The fields are pid, name in parentheses, state and parent pid. A process that has ended
        // meanwhile, or whose name contains a blank, makes the extraction fail and is passed over.
        if (stat >> pidText >> comm >> state >> ppid && ppid == getpid() && comm == "(orvane-sim)")
            return pid;
    }
    return -1;
}

int openDescriptors(int pid) {
    // The entries "." and ".." are counted too, so the result is two above the real number; the
    // limit used below has room for that.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(("/proc/" + std::to_string(pid) + "/fd").c_str()), closedir);
    int n = 0;
    while (readdir(dir.get()))
        ++n;
    return n;
}

TEST(SimServer, KeepAliveServesSeveralRequestsOnOneConnection) {
    SimProcess sim(siteArgs());
    RawConnection c(sim.host(), sim.port());
    // All targets go through the same socket, so each answer must end exactly where its length
    // says, or the next read would start in the wrong place.
    for (const char* target : {"/enum/all", "/arc/", "/arc/video?jpeg", "/door/config"}) {
        c.send(getRequest(target));
        const RawResponse r = c.read();
        EXPECT_EQ(r.status, 200) << target;
        EXPECT_TRUE(r.complete) << target;
        EXPECT_EQ(r.headers.at("connection"), "keep-alive");
    }
    // The state switch utility's configuration write: HTTP/1.0 with Connection: Keep-Alive.
    const std::string doc = "<config><state type=\"bool\" name=\"d\">false</state></config>";
    // HTTP/1.0 closes after the answer unless the client asks otherwise, so this checks that the
    // header is honoured. The request that follows on the same connection proves both that it
    // stayed open and that the new state was stored.
    c.send("POST /door/config HTTP/1.0\r\nHost: 127.0.0.1\r\nAuthorization: Basic Og==\r\nConnection: Keep-Alive\r\n"
           "Content-Type: text/xml\r\nContent-Length: " +
           std::to_string(doc.size()) + "\r\nAccept: */*\r\n\r\n" + doc);
    RawResponse r = c.read();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.headers.at("connection"), "keep-alive");
    c.send(getRequest("/door/config"));
    r = c.read();
    EXPECT_EQ(r.body, doc);
}

TEST(SimServer, MalformedRequestsGet400AndTheServerGoesOn) {
    SimProcess sim(siteArgs());
    // In turn: no valid request line, an unknown protocol version, a header of 64 KiB and a length
    // that is not a number.
    for (const std::string& bad : {std::string("GARBAGE\r\n\r\n"), std::string("GET / HTTP/9.9\r\n\r\n"),
                                   "GET /arc/ HTTP/1.1\r\nX-Big: " + std::string(64 * 1024, 'a') + "\r\n\r\n",
                                   std::string("GET /arc/ HTTP/1.1\r\nContent-Length: zz\r\n\r\n")}) {
        RawConnection c(sim.host(), sim.port());
        c.send(bad);
        const RawResponse r = c.read();
        EXPECT_EQ(r.status, 400) << bad.substr(0, 20);
        EXPECT_TRUE(c.peerClosed());
    }
    // A fresh connection, since the earlier ones were closed, shows that the server survived all
    // four.
    RawConnection c(sim.host(), sim.port());
    c.send(getRequest("/arc/"));
    EXPECT_EQ(c.read().status, 200);
}

TEST(SimServer, DropClosesTheConnectionMidBody) {
    SimProcess sim(siteArgs({"--fault", "drop@video"}));
    RawConnection c(sim.host(), sim.port());
    c.send(getRequest("/arc/video?jpeg"));
    const RawResponse r = c.read();
    EXPECT_EQ(r.status, 200);
    // The head arrived with its length, but fewer body bytes than announced followed. The next
    // check makes sure the cut came inside the body and not before it.
    EXPECT_FALSE(r.complete);
    EXPECT_GT(r.body.size(), 0u);
}

TEST(SimServer, StallAndLatencyStillDeliverTheWholeAnswer) {
    // Delays must not cost any bytes. The client gives up only when a single receive waits 5 s, so
    // short pauses pass unnoticed.
    SimProcess sim(siteArgs({"--fault", "stall:50@scripts", "--fault", "latency:50@config"}));
    RawConnection c(sim.host(), sim.port());
    for (const char* target : {"/arc/", "/arc/config"}) {
        c.send(getRequest(target));
        const RawResponse r = c.read();
        EXPECT_EQ(r.status, 200);
        EXPECT_TRUE(r.complete);
    }
}

TEST(SimServer, ThirtyTwoConnectionsAtOnce) {
    SimProcess sim(siteArgs());
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < 32; ++i) {
        connections.push_back(std::make_unique<RawConnection>(sim.host(), sim.port()));
        // All requests are sent before any answer is read, so 32 connections are open at the same
        // time, half asking for a picture and half for its information.
        connections.back()->send(getRequest(i % 2 ? "/arc/video?jpeg" : "/arc/video?info"));
    }
    for (auto& c : connections) {
        const RawResponse r = c->read();
        EXPECT_EQ(r.status, 200);
        EXPECT_TRUE(r.complete);
    }
}

TEST(SimServer, ConnectsAndDisconnectsLeakNoDescriptor) {
    SimProcess sim(siteArgs());
    // Must come after the process has started, as it searches the running children of this test.
    const int pid = childServerPid();
    ASSERT_GT(pid, 0);
    {
        RawConnection warmUp(sim.host(), sim.port());
        warmUp.send(getRequest("/arc/"));
        warmUp.read();
    }
    for (int i = 0; i < 1000; ++i) {
        RawConnection c(sim.host(), sim.port());
        // Every third connection, 334 of the 1000, leaves an unfinished request; the others close
        // without sending a byte. Leaking one descriptor in either way would far exceed the limit
        // of 64.
        if (i % 3 == 0)
            c.send("GET /arc/ HTTP/1.1\r\nHo"); // gone in the middle of a request
    }
    // Stays open while the descriptors are counted and so adds one itself.
    RawConnection probe(sim.host(), sim.port());
    probe.send(getRequest("/arc/"));
    EXPECT_EQ(probe.read().status, 200);
    // The server closes each socket once it sees the peer gone; wait for that, within a bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int open = openDescriptors(pid);
    while (open > 64 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        open = openDescriptors(pid);
    }
    EXPECT_LE(open, 64);
}

TEST(SimServer, ComesBackOnTheSamePort) {
    SimProcess sim(siteArgs());
    // Copied before the stop, to compare with the port after the restart.
    const std::string port = sim.port();
    sim.stop();
    EXPECT_FALSE(sim.running());
    // The constructor throws when the connect fails, which shows that nothing listens on the port
    // any more.
    EXPECT_THROW(RawConnection(sim.host(), port), std::runtime_error);
    sim.start();
    EXPECT_EQ(sim.port(), port);
    RawConnection c(sim.host(), sim.port());
    c.send(getRequest("/arc/"));
    EXPECT_EQ(c.read().status, 200);
}

} // namespace
} // namespace orvane::sim::test
