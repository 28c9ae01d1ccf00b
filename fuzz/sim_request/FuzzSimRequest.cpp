// orvane-sim's request path: raw bytes through the HTTP request parser (with the server's
// limits) and, when they parse, through the router, the object lookup, authentication, the
// documents and the frames of a small site.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http.hpp>

#include "RequestHandler.h"
#include "Site.h"

namespace {

// The monikers include a space, a slash and Cyrillic letters, which must be escaped in a request
// target, and one source carries a login and password. The entities in the config attribute become
// a small XML element once the site is parsed.
const char* const kSite = R"(<?xml version="1.0" encoding="utf-8"?>
<site charset="windows-1251"><name>Fuzz</name><servers>
  <service><clsid>F.V</clsid><moniker>svc</moniker><description>V</description><children>
    <child><moniker>g</moniker><description>G / h</description><grandchildren>
      <grandchild><moniker>c 1/a</moniker><description>Cam</description><videosignal>true</videosignal><sim size="32x32"/></grandchild>
      <grandchild><moniker>arc</moniker><description>Arc</description><videosignal>true</videosignal><sim size="32x32" scripts="video ranges"/></grandchild>
      <grandchild><moniker>камера</moniker><description>Камера</description><videosignal>false</videosignal><sim size="32x32" login="op" password="pw"/></grandchild>
      <grandchild><moniker>mj</moniker><description>MJ</description><videosignal>true</videosignal><sim size="32x32" codec="MJPG" scripts=""/></grandchild>
      <grandchild><moniker>door</moniker><description>Door</description><sim config="&lt;config/&gt;" fault="malformed-xml" faultOn="config"/></grandchild>
    </grandchildren></child>
  </children></service>
</servers></site>)";

// Members are initialised in declaration order and the handler is built from the dereferenced
// site, so site must stay above it.
struct Fixture {
    std::unique_ptr<orvane::sim::Site> site = orvane::sim::Site::fromXml(kSite);
    orvane::sim::RequestHandler handler{*site, {}};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first input and kept for later ones, so the site is parsed only once.
    static Fixture fixture;
    namespace http = boost::beast::http;
    http::request_parser<http::string_body> parser;
    parser.header_limit(16 * 1024);
    parser.body_limit(4 * 1024 * 1024);
    // Without eager the parser stops after the header, and the single put below would leave the
    // body unread.
    parser.eager(true);
    boost::beast::error_code ec;
    parser.put(boost::asio::buffer(data, size), ec);
    // Input that ends early is given an end of stream here; a header or counted body cut short
    // then sets ec, and the input is dropped.
    if (ec == http::error::need_more)
        parser.put_eof(ec);
    if (ec || !parser.is_done())
        return 0;
    auto& req = parser.get();
    // A request without an Authorization header passes an empty string.
    orvane::sim::Request request{std::string(req.method_string()), std::string(req.target()),
                                 std::string(req[http::field::authorization]), req.body()};
    const orvane::sim::Reply reply = fixture.handler.handle(request);
    if (reply.status < 100 || reply.status > 599)
        __builtin_trap();
    return 0;
}
