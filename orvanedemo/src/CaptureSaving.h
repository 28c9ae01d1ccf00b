#pragma once
#include <QDateTime>
#include <QImage>
#include <QString>

#include <string>

class QWidget;

namespace orvane::demo {

// Saving what the capture window shows: the picture as drawn (zones included) and the last XML
// body. Each asks for a file name in a save dialog proposing "capture <date time>.<suffix>" in
// `directory`, writes the file whole or not at all, and shows a failure in a message box. The
// caller passes copies, so the window can go on polling while the dialog is open. UI thread.
// Give the directory the file went to (for the next proposal), or an empty text when nothing
// was saved.
QString SavePicture(QWidget* parent, const QImage& picture, const QString& directory);
QString SaveXmlBody(QWidget* parent, const std::string& body, const QString& directory);

// "capture 2026-12-17 10-21-34.png": the file name a save dialog proposes.
QString ProposedFileName(const QDateTime& at, const QString& suffix);

} // namespace orvane::demo
