// The window-free pieces of the video client: the video-signal rule, the scripts list, archive
// time values, request addresses, the ranges document and strict JPEG decoding.
#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include <optional>
#include <string>

#include "ArchiveDateText.h"
#include "ArchiveTime.h"
#include "ArchiveUrls.h"
#include "orvane/jpeg/FrameDecoder.h"
#include "RangesDocument.h"
#include "ScriptsList.h"
#include "TestJpeg.h"
#include "orvane/Error.h"
#include "orvane/XmlDocument.h"

using namespace orvanevideo;

namespace {

// ---- the video-signal rule ----

struct SignalCase {
    const char* xml;
    bool signal;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.xml; }

class VideoSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(VideoSignal, FollowsTheRule)
{
    const auto document = orvane::XmlDocument::parse(GetParam().xml);
    EXPECT_EQ(HasVideoSignal(document.documentElement()), GetParam().signal) << GetParam().xml;
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoSignal, ::testing::Values(
    SignalCase{"<grandchild><videosignal>true</videosignal></grandchild>", true},
    SignalCase{"<grandchild/>", true},
    SignalCase{"<grandchild><videosignal/></grandchild>", true},
    SignalCase{"<grandchild><videosignal></videosignal></grandchild>", true},
    SignalCase{"<grandchild><videosignal><b>false</b></videosignal></grandchild>", true},
    SignalCase{"<grandchild><videosignal>a<b/>b</videosignal></grandchild>", true},
    SignalCase{"<grandchild><videosignal>false</videosignal></grandchild>", false},
    SignalCase{"<grandchild><videosignal>True</videosignal></grandchild>", false},
    SignalCase{"<grandchild><videosignal>1</videosignal></grandchild>", false},
    SignalCase{"<grandchild><videosignal> true</videosignal></grandchild>", false}));

// ---- the scripts list ----

struct ScriptsCase {
    const char* contentType;
    const char* body;
    bool video;
    bool ranges;
};

void PrintTo(const ScriptsCase& c, std::ostream* out) { *out << c.body; }

class ScriptsListReading : public ::testing::TestWithParam<ScriptsCase> {};

TEST_P(ScriptsListReading, NamesWhatTheDocumentOffers)
{
    const ScriptsList list = ReadScriptsList({GetParam().body, GetParam().contentType});
    EXPECT_EQ(list.Video, GetParam().video) << GetParam().body;
    EXPECT_EQ(list.Ranges, GetParam().ranges) << GetParam().body;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptsListReading, ::testing::Values(
    ScriptsCase{"text/xml", "<a><scripts><s name='video'/><s name='ranges'/></scripts></a>", true, true},
    ScriptsCase{"text/xml; charset=utf-8", "<a><scripts><x name='video'/></scripts></a>", true, false},
    ScriptsCase{"text/xml", "<a><scripts><s name='ranges'/></scripts></a>", false, true},
    ScriptsCase{"text/xml", "<a><scripts><s name='Video'/><s/></scripts></a>", false, false},
    ScriptsCase{"text/xml", "<a><other><s name='video'/></other></a>", false, false},
    // Only the first "scripts" counts.
    ScriptsCase{"text/xml", "<a><scripts/><scripts><s name='video'/></scripts></a>", false, false},
    ScriptsCase{"application/xml", "<a><scripts><s name='video'/></scripts></a>", false, false},
    ScriptsCase{"TEXT/XML", "not even xml", false, false}));

TEST(ScriptsListReadingFailure, MalformedXmlThrows)
{
    EXPECT_THROW(ReadScriptsList({"<a><scripts>", "text/xml"}), orvane::Error);
}

// ---- archive time values ----

struct PeriodCase {
    CivilDateTime at;
    int dayOffset;
    std::int64_t expectedMs;
};

void PrintTo(const PeriodCase& c, std::ostream* out) { *out << c.expectedMs; }

class PeriodBounds : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodBounds, ShiftRoundAndScale)
{
    EXPECT_EQ(PeriodBoundMs(DateTimeValue(GetParam().at), GetParam().dayOffset), GetParam().expectedMs);
}

INSTANTIATE_TEST_SUITE_P(Cases, PeriodBounds, ::testing::Values(
    // The stored times of day: 16:19:28.518 rounds up to :29, 16:20:56.894 to :57.
    PeriodCase{{2024, 3, 15, 16, 19, 28, 518}, -1, 1710433169000LL},   // 2024-03-14 16:19:29
    PeriodCase{{2024, 3, 15, 16, 20, 56, 894}, +1, 1710606057000LL},   // 2024-03-16 16:20:57
    PeriodCase{{1970, 1, 2, 0, 0, 0, 0}, -1, 0},
    PeriodCase{{1970, 1, 1, 16, 19, 28, 518}, -1, -27631000LL},        // 1969-12-31 16:19:29
    PeriodCase{{1970, 1, 1, 0, 0, 0, 400}, 0, 0},
    PeriodCase{{1970, 1, 1, 0, 0, 1, 600}, 0, 2000}));

TEST(PeriodBounds, DateTimeValueCountsDaysFrom1899)
{
    EXPECT_DOUBLE_EQ(DateTimeValue({1970, 1, 1}), 25569.0);
    EXPECT_DOUBLE_EQ(DateTimeValue({1899, 12, 30}), 0.0);
    EXPECT_DOUBLE_EQ(DateTimeValue({1970, 1, 1, 12, 0, 0, 0}), 25569.5);
}

