/*
 * Checks ExclusiveTempFile against a real folder under /tmp: it replaces what stood at the path, a
 * rewrite leaves nothing of earlier content, and the destructor removes only its own file. Each
 * test makes its TempDir first, so the folder outlives the file object and is removed after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "orvane/Error.h"
#include "orvane/files/ExclusiveTempFile.h"

namespace fs = std::filesystem;
using orvane::files::ExclusiveTempFile;

namespace {

class TempDir {
public:
    TempDir()
    {
        // mkdtemp fills in the X's in place, so the pattern must be a writable array, not a
        // pointer to a literal.
        char pattern[] = "/tmp/demo-files-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(m_path); }
    fs::path operator/(const char* name) const { return m_path / name; }

private:
    fs::path m_path;
};

std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

} // namespace

TEST(ExclusiveTempFile, ReplacesAnOldFileWritesOwnerOnlyAndRemovesItAtTheEnd)
{
    TempDir dir;
    const auto path = dir / "_Temp.xml";
    writeAll(path, "old content that is longer");
    {
        ExclusiveTempFile file(path.string());
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(readAll(path), "");
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        // The longer text goes first, so a rewrite that did not truncate would leave its tail
        // behind the shorter one.
        file.rewrite("<a>first, long</a>");
        file.rewrite("<b/>");
        EXPECT_EQ(readAll(path), "<b/>");
    }
    // symlink_status does not follow links, so even a dangling link left at the path would count
    // as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
}

TEST(ExclusiveTempFile, DoesNotFollowAPlantedSymbolicLink)
{
    TempDir dir;
    const auto victim = dir / "victim.txt";
    const auto path = dir / "_Temp.xml";
    writeAll(victim, "precious");
    fs::create_symlink(victim, path);
    {
        ExclusiveTempFile file(path.string());
        ASSERT_TRUE(file.isOpen());
        file.rewrite("<x/>");
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(readAll(path), "<x/>");
    }
    EXPECT_EQ(readAll(victim), "precious");
}

TEST(ExclusiveTempFile, LeavesAPathThatNoLongerNamesItsFile)
{
    TempDir dir;
    const auto path = dir / "_Temp.xml";
    {
        ExclusiveTempFile file(path.string());
        // The open descriptor keeps the removed file's inode in use, so the new file gets a
        // different one and the destructor's comparison tells them apart.
        fs::remove(path);
        writeAll(path, "someone else's");
    }
    EXPECT_EQ(readAll(path), "someone else's");
}

TEST(ExclusiveTempFile, CreationFailureSurfacesAtTheFirstWrite)
{
    TempDir dir;
    // The constructor only records the failure: the parent folder is missing, so open gives
    // ENOENT, and rewrite throws the stored text.
    ExclusiveTempFile file((dir / "missing-dir/_Temp.xml").string());
    EXPECT_FALSE(file.isOpen());
    try {
        file.rewrite("<x/>");
        FAIL() << "no error";
    } catch (const orvane::Error& e) {
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
    }
}
