/*
 * Keeps the logins in one function-local static hash; remembering a server again replaces its
 * earlier login, and findLogin hands out a copy.
 */
#include "Logins.h"

#include <QHash>

namespace livevideo {

namespace {

QHash<QString, Login>& logins()
{
    static QHash<QString, Login> typed;
    return typed;
}

} // namespace

std::optional<Login> findLogin(const QString& server)
{
    const auto found = logins().constFind(server);
    if (found == logins().constEnd())
        return std::nullopt;
    return *found;
}

void rememberLogin(const QString& server, Login login)
{
    logins().insert(server, std::move(login));
}

} // namespace livevideo
