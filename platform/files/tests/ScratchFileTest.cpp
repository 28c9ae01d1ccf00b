/*
 * Checks where a ScratchFile puts its file, that other readers see what it writes, and that it
 * cleans up when it goes. Each case builds a throwaway tree with Places, points XDG_RUNTIME_DIR
 * and TMPDIR into it with EnvVar, and then makes the ScratchFile. The parameterised test takes its
 * combinations from the table of PlaceCase rows. The last test covers the case where no place
 * works. The environment belongs to the whole process, so these cases must not run at the same
 * time in threads of one process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>

#include "orvane/Error.h"
#include "orvane/files/ScratchFile.h"

namespace fs = std::filesystem;
using orvane::files::ScratchFile;

namespace {

// A scratch tree for one case: the program's folder and the two places a private folder can go.
class Places {
public:
    Places()
    {
        char pattern[] = "/tmp/demo-scratch-XXXXXX";
        m_root = ::mkdtemp(pattern);
        fs::create_directory(m_root / "program");
        fs::create_directory(m_root / "runtime");
        // create_directory leaves a mode that depends on the umask, 0755 under 022 for instance.
        // The Private cases need exactly 0700, so it is set outright.
        fs::permissions(m_root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directory(m_root / "tmp");
    }
    ~Places() { fs::remove_all(m_root); }
    fs::path operator/(const char* name) const { return m_root / name; }

private:
    fs::path m_root;
};

// Sets (or, with nullopt, removes) an environment variable for the life of the object.
class EnvVar {
public:
    EnvVar(const char* name, const std::optional<std::string>& value) : m_name(name)
    {
        // The old value is copied, because the setenv or unsetenv below may invalidate the pointer
        // getenv returned.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // object; the callers pass literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

enum class Program { Writable, Missing, FileInItsPlace, NotGiven };
enum class Runtime { Private, OpenToOthers, Unset };
// Beside means directly in the program's folder; the other two mean inside a new private folder
// under the runtime or tmp folder.
enum class Expected { Beside, InRuntime, InTmp };

struct PlaceCase {
    const char* name;
    Program program;
    Runtime runtime;
    Expected where;
};

class ScratchFilePlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ScratchFilePlace, GoesWhereItCanAndLeavesNothingBehind)
{
    const PlaceCase& c = GetParam();
    Places places;
    std::string programDir = (places / "program").string();
    if (c.program == Program::Missing)
        programDir = (places / "gone").string();
    if (c.program == Program::FileInItsPlace) {
        programDir = (places / "plain-file").string();
        std::ofstream(programDir) << "not a folder";
    }
    if (c.program == Program::NotGiven)
        programDir.clear();
    // This gives mode 0701. One execute bit for others is enough for the case to expect the tmp
    // folder instead.
    if (c.runtime == Runtime::OpenToOthers)
        fs::permissions(places / "runtime", fs::perms::owner_all | fs::perms::others_exec, fs::perm_options::replace);
    EnvVar runtime("XDG_RUNTIME_DIR",
                   c.runtime == Runtime::Unset ? std::nullopt : std::optional((places / "runtime").string()));
    EnvVar tmp("TMPDIR", (places / "tmp").string());

    // Declared outside the block so that the path is still known once the ScratchFile is
    // destroyed.
    fs::path made;
    {
        ScratchFile file(programDir, "_Temp.xml", "Prog");
        ASSERT_TRUE(file.isOpen());
        made = file.path();
        EXPECT_EQ(made.filename(), "_Temp.xml");
        file.rewrite("<a/>");
        // Read while the ScratchFile is still alive, so the text must have reached the file
        // without waiting for the destructor.
        std::ifstream in(made);
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "<a/>");
        if (c.where == Expected::Beside) {
            EXPECT_EQ(made.parent_path(), places / "program");
        } else {
            const fs::path base = places / (c.where == Expected::InRuntime ? "runtime" : "tmp");
            // For runtime/Prog-xyz/_Temp.xml the first parent is the private folder and the second
            // is runtime, the base expected here.
            EXPECT_EQ(made.parent_path().parent_path(), base);
            EXPECT_TRUE(made.parent_path().filename().string().starts_with("Prog-")) << made;
            EXPECT_EQ(fs::status(made.parent_path()).permissions(), fs::perms::owner_all);
        }
    }
    EXPECT_FALSE(fs::exists(made));
    // The private folder must go along with the file. Beside the program there is no such folder
    // to remove.
    if (c.where != Expected::Beside) {
        EXPECT_FALSE(fs::exists(made.parent_path()));
    }
}

// The rows for a bad runtime folder also use a missing program folder, since a writable one would
// be chosen first and hide the fallback. The row names become test names, so they must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Places, ScratchFilePlace,
    ::testing::Values(PlaceCase{"WritableProgramFolder", Program::Writable, Runtime::Private, Expected::Beside},
                      PlaceCase{"MissingProgramFolder", Program::Missing, Runtime::Private, Expected::InRuntime},
                      PlaceCase{"FileInItsPlace", Program::FileInItsPlace, Runtime::Private, Expected::InRuntime},
                      PlaceCase{"NoProgramFolder", Program::NotGiven, Runtime::Private, Expected::InRuntime},
                      PlaceCase{"RuntimeOpenToOthers", Program::Missing, Runtime::OpenToOthers, Expected::InTmp},
                      PlaceCase{"NoRuntimeFolder", Program::Missing, Runtime::Unset, Expected::InTmp}),
    [](const auto& info) { return std::string(info.param.name); });

// Construction must not throw when no place works: isOpen() is false, and the error comes from the
// first rewrite().
TEST(ScratchFile, WithNowhereToGoTheFirstWriteSaysWhyBesideTheProgram)
{
    Places places;
    EnvVar runtime("XDG_RUNTIME_DIR", std::nullopt);
    EnvVar tmp("TMPDIR", (places / "no-such-tmp").string());
    ScratchFile file((places / "gone").string(), "_Temp.xml", "Prog");
    EXPECT_FALSE(file.isOpen());
    try {
        file.rewrite("x");
        FAIL() << "no error";
    } catch (const orvane::Error& e) {
        EXPECT_NE(std::string(e.what()).find((places / "gone/_Temp.xml").string()), std::string::npos) << e.what();
    }
}

} // namespace
