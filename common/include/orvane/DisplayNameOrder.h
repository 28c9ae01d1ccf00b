#pragma once
#include <string_view>

namespace orvane {

// The order in which source lists show display names (ANSI, Windows-1251 bytes): letter case
// does not count, Latin and Cyrillic alike (Ё between Е and Ж), and a run of digits counts as the number it spells,
// of any length ("Camera 2" before "Camera 10"; "07" and "7" are equal). Gives <0, 0 or >0.
// Names it calls equal keep their order under std::stable_sort. Never throws; any thread.
int CompareDisplayNames(std::string_view a, std::string_view b);

// CompareDisplayNames(a, b) < 0, for std::stable_sort.
inline bool DisplayNameLess(std::string_view a, std::string_view b) { return CompareDisplayNames(a, b) < 0; }

} // namespace orvane
