#pragma once
#include <string>

// One object of the server as a row of the service tree holds it; owned by its row. Texts are
// ANSI bytes, as they go on the wire; Host and Port are the edits' texts at the Connect that
// made the row.
struct TOrvaneService {
    std::string Port;
    std::string Host;
    std::string NamePath;
    std::string Moniker;
    bool IsLeaf = false;
};
