#pragma once
#include <QString>

#include <array>
#include <vector>

#include "ControlSettings.h"

namespace livevideo {

using WindowTexts = std::array<QString, kWindowCount>;

// The sources the server's list gives to the windows without one of their own. A window keeps
// the source it was given while the list still has it; only a window without one takes the next
// free source (in the list's order) that no window has, so a choice made for one window never
// moves another's. `own`: the windows' own sources (empty: none);
// `before`: what the list gave them so far; `playable`: the list, in display-name order. Pure.
WindowTexts assignSources(const WindowTexts& own, const WindowTexts& before, const std::vector<QString>& playable);

} // namespace livevideo
