/*
 * Checks the value types and error reporting of the COM layer: GUID text, result codes and their
 * messages, BSTR and VARIANT ownership, and the exception that checkCall() makes from a failed
 * call. The table-driven cases feed one input each to a pure function. The error tests depend on
 * order, because failWith() leaves a description in a slot that a later checkCall() may consume.
 */
#include <gtest/gtest.h>

#include <string>

#include "orvane/com/ComObject.h"
#include "orvane/com/ErrorInfo.h"
#include "orvane/com/Guid.h"
#include "orvane/com/HResult.h"
#include "orvane/com/LiveVideoAx.h"
#include "orvane/com/Variant.h"

using namespace orvane::com;

namespace {

struct GuidCase {
    const char* text;
    bool valid;
};

class GuidParse : public testing::TestWithParam<GuidCase> {};

TEST_P(GuidParse, AcceptsOnlyTheRegistryForm)
{
    const auto parsed = parseGuid(GetParam().text);
    EXPECT_EQ(parsed.has_value(), GetParam().valid);
}

// Letter case does not matter, while each refused row breaks the form in its own way. The one with
// the moved dash still has 38 characters, so it gets past the length check and fails at position
// 9. The "+" row guards against number parsers that accept a sign.
INSTANTIATE_TEST_SUITE_P(Cases, GuidParse,
                         testing::Values(GuidCase{"{B3AFA03F-910B-42CC-BC5B-5DFDDEF78E03}", true},
                                         GuidCase{"{b3afa03f-910b-42cc-bc5b-5dfddef78e03}", true},
                                         GuidCase{"B3AFA03F-910B-42CC-BC5B-5DFDDEF78E03", false},
                                         GuidCase{"{B3AFA03F-910B-42CC-BC5B-5DFDDEF78E0}", false},
                                         GuidCase{"{B3AFA03F-910B-42CC-BC5B-5DFDDEF78E0G}", false},
                                         GuidCase{"{B3AFA03F910B-42CC-BC5B--5DFDDEF78E03}", false},
                                         GuidCase{"{+3AFA03F-910B-42CC-BC5B-5DFDDEF78E03}", false},
                                         GuidCase{"", false}));

TEST(Guid, RoundTripsAndMatchesTheCompileTimeForm)
{
    const auto parsed = parseGuid("{d1c0971f-9dd9-4335-8334-ac8e0847f646}");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, IID_ILiveVideoAx);
    // Pins the byte order: the first eight digits form Data1 as written, and the last two digits
    // land in the last byte of Data4.
    EXPECT_EQ(parsed->Data1, 0xD1C0971Fu);
    EXPECT_EQ(parsed->Data4[7], 0x46);
    EXPECT_EQ(formatGuid(CLSID_LiveVideoAx), "{B3AFA03F-910B-42CC-BC5B-5DFDDEF78E03}");
}

struct CodeCase {
    HRESULT code;
    bool failed;
    const char* text;
};

class Codes : public testing::TestWithParam<CodeCase> {};

TEST_P(Codes, TestAndText)
{
    const CodeCase& c = GetParam();
    EXPECT_EQ(FAILED(c.code), c.failed);
    EXPECT_EQ(SUCCEEDED(c.code), !c.failed);
    EXPECT_EQ(hresultText(c.code), c.text);
}

// S_FALSE counts as success although it is not S_OK. The last code has no text of its own and its
// top bit set, so it tests the numeric fallback on a failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, Codes,
    testing::Values(CodeCase{S_OK, false, "The operation completed successfully"},
                    CodeCase{S_FALSE, false, "Incorrect function"},
                    CodeCase{E_NOTIMPL, true, "Not implemented"},
                    CodeCase{E_NOINTERFACE, true, "No such interface supported"},
                    CodeCase{REGDB_E_CLASSNOTREG, true, "Class not registered"},
                    CodeCase{makeHResult(0x8ABC0123), true, "OLE error 8ABC0123"}));

