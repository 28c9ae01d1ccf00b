/*
 * Saves the control's settings as INI-like text and reads them back, with the text forms of
 * addresses, layouts and motion values used on the way. Reading sorts lines into the control's own
 * keys, collected in a map and then checked, and foreign lines, kept by section in Extra; writing
 * puts both out again. The small parsers answer nullopt for bad text, which the reader turns into
 * a std::runtime_error through fail(), so a caller gets complete settings or an exception. The two
 * directions must change together: a key that is written but unknown to isOwnKey() would come back
 * as a foreign line.
 */
#include "ControlSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "orvane/files/WholeFile.h"

namespace livevideo {

namespace {

// Counted in UTF-16 units of the decoded text, not in the escaped characters of the file. One unit
// takes at most 3 bytes of UTF-8, which is 9 characters when escaped, so sixteen full sources need
// at most 16 * 1024 * 9 = 147456 of the 262144 bytes allowed below.
constexpr qsizetype kMaxSourceLength = 1024;
// Room for sixteen sources of the longest kind (1024 characters, percent-encoded UTF-8) and
// for other programs' lines.
constexpr qint64 kMaxFileSize = 256 * 1024;

// The attribute matters: readBool ends in this call without a return of its own.
[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

bool readBool(const QString& value, const char* key, const QString& path)
{
    // Only these two spellings count; "true", "01" and an empty value are refused.
    if (value == QLatin1String("0") || value == QLatin1String("1"))
        return value == QLatin1String("1");
    // The value is cut to 40 characters to keep the message short. All three texts go into one
    // arg() call, so a "%2" inside the value is not taken for a place marker.
    fail(QStringLiteral("Bad value '%1' of %2 in %3").arg(value.left(40), QLatin1String(key), path));
}

// The set is sorted, so the same windows give the same text: 3 and 1 become "1,3", and no windows
// an empty string.
QString windowList(const std::set<int>& windows)
{
    QStringList parts;
    for (int w : windows)
        parts << QString::number(w);
    return parts.join(u',');
}

// Case counts: [server] is a foreign section, whose lines are carried along but not read as
// settings.
bool isOwnSection(const QString& section)
{
    return section == QLatin1String("Server") || section == QLatin1String("Windows") ||
           section == QLatin1String("Sources") || section == QLatin1String("Motion");
}

// Limits of the keys that shape recording with the detector on.
constexpr int kMaxMotionLeadSeconds = 60;
constexpr int kMaxMotionTailSeconds = 600;
constexpr int kMaxMotionBufferMB = 1024;

// Decides whether a line's value is read as a setting or the line is treated as foreign. A new key
// needs its name here as well as in the writer and the reader.
bool isOwnKey(const QString& section, const QString& key)
{
    static const QStringList kServerKeys{QStringLiteral("Host"), QStringLiteral("Port")};
    static const QStringList kWindowsKeys{QStringLiteral("Selected"), QStringLiteral("Playing"),
                                          QStringLiteral("Record"),   QStringLiteral("RecordFolder"),
                                          QStringLiteral("RecordMinutes"), QStringLiteral("MotionDetector"),
                                          QStringLiteral("Layout"),   QStringLiteral("Maximised"),
                                          QStringLiteral("MotionLeadSeconds"), QStringLiteral("MotionTailSeconds"),
                                          QStringLiteral("MotionBufferMB")};
    if (section == QLatin1String("Server"))
        return kServerKeys.contains(key);
    if (section == QLatin1String("Windows"))
        return kWindowsKeys.contains(key);
    // Every key of [Motion] is a source's moniker, escaped (a camera may be called "password");
    // a comment someone wrote there is theirs.
    if (section == QLatin1String("Motion"))
        return !key.startsWith(u';') && !key.startsWith(u'#');
    if (section == QLatin1String("Sources") && key.startsWith(QLatin1String("Window"))) {
        bool ok = false;
        // The part after the six letters of "Window". toInt() alone would also take "01" or "+1",
        // hence the comparison with the number's plain text below.
        const int window = key.mid(6).toInt(&ok);
        // "Window01" is not the key of window 1: it is kept as someone else's.
        return ok && window >= 1 && window <= kWindowCount && key.mid(6) == QString::number(window);
    }
    return false;
}

// Someone may have put a login's password into the file by hand; the control would otherwise
// keep writing it back in clear, so such keys are dropped wherever they stand.
bool isCredential(const QString& key)
{
    static const QStringList kWords{QStringLiteral("password"), QStringLiteral("passwd"),
                                    QStringLiteral("passphrase"), QStringLiteral("secret"),
                                    QStringLiteral("credential")};
    // A match anywhere in the key is enough, whatever the case, so "DbPasswordOld" counts. The
    // reader asks this only about keys that isOwnKey() has turned down.
    return std::any_of(kWords.begin(), kWords.end(),
                       [&](const QString& word) { return key.contains(word, Qt::CaseInsensitive); });
}

// Foreign lines go back in this order of sections: before the first section, then the control's
// three, then the others in the order the file had them.
int sectionRank(const QString& section)
{
    // Lines before the first header have an empty section name. They must go out first, since
    // after any header they would belong to that section.
    if (section.isEmpty())
        return 0;
    if (section == QLatin1String("Server"))
        return 1;
    if (section == QLatin1String("Windows"))
        return 2;
    if (section == QLatin1String("Sources"))
        return 3;
    if (section == QLatin1String("Motion"))
        return 4;
    // The other sections share one rank, so it takes a stable sort to keep them in the file's
    // order.
    return 5;
}

// Both bounds are included: for 0 to 60, "0" and "60" pass, while "61", "-1", "5s", an empty text
// and a number too large for an int are refused.
int readNumber(const QString& value, const char* key, int low, int high, const QString& path)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < low || number > high)
        fail(QStringLiteral("Bad value '%1' of %2 in %3").arg(value.left(40), QLatin1String(key), path));
    return number;
}

} // namespace

