// Libraries loaded on demand: a function found is the real one, and a missing library or symbol
// fails with a text that names it and gives the loader's reason.
#include <gtest/gtest.h>

#include <string>

#include "orvane/files/SharedLibrary.h"

using orvane::files::LibraryError;
using orvane::files::SharedLibrary;

namespace {

std::string errorOf(void (*attempt)())
{
    try {
        attempt();
    } catch (const LibraryError& error) {
        return error.what();
    }
    return "no error";
}

} // namespace

TEST(SharedLibrary, FunctionFoundIsCallable)
{
    const SharedLibrary library("libm.so.6");
    EXPECT_EQ(library.name(), "libm.so.6");
    const auto squareRoot = library.function<double (*)(double)>("sqrt");
    EXPECT_DOUBLE_EQ(squareRoot(6.25), 2.5);
}

TEST(SharedLibrary, MissingLibraryOrSymbolNamesItAndTheLoadersReason)
{
    const std::string library = errorOf([] { SharedLibrary("liborvane-none.so.7"); });
    EXPECT_EQ(library.rfind("Cannot load liborvane-none.so.7: ", 0), 0u) << library;
    // dlerror's text names the file it could not open.
    EXPECT_NE(library.find("liborvane-none.so.7: cannot open shared object file"), std::string::npos) << library;

    const std::string symbol = errorOf([] { SharedLibrary("libm.so.6").symbol("orvane_no_such_function"); });
    EXPECT_EQ(symbol.rfind("Cannot find orvane_no_such_function in libm.so.6: ", 0), 0u) << symbol;
    EXPECT_NE(symbol.find("undefined symbol: orvane_no_such_function"), std::string::npos) << symbol;
}
