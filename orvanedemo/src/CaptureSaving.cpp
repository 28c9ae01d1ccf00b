/*
 * Saves a picture or an XML body under a name the user picks. Both paths ask for the name first,
 * then hand finished bytes to one shared writer, which reports a failure in a message box. An
 * empty text travels back through every step as the sign that nothing was saved, whether the user
 * cancelled or an error was already shown.
 */
#include "CaptureSaving.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QMessageBox>

#include <string_view>

#include "orvane/files/WholeFile.h"

namespace orvane::demo {

namespace {

// The name the user chose, or an empty text when the dialog was cancelled.
QString askFileName(QWidget* parent, const char* name, const QString& title, const QString& directory,
                    const QString& suffix, const QString& filters)
{
    const QString start = directory.isEmpty() ? QDir::homePath() : directory;
    QFileDialog dialog(parent, title, QDir(start).filePath(ProposedFileName(QDateTime::currentDateTime(), suffix)),
                       filters);
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added when the user types a name without a suffix, so the picture path still finds a format
    // to encode.
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void fail(QWidget* parent, const QString& title, const QString& what, const QString& path, const QString& reason)
{
    // All three texts go into one arg call: in chained calls, a "%2" inside a path would be taken
    // for a place to fill.
    QMessageBox::warning(parent, title, QStringLiteral("Cannot save the %1 to %2: %3").arg(what, QDir::toNativeSeparators(path), reason));
}

// Writes the file whole or not at all; gives its folder, or an empty text after showing why not.
QString saveWhole(QWidget* parent, const QString& title, const QString& what, const QString& path,
                  std::string_view bytes)
{
    try {
        // The name is encoded the way Qt encodes file names for the system, so letters outside
        // ASCII reach the file as typed.
        orvane::files::writeWholeFile(QFile::encodeName(path).toStdString(), bytes);
    } catch (const orvane::files::WriteError& e) {
        fail(parent, title, what, path, QString::fromStdString(e.reason()));
        return {};
    }
    return QFileInfo(path).absolutePath();
}

} // namespace

QString ProposedFileName(const QDateTime& at, const QString& suffix)
{
    // The time is written with hyphens because Windows does not allow colons in file names.
    return QStringLiteral("capture ") + at.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) + QLatin1Char('.') + suffix;
}

QString SavePicture(QWidget* parent, const QImage& picture, const QString& directory)
{
    const QString title = QStringLiteral("Save picture");
    const QString path = askFileName(parent, "SavePictureDialog", title, directory, QStringLiteral("png"),
                                     QStringLiteral("PNG image (*.png);;JPEG image (*.jpg *.jpeg);;Bitmap (*.bmp)"));
    if (path.isEmpty())
        return {};
    // The format follows the name's suffix; one the writer does not know is refused, not guessed.
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    // The list holds lower-case names, which is why the suffix was lowered: "PNG" is accepted as
    // "png".
    if (!QImageWriter::supportedImageFormats().contains(format)) {
        fail(parent, title, QStringLiteral("picture"), path, QStringLiteral("no image format is known by that suffix"));
        return {};
    }
    // The picture is encoded in memory first, so an encoding error is shown before a file is
    // touched.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture)) {
        fail(parent, title, QStringLiteral("picture"), path, writer.errorString());
        return {};
    }
    // The view does not own the bytes; encoded outlives the call.
    return saveWhole(parent, title, QStringLiteral("picture"), path,
                     std::string_view(encoded.constData(), static_cast<std::size_t>(encoded.size())));
}

QString SaveXmlBody(QWidget* parent, const std::string& body, const QString& directory)
{
    const QString title = QStringLiteral("Save XML body");
    const QString path = askFileName(parent, "SaveXmlDialog", title, directory, QStringLiteral("xml"),
                                     QStringLiteral("XML document (*.xml);;All files (*)"));
    if (path.isEmpty())
        return {};
    // The bytes as the server sent them: the document's own declaration names its encoding.
    return saveWhole(parent, title, QStringLiteral("XML body"), path, body);
}

} // namespace orvane::demo
