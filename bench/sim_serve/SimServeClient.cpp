// Load generator of the orvane-sim benchmark: a lean keep-alive HTTP/1.1 client (Beast, one
// connection per thread, buffers reused between requests), the same for every server measured.
//   sim_serve_client URL SECONDS CONNECTIONS EXPECTED_BYTES
// Prints "requests=N errors=E seconds=S rps=R". Exit code 1 when any request failed, answered
// other than 200, or had another body size than expected (0: any size).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

struct Url {
    std::string host, port, target;
};

// An authority of cam:8080 gives host cam and port 8080. Without a colon all of it is the host and
// the port is 80; without a slash after it the target is "/". Any other scheme throws, https
// included.
Url parseUrl(const std::string& url) {
    const std::string prefix = "http://";
    if (url.rfind(prefix, 0) != 0)
        throw std::runtime_error("URL must begin with http://");
    const auto slash = url.find('/', prefix.size());
    // Without a slash the count is still far larger than the text, and substr cuts it to what is
    // there.
    const std::string authority = url.substr(prefix.size(), slash - prefix.size());
    const auto colon = authority.rfind(':');
    return {authority.substr(0, colon), colon == std::string::npos ? "80" : authority.substr(colon + 1),
            slash == std::string::npos ? "/" : url.substr(slash)};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: sim_serve_client URL SECONDS CONNECTIONS EXPECTED_BYTES\n");
        return 2;
    }
    const double seconds = std::atof(argv[2]);
    const int connections = std::atoi(argv[3]);
    const std::size_t expected = std::strtoul(argv[4], nullptr, 10);
    // atof and atoi return 0 for text that is not a number, so such arguments are turned away here
    // too.
    if (seconds <= 0 || connections < 1 || connections > 1024) {
        std::fprintf(stderr, "sim_serve_client: bad arguments\n");
        return 2;
    }
    Url url;
    try {
        url = parseUrl(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sim_serve_client: %s\n", e.what());
        return 2;
    }

    std::atomic<long> requests{0}, errors{0};
    std::atomic<bool> stop{false};
    std::atomic<int> ready{0};
    // Counts every failure but prints only the first three: fetch_add returns the count before the
    // addition, so 0, 1 and 2 pass.
    auto fail = [&](const std::string& what) {
        if (errors.fetch_add(1) < 3)
            std::fprintf(stderr, "sim_serve_client: %s\n", what.c_str());
    };
    // The threads use this function's locals by reference, so they must be joined before it
    // returns.
    std::vector<std::thread> threads;
    for (int i = 0; i < connections; ++i)
        threads.emplace_back([&] {
            net::io_context ioc;
            tcp::socket socket(ioc);
            beast::flat_buffer buffer;
            buffer.reserve(256 * 1024); // large reads: Beast sizes each read by the free capacity
            http::request<http::empty_body> request{http::verb::get, url.target, 11};
            request.set(http::field::host, url.host + ":" + url.port);
            request.set(http::field::authorization, "Basic Og==");
            bool connected = false;
            // Start barrier: no thread sends before all have set up their buffers, and the main
            // thread starts its clock at the same point. Connecting comes after it and so falls
            // into the measured time.
            ++ready;
            while (ready.load() < connections)
                std::this_thread::yield();
            // The flag is looked at between requests, so a request under way is finished first.
            // Relaxed order is enough because no other data is published through it.
            while (!stop.load(std::memory_order_relaxed)) {
                try {
                    if (!connected) {
                        tcp::resolver resolver(ioc);
                        net::connect(socket, resolver.resolve(url.host, url.port));
                        // Sends the small request at once instead of letting TCP hold it back to
                        // join it with later data.
                        socket.set_option(tcp::no_delay(true));
                        connected = true;
                    }
                    http::write(socket, request);
                    // A parser serves one message only, hence a new one each time; the buffer
                    // stays, as it may already hold bytes read past this response.
                    http::response_parser<http::string_body> parser;
                    // Beast's default limit would reject large bodies.
                    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
                    http::read(socket, buffer, parser);
                    const auto& response = parser.get();
                    if (response.result_int() != 200)
                        fail("status " + std::to_string(response.result_int()));
                    else if (expected != 0 && response.body().size() != expected)
                        fail("body of " + std::to_string(response.body().size()) + " bytes");
                    else
                        ++requests;
                    // The server may end the connection after a good answer; the next round then
                    // reconnects, and no error is counted for it.
                    if (!response.keep_alive()) {
                        beast::error_code ignored;
                        socket.close(ignored);
                        connected = false;
                    }
                } catch (const std::exception& e) {
                    fail(e.what());
                    beast::error_code ignored;
                    socket.close(ignored);
                    // Bytes left from the broken connection would otherwise be parsed as the start
                    // of the next response.
                    buffer.clear();
                    connected = false;
                }
            }
        });
    while (ready.load() < connections)
        std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& t : threads)
        t.join();
    // Taken after the joins, because requests that finish after the stop flag are counted too: 10
    // s asked for and 10.2 s needed divides by 10.2.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("requests=%ld errors=%ld seconds=%.2f rps=%.0f\n", requests.load(), errors.load(), elapsed,
                static_cast<double>(requests.load()) / elapsed);
    return errors.load() == 0 ? 0 : 1;
}
