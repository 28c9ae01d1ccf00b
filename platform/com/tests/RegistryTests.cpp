/*
 * Tests how ClassRegistry turns a class id into an object through a folder of registration files,
 * each named after the braced id and holding a library's file name. Each test that writes files
 * builds its own temporary folder, and the failures are told apart by the text of the ComError.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "orvane/com/ClassRegistry.h"
#include "orvane/com/LiveVideoAx.h"

using namespace orvane::com;
namespace fs = std::filesystem;

namespace {

class TempDir final {
public:
    TempDir()
    {
        // mkdtemp overwrites the X's in place, so the pattern must be a writable string, and it
        // holds the real path afterwards.
        std::string pattern = (fs::temp_directory_path() / "livehost-com-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempDir() { fs::remove_all(m_path); }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

std::string creationError(const ClassRegistry& registry)
{
    try {
        registry.createInstance(CLSID_LiveVideoAx, IID_IUnknown);
    } catch (const ComError& e) {
        return e.what();
    }
    return "created";
}

TEST(ClassRegistry, UnregisteredClassSaysSo)
{
    TempDir dir;
    const std::string message = creationError(ClassRegistry(dir.path()));
    // rfind with position 0 tests for a prefix, leaving the rest of the message open.
    EXPECT_EQ(message.rfind("Class not registered {B3AFA03F-910B-42CC-BC5B-5DFDDEF78E03}", 0), 0u)
        << message;
}

TEST(ClassRegistry, RegistrationMustNameALibraryInsideTheFolder)
{
    // Empty, parent, absolute, nested and backslash names: only a plain file name in the folder
    // itself may be registered.
    for (const char* name : {"", "../liblivevideo.so", "/usr/lib/libc.so.6", "sub/x.so", "..", "a\\b.so"}) {
        TempDir dir;
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the registry reads it.
        std::ofstream(dir.path() / "{B3AFA03F-910B-42CC-BC5B-5DFDDEF78E03}.clsid") << name << "\n";
        EXPECT_NE(creationError(ClassRegistry(dir.path())).find("does not name a library"),
                  std::string::npos)
            << name;
    }
}

TEST(ClassRegistry, MissingOrBrokenLibraryIsAnError)
{
    TempDir dir;
    std::ofstream(dir.path() / "{B3AFA03F-910B-42CC-BC5B-5DFDDEF78E03}.clsid") << "libnothere.so\n";
    EXPECT_EQ(creationError(ClassRegistry(dir.path())).rfind("DLL for class not found", 0), 0u);

    std::ofstream(dir.path() / "libbroken.so") << "not a library";
    // Opening the file again truncates it, replacing the earlier registration. This library exists
    // but cannot be loaded, and gives the same error as an absent one.
    std::ofstream(dir.path() / "{B3AFA03F-910B-42CC-BC5B-5DFDDEF78E03}.clsid") << "libbroken.so\n";
    EXPECT_EQ(creationError(ClassRegistry(dir.path())).rfind("DLL for class not found", 0), 0u);
}

TEST(ClassRegistry, RelativeFolderIsRefused)
{
    EXPECT_THROW(ClassRegistry("controls"), std::invalid_argument);
    EXPECT_EQ(ClassRegistry::programControlsDir().filename(), "controls");
}

} // namespace
