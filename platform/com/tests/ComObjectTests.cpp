// The reference counting, QueryInterface and class factory that every object of the COM-like
// layer is built on.
#include <gtest/gtest.h>

#include "orvane/com/ClassFactory.h"
#include "orvane/com/ComObject.h"
#include "orvane/com/Dispatch.h"

using namespace orvane::com;

namespace {

// The three ids differ in their last byte alone (11, 12, 13), so a comparison that stopped short
// of the full 16 bytes would mix them up.
inline constexpr IID IID_IFirst = guidLiteral("{3F0C1A52-8E4B-4D3A-9C61-0B7E2D5A4F11}");
inline constexpr IID IID_ISecond = guidLiteral("{3F0C1A52-8E4B-4D3A-9C61-0B7E2D5A4F12}");
inline constexpr CLSID CLSID_TwoFaced = guidLiteral("{3F0C1A52-8E4B-4D3A-9C61-0B7E2D5A4F13}");

// The protected, non-virtual destructor keeps callers from deleting through the interface pointer;
// an object's life ends through Release().
struct IFirst : IUnknown {
    virtual int first() = 0;

protected:
    ~IFirst() = default;
};

struct ISecond : IUnknown {
    virtual int second() = 0;

protected:
    ~ISecond() = default;
};

// Two interfaces, so the second sits at another address than the object: a release through it
// must still free the whole object.
class TwoFaced final : public ComObject<TwoFaced, IFirst, ISecond> {
public:
    // Construction and destruction keep a count of live instances, which lets the tests see
    // whether an object was freed without touching its memory.
    TwoFaced() { ++s_alive; }
    int first() override { return 1; }
    int second() override { return 2; }

