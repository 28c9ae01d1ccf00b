#pragma once
#include <QString>
#include <string>
#include <string_view>

namespace orvane::qt {

// Texts from the server are held as ANSI (Windows-1251) bytes; widgets show them through these.
QString fromAnsi(std::string_view ansi);
std::string toAnsi(const QString& text);

} // namespace orvane::qt
