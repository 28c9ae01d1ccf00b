#include "WallModel.h"

#include <algorithm>

#include "orvane/qt/AnsiText.h"

// The model's logins: kept in memory by server, given to the workers and the list's reads, and
// a refusal told once.
namespace livevideo {

bool WallModel::loginNeeded() const
{
    if (m_catalogNeedsLogin)
        return true;
    return std::any_of(m_cells.begin(), m_cells.end(), [](const Cell& c) {
        return c.Phase == CellPhase::Failed && c.Kind == Failure::LoginRequired;
    });
}

bool WallModel::loginRefused() const
{
    return m_logins.value(serverText()).Refused;
}

QString WallModel::lastLoginUser() const
{
    return m_logins.value(serverText()).User;
}

void WallModel::giveLogin(const QString& user, const QString& password)
{
    LoginRecord& record = m_logins[serverText()];
    record.Given = Login{orvane::qt::toAnsi(user), orvane::qt::toAnsi(password)};
    record.User = user;
    record.Refused = false;
    if (!m_catalogRead)
        restartCatalog();
    syncWorkers(); // the server's cells start again with the login
    emit wallChanged();
}

void WallModel::noteLoginRefusal(const std::string& userSent)
{
    if (userSent.empty())
        return; // no login given yet: the cells say "login needed"
    LoginRecord& record = m_logins[serverText()];
    if (!record.Given || record.Given->User != userSent || record.Refused)
        return; // an older login's answer, or refused already
    record.Refused = true;
    emit loginRefusedAgain();
}

} // namespace livevideo