// The moniker "a=b 1" becomes "a%3Db%201". Since ';' and '#' are escaped too, a key written here
// never looks like one of the comments that isOwnKey() sets apart.
QString motionKeyText(const QString& moniker)
{
    // Everything but letters, digits and "-._~" escaped: '=', ';', '[', blanks at either end and
    // line breaks would otherwise change what the line means.
    return QString::fromLatin1(moniker.toUtf8().toPercentEncoding());
}

// Undoes motionKeyText(). A key typed by hand without escapes comes through as it stands.
QString monikerOfMotionKey(const QString& key)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(key.toUtf8()));
}

QString motionValueText(const SourceMotion& motion)
{
    return QStringLiteral("%1,%2").arg(motion.Sensitivity).arg(QString::fromStdString(orvane::motion::blocksToText(motion.Mask)));
}

// The reverse of motionValueText(). It takes exactly two parts, so "5" and a text with two commas
// both give nullopt, as does a sensitivity outside the detector's limits.
std::optional<SourceMotion> parseMotionValue(const QString& text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 2)
        return std::nullopt;
    bool ok = false;
    SourceMotion motion;
    motion.Sensitivity = parts[0].trimmed().toInt(&ok);
    if (!ok || motion.Sensitivity < orvane::motion::kMinSensitivity || motion.Sensitivity > orvane::motion::kMaxSensitivity)
        return std::nullopt;
    try {
        motion.Mask = orvane::motion::blocksFromText(parts[1].trimmed().toStdString());
    } catch (const std::exception&) {
        // A mask the detector library refuses ends like any other bad value, so callers have one
        // failure to check.
        return std::nullopt;
    }
    return motion;
}

// The fallback is worked out at each call and not stored in the settings, so RecordFolder stays
// empty in the file until a folder is chosen.
QString recordFolderOf(const ControlSettings& settings)
{
    if (!settings.RecordFolder.isEmpty())
        return settings.RecordFolder;
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // The location comes back empty when the platform cannot determine one; a folder under the
    // home directory then stands in.
    return videos.isEmpty() ? QDir::home().filePath(QStringLiteral("Videos")) : videos;
}

