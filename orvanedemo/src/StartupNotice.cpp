/*
 * Builds the notice from three pieces. The adjacent literals of the first piece merge into one
 * line, so the only breaks are the two QChar(13), with no line feed beside them.
 */
#include "StartupNotice.h"

namespace orvane::demo {

QString StartupNoticeText()
{
    return QStringLiteral(
               "Данная программа является демонстрационной и предназначена для иллюстрации механизма "
               "взаимодействия с системой видео наблюдения Orvane. Часть функций реализованы частично и "
               "могут не работать. Перед использованием убедитесь, что:") +
           QChar(13) + QStringLiteral("1. Вы используете Orvane версии не ниже 4.0") + QChar(13) +
           QStringLiteral("2. В системе установлены кодеки Tandril.");
}

} // namespace orvane::demo
