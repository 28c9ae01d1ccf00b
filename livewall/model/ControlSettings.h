#pragma once
#include <QString>
#include <QStringList>

#include "orvane/motion/BlockGrid.h"
#include "orvane/motion/Sensitivity.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace livevideo {

inline constexpr int kWindowCount = 16;
// The cells a layout shows at once: 1, 2x2, 3x3 and 4x4.
inline constexpr std::array<int, 4> kLayouts{1, 4, 9, 16};

// Lines of one section of a settings file that the control does not read: other programs' keys
// and comments, in the order the file had them. Kept so that saving never drops what belongs to
// someone else. `Section` is empty for the lines before the first section.
struct ForeignLines {
    QString Section;
    QStringList Lines;

    friend bool operator==(const ForeignLines&, const ForeignLines&) = default;
};

// What the motion detector is told for one source: kept by the source, so that the settings follow
// a camera from cell to cell.
struct SourceMotion {
    int Sensitivity = orvane::motion::kDefaultSensitivity; // 1..10
    orvane::motion::BlockSet Mask;                          // blocks that never count

    friend bool operator==(const SourceMotion&, const SourceMotion&) = default;
};

// What the control keeps between runs. Sources are monikers as Unicode text (converted to the
// ANSI code page only when they enter a request); an empty source means "discover one". No
// credentials are kept: the control never writes a password anywhere, and a password key that
// someone put in the file is dropped rather than carried along with the foreign lines.
struct ControlSettings {
    QString Host = QStringLiteral("127.0.0.1");
    QString Port = QStringLiteral("3107");
    std::array<QString, kWindowCount> Sources;
    int SelectedWindow = 0; // 1..16, 0 for none
    std::set<int> PlayingWindows;
    // Recording as the operator last turned it on or off; on load, every playing window records.
    bool Record = false;
    // Where recordings go (an absolute path); empty: the user's videos folder.
    QString RecordFolder;
    // A recording starts a new file after this many minutes.
    int RecordMinutes = 15;
    bool MotionDetector = false;
    // By source moniker; a source not named has the defaults.
    std::map<QString, SourceMotion> Motion;
    // Record with the detector on: what is kept before an event and written after its end, and
    // the memory a cell may hold for the lead-in (received JPEG bytes).
    int MotionLeadSeconds = 5;
    int MotionTailSeconds = 10;
    int MotionBufferMB = 64;
    int Layout = 16; // one of kLayouts
    bool Maximised = false;
    // By section, in the file's order of sections.
    std::vector<ForeignLines> Extra;

    friend bool operator==(const ControlSettings&, const ControlSettings&) = default;
};

inline constexpr int kMaxRecordMinutes = 24 * 60;

// The folder recordings go to: the settings' own, or the user's videos folder.
QString recordFolderOf(const ControlSettings& settings);

// "host:port" or "host"; the port, when given, must be 1..65535. Nothing when malformed.
std::optional<std::pair<QString, QString>> parseServerAddress(const QString& text);

// A layout as the settings file and the context menu write it: 1 -> "1", 4 -> "2x2", 9 -> "3x3",
// 16 -> "4x4"; an empty text for any other number. parseLayout is its inverse and refuses every
// other text.
QString layoutText(int cells);
std::optional<int> parseLayout(const QString& text);

// The [Motion] section: one key per source, its moniker percent-encoded as UTF-8 (only letters,
// digits and "-._~" stay as they are), and the value "<sensitivity>,<mask>", the mask as
// orvane::motion::blocksToText writes it (36 hexadecimal digits). parseMotionValue refuses any
// other value.
QString motionKeyText(const QString& moniker);
QString monikerOfMotionKey(const QString& key);
QString motionValueText(const SourceMotion& motion);
std::optional<SourceMotion> parseMotionValue(const QString& text);

// INI file at `path`, written whole or not at all: a crash or a failed disk leaves the old file.
// Throws std::runtime_error with one message.
void writeSettingsFile(const ControlSettings& settings, const QString& path);
// Reads every value first and changes nothing when any is bad. Throws std::runtime_error.
ControlSettings readSettingsFile(const QString& path);

} // namespace livevideo