// The port stays text and is empty when the address has no colon, so a caller can tell "none
// given" from a number.
std::optional<std::pair<QString, QString>> parseServerAddress(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Splitting at the last colon leaves any earlier one in the host, where the character check
    // refuses it: "a:1:2" gives host "a:1" and fails, and so does an IPv6 address.
    const qsizetype colon = trimmed.lastIndexOf(u':');
    const QString host = colon < 0 ? trimmed : trimmed.left(colon);
    const QString port = colon < 0 ? QString() : trimmed.mid(colon + 1);
    if (host.isEmpty() || host.size() > 255)
        return std::nullopt;
    for (const QChar c : host) {
        // isLetterOrNumber() accepts letters of any script, so the limit of 0x7F is what keeps the
        // host to ASCII.
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_') || c.unicode() > 0x7F)
            return std::nullopt;
    }
    if (colon >= 0) {
        bool ok = false;
        const int number = port.toInt(&ok);
        // The order matters: "host:" has an empty port, which fails at !ok before front() is
        // called on an empty string. The size limit refuses "000080", which toInt() would read as
        // 80.
        if (!ok || number < 1 || number > 65535 || port.size() > 5 || port.front() == u'+')
            return std::nullopt;
    }
    return std::make_pair(host, port);
}

// An unknown number of cells gives an empty text, which writeSettingsFile() takes as its reason to
// refuse.
QString layoutText(int cells)
{
    switch (cells) {
    case 1:
        return QStringLiteral("1");
    case 4:
        return QStringLiteral("2x2");
    case 9:
        return QStringLiteral("3x3");
    case 16:
        return QStringLiteral("4x4");
    default:
        return QString();
    }
}

std::optional<int> parseLayout(const QString& text)
{
    // Goes through layoutText(), so each spelling is kept in one place. A size added to kLayouts
    // needs a case there too, or it could not be saved.
    for (int cells : kLayouts) {
        if (text == layoutText(cells))
            return cells;
    }
    return std::nullopt;
}

