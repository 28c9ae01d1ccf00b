#pragma once
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvane/qt/Worker.h"

namespace livevideo {

// One source a cell can play: its moniker and the name the operator knows it by.
struct CatalogSource {
    QString Moniker;
    QString Name;     // the display name: the path of descriptions down the object tree
    QString Short;    // the object's own description, for a cell too small for the whole path
    bool NeedsLogin = false; // its scripts list asked for a login: playable once one is given
};

// What one read of a server's sources gave.
struct CatalogResult {
    bool Done = false; // false: the read failed (Message), and is tried again unless a login is needed
    bool LoginRequired = false;
    QString Message;
    std::vector<CatalogSource> Sources; // by display name
};

// The server a read goes to, with the login to send (ANSI texts; empty login: none typed).
struct CatalogServer {
    std::string Host;
    std::string Port;
    std::string User;
    std::string Password;
};

// Reads a server's playable sources once: the object tree, then each described object with a
// video signal and a moniker is asked for its scripts list; a source with live video and no
// archive is playable (the rule of the video client's "Realtime"). All requests go through one
// connection. A read that fails is tried again, with the cells' waits, until it succeeds or a
// login is needed; each outcome goes to `receiver`'s thread through `report`. Starts at once;
// the destructor aborts the read and waits.
class SourceCatalog final : public orvane::qt::Worker {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SourceCatalog)

public:
    using Report = std::function<void(const CatalogResult&)>;
    SourceCatalog(CatalogServer server, QObject* receiver, Report report);
    ~SourceCatalog() override;
};

} // namespace livevideo
