#include "orvane/qt/WindowsFonts.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace orvane::qt {
namespace {

constexpr int kSmallestPixelSize = 8;

// Metric twins first (Liberation and Tinos/Arimo keep the widths of Microsoft's faces), then the
// DejaVu faces every Debian machine has; the condensed sans comes before the wide one, since the
// bitmap "MS Sans Serif" is narrow.
QStringList knownStandIns(const QString& windowsFace)
{
    if (windowsFace.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")};
    if (windowsFace.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"), QStringLiteral("DejaVu Serif")};
    return {};
}

QStringList installedFaces(const QString& windowsFace)
{
    QStringList faces;
    for (const QString& face : QStringList{windowsFace} + knownStandIns(windowsFace)) {
        if (QFontDatabase::hasFamily(face))
            faces << face;
    }
    return faces;
}

// The first face leads; the Windows name stays in the list, so the font still says what it
// stands for.
QFont fontOf(const QString& face, const QString& windowsFace)
{
    QFont font;
    QStringList families{face};
    if (face != windowsFace)
        families << windowsFace;
    font.setFamilies(families);
    return font;
}

bool allFit(const QFont& font, const std::vector<FixedCaption>& captions)
{
    for (const FixedCaption& caption : captions) {
        QFont drawn = font;
        drawn.setBold(caption.Bold);
        if (QFontMetrics(drawn).horizontalAdvance(caption.Text) > caption.Width)
            return false;
    }
    return true;
}

} // namespace

QStringList WindowsFontStandIns(const QString& windowsFace)
{
    QStringList faces = installedFaces(windowsFace);
    faces.removeAll(windowsFace);
    return faces;
}

QFont WindowsFont(const QString& windowsFace)
{
    const QStringList faces = installedFaces(windowsFace);
    return fontOf(faces.isEmpty() ? windowsFace : faces.front(), windowsFace);
}

QFont FittingWindowsFont(const QString& windowsFace, int pixelSize, const std::vector<FixedCaption>& captions)
{
    const QStringList faces = installedFaces(windowsFace);
    for (int size = pixelSize; size >= kSmallestPixelSize; --size) {
        for (const QString& face : faces) {
            QFont font = fontOf(face, windowsFace);
            font.setPixelSize(size);
            if (allFit(font, captions))
                return font;
        }
    }
    QFont font = WindowsFont(windowsFace);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace orvane::qt