struct FieldsCase {
    std::int64_t ms;
    CivilDateTime expected;
};

void PrintTo(const FieldsCase& c, std::ostream* out) { *out << c.ms; }

class RangeFields : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(RangeFields, TruncateTowardZero)
{
    const CivilDateTime at = RangeTimeFields(GetParam().ms);
    const CivilDateTime& e = GetParam().expected;
    EXPECT_EQ(std::tie(at.Year, at.Month, at.Day, at.Hour, at.Minute, at.Second),
              std::tie(e.Year, e.Month, e.Day, e.Hour, e.Minute, e.Second));
}

INSTANTIATE_TEST_SUITE_P(Cases, RangeFields, ::testing::Values(
    FieldsCase{0, {1970, 1, 1, 0, 0, 0, 0}},
    FieldsCase{999, {1970, 1, 1, 0, 0, 0, 0}},
    FieldsCase{-999, {1970, 1, 1, 0, 0, 0, 0}},
    FieldsCase{-1500, {1969, 12, 31, 23, 59, 59, 0}},
    FieldsCase{1710433169999LL, {2024, 3, 14, 16, 19, 29, 0}},
    FieldsCase{253402300799999LL, {9999, 12, 31, 23, 59, 59, 0}},
    FieldsCase{-62135596800000LL, {1, 1, 1, 0, 0, 0, 0}}));

TEST(RangeFields, OutOfRangeThrows)
{
    EXPECT_THROW(RangeTimeFields(253402300800000LL), orvane::Error);
    EXPECT_THROW(RangeTimeFields(-62135596801000LL), orvane::Error);
    EXPECT_THROW(RangeTimeFields(INT64_MIN), orvane::Error);
    EXPECT_THROW(RangeTimeFields(INT64_MAX), orvane::Error);
}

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

// ---- request addresses ----

TTandrilSource source(const char* moniker, const char* port = "3107")
{
    TTandrilSource s;
    s.Kind = TTandrilSource::kArchive;
    s.Moniker = moniker;
    s.Host = "127.0.0.1";
    s.Port = port;
    return s;
}

TEST(RequestAddresses, LiveRangesAndArchiveFrames)
{
    EXPECT_EQ(LiveFrameURL(source("cam 1/a")), "http://127.0.0.1:3107/cam%201%2Fa/video?jpeg");
    EXPECT_EQ(RangesURL(source("M"), 1710433169000LL, 1710606057000LL, RangeInterval::Hours),
              "http://127.0.0.1:3107/M/ranges?begin=1710433169000&end=1710606057000&interval=3600000");
    EXPECT_EQ(RangesURL(source("M"), -27631000LL, 5, RangeInterval::Minutes),
              "http://127.0.0.1:3107/M/ranges?begin=-27631000&end=5&interval=60000");
    EXPECT_EQ(ArchiveFrameURL(source("M", ""), -1500), "http://127.0.0.1/M/video?jpeg&begin=-1500&skip=");
    EXPECT_EQ(ArchiveFrameURL(source(""), 0), "http://127.0.0.1:3107//video?jpeg&begin=0&skip=");
    TTandrilSource noHost = source("M");
    noHost.Host.clear();
    EXPECT_THROW(LiveFrameURL(noHost), orvane::Error);
}

// ---- the ranges document ----

std::vector<ArchiveRange> readRanges(const std::string& xml)
{
    const auto document = orvane::XmlDocument::parse(xml);
    return ReadRanges(document.documentElement());
}

TEST(RangesDocument, ReadsEveryChildInOrder)
{
    const auto ranges = readRanges(
        "<ranges>\n  <r begin='1710433169999' end='-1500' extra='x'>text<g/></r>\n"
        "  <any begin='-1500' end='+0'/>\n</ranges>");
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].BeginMs, 1710433169999LL);
    EXPECT_EQ(ranges[0].BeginAt.Second, 29);
    EXPECT_EQ(ranges[0].EndMs, -1500);
    EXPECT_EQ(ranges[1].BeginMs, -1500);
    EXPECT_EQ(ranges[1].BeginAt.Year, 1969);
    EXPECT_TRUE(readRanges("<ranges/>").empty());
    EXPECT_TRUE(ReadRanges(orvane::XmlNode()).empty());
}

class RangesDocumentFailure : public ::testing::TestWithParam<const char*> {};

TEST_P(RangesDocumentFailure, Throws)
{
    EXPECT_THROW(readRanges(GetParam()), orvane::Error) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Cases, RangesDocumentFailure, ::testing::Values(
    "<r><a begin='1' end='2'/><a begin='3' end='4'/><a begin='5'/></r>", // third lacks "end"
    "<r><a end='2'/></r>",
    "<r><a begin='12x' end='2'/></r>",
    "<r><a begin=' 1' end='2'/></r>",
    "<r><a begin='1' end='9223372036854775808'/></r>",           // beyond 64 bits
    "<r><a begin='253402300800000' end='0'/></r>",              // beyond the year 9999
    "<r><!-- a comment is a child too --></r>",
    "<r>stray text</r>"));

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
