#pragma once
#include <map>
#include <string>

namespace orvane::sim::test {

struct RawResponse {
    int status = 0;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    bool complete = false; // the whole Content-Length arrived
};

// A blocking client socket for wire-level tests: sends bytes as given and reads one response.
// Every wait is bounded (5 s); a time-out or a closed connection ends the read with what came.
class RawConnection final {
public:
    RawConnection(const std::string& host, const std::string& port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    void send(const std::string& bytes);
    RawResponse read();
    // True when the peer has closed its side (a read returns end of stream).
    bool peerClosed();

private:
    int m_fd = -1;
    std::string m_pending;
};

std::string getRequest(const std::string& target, const std::string& extraHeaders = {});

} // namespace orvane::sim::test
