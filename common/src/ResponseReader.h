#pragma once
#include <cstddef>
#include <string>

#include "orvane/Error.h"

namespace orvane::detail {

// Where the response bytes come from: a socket with a deadline per read, or a fuzzer's buffer.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads at least one byte into data; 0 means the peer closed the connection. Throws Error
    // (ConnectionLost for a reset connection) on anything else.
    virtual std::size_t readSome(char* data, std::size_t size) = 0;
};

// The connection broke (reset, broken pipe): the peer may simply have dropped a kept connection.
class ConnectionLost : public Error {
public:
    using Error::Error;
};

// The connection ended (closed or broken) before the first byte of an answer: a kept connection
// that the server had already closed, so the request may be sent again on a new one. A connection
// that breaks later gives a plain Error.
class ClosedBeforeAnswer : public Error {
public:
    using Error::Error;
};

// What the client needs of the final answer besides its body.
struct ResponseHead {
    unsigned Status = 0;
    std::string StatusLine; // exactly as received, without its line end
    std::string ContentType;
    bool ConnectionClose = false;     // a Connection header holds "close"
    bool ConnectionKeepAlive = false; // a Connection header holds "keep-alive"
    bool PeerClosed = false;          // the body ran until the peer closed the connection
};

// Reads one answer: interim 100 answers are skipped, the final answer's body is read whole by
// Content-Length, chunked coding or until the connection closes, without any size limit.
// `pending` holds bytes already read from the source and keeps any read beyond the answer.
// `body` is cleared and reused. Throws Error on a malformed or truncated answer.
void readResponse(ByteSource& source, std::string& pending, ResponseHead& head, std::string& body);

} // namespace orvane::detail
