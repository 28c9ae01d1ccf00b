#include "SourceAssignment.h"

#include <algorithm>
#include <set>

namespace livevideo {

WindowTexts assignSources(const WindowTexts& own, const WindowTexts& before, const std::vector<QString>& playable)
{
    const std::set<QString> listed(playable.begin(), playable.end());
    std::set<QString> taken;
    for (const QString& s : own) {
        if (!s.isEmpty())
            taken.insert(s);
    }
    WindowTexts assigned;
    // First every window keeps what it had while the list has it (even when another window took
    // it by hand since); then the others fill up in window order.
    for (std::size_t i = 0; i < assigned.size(); ++i) {
        const QString& had = before[i];
        if (own[i].isEmpty() && !had.isEmpty() && listed.count(had)) {
            assigned[i] = had;
            taken.insert(had);
        }
    }
    auto next = playable.begin();
    for (std::size_t i = 0; i < assigned.size(); ++i) {
        if (!own[i].isEmpty() || !assigned[i].isEmpty())
            continue;
        next = std::find_if(next, playable.end(), [&](const QString& s) { return !taken.count(s); });
        if (next == playable.end())
            break;
        assigned[i] = *next;
        taken.insert(*next);
    }
    return assigned;
}

} // namespace livevideo