TEST(Bstr, AllocatesWithLengthAndTerminator)
{
    BSTR text = SysAllocString(u"Привет");
    ASSERT_NE(text, nullptr);
    // Counts UTF-16 units, six for these Cyrillic letters, and not bytes; the terminator at index
    // 6 lies outside the count.
    EXPECT_EQ(SysStringLen(text), 6u);
    EXPECT_EQ(text[6], 0);
    SysFreeString(text);

    // Embedded zeros are part of the text; a null BSTR is the empty text.
    BSTR withZero = SysAllocStringLen(u"a\0b", 3);
    EXPECT_EQ(SysStringLen(withZero), 3u);
    SysFreeString(withZero);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
}

TEST(Variant, CopyDuplicatesTextAndClearFreesIt)
{
    UniqueVariant source = UniqueVariant::fromText(u"c:\\settings.ini");
    UniqueVariant copy;
    ASSERT_EQ(VariantCopy(copy.receive(), &source.get()), S_OK);
    EXPECT_EQ(copy.get().vt, VT_BSTR);
    // Different pointers prove a deep copy. A shared one would be freed twice, once by each owner.
    EXPECT_NE(copy.get().bstrVal, source.get().bstrVal);
    EXPECT_EQ(std::u16string_view(copy.get().bstrVal, SysStringLen(copy.get().bstrVal)),
              u"c:\\settings.ini");

    UniqueVariant number = UniqueVariant::fromInt(16);
    EXPECT_EQ(number.get().vt, VT_I4);
    EXPECT_EQ(number.get().lVal, 16);

    // A bare VARIANT must be initialised before it is a copy's destination: VariantCopy() clears
    // it first and would otherwise act on an indeterminate tag.
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(VariantCopy(&v, &source.get()), S_OK);
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

// Stands in for a control: supports error info on one interface only.
class FailingObject final : public StaticComObject<FailingObject, ISupportErrorInfo> {
public:
    explicit FailingObject(bool supportsErrorInfo) : m_supports(supportsErrorInfo) {}
    void* findInterface(REFIID iid)
    {
        return iid == IID_IUnknown || iid == IID_ISupportErrorInfo ? static_cast<ISupportErrorInfo*>(this) : nullptr;
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
    {
        // S_FALSE means no here but is a success code, so a caller must compare with S_OK and not
        // use SUCCEEDED.
        return m_supports && iid == IID_ILiveVideoAx ? S_OK : S_FALSE;
    }

private:
    bool m_supports;
};

// Returns the message of the exception that checkCall() throws, checking on the way that it
// carries the original code; "no error" means that nothing was thrown.
std::string messageOf(HRESULT hr, IUnknown* object)
{
    try {
        checkCall(hr, object, IID_ILiveVideoAx);
    } catch (const ComError& e) {
        EXPECT_EQ(e.code(), hr);
        return e.what();
    }
    return "no error";
}

TEST(ErrorInfo, CheckCallPrefersTheObjectsDescription)
{
    FailingObject withInfo(true);
    FailingObject withoutInfo(false);

    failWith(E_INVALIDARG, u"Окно 17 не существует", IID_ILiveVideoAx);
    EXPECT_EQ(messageOf(E_INVALIDARG, &withInfo), "Окно 17 не существует");
    // The slot was emptied by the first read: the next failure falls back to the system text.
    EXPECT_EQ(messageOf(E_FAIL, &withInfo), "Unspecified error");

    // This description is waiting when the next call fails, but the object does not vouch for
    // error info, so the text must not be attributed to it.
    failWith(E_INVALIDARG, u"stale", IID_ILiveVideoAx);
    EXPECT_EQ(messageOf(E_NOTIMPL, &withoutInfo), "Not implemented");
    // With no object to ask, the message comes from the code alone.
    EXPECT_EQ(messageOf(makeHResult(0x80041234), nullptr), "OLE error 80041234");
    // A success code other than S_OK comes back unchanged, without an exception.
    EXPECT_EQ(checkCall(S_FALSE, &withInfo, IID_ILiveVideoAx), S_FALSE);
}

} // namespace
