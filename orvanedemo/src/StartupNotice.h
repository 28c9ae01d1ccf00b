#pragma once
#include <QString>

namespace orvane::demo {

// The notice every start shows: three lines joined by a lone carriage return, as the
// program has always written them.
QString StartupNoticeText();

} // namespace orvane::demo
