// Lists the video sources of an Orvane server: reads its object tree and prints every described
// source with its display name and moniker, one per line.
//   orvane-sources [host [port]]        (default 127.0.0.1 3107)
#include <cstdio>
#include <exception>
#include <string>

#include "orvane/CodePage.h"
#include "orvane/ContentType.h"
#include "orvane/HttpClient.h"
#include "orvane/ObjectTree.h"
#include "orvane/ServerUrl.h"

int main(int argc, char** argv)
{
    const orvane::ServerEndpoint server{argc > 1 ? argv[1] : "127.0.0.1", argc > 2 ? argv[2] : "3107"};
    try {
        orvane::RequestSettings settings;
        settings.ReadTimeoutMs = 10000;
        orvane::HttpClient client(settings);
        const orvane::ServerResponse tree = client.Get(orvane::BuildServerUrl(server, "/enum/all"));
        if (!orvane::IsXmlResponse(tree.ContentType)) {
            std::fprintf(stderr, "The server did not answer with XML: %s\n", tree.ContentType.c_str());
            return 1;
        }
        const orvane::XmlDocument document = orvane::ParseObjectTree(tree.Body);
        int count = 0;
        // Names from the walk are in the server's 8-bit code page; the console wants UTF-8.
        orvane::WalkGrandchildren(document.documentElement(), [&](const orvane::XmlNode& source,
                                                                  const std::string& /*description*/,
                                                                  const std::string& displayName) {
            std::printf("%s\t%s\n", orvane::fromAnsi(displayName).c_str(), source.childText("moniker").c_str());
            ++count;
        });
        std::printf("%d sources\n", count);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Failed! %s\n", e.what());
        return 1;
    }
    return 0;
}
