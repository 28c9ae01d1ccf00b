#pragma once
#include <QString>

class QDateTime;

namespace orvanevideo {

// Where recordings and exports go and what they are called. UI thread (Qt's paths); pure
// otherwise.

// The user's videos folder, or the home folder when the desktop names none.
QString VideosFolder();

// "<name> <yyyy-MM-dd HH-mm-ss>.mkv", with what no file name may hold replaced.
QString RecordingFileName(const QString& name, const QDateTime& time);

} // namespace orvanevideo
