/*
 * Reads and writes the control's settings as a small INI file and checks server addresses.
 * writeSettingsFile puts out the sections Server, Windows and Sources. readSettingsFile gathers
 * the lines into a map keyed "Section/Key" and then checks each value while filling a
 * ControlSettings. A key absent from the file takes its default, but a bad value fails the whole
 * read. File and value failures are thrown as std::runtime_error with a text naming the path,
 * whereas parseServerAddress reports a bad address by returning nullopt.
 */
#include "ControlSettings.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QHash>
#include <QStringList>
#include <QTextStream>

#include <stdexcept>

namespace livevideo {

namespace {

// Counted in UTF-16 units of the decoded source; the percent-encoded form in the file may be
// several times longer.
constexpr qsizetype kMaxSourceLength = 1024;
constexpr qint64 kMaxFileSize = 64 * 1024;

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// Accepts exactly "0" or "1", so "true" or an empty value fails. The message quotes at most 40
// characters of a bad value.
bool readBool(const QString& value, const char* key, const QString& path)
{
    if (value == QLatin1String("0") || value == QLatin1String("1"))
        return value == QLatin1String("1");
    fail(QStringLiteral("Bad value '%1' of %2 in %3").arg(value.left(40), QLatin1String(key), path));
}

// The set is ordered and free of duplicates, so windows 3 and 1 give "1,3"; an empty set gives an
// empty string.
QString windowList(const std::set<int>& windows)
{
    QStringList parts;
    for (int w : windows)
        parts << QString::number(w);
    return parts.join(u',');
}

} // namespace

// Splits at the last colon: "cam:8080" gives "cam" and "8080", while "cam" gives an empty port. A
// colon within the host is refused, which rules out IPv6 addresses. "cam:" fails too, as a colon
// must be followed by a port.
std::optional<std::pair<QString, QString>> parseServerAddress(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype colon = trimmed.lastIndexOf(u':');
    const QString host = colon < 0 ? trimmed : trimmed.left(colon);
    const QString port = colon < 0 ? QString() : trimmed.mid(colon + 1);
    if (host.isEmpty() || host.size() > 255)
        return std::nullopt;
    for (const QChar c : host) {
        // isLetterOrNumber also accepts letters and digits beyond ASCII, hence the separate limit
        // of 0x7F.
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_') || c.unicode() > 0x7F)
            return std::nullopt;
    }
    if (colon >= 0) {
        bool ok = false;
        const int number = port.toInt(&ok);
        // The !ok test must come first: it stops an empty port before front() is called on it.
        // toInt accepts a leading plus sign, so that is refused separately.
        if (!ok || number < 1 || number > 65535 || port.size() > 5 || port.front() == u'+')
            return std::nullopt;
    }
    return std::make_pair(host, port);
}

void writeSettingsFile(const ControlSettings& settings, const QString& path)
{
    // Written and read by hand rather than through QSettings, whose process-wide cache can serve
    // an old copy of a file rewritten within the same instant; QSaveFile replaces the old file
    // only once the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        fail(QStringLiteral("Cannot write the settings file %1: %2").arg(path, file.errorString()));
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out << "[Server]\n";
    out << "Host=" << settings.Host << "\n";
    out << "Port=" << settings.Port << "\n";
    out << "\n[Windows]\n";
    out << "Selected=" << settings.SelectedWindow << "\n";
    out << "Playing=" << windowList(settings.PlayingWindows) << "\n";
    out << "Record=" << (settings.Record ? 1 : 0) << "\n";
    out << "MotionDetector=" << (settings.MotionDetector ? 1 : 0) << "\n";
    out << "\n[Sources]\n";
    for (int i = 0; i < kWindowCount; ++i) {
        // Percent-encoded so any moniker (line breaks, '=', ';') survives the INI form.
        out << "Window" << (i + 1) << "="
            << QString::fromLatin1(settings.Sources[static_cast<std::size_t>(i)].toUtf8().toPercentEncoding(" "))
            << "\n";
    }
    // Pushes the stream's buffer into the file, so that the status below covers every write and
    // commit() has all the bytes.
    out.flush();
    // If the stream failed, commit() is not called, and QSaveFile drops the new copy and leaves
    // the old file in place.
    if (out.status() != QTextStream::Ok || !file.commit())
        fail(QStringLiteral("Cannot write the settings file %1: %2").arg(path, file.errorString()));
}

ControlSettings readSettingsFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        fail(QStringLiteral("The settings file %1 does not exist").arg(path));
    // Turns away folders, and also pipes and devices, before open() is tried on them.
    if (!info.isFile())
        fail(QStringLiteral("The settings path %1 is not a file").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read the settings file %1: %2").arg(path, file.errorString()));
    // Checked before readAll(), so an oversized file is never loaded into memory.
    if (file.size() > kMaxFileSize)
        fail(QStringLiteral("The settings file %1 is too large").arg(path));
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0'))
        fail(QStringLiteral("The settings file %1 is not a text file").arg(path));

    // "Section/Key" -> value; later lines win; lines that are not "key=value" are ignored.
    QHash<QString, QString> values;
    QString section;
    for (const QString& rawLine : QString::fromUtf8(bytes).split(u'\n')) {
        // Trimming also removes the carriage return of files with CRLF line ends.
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        // Splits at the first '=', so a value may contain more of them. Under [Server], "Port =
        // 80" is stored as "Server/Port" with "80". A line starting with '=' has no key and is
        // skipped.
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            values.insert(section + u'/' + line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    auto value = [&](const char* key, const QString& fallback) {
        // The fallback serves only an absent key; a key present with nothing after '=' gives an
        // empty string.
        return values.value(QString::fromLatin1(key), fallback);
    };

    ControlSettings s;
    const QString host = value("Server/Host", s.Host);
    const QString port = value("Server/Port", s.Port);
    // Host and port are joined so that both pass the one address check. With an empty port the
    // host may carry its own: "cam:8080" then fills both fields.
    const auto server = parseServerAddress(port.isEmpty() ? host : host + u':' + port);
    if (!server)
        fail(QStringLiteral("Bad server address '%1:%2' in %3").arg(host.left(80), port.left(10), path));
    s.Host = server->first;
    s.Port = server->second;

    bool ok = false;
    const QString selected = value("Windows/Selected", QStringLiteral("0"));
    s.SelectedWindow = selected.toInt(&ok);
    // 0 is allowed here and is the default, unlike in the Playing list, where numbers start at 1.
    if (!ok || s.SelectedWindow < 0 || s.SelectedWindow > kWindowCount)
        fail(QStringLiteral("Bad value '%1' of Windows/Selected in %2").arg(selected.left(40), path));

    // Empty parts are skipped and repeats merge in the set, so "1,,3,1" gives windows 1 and 3.
    for (const QString& w : value("Windows/Playing", QString()).split(u',', Qt::SkipEmptyParts)) {
        const int n = w.trimmed().toInt(&ok);
        if (!ok || n < 1 || n > kWindowCount)
            fail(QStringLiteral("Bad value '%1' of Windows/Playing in %2").arg(w.left(40), path));
        s.PlayingWindows.insert(n);
    }
    s.Record = readBool(value("Windows/Record", QStringLiteral("0")), "Windows/Record", path);
    s.MotionDetector =
        readBool(value("Windows/MotionDetector", QStringLiteral("0")), "Windows/MotionDetector", path);

    for (int i = 0; i < kWindowCount; ++i) {
        const QString encoded = values.value(QStringLiteral("Sources/Window%1").arg(i + 1));
        // Undoes the writer's steps in reverse: percent-decoding to bytes first, then UTF-8 to
        // text. "a%3Db" becomes "a=b", and an absent key gives an empty source.
        const QString source = QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.toUtf8()));
        if (source.size() > kMaxSourceLength)
            fail(QStringLiteral("The source of window %1 in %2 is too long").arg(i + 1).arg(path));
        s.Sources[static_cast<std::size_t>(i)] = source;
    }
    return s;
}

} // namespace livevideo
