/*
 * Reads one HTTP answer from a byte source with Boost.Beast's parser. Received bytes wait in
 * pending until the parser takes them; more are read when it cannot go on, and what lies beyond
 * the answer stays there for the next call. The body is appended straight to the caller's string,
 * which is swapped into the parser and back out so that its capacity can be reused. Whether any
 * byte has arrived decides how a lost connection is reported, and with it whether the request may
 * be repeated.
 */
#include "ResponseReader.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/rfc7230.hpp>

namespace orvane::detail {
namespace http = boost::beast::http;

namespace {

// A string body that appends into the caller's buffer and never trusts Content-Length for more
// than a modest reservation: a hostile length must not allocate before any byte arrives.
struct AppendBody {
    using value_type = std::string;

    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(http::header<isRequest, Fields>&, value_type& body) : m_body(body) {}

        // The cap limits the reservation, not the body: a Content-Length of 1 GiB reserves 16 MiB,
        // and the string grows from there as bytes arrive.
        void init(const boost::optional<std::uint64_t>& length, boost::beast::error_code& ec) {
            constexpr std::uint64_t kMaxReserve = 16u << 20;
            if (length)
                m_body.reserve(static_cast<std::size_t>(std::min(*length, kMaxReserve)));
            ec = {};
        }

        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence& buffers, boost::beast::error_code& ec) {
            std::size_t total = 0;
            for (const auto buffer : boost::beast::buffers_range_ref(buffers)) {
                m_body.append(static_cast<const char*>(buffer.data()), buffer.size());
                total += buffer.size();
            }
            ec = {};
            return total;
        }

        void finish(boost::beast::error_code& ec) { ec = {}; }

    private:
        value_type& m_body;
    };
};

using Parser = http::response_parser<AppendBody>;

// The Connection header may occur more than once and each holds a comma-separated list, so every
// field is searched. Tokens compare without regard to case: "Keep-Alive, Upgrade" holds
// "keep-alive".
bool connectionHas(const Parser& parser, std::string_view token) {
    for (const auto& field : parser.get()) {
        if (field.name() != http::field::connection)
            continue;
        if (http::token_list(field.value()).exists(boost::beast::string_view(token.data(), token.size())))
            return true;
    }
    return false;
}

[[noreturn]] void failParse(const boost::beast::error_code& ec) {
    if (ec == http::error::partial_message || ec == http::error::short_read)
        throw Error("Connection closed before the response was complete");
    throw Error("Invalid response from server: " + ec.message());
}

} // namespace

void readResponse(ByteSource& source, std::string& pending, ResponseHead& head, std::string& body) {
    constexpr std::size_t kReadSize = 64 * 1024;
    // Bytes left over from an earlier read count as the start of this answer, so a close after
    // them is not reported as ClosedBeforeAnswer.
    bool anyByte = !pending.empty();
    for (;;) {
        // A parser handles a single message, so each round after an interim answer needs a new
        // one.
        Parser parser;
        // Bodies have no size limit. (An empty optional here reads as "limit exceeded" to Boost 1.74
        // as soon as a Content-Length arrives in a read of its own.)
        parser.body_limit(std::numeric_limits<std::uint64_t>::max());
        parser.header_limit(64 * 1024);
        // Lets one put call go on from the header into the body.
        parser.eager(true);
        body.clear();
        parser.get().body().swap(body);

        head = ResponseHead();
        std::size_t offset = 0;
        for (;;) {
            if (offset < pending.size()) {
                // The parser does not keep the status line as received, so it is copied before put
                // consumes it, once its line feed is in pending. The empty check stops the search
                // after the first success.
                if (!parser.is_header_done() && head.StatusLine.empty()) {
                    const auto end = pending.find('\n', offset);
                    if (end != std::string::npos) {
                        std::size_t lineEnd = end;
                        if (lineEnd > offset && pending[lineEnd - 1] == '\r')
                            --lineEnd;
                        head.StatusLine.assign(pending, offset, lineEnd - offset);
                    }
                }
                boost::beast::error_code ec;
                const std::size_t used =
                    parser.put(boost::asio::buffer(pending.data() + offset, pending.size() - offset), ec);
                offset += used;
                // need_more is no failure: the bytes not taken stay in pending and are offered
                // again together with the next read.
                if (ec && ec != http::error::need_more)
                    failParse(ec);
                if (parser.is_done())
                    break;
                // Parse on only after progress. With nothing taken, the same bytes would give the
                // same result forever.
                if (used > 0 && offset < pending.size())
                    continue;
            }
            // Everything at hand is parsed: read more.
            pending.erase(0, offset);
            offset = 0;
            const std::size_t had = pending.size();
            // Makes room behind the unparsed bytes. Both outcomes of the read shrink pending
            // again, so that no filler is ever parsed as data.
            pending.resize(had + kReadSize);
            std::size_t got = 0;
            try {
                got = source.readSome(pending.data() + had, kReadSize);
            } catch (const ConnectionLost& e) {
                pending.resize(had);
                if (!anyByte)
                    throw ClosedBeforeAnswer(e.what());
                // Part of the answer came: the request reached the server and is not sent again.
                throw Error(e.what());
            }
            pending.resize(had + got);
            if (got == 0) {
                if (!anyByte)
                    throw ClosedBeforeAnswer("Connection closed by the server before any response");
                boost::beast::error_code ec;
                // Completes a body that has no length of its own and ends with the connection; an
                // answer cut off in its header, or short of its stated length, gives an error
                // instead.
                parser.put_eof(ec);
                if (ec)
                    failParse(ec);
                head.PeerClosed = true;
                break;
            }
            anyByte = true;
        }
        pending.erase(0, offset);

        head.Status = parser.get().result_int();
        // The final answer is still to come. Take the string back from this parser and start over;
        // bytes already read behind the interim answer are waiting in pending.
        if (head.Status == 100 && !head.PeerClosed) {
            parser.get().body().swap(body);
            continue;
        }
        head.ContentType = std::string(parser.get()[http::field::content_type]);
        head.ConnectionClose = connectionHas(parser, "close");
        head.ConnectionKeepAlive = connectionHas(parser, "keep-alive");
        parser.get().body().swap(body);
        return;
    }
}

} // namespace orvane::detail
