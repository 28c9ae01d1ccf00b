/*
 * Checks writeWholeFile from the outside: the contents, mode and kind of the target after a save,
 * the WriteError of a failed one, and the names left in the folder. The fixture gives each test a
 * fresh folder with a target path in it, and failureOf turns a failed save into its reason text
 * for comparison. Several expected reasons are the system's English error texts. Some tests change
 * process-wide state, namely the umask, the file-size limit and a signal handler, and put it back
 * before they end.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>

#include "orvane/files/WholeFile.h"

namespace fs = std::filesystem;
using orvane::files::WriteError;
using orvane::files::writeWholeFile;

namespace {

// A folder of the test's own; what a save leaves in it is all there is to see.
class WholeFile : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's in place, so the pattern has to be a writable
        // string.
        std::string pattern = (fs::temp_directory_path() / "whole-file-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        target = (folder / "settings.ini").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::string contentsOf(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The names in the folder: no temporary may stay behind, whatever happened.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder))
            out.push_back(entry.path().filename().string());
        // directory_iterator gives entries in no fixed order, so they are sorted for comparison
        // with a literal list.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The failure a save of `bytes` to `path` throws, or nothing.
    static std::string failureOf(const std::string& path, const std::string& bytes)
    {
        // Only WriteError is caught; an exception of another type escapes and fails the test.
        try {
            writeWholeFile(path, bytes);
        } catch (const WriteError& e) {
            EXPECT_EQ(e.path(), path);
            EXPECT_EQ(e.what(), "Cannot write " + path + ": " + e.reason());
            return e.reason();
        }
        return "";
    }

    fs::path folder;
    std::string target;
};

TEST_F(WholeFile, ReplacesTheFileWholeAndLeavesNothingElse)
{
    writeWholeFile(target, "a longer first version\n");
    // The length is given because the literal holds a zero byte: 5 + 1 + 6 = 12. Without it the
    // string would end at "short". Being shorter than the first version, it also shows up any old
    // tail left behind.
    writeWholeFile(target, std::string("short\0binary", 12));
    EXPECT_EQ(contentsOf(target), std::string("short\0binary", 12));
    writeWholeFile(target, "");
    EXPECT_EQ(contentsOf(target), "");
    EXPECT_EQ(names(), std::vector<std::string>{"settings.ini"});
}

TEST_F(WholeFile, KeepsTheModeOfAnOldFileAndGivesANewOneTheUsualMode)
{
    // With mask 022 the usual 0666 for a new file becomes 0644, whatever umask the tests were
    // started with.
    const mode_t mask = ::umask(022);
    writeWholeFile(target, "new");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0644));
    // 0640 differs from the 0644 a new file gets, so the last check can tell a kept mode from a
    // fresh one.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    writeWholeFile(target, "again");
    ::umask(mask);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
}

TEST_F(WholeFile, WritesThroughASymbolicLink)
{
    const fs::path real = folder / "real.ini";
    writeWholeFile(real.string(), "old");
    // The link's text is relative and resolves against the folder the link is in, not the working
    // directory.
    fs::create_symlink("real.ini", target);
    writeWholeFile(target, "new");
    EXPECT_TRUE(fs::is_symlink(target));
    EXPECT_EQ(contentsOf(real), "new");
    EXPECT_EQ(names(), (std::vector<std::string>{"real.ini", "settings.ini"}));
}

// A write that fails halfway (here: the file-size limit, which binds root as well) leaves the
// old file as it was.
TEST_F(WholeFile, AFailedWriteLeavesTheOldFile)
{
    writeWholeFile(target, "old");
    struct Limit {
        rlimit saved{};
        // By default SIGXFSZ kills the process; ignored, it lets the write fail with EFBIG, "File
        // too large". As a member initialiser this runs before the constructor body lowers the
        // limit.
        void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        Limit()
        {
            ::getrlimit(RLIMIT_FSIZE, &saved);
            rlimit small = saved;
            // Only the soft limit drops, so the destructor may raise it again without privileges.
            // The 100000 bytes saved below cannot fit in 4096.
            small.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        ~Limit()
        {
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, handler);
        }
    };
    std::string reason;
    {
        // Confined to this block so that the normal limit is back before the checks below.
        Limit limit;
        reason = failureOf(target, std::string(100000, 'x'));
    }
    EXPECT_EQ(reason, "File too large");
    EXPECT_EQ(contentsOf(target), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"settings.ini"});
}

TEST_F(WholeFile, AFolderInTheWayStays)
{
    fs::create_directory(target);
    std::ofstream(fs::path(target) / "inside") << "kept";
    EXPECT_EQ(failureOf(target, "new"), "Is a directory");
    EXPECT_EQ(contentsOf(fs::path(target) / "inside"), "kept");
    EXPECT_EQ(names(), std::vector<std::string>{"settings.ini"});
}

TEST_F(WholeFile, AFolderWhereNoFileCanBeMadeIsAnError)
{
    EXPECT_EQ(failureOf((folder / "missing" / "x.ini").string(), "new"), "No such file or directory");
    // Nobody, root included, makes files in a process's own /proc folder.
    EXPECT_NE(failureOf("/proc/self/settings.ini", "new"), "");
    EXPECT_EQ(failureOf("", "new"), "No such file or directory");
    // The failed saves must not have created the "missing" folder either.
    EXPECT_TRUE(names().empty());
}

} // namespace
