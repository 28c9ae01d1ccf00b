#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "RequestHandler.h"
#include "Site.h"

namespace orvane::sim::test {

std::string dataPath(std::string_view name);
std::unique_ptr<Site> loadSite(std::string_view name = "site.xml");

inline Reply call(RequestHandler& handler, std::string target, std::string method = "GET",
                  std::string body = {}, std::string authorization = "Basic Og==") {
    return handler.handle(Request{std::move(method), std::move(target), std::move(authorization), std::move(body)});
}

inline std::string bodyOf(const Reply& r) { return r.body ? *r.body : std::string(); }

// The capture window's multipart reader, step by step as that window takes a body apart.
struct Part {
    std::string contentType;
    std::string body;
};
std::vector<Part> splitMultipart(std::string_view body);

} // namespace orvane::sim::test