    static inline int s_alive = 0;

private:
    // The base needs this to reach the private members. With the destructor private, other code
    // can neither delete a TwoFaced nor put one on the stack.
    friend ComObject;
    ~TwoFaced() { --s_alive; }
    // Gives the address of the matching interface, or null for an unsupported id; it takes no
    // reference itself. Both bases derive from IUnknown, so that id has to be answered through one
    // fixed base, here IFirst, to give the same pointer each time.
    void* findInterface(REFIID iid)
    {
        if (iid == IID_IUnknown || iid == IID_IFirst)
            return static_cast<IFirst*>(this);
        if (iid == IID_ISecond)
            return static_cast<ISecond*>(this);
        return nullptr;
    }
};

class ComObjectTest : public testing::Test {
protected:
    // Starting from zero keeps an object leaked by one test from failing the next; the check in
    // TearDown() then covers each test built on this fixture.
    void SetUp() override { TwoFaced::s_alive = 0; }
    void TearDown() override { EXPECT_EQ(TwoFaced::s_alive, 0) << "an object was not freed"; }
};

struct QueryCase {
    const char* name;
    IID iid;
    HRESULT result;
    int face; // 1 or 2: which interface comes back; 0: none
};

class ComObjectQuery : public ComObjectTest, public testing::WithParamInterface<QueryCase> {};

TEST_P(ComObjectQuery, HandsOutTheInterfaceWithAReference)
{
    const QueryCase& c = GetParam();
    auto* object = new TwoFaced;
    // A non-null start value, so that the null expected after a refused query proves that
    // QueryInterface wrote it.
    void* found = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(c.iid, &found), c.result);
    if (c.face == 0) {
        EXPECT_EQ(found, nullptr);
        // The creator's reference was the only one, so reaching zero here shows that the refused
        // query added none.
        EXPECT_EQ(object->Release(), 0u);
        return;
    }
    ASSERT_NE(found, nullptr);
    // Each side is cast to the interface before void*, because the two interfaces lie at different
    // addresses and void* comparison makes no adjustment.
    EXPECT_EQ(found, c.face == 1 ? static_cast<void*>(static_cast<IFirst*>(object))
                                 : static_cast<void*>(static_cast<ISecond*>(object)));
    if (c.face == 1)
        EXPECT_EQ(static_cast<IFirst*>(found)->first(), 1);
    else
        EXPECT_EQ(static_cast<ISecond*>(found)->second(), 2);
    // The creator's reference and the one just handed out.
    EXPECT_EQ(object->Release(), 1u);
    // With one reference left the object must still exist; the last release below is the one that
    // frees it.
    EXPECT_EQ(TwoFaced::s_alive, 1);
    EXPECT_EQ(static_cast<IUnknown*>(static_cast<IFirst*>(found))->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ComObjectQuery,
                         testing::Values(QueryCase{"unknown", IID_IUnknown, S_OK, 1},
                                         QueryCase{"first", IID_IFirst, S_OK, 1},
                                         QueryCase{"second", IID_ISecond, S_OK, 2},
                                         QueryCase{"unsupported", IID_IDispatch, E_NOINTERFACE, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one shared count through both pointers: 1 after creation, up to 3, then down to 0.
// Separate counts per interface would give other numbers.
TEST_F(ComObjectTest, CountsReferencesFromAnyInterfaceAndFreesAtZero)
{
    auto* object = new TwoFaced;
    ISecond* second = object;
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(second->AddRef(), 3u);
    EXPECT_EQ(object->Release(), 2u);
    EXPECT_EQ(second->Release(), 1u);
    EXPECT_EQ(TwoFaced::s_alive, 1);
    EXPECT_EQ(second->Release(), 0u); // through the interface at another address
    // Reads the static counter, since the object itself is gone by now.
    EXPECT_EQ(TwoFaced::s_alive, 0);
}

TEST_F(ComObjectTest, QueryWithoutAnOutParameterIsRefusedAndTakesNoReference)
{
    auto* object = new TwoFaced;
    EXPECT_EQ(object->QueryInterface(IID_IFirst, nullptr), E_POINTER);
    // Zero shows that the count was still 1 after the refused call.
    EXPECT_EQ(object->Release(), 0u);
}

struct FactoryCase {
    const char* name;
    bool aggregated;
    IID iid;
    HRESULT result;
};

class Factory : public ComObjectTest, public testing::WithParamInterface<FactoryCase> {};

// The object is made for the asked interface, or not kept at all.
TEST_P(Factory, CreatesOneObjectOrNone)
{
    const FactoryCase& c = GetParam();
    // Lives on the stack, which works because its own reference count never frees it.
    ClassFactory<TwoFaced> factory;
    IUnknown* outer = static_cast<IClassFactory*>(&factory); // any object would do: it is refused
    ComPtr<IUnknown> made;
    EXPECT_EQ(factory.CreateInstance(c.aggregated ? outer : nullptr, c.iid, made.receive()), c.result);
    EXPECT_EQ(bool(made), SUCCEEDED(c.result));
    // Covers the case where an object is made before its interface is found missing: it must be
    // destroyed again, not leaked.
    EXPECT_EQ(TwoFaced::s_alive, made ? 1 : 0);
    made.reset();
}

INSTANTIATE_TEST_SUITE_P(Cases, Factory,
                         testing::Values(FactoryCase{"plain", false, IID_ISecond, S_OK},
                                         FactoryCase{"unknown", false, IID_IUnknown, S_OK},
                                         FactoryCase{"unsupported", false, IID_IDispatch, E_NOINTERFACE},
                                         FactoryCase{"aggregated", true, IID_IUnknown, CLASS_E_NOAGGREGATION}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the factory's own IUnknown side. The references taken by the successful queries are not
// released, as the factory's counts are not a tally.
TEST_F(ComObjectTest, FactoryIsStaticAndCountsNoLocks)
{
    ClassFactory<TwoFaced> factory;
    EXPECT_EQ(factory.CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
    void* found = nullptr;
    EXPECT_EQ(factory.QueryInterface(IID_IClassFactory, &found), S_OK);
    EXPECT_EQ(found, static_cast<IClassFactory*>(&factory));
    EXPECT_EQ(factory.QueryInterface(IID_IUnknown, &found), S_OK);
    // The pointer still holds the factory from the query before, so the null check that follows
    // proves it was overwritten.
    EXPECT_EQ(factory.QueryInterface(IID_IFirst, &found), E_NOINTERFACE);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(factory.QueryInterface(IID_IClassFactory, nullptr), E_POINTER);
    // Counts that never reach zero: nobody can free a static object.
    EXPECT_EQ(factory.AddRef(), 2u);
    EXPECT_EQ(factory.Release(), 1u);
    // A second release after a single AddRef still reports 1.
    EXPECT_EQ(factory.Release(), 1u);
    EXPECT_EQ(factory.LockServer(1), S_OK);
    EXPECT_EQ(factory.LockServer(0), S_OK);
}

// The class object is handed out only when the two class ids agree.
TEST_F(ComObjectTest, ClassObjectEntryServesItsOneClass)
{
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(getClassObject<TwoFaced>(CLSID_TwoFaced, CLSID_TwoFaced, IID_IClassFactory, factory.receive()), S_OK);
    ASSERT_TRUE(factory);
    ComPtr<IClassFactory> again;
    // Asking for IUnknown may fill an IClassFactory pointer here because both name the same
    // address, as the comparison below confirms: two requests reach one factory.
    EXPECT_EQ(getClassObject<TwoFaced>(CLSID_TwoFaced, CLSID_TwoFaced, IID_IUnknown, again.receive()), S_OK);
    EXPECT_EQ(static_cast<void*>(again.get()), static_cast<void*>(factory.get()));

    void* other = reinterpret_cast<void*>(1);
    // An interface id serves as a class id that does not match; the preset value 1 shows that the
    // failure nulls the output.
    EXPECT_EQ(getClassObject<TwoFaced>(CLSID_TwoFaced, IID_IFirst, IID_IClassFactory, &other),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(getClassObject<TwoFaced>(CLSID_TwoFaced, CLSID_TwoFaced, IID_IClassFactory, nullptr), E_POINTER);

    // Goes out of scope before TearDown() runs, so the fixture also checks that the product of the
    // shared factory is freed.
    ComPtr<ISecond> made;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ISecond, made.receive()), S_OK);
    EXPECT_EQ(made->second(), 2);
}

} // namespace
