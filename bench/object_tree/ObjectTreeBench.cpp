// Reads an object tree document and does what a client does with it: parse, both walks, every
// text converted to the code page. Prints the object counts so that nothing is optimised away.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "orvane/Error.h"
#include "orvane/ObjectTree.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: object_tree_bench FILE\n");
        return 2;
    }
    // Read without zero-filling a buffer first: the body stands for one read off the network.
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 2;
        }
        in.seekg(0, std::ios::end);
        size = static_cast<std::size_t>(in.tellg());
        in.seekg(0);
        data.reset(new char[size]);
        in.read(data.get(), static_cast<std::streamsize>(size));
    }
    try {
        std::size_t objects = 0;
        std::size_t bytes = 0;
        std::size_t sources = 0;
        {
            const orvane::XmlDocument document = orvane::ParseObjectTree(std::string_view(data.get(), size));
            data.reset(); // the body is not needed once parsed
            orvane::WalkObjectTreeFixed(document.documentElement(),
                                        {[&](const std::string& caption) { bytes += caption.size(); },
                                         [&](const orvane::ObjectEntry& entry) {
                                             ++objects;
                                             bytes += entry.NamePath.size() + entry.Moniker.size();
                                         }});
            orvane::WalkGrandchildren(document.documentElement(),
                                      [&](const orvane::XmlNode&, const std::string& description,
                                          const std::string& displayName) {
                                          ++sources;
                                          bytes += description.size() + displayName.size();
                                      });
        }
        std::printf("%zu objects, %zu sources, %zu bytes of text\n", objects, sources, bytes);
    } catch (const orvane::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
