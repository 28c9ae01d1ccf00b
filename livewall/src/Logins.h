#pragma once
#include <QString>

#include <optional>
#include <string>

namespace livevideo {

// A login typed for a server, as the requests send it (ANSI texts).
struct Login {
    std::string User;
    std::string Password;
};

// The logins typed while the program runs, by server ("host:port"). Kept in this process's memory
// only: never written to the settings file or a log, gone when the program ends. UI thread.
std::optional<Login> findLogin(const QString& server);
void rememberLogin(const QString& server, Login login);

} // namespace livevideo
