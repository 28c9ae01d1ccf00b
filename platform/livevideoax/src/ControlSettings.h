#pragma once
#include <QString>

#include <array>
#include <optional>
#include <set>

namespace livevideo {

inline constexpr int kWindowCount = 16;

// What the control keeps between runs. Sources are monikers as Unicode text (converted to the
// ANSI code page only when they enter a request); an empty source means "discover one". No
// credentials are kept: the control never writes a password anywhere.
struct ControlSettings {
    QString Host = QStringLiteral("127.0.0.1");
    QString Port = QStringLiteral("3107");
    std::array<QString, kWindowCount> Sources;
    int SelectedWindow = 0; // 1..16, 0 for none
    std::set<int> PlayingWindows;
    bool Record = false;
    bool MotionDetector = false;
    int Layout = 16; // cells shown at once: 1, 4, 9 or 16
    bool Maximised = false;

    friend bool operator==(const ControlSettings&, const ControlSettings&) = default;
};

// "host:port" or "host"; the port, when given, must be 1..65535. Nothing when malformed.
std::optional<std::pair<QString, QString>> parseServerAddress(const QString& text);

// INI file at `path`, written whole or not at all. Throws std::runtime_error with one message.
void writeSettingsFile(const ControlSettings& settings, const QString& path);
// Reads every value first and changes nothing when any is bad. Throws std::runtime_error.
ControlSettings readSettingsFile(const QString& path);

} // namespace livevideo
