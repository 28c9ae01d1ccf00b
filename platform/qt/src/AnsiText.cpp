/*
 * Converts text between ANSI bytes and QString with UTF-8 as the step between, leaving the code
 * page mapping itself to the orvane functions.
 */
#include "orvane/qt/AnsiText.h"

#include "orvane/CodePage.h"

namespace orvane::qt {

QString fromAnsi(std::string_view ansi)
{
    const std::string utf8 = orvane::fromAnsi(ansi);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toAnsi(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return orvane::toAnsi(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

} // namespace orvane::qt
