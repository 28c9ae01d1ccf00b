// The window-free pieces of the video client: archive date texts and strict JPEG decoding (the
// search, addresses, time values and ranges document are the client library's, tested there).
#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include <optional>
#include <string>

#include "ArchiveDateText.h"
#include "TestJpeg.h"
#include "orvane/Error.h"
#include "orvane/jpeg/FrameDecoder.h"

using namespace orvanevideo;

namespace {

TEST(ArchiveDateText, DateAloneAtMidnight)
{
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    EXPECT_EQ(ArchiveDateTimeText({1969, 12, 31, 23, 59, 59, 0}, locale), QStringLiteral("31/12/1969 23:59:59"));
    EXPECT_EQ(ArchiveDateTimeText({2024, 3, 14, 0, 0, 0, 0}, locale), QStringLiteral("14/03/2024"));
    EXPECT_EQ(ArchiveDateTimeText({2024, 3, 14, 0, 0, 1, 0}, locale), QStringLiteral("14/03/2024 00:00:01"));
}

// The pickers' long date keeps day, month and year and loses only the weekday, wherever the
// locale puts it.
TEST(ArchiveDateText, LongDateWithoutTheWeekday)
{
    const QDate day(2026, 12, 17); // a Thursday
    const struct {
        QLocale locale;
        const char* expected;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "December 17, 2026"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "17 December 2026"},
        {QLocale(QLocale::German, QLocale::Germany), "17. Dezember 2026"},
        {QLocale(QLocale::Russian, QLocale::Russia), "17 декабря 2026 г."},
        {QLocale(QLocale::Japanese, QLocale::Japan), "2026年12月17日"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.locale.dateFormat(QLocale::LongFormat).toStdString());
        const QString text = c.locale.toString(day, LongDateFormatWithoutWeekday(c.locale));
        EXPECT_EQ(text.toStdString(), c.expected);
        EXPECT_FALSE(text.contains(c.locale.dayName(4, QLocale::LongFormat), Qt::CaseInsensitive));
        EXPECT_FALSE(text.contains(c.locale.dayName(4, QLocale::ShortFormat), Qt::CaseInsensitive));
    }
}

struct YearCase {
    QLocale locale;
    const char* expected;
};

TEST(ArchiveDateText, ShortDateShowsTheYearInFourDigits)
{
    const YearCase cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "12/31/1969"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "31/12/1969"},
        {QLocale(QLocale::German, QLocale::Germany), "31.12.1969"},
        {QLocale::c(), nullptr}, // whatever its order, the year in full
    };
    for (const YearCase& c : cases) {
        const QString text = ArchiveDateTimeText({1969, 12, 31, 0, 0, 0, 0}, c.locale);
        if (c.expected != nullptr) {
            EXPECT_EQ(text, QString::fromLatin1(c.expected)) << c.locale.name().toStdString();
        }
        EXPECT_TRUE(text.contains(QStringLiteral("1969"))) << text.toStdString();
        EXPECT_EQ(ArchiveDateTimeText({2024, 3, 14, 9, 5, 7, 0}, c.locale).count(QStringLiteral("2024")), 1)
            << c.locale.name().toStdString();
    }
}

// ---- strict JPEG decoding ----

TEST(JpegFrame, DecodesAWholePicture)
{
    const QImage picture = orvane::jpeg::decodeJpeg(testkit::MakeJpeg(64, 48));
    EXPECT_EQ(picture.size(), QSize(64, 48));
    EXPECT_TRUE(orvane::jpeg::decodeJpeg("").isNull());
}

TEST(JpegFrame, StreamDecoderScalesToCoverTheAreaAndRecyclesBuffers)
{
    orvane::jpeg::FrameDecoder decoder;
    const std::string jpeg = testkit::MakeJpeg(640, 480);
    EXPECT_EQ(decoder.decode(jpeg, QSize(100, 100)).size(), QSize(160, 120));
    EXPECT_EQ(decoder.decode(jpeg, QSize(641, 10)).size(), QSize(640, 480)); // never above 1:1
    EXPECT_EQ(decoder.decode(jpeg).size(), QSize(640, 480));
    // A picture still held by its shower is never written again.
    const QImage held = decoder.decode(jpeg);
    const QImage copy = held.copy();
    for (int i = 0; i < 3; ++i)
        decoder.decode(testkit::MakeJpeg(640, 480, 20 + i));
    EXPECT_EQ(held, copy);
    EXPECT_THROW(decoder.decode(testkit::TruncatedJpeg(640, 480), QSize(100, 100)), orvane::Error);
    EXPECT_EQ(decoder.decode(jpeg).size(), QSize(640, 480)); // a failure leaves nothing behind
}

TEST(JpegFrame, DamagedDataFails)
{
    std::string flipped = testkit::MakeJpeg(64, 48);
    for (std::size_t i = flipped.size() / 2; i < flipped.size() - 2; i += 7)
        flipped[i] = static_cast<char>(0xFF); // markers in the middle of the entropy data
    for (const std::string& body : {std::string("not a picture"), testkit::TruncatedJpeg(64, 48),
                                    testkit::MakeJpeg(64, 48).substr(0, 20), flipped})
        EXPECT_THROW(orvane::jpeg::decodeJpeg(body), orvane::Error);
}

} // namespace