// Builds the whole text in memory before touching the file, so a refused layout or size leaves the
// old file as it was.
void writeSettingsFile(const ControlSettings& settings, const QString& path)
{
    if (QFileInfo(path).isDir())
        fail(QStringLiteral("Cannot save the settings to %1: it is a folder").arg(path));
    const QString layout = layoutText(settings.Layout);
    if (layout.isEmpty())
        fail(QStringLiteral("Cannot save the settings to %1: there is no layout of %2 cells")
                 .arg(path, QString::number(settings.Layout)));

    QString text;
    // Appends the foreign lines kept for one section, named without brackets; the empty name
    // stands for the lines before the first header.
    auto foreignLines = [&](const QString& section) {
        for (const ForeignLines& extra : settings.Extra) {
            if (extra.Section == section) {
                for (const QString& line : extra.Lines)
                    text += line + u'\n';
            }
        }
    };
    auto ownSection = [&](const char* name, const QString& keys) {
        // A blank line parts the sections, but none is put at the top of the file.
        if (!text.isEmpty())
            text += u'\n';
        const QString section = QString::fromLatin1(name);
        text += QStringLiteral("[") + section + QStringLiteral("]\n") + keys;
        foreignLines(section);
    };

    foreignLines(QString());
    ownSection("Server", QStringLiteral("Host=%1\nPort=%2\n").arg(settings.Host, settings.Port));
    // An empty RecordFolder is written too: it tells whoever edits the file that the key exists,
    // and a file carried to another user's account then records into that user's videos folder.
    // Joined, not arg()-chained: a folder may hold "%1".
    ownSection("Windows", QStringLiteral("Selected=%1\nPlaying=%2\nRecord=%3\n")
                                  .arg(settings.SelectedWindow)
                                  .arg(windowList(settings.PlayingWindows))
                                  .arg(settings.Record ? 1 : 0)
                              + QStringLiteral("RecordFolder=") + settings.RecordFolder
                              + QStringLiteral("\nRecordMinutes=%1\nMotionDetector=%2\nLayout=%3\nMaximised=%4\n")
                                    .arg(settings.RecordMinutes)
                                    .arg(settings.MotionDetector ? 1 : 0)
                                    .arg(layout)
                                    .arg(settings.Maximised ? 1 : 0)
                              + QStringLiteral("MotionLeadSeconds=%1\nMotionTailSeconds=%2\nMotionBufferMB=%3\n")
                                    .arg(settings.MotionLeadSeconds)
                                    .arg(settings.MotionTailSeconds)
                                    .arg(settings.MotionBufferMB));
    QString sources;
    // Keys count from 1 and the array from 0, so Sources[0] is Window1. A window without a source
    // still gets its line. The encoded text is filled in last, because a later arg() could take an
    // escape such as "%20" for a place marker.
    for (int i = 0; i < kWindowCount; ++i) {
        // Percent-encoded so any moniker (line breaks, '=', ';') survives the INI form.
        sources += QStringLiteral("Window%1=%2\n")
                       .arg(i + 1)
                       .arg(QString::fromLatin1(
                           settings.Sources[static_cast<std::size_t>(i)].toUtf8().toPercentEncoding(" ")));
    }
    ownSection("Sources", sources);
    // Written only when a source has settings of its own, so a file that never used the
    // detector keeps its shape.
    if (!settings.Motion.empty() || std::any_of(settings.Extra.begin(), settings.Extra.end(), [](const ForeignLines& e) {
            return e.Section == QLatin1String("Motion");
        })) {
        QString motion;
        for (const auto& [moniker, values] : settings.Motion) {
            // Without a moniker the line would begin with '=', and the reader would keep it as a
            // foreign line.
            if (!moniker.isEmpty())
                motion += motionKeyText(moniker) + u'=' + motionValueText(values) + u'\n';
        }
        // Foreign lines of [Motion] go out only here, as the loop below skips the control's own
        // sections. Hence the test of Extra above: a comment standing alone in this section would
        // otherwise be lost.
        ownSection("Motion", motion);
    }
    for (const ForeignLines& extra : settings.Extra) {
        if (isOwnSection(extra.Section) || extra.Section.isEmpty())
            continue;
        // The header is written even when the section has no lines, matching the reader, which
        // keeps empty foreign sections.
        text += QStringLiteral("\n[") + extra.Section + QStringLiteral("]\n");
        for (const QString& line : extra.Lines)
            text += line + u'\n';
    }

    // The limit applies to encoded bytes, as in the reader; a folder name outside ASCII takes more
    // bytes than characters.
    const QByteArray bytes = text.toUtf8();
    // Never write what the next load would refuse: the old file stays instead.
    if (bytes.size() > kMaxFileSize)
        fail(QStringLiteral("Cannot save the settings to %1: they would be larger than %2 KiB")
                 .arg(path, QString::number(kMaxFileSize / 1024)));

    // Written by hand rather than through QSettings, whose process-wide cache can serve an old
    // copy of a file rewritten within the same instant.
    try {
        orvane::files::writeWholeFile(QFile::encodeName(path).toStdString(),
                                      std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
    } catch (const orvane::files::WriteError& e) {
        // Callers thus see the same exception type as for the other refusals, with the path and
        // the reason in its text.
        fail(QStringLiteral("Cannot write the settings file %1: %2").arg(path, QString::fromStdString(e.reason())));
    }
}

// Works in two passes: the lines are first sorted into values and Extra, then each setting is
// taken from the map and checked. Keys the file lacks keep their defaults, so a file with fewer
// keys still loads.
ControlSettings readSettingsFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        fail(QStringLiteral("The settings file %1 does not exist").arg(path));
    if (info.isDir())
        fail(QStringLiteral("The settings path %1 is a folder, not a file").arg(path));
    // Something that exists and is no folder may still be a pipe or a device, and opening one of
    // those could block.
    if (!info.isFile())
        fail(QStringLiteral("The settings path %1 is not a file").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read the settings file %1: %2").arg(path, file.errorString()));
    if (file.size() > kMaxFileSize)
        fail(QStringLiteral("The settings file %1 is too large").arg(path));
    // One byte more than allowed is asked for, because the file may have grown since its size was
    // checked: getting 262145 bytes proves it too large without reading the rest.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (bytes.size() > kMaxFileSize)
        fail(QStringLiteral("The settings file %1 is too large").arg(path));
    // This also catches UTF-16 text, in which plain ASCII letters carry zero bytes.
    if (bytes.contains('\0'))
        fail(QStringLiteral("The settings file %1 is not a text file").arg(path));

    // "Section/Key" -> value of the control's own keys; later lines win. Every other line but a
    // blank one or a credential is kept for writing back.
    QHash<QString, QString> values;
    // Its initial values serve as the fallbacks below, so defaults are not repeated here.
    ControlSettings s;
    // Finds or adds the entry of a section, so one that appears twice in the file is merged into
    // one. The reference points into Extra and must be used at once, as the next added section may
    // move the entries.
    auto foreignOf = [&](const QString& section) -> QStringList& {
        for (ForeignLines& extra : s.Extra) {
            if (extra.Section == section)
                return extra.Lines;
        }
        s.Extra.push_back(ForeignLines{section, {}});
        return s.Extra.back().Lines;
    };
    QString section;
    for (const QString& rawLine : QString::fromUtf8(bytes).split(u'\n')) {
        // Trimming also removes the '\r' of files with Windows line ends.
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Holds for the lines that follow until the next header; it is empty before the first
            // one.
            section = line.mid(1, line.size() - 2).trimmed();
            if (!isOwnSection(section))
                foreignOf(section); // kept even when empty
            continue;
        }
        // Only the first '=' splits, so a folder such as "/a=b" stays whole. A line without one,
        // or starting with one, has no key and is kept as foreign.
        const qsizetype equals = line.indexOf(u'=');
        const QString key = equals > 0 ? line.left(equals).trimmed() : QString();
        // isOwnKey() is asked before isCredential(), so a source in [Motion] whose moniker
        // contains "password" keeps its settings.
        if (!key.isEmpty() && isOwnKey(section, key))
            values.insert(section + u'/' + key, line.mid(equals + 1).trimmed());
        else if (key.isEmpty() || !isCredential(key))
            foreignOf(section).append(line);
    }
    // The order in which the file is written back, so that a second round changes nothing.
    std::stable_sort(s.Extra.begin(), s.Extra.end(), [](const ForeignLines& a, const ForeignLines& b) {
        return sectionRank(a.Section) < sectionRank(b.Section);
    });
    // The fallback is for a missing key only. A key present with nothing after '=' gives an empty
    // text, which the number and 0-or-1 checks refuse.
    auto value = [&](const char* key, const QString& fallback) {
        return values.value(QString::fromLatin1(key), fallback);
    };

    const QString host = value("Server/Host", s.Host);
    const QString port = value("Server/Port", s.Port);
    // Host and port are joined and parsed as one address. With an empty Port, "Host=cam:8080" is
    // split into cam and 8080; with Port=80 as well, "cam:8080:80" is refused.
    const auto server = parseServerAddress(port.isEmpty() ? host : host + u':' + port);
    if (!server)
        fail(QStringLiteral("Bad server address '%1:%2' in %3").arg(host.left(80), port.left(10), path));
    s.Host = server->first;
    s.Port = server->second;

    bool ok = false;
    const QString selected = value("Windows/Selected", QStringLiteral("0"));
    s.SelectedWindow = selected.toInt(&ok);
    // 0 is accepted here, and is the default, while Windows/Playing starts at 1.
    if (!ok || s.SelectedWindow < 0 || s.SelectedWindow > kWindowCount)
        fail(QStringLiteral("Bad value '%1' of Windows/Selected in %2").arg(selected.left(40), path));

    // "1,,3" gives windows 1 and 3, and an empty list none. Blanks around a number are dropped,
    // and a window named twice counts once.
    for (const QString& w : value("Windows/Playing", QString()).split(u',', Qt::SkipEmptyParts)) {
        const int n = w.trimmed().toInt(&ok);
        if (!ok || n < 1 || n > kWindowCount)
            fail(QStringLiteral("Bad value '%1' of Windows/Playing in %2").arg(w.left(40), path));
        s.PlayingWindows.insert(n);
    }
    s.Record = readBool(value("Windows/Record", QStringLiteral("0")), "Windows/Record", path);
    s.RecordFolder = value("Windows/RecordFolder", QString());
    // A relative folder would depend on the directory the host process happens to run in.
    if (!s.RecordFolder.isEmpty() && !QDir::isAbsolutePath(s.RecordFolder))
        fail(QStringLiteral("Bad value '%1' of Windows/RecordFolder in %2: the folder must be an absolute path")
                 .arg(s.RecordFolder.left(80), path));
    const QString minutes = value("Windows/RecordMinutes", QString::number(s.RecordMinutes));
    s.RecordMinutes = minutes.toInt(&ok);
    if (!ok || s.RecordMinutes < 1 || s.RecordMinutes > kMaxRecordMinutes)
        fail(QStringLiteral("Bad value '%1' of Windows/RecordMinutes in %2").arg(minutes.left(40), path));
    s.MotionDetector =
        readBool(value("Windows/MotionDetector", QStringLiteral("0")), "Windows/MotionDetector", path);
    const QString layout = value("Windows/Layout", layoutText(s.Layout));
    const auto cells = parseLayout(layout);
    if (!cells)
        fail(QStringLiteral("Bad value '%1' of Windows/Layout in %2").arg(layout.left(40), path));
    s.Layout = *cells;
    s.Maximised = readBool(value("Windows/Maximised", QStringLiteral("0")), "Windows/Maximised", path);
    s.MotionLeadSeconds = readNumber(value("Windows/MotionLeadSeconds", QString::number(s.MotionLeadSeconds)),
                                     "Windows/MotionLeadSeconds", 0, kMaxMotionLeadSeconds, path);
    s.MotionTailSeconds = readNumber(value("Windows/MotionTailSeconds", QString::number(s.MotionTailSeconds)),
                                     "Windows/MotionTailSeconds", 0, kMaxMotionTailSeconds, path);
    s.MotionBufferMB = readNumber(value("Windows/MotionBufferMB", QString::number(s.MotionBufferMB)),
                                  "Windows/MotionBufferMB", 1, kMaxMotionBufferMB, path);
    // A QHash has no fixed order, so with several bad lines in [Motion] it is not settled which
    // one the error names.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (!it.key().startsWith(QLatin1String("Motion/")))
            continue;
        // Cuts just the seven characters of "Motion/", so a slash typed into the key itself is
        // kept.
        const QString key = it.key().mid(7);
        const QString moniker = monikerOfMotionKey(key);
        const auto motion = parseMotionValue(it.value());
        // A password someone put into this section by hand is not repeated in the error.
        if (!motion)
            fail(QStringLiteral("Bad value %1of Motion/%2 in %3: it must be a sensitivity 1..10, a comma and %4 hexadecimal digits")
                     .arg(isCredential(key) ? QString() : QStringLiteral("'%1' ").arg(it.value().left(60)), key.left(80), path)
                     .arg(orvane::motion::kBlocks / 4));
        // The length is that of the decoded moniker, the same measure as for the windows' sources
        // below.
        if (moniker.isEmpty() || moniker.size() > kMaxSourceLength)
            fail(QStringLiteral("Bad source '%1' in [Motion] of %2").arg(key.left(80), path));
        s.Motion[moniker] = *motion;
    }

    for (int i = 0; i < kWindowCount; ++i) {
        // A missing line gives an empty text, and so an empty source, without an error.
        const QString encoded = values.value(QStringLiteral("Sources/Window%1").arg(i + 1));
        const QString source = QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.toUtf8()));
        if (source.size() > kMaxSourceLength)
            fail(QStringLiteral("The source of window %1 in %2 is too long").arg(i + 1).arg(path));
        s.Sources[static_cast<std::size_t>(i)] = source;
    }
    return s;
}

} // namespace livevideo
