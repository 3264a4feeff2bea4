#include "platform/prefs.h"

#include "platform/log.h"
#include "tests/permissions.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace lt {
namespace {

namespace fs = std::filesystem;

uint32_t Bits(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// A file that is missing or cannot be opened reads as an empty string, so restore read permission
// before comparing contents. Binary mode keeps the bytes as they are.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes on return, so a store opened on the next line sees the whole text. The string
// carries its own length, so embedded zero bytes are written too.
void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// The count runs from the last Log::Clear(), not from the previous call, so expectations within a
// test are running totals.
int Warnings() {
    const auto& lines = Log::Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [](const LogLine& l) { return l.level == LogLevel::Warning; }));
}

// Searches lines of every level, not just warnings.
bool LogMentions(const std::string& text) {
    for (const LogLine& l : Log::Lines()) {
        if (l.text.find(text) != std::string::npos) return true;
    }
    return false;
}

// Files of a directory whose names start with `prefix`.
std::vector<std::string> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // With start position 0, rfind can match only at the front, so this is a prefix test. An
        // empty prefix matches every name, which the stale file test uses to list the whole
        // directory. Directory order is unspecified, so callers that expect several names sort the
        // result.
        if (name.rfind(prefix, 0) == 0) out.push_back(name);
    }
    return out;
}

class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');  // parameterised names have one
        // The process id keeps test processes running at the same time apart, and the test name
        // separates the tests within one process. A slash left in the name would make a nested
        // directory, and TearDown would remove only its inner part.
        dir_ = fs::temp_directory_path() / ("looptrail-prefs-" + std::to_string(::getpid()) + "-" + name);
        // Clears what an earlier process with the same id may have left behind.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = dir_ / "prefs.json";
        Log::Clear();
    }

    void TearDown() override {
        std::error_code ec;
        // Access is given back first because a test that stopped early may leave a directory or
        // file locked, and remove_all would then fail. The error_code overloads keep cleanup from
        // throwing.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (const auto& e : fs::recursive_directory_iterator(dir_, ec)) {
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(dir_, ec);
        Log::Clear();
    }

    fs::path dir_;
    fs::path path_;
};

TEST_F(PrefStoreTest, IntsAndFloatsRoundTripBitForBitAndTheDirectoryIsCreated) {
    const fs::path path = dir_ / "data" / "looptrail" / "prefs.json";
    const std::vector<std::pair<std::string, int32_t>> ints = {
        {"Music", -80}, {"sfx", 0}, {"Lvl11", 4}, {"RoundT", INT32_MAX}, {"low", INT32_MIN}, {"Key with spaces é", 7}};
    // The values sit where a text format tends to lose something: the sign of zero, the smallest
    // subnormal (1e-45f rounds to it), both ends of the range, and NaN and the infinities, which
    // JSON numbers cannot express.
    const std::vector<std::pair<std::string, float>> floats = {
        {"csb", 0.1f},       {"0", -0.0f},          {"1", 1.0f / 3.0f},  {"2", 123456.789f},
        {"tiny", 1e-45f},    {"max", FLT_MAX},      {"min", -FLT_MAX},   {"small", FLT_MIN},
        {"nan", NAN},        {"inf", INFINITY},     {"-inf", -INFINITY}, {"third", -2.0f / 3.0f}};
    {
        // The inner block destroys this store before the file is read, so the checks below see its
        // final state.
        PrefStore store(path.string());
        EXPECT_FALSE(fs::exists(path.parent_path()));  // opening alone writes nothing
        for (const auto& [key, value] : ints) store.SetInt(key, value);
        for (const auto& [key, value] : floats) store.SetFloat(key, value);
    }
    EXPECT_EQ(Warnings(), 0);
    const std::string text = ReadText(path);
    EXPECT_NE(text.find("0.1"), std::string::npos) << text;  // readable, not 0.100000001490116
    EXPECT_EQ(text.find("0.10000"), std::string::npos) << text;

    const PrefStore reopened(path.string());
    EXPECT_EQ(Warnings(), 0);
    for (const auto& [key, value] : ints) EXPECT_EQ(reopened.GetInt(key), value) << key;
    for (const auto& [key, value] : floats) {
        EXPECT_EQ(Bits(reopened.GetFloat(key)), Bits(value)) << key << " read back as " << reopened.GetFloat(key);
        EXPECT_EQ(reopened.GetInt(key), 0) << key;  // still a float key
    }
    // The two lists share no key, so the total must be 6 + 12 = 18; a lost or an extra entry would
    // show here.
    EXPECT_EQ(reopened.Entries().size(), ints.size() + floats.size());
}

TEST_F(PrefStoreTest, AbsentKeysReadZeroAndEachKeyHoldsOneType) {
    PrefStore store;
    EXPECT_EQ(store.GetInt("Lvl11"), 0);
    EXPECT_EQ(store.GetFloat("csb"), 0.0f);
    EXPECT_FALSE(store.Has("Lvl11"));

    store.SetInt("Lvl11", 3);
    store.SetFloat("csb", 1.5f);
    EXPECT_EQ(store.GetFloat("Lvl11"), 0.0f);
    EXPECT_EQ(store.GetInt("csb"), 0);
    EXPECT_EQ(store.GetInt("lvl11"), 0);  // keys are case-sensitive
    EXPECT_TRUE(store.Has("Lvl11"));
    EXPECT_FALSE(store.Has("lvl11"));

    store.SetFloat("Lvl11", 2.5f);  // the latest write decides the type
    EXPECT_EQ(store.GetInt("Lvl11"), 0);
    EXPECT_EQ(store.GetFloat("Lvl11"), 2.5f);

    store.SetInt("From", 1);
    store.SetInt("0", 9);
    const auto entries = store.Entries();
    std::vector<std::string> keys;
    for (const auto& [key, value] : entries) keys.push_back(key);
    // Order is by character code: '0' is 48, 'F' 70, 'L' 76 and 'c' 99, so capitals come before
    // small letters. "Lvl11" was written as an int and then as a float, yet appears once. The
    // indices 0 and 2 below rely on this order.
    EXPECT_EQ(keys, (std::vector<std::string>{"0", "From", "Lvl11", "csb"}));
    EXPECT_EQ(std::get<int32_t>(entries[0].second), 9);
    EXPECT_EQ(std::get<float>(entries[2].second), 2.5f);
}

// Sets the modification time two hours back, which the store must count as stale; a file just
// written must count as fresh.
void MakeOld(const fs::path& p) { fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(2)); }

// Killed writes leave temporary files; the next open removes the old ones and leaves a fresh
// one alone, which may be another copy of the game writing right now.
TEST_F(PrefStoreTest, StaleTempFilesFromKilledWritesAreRemovedAtOpen) {
    PrefStore(path_.string()).SetInt("Lvl11", 4);
    WriteText(dir_ / "prefs.json.tmp-AbC123", "{\"version\": 1, \"ints\": {\"Lvl1");
    WriteText(dir_ / "prefs.json.tmp-000000", "");
    WriteText(dir_ / "prefs.json.tmp-Fresh1", "");
    WriteText(dir_ / "prefs.json.tmp-notours", "");  // not a name our writes make
    WriteText(dir_ / "other.json.tmp-AbC123", "");
    for (const char* name : {"prefs.json.tmp-AbC123", "prefs.json.tmp-000000", "prefs.json.tmp-notours",
                             "other.json.tmp-AbC123"}) {
        MakeOld(dir_ / name);
    }

    PrefStore store(path_.string());
    EXPECT_EQ(store.GetInt("Lvl11"), 4);
    std::vector<std::string> left = FilesStartingWith(dir_, "");
    std::sort(left.begin(), left.end());
    // The lock of the first write stays: it is only ever locked, never read.
    EXPECT_EQ(left, (std::vector<std::string>{"other.json.tmp-AbC123", "prefs.json", "prefs.json.lock",
                                              "prefs.json.tmp-Fresh1", "prefs.json.tmp-notours"}));
    store.SetInt("RRow", 2);
    EXPECT_EQ(Warnings(), 0);
    const PrefStore reopened(path_.string());
    EXPECT_EQ(reopened.GetInt("Lvl11"), 4);
    EXPECT_EQ(reopened.GetInt("RRow"), 2);
    EXPECT_EQ(Warnings(), 0);
}

// A writer killed at an arbitrary moment leaves a save that opens cleanly and has every
// value that an earlier open saw.
TEST_F(PrefStoreTest, KilledWriterNeverLeavesATornSaveNorLosesProgress) {
    // Gives the first writer a save to start from, so a kill before its first write still leaves a
    // file to open.
    PrefStore(path_.string()).SetInt("RoundT", 0);
    int32_t seen = 0;
    float seenCsb = 0.0f;
    // The delays are spread so that kills land at different points, from the child's start-up to
    // well into its loop.
    for (const int delayUs : {500, 2000, 5000, 12000, 30000}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must never return into the test framework, or it would run TearDown and delete
        // the directory the parent is using. It ends by the kill or by _exit, which runs no
        // destructors of the parent's copied objects.
        if (child == 0) {
            PrefStore store(path_.string());
            // Continues from the stored number, so progress builds up over the kills and the
            // parent can require that it never falls.
            for (int32_t i = store.GetInt("RoundT") + 1; i < 1000000; ++i) {
                store.SetInt("RoundT", i);
                store.SetFloat("csb", static_cast<float>(i));
            }
            ::_exit(0);
        }
        ::usleep(static_cast<useconds_t>(delayUs));
        ::kill(child, SIGKILL);
        // Waiting reaps the child and makes sure that the writer is gone before the save is
        // opened.
        int status = 0;
        ::waitpid(child, &status, 0);

        const PrefStore store(path_.string());
        SCOPED_TRACE("killed after " + std::to_string(delayUs) + " us");
        // The child logs into its own copy of memory, so this counts only what opening the save in
        // the parent reported.
        ASSERT_EQ(Warnings(), 0) << Log::Lines().front().text;
        const int32_t rounds = store.GetInt("RoundT");
        EXPECT_GE(rounds, seen);
        // Each round is two saves, "RoundT" then "csb": a kill between them leaves the float one
        // round behind, or, when the kill came right after this writer's first save, as the
        // writer before it left it.
        const float csb = store.GetFloat("csb");
        if (rounds > 0) {
            // Example of the third case: the last writer left RoundT 41 and csb 40. The next one
            // starts at 42, saves RoundT and is killed, so csb is still 40, which is neither 42
            // nor 41.
            EXPECT_TRUE(csb == static_cast<float>(rounds) || csb == static_cast<float>(rounds - 1) || csb == seenCsb)
                << "csb " << csb << " with RoundT " << rounds;
        }
        seen = rounds;
        seenCsb = csb;
    }
    EXPECT_TRUE(FilesStartingWith(dir_, "prefs.json.corrupt").empty());
}

enum class Breakage { ReadOnlyDirectory, FileSizeLimit };

const char* BreakageName(Breakage b) {
    return b == Breakage::ReadOnlyDirectory ? "ReadOnlyDirectory" : "FileSizeLimit";
}
void PrintTo(Breakage b, std::ostream* os) { *os << BreakageName(b); }

// Writes fail while the directory is read-only or the process may not grow a file past a
// few bytes (the second one works for root too, and fails a write half way).
class WriteBlocker {
public:
    WriteBlocker(Breakage how, const fs::path& dir) : how_(how), dir_(dir) {
        if (how_ == Breakage::ReadOnlyDirectory) {
            // Existing files can still be found and read, but nothing can be created, renamed or
            // removed in the directory. Root passes over this unless a PermissionsBite is alive.
            fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
        } else {
            // By default SIGXFSZ ends the process. When it is ignored, the write that passes the
            // limit fails with an error instead, which the store can handle.
            oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &old_);
            rlimit tight = old_;
            // Only the soft limit drops, to 16 bytes. The hard limit stays, so the destructor can
            // raise the soft one again without special rights.
            tight.rlim_cur = 16;
            ::setrlimit(RLIMIT_FSIZE, &tight);
        }
    }
    // Must run before the test expects a write to succeed. The size limit holds for the whole
    // process, so leaving it in place would break later tests too.
    ~WriteBlocker() {
        if (how_ == Breakage::ReadOnlyDirectory) {
            fs::permissions(dir_, fs::perms::owner_all);
        } else {
            ::setrlimit(RLIMIT_FSIZE, &old_);
            ::signal(SIGXFSZ, oldHandler_);
        }
    }
    WriteBlocker(const WriteBlocker&) = delete;
    WriteBlocker& operator=(const WriteBlocker&) = delete;

private:
    Breakage how_;
    fs::path dir_;
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

class PrefStoreWriteFailureTest : public PrefStoreTest, public ::testing::WithParamInterface<Breakage> {};

TEST_P(PrefStoreWriteFailureTest, FailedWritesLeaveTheSaveWholeLogOnceAndKeepValuesInMemory) {
    // Declared before the blocker and kept to the end of the test, so that the read-only directory
    // also stops root.
    const PermissionsBite bite;
    if (!bite.Ok()) GTEST_SKIP() << "this root process cannot lower its own powers";
    PrefStore store(path_.string());
    store.SetInt("Lvl11", 4);
    store.SetFloat("csb", 1.0f);
    const std::string saved = ReadText(path_);
    {
        // Three sets and a flush meet the fault inside this block, and the checks after it expect
        // one warning for all of them.
        const WriteBlocker blocker(GetParam(), dir_);
        store.SetInt("Lvl11", 5);
        store.SetInt("RRow", 2);
        store.SetFloat("csb", 2.0f);
        store.Flush();
    }
    EXPECT_EQ(ReadText(path_), saved);
    // With the size limit a temporary file can be created and then fail part way, so the store has
    // to remove it itself.
    EXPECT_TRUE(FilesStartingWith(dir_, "prefs.json.tmp").empty());
    EXPECT_EQ(Warnings(), 1);
    EXPECT_TRUE(LogMentions(path_.string()));
    EXPECT_EQ(store.GetInt("Lvl11"), 5);
    EXPECT_EQ(store.GetInt("RRow"), 2);
    EXPECT_EQ(store.GetFloat("csb"), 2.0f);

    store.Flush();  // the location works again: what was kept in memory reaches the file
    const PrefStore reopened(path_.string());
    EXPECT_EQ(reopened.GetInt("Lvl11"), 5);
    EXPECT_EQ(reopened.GetInt("RRow"), 2);
    EXPECT_EQ(reopened.GetFloat("csb"), 2.0f);
    // Still the one warning from the blocked period: neither the flush that worked nor the new
    // open adds another.
    EXPECT_EQ(Warnings(), 1);
}

INSTANTIATE_TEST_SUITE_P(Breakages, PrefStoreWriteFailureTest,
                         ::testing::Values(Breakage::ReadOnlyDirectory, Breakage::FileSizeLimit),
                         [](const ::testing::TestParamInfo<Breakage>& param) { return BreakageName(param.param); });

// What the player is told: why saving fails while it fails, and nothing once it works again.
TEST_P(PrefStoreWriteFailureTest, ProblemSaysWhySavingFailsUntilItWorksAgain) {
    const PermissionsBite bite;
    if (!bite.Ok()) GTEST_SKIP() << "this root process cannot lower its own powers";
    PrefStore store(path_.string());
    store.SetInt("Lvl11", 1);
    EXPECT_EQ(store.Problem(), SaveProblem::None);
    {
        const WriteBlocker blocker(GetParam(), dir_);
        store.SetInt("Lvl11", 3);
        EXPECT_EQ(store.Problem(), GetParam() == Breakage::ReadOnlyDirectory ? SaveProblem::Denied : SaveProblem::NoSpace);
    }
    store.SetInt("RRow", 1);
    EXPECT_EQ(store.Problem(), SaveProblem::None);
    EXPECT_EQ(PrefStore(path_.string()).GetInt("Lvl11"), 3);
}

TEST_F(PrefStoreTest, LocationThatCannotExistLogsOnceAndTheGameGoesOn) {
    // A regular file in the middle of the path means that no directory can be made below it, for
    // root either, so no permission guard is needed.
    WriteText(dir_ / "blocker", "a file where a directory should be");
    PrefStore store((dir_ / "blocker" / "looptrail" / "prefs.json").string());
    // Opening finds no save there, and that alone is no reason to warn; the first warning has to
    // come from a write.
    EXPECT_EQ(Warnings(), 0);
    for (int32_t i = 1; i <= 5; ++i) store.SetInt("RoundT", i);
    store.SetFloat("0", 0.25f);
    store.Flush();
    EXPECT_EQ(Warnings(), 1);
    EXPECT_EQ(store.GetInt("RoundT"), 5);
    EXPECT_EQ(store.GetFloat("0"), 0.25f);
    EXPECT_EQ(ReadText(dir_ / "blocker"), "a file where a directory should be");
}

TEST_F(PrefStoreTest, CorruptSaveIsKeptAsideWithoutOverwritingEarlierCopies) {
    // The binary case passes its length, 4, because its first byte is zero and would otherwise end
    // the string at once.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"torn", "{\"version\": 1, \"ints\": {\"Lvl11\": 4"},
        {"not json", "Lvl11=4"},
        {"not an object", "[1, 2]"},
        {"unknown version", "{\"version\": 2, \"ints\": {\"Lvl11\": 4}}"},
        {"no version", "{\"ints\": {\"Lvl11\": 4}}"},
        {"binary", std::string("\0\xff\xfe{", 4)},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // A directory for each case lets the numbering of kept copies start at 1 again.
        const fs::path dir = dir_ / name;
        const fs::path path = dir / "prefs.json";
        fs::create_directories(dir);
        for (int n = 1; n <= 2; ++n) {
            Log::Clear();
            // The leading spaces make the two saves differ: "not json" is " Lvl11=4" in the first
            // round and "  Lvl11=4" in the second. If the second copy replaced the first, the
            // comparison after the loop would show it.
            WriteText(path, std::string(n, ' ') + text);  // two different bad saves
            PrefStore store(path.string());
            EXPECT_EQ(store.GetInt("Lvl11"), 0);
            EXPECT_TRUE(store.Entries().empty());
            EXPECT_EQ(Warnings(), 1);
            EXPECT_TRUE(LogMentions(path.string() + ".corrupt-" + std::to_string(n)));
            store.SetInt("Lvl11", 1);
            // Proves that the store can save again after setting the bad file aside. The next
            // round then overwrites this good save with a bad one.
            EXPECT_EQ(PrefStore(path.string()).GetInt("Lvl11"), 1);
        }
        EXPECT_EQ(ReadText(dir / "prefs.json.corrupt-1"), " " + text);
        EXPECT_EQ(ReadText(dir / "prefs.json.corrupt-2"), "  " + text);
    }
}

// Damaged saves are kept, but only the 3 newest: the oldest copy goes when a fourth comes, and
// the numbers go on from the newest, so a copy's number says how recent it is.
TEST_F(PrefStoreTest, OnlyTheThreeNewestDamagedCopiesAreKept) {
    WriteText(dir_ / "prefs.json.corrupt-1000", "an old one");
    for (int n = 1; n <= 5; ++n) {
        WriteText(path_, "damaged " + std::to_string(n));
        PrefStore store(path_.string());
        store.SetInt("Lvl11", n);
    }
    std::vector<std::string> copies = FilesStartingWith(dir_, "prefs.json.corrupt");
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ(copies, (std::vector<std::string>{"prefs.json.corrupt-1003", "prefs.json.corrupt-1004",
                                                "prefs.json.corrupt-1005"}));
    EXPECT_EQ(ReadText(dir_ / "prefs.json.corrupt-1005"), "damaged 5");
    EXPECT_EQ(ReadText(dir_ / "prefs.json.corrupt-1003"), "damaged 3");
    EXPECT_EQ(PrefStore(path_.string()).GetInt("Lvl11"), 5);
}

// What another copy wrote reaches this one between writes; a damaged file that appears
// meanwhile is set aside by the next write, never written over unseen.
TEST_F(PrefStoreTest, FollowsAnotherCopysWritesAndSetsAsideADamagedFileItLeaves) {
    PrefStore store(path_.string());
    store.SetInt("Lvl11", 3);
    {
        PrefStore other(path_.string());
        other.SetInt("Lvl12", 4);
    }
    store.FollowOthers();
    EXPECT_EQ(store.GetInt("Lvl12"), 4);
    EXPECT_EQ(store.GetInt("Lvl11"), 3);

    WriteText(path_.string() + ".tmp-Aside1", "{\"version\": 1, \"ints\": {\"Lvl1");
    fs::rename(path_.string() + ".tmp-Aside1", path_);  // as a rename by another copy would
    store.FollowOthers();
    EXPECT_EQ(store.GetInt("Lvl12"), 4);
    store.SetInt("RRow", 1);
    EXPECT_EQ(ReadText(dir_ / "prefs.json.corrupt-1"), "{\"version\": 1, \"ints\": {\"Lvl1");
    const PrefStore reopened(path_.string());
    EXPECT_EQ(reopened.GetInt("Lvl11"), 3);
    EXPECT_EQ(reopened.GetInt("Lvl12"), 4);
    EXPECT_EQ(reopened.GetInt("RRow"), 1);
}

// A save the permissions keep us from reading is not corrupt: it stays where it is, as it is,
// and the run goes on from memory with one warning.
TEST_F(PrefStoreTest, SaveThatCannotBeReadForPermissionsIsLeftInPlace) {
    PrefStore(path_.string()).SetInt("Lvl11", 4);
    const std::string saved = ReadText(path_);
    {
        const PermissionsBite bite;
        if (!bite.Ok()) GTEST_SKIP() << "this root process cannot lower its own powers";
        fs::permissions(path_, fs::perms::none);
        PrefStore store(path_.string());
        EXPECT_EQ(store.GetInt("Lvl11"), 0);
        store.SetInt("Lvl11", 5);
        store.SetInt("RRow", 1);
        store.Flush();
        EXPECT_EQ(store.GetInt("Lvl11"), 5);
        EXPECT_EQ(Warnings(), 1);
        EXPECT_TRUE(LogMentions("left as it is")) << Log::Lines().front().text;
    }
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadText(path_), saved);
    std::vector<std::string> files = FilesStartingWith(dir_, "prefs.json");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"prefs.json", "prefs.json.lock"}));
}

// A save that is a link stays one: the file it leads to gets the new save, and a corrupt one
// is kept aside beside that file.
TEST_F(PrefStoreTest, SymlinkedSaveKeepsItsLink) {
    const fs::path real = dir_ / "real" / "prefs.json";
    fs::create_directories(real.parent_path());
    fs::create_symlink("real/prefs.json", path_);  // relative, and dangling until the first save
    {
        PrefStore store(path_.string());
        store.SetInt("Lvl11", 4);
    }
    ASSERT_TRUE(fs::is_symlink(path_));
    // Opens the target directly, which shows that the value went through the link and not into a
    // new file in its place.
    EXPECT_EQ(PrefStore(real.string()).GetInt("Lvl11"), 4);
    PrefStore(path_.string()).SetFloat("csb", 0.5f);
    ASSERT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(PrefStore(real.string()).GetFloat("csb"), 0.5f);

    WriteText(real, "{ torn");
    PrefStore store(path_.string());
    EXPECT_TRUE(LogMentions(real.string() + ".corrupt-1"));
    store.SetInt("Lvl11", 1);
    ASSERT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(ReadText(real.string() + ".corrupt-1"), "{ torn");
    EXPECT_EQ(PrefStore(real.string()).GetInt("Lvl11"), 1);
    // The final dot leaves the link itself out of the match, so this finds only temporary or kept
    // files made beside the link instead of beside its target.
    EXPECT_TRUE(FilesStartingWith(dir_, "prefs.json.").empty());
}

// Special files and huge ones never hang the store nor fill its memory: a pipe, a device
// and a directory are left alone; a file far too large to be a save is kept aside.
TEST_F(PrefStoreTest, SpecialAndHugeFilesNeitherBlockNorFillMemory) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool keptAside;
    };
    // Opening a pipe for reading can block until a writer comes, and /dev/zero never reaches an
    // end. The huge file is 2^40 bytes long but is only extended, never filled, so it takes almost
    // no space where sparse files are supported.
    const std::vector<Case> cases = {
        {"named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
        {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, false},
        {"directory", [](const fs::path& p) { fs::create_directories(p / "inside"); }, false},
        {"huge", [](const fs::path& p) { WriteText(p, ""); fs::resize_file(p, 1ull << 40); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Clear();
        const fs::path dir = dir_ / c.name;
        const fs::path path = dir / "prefs.json";
        fs::create_directories(dir);
        c.make(path);
        PrefStore store(path.string());
        store.SetInt("Lvl11", 3);
        store.Flush();
        EXPECT_EQ(store.GetInt("Lvl11"), 3);
        EXPECT_EQ(Warnings(), 1);
        EXPECT_EQ(fs::exists(dir / "prefs.json.corrupt-1"), c.keptAside);
    }
}

// Entries of the wrong type are skipped with one warning that names them; the first save
// keeps the file as it was beside the new one, so that no value is lost unseen.
TEST_F(PrefStoreTest, IllTypedEntriesAreSkippedAndKeptAsideByTheFirstSave) {
    // The bad numbers fail by range or form: 4294967296 is 2^32, 2.5 is not whole and 1e300 is far
    // above the largest float. "Lvl11" appears in both groups, and the int is the one that stays.
    const std::string text = R"({"version": 1,
        "ints": {"Lvl11": 4, "Music": -80, "big": 4294967296, "huge": 18446744073709551615,
                 "frac": 2.5, "text": "x", "list": [1]},
        "floats": {"csb": 0.5, "whole": 3, "nan": "nan", "Lvl11": 1.0, "flag": true, "far": 1e300, "word": "high"},
        "extra": {"a": 1}})";
    WriteText(path_, text);
    {
        PrefStore store(path_.string());
        EXPECT_EQ(store.GetInt("Lvl11"), 4);
        EXPECT_EQ(store.GetInt("Music"), -80);
        EXPECT_EQ(store.GetFloat("csb"), 0.5f);
        EXPECT_EQ(store.GetFloat("whole"), 3.0f);
        EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
        // Lvl11, Music, csb, whole and nan.
        EXPECT_EQ(store.Entries().size(), 5u);
        for (const char* key : {"big", "huge", "frac", "text", "list", "flag", "far", "word", "extra"}) {
            EXPECT_FALSE(store.Has(key)) << key;
        }
        EXPECT_EQ(Warnings(), 1);
        // One unknown entry, five bad ints and four bad floats, counting the second "Lvl11", make
        // 10. The message names five of them, hence "(and 5 more)" below.
        EXPECT_TRUE(LogMentions("10 entries could not be used (\"extra\": unknown entry, \"big\": not a 32-bit integer"))
            << Log::Lines().front().text;
        EXPECT_TRUE(LogMentions("(and 5 more)"));
        EXPECT_EQ(ReadText(path_), text);  // opening never rewrites the save
        EXPECT_TRUE(FilesStartingWith(dir_, "prefs.json.").empty());

        store.SetInt("RRow", 1);
        store.SetInt("RRow", 2);
        EXPECT_EQ(ReadText(dir_ / "prefs.json.skipped-1"), text);
        // One warning came from opening and one from the first save; the second save neither warns
        // nor makes another copy.
        EXPECT_EQ(Warnings(), 2);
    }
    EXPECT_EQ(FilesStartingWith(dir_, "prefs.json.skipped"), std::vector<std::string>{"prefs.json.skipped-1"});
    const PrefStore reopened(path_.string());
    EXPECT_EQ(reopened.GetInt("RRow"), 2);
    EXPECT_EQ(reopened.GetInt("Lvl11"), 4);
    // The rewritten save holds only usable entries, so opening it adds no warning.
    EXPECT_EQ(Warnings(), 2);
}

class ScopedEnv {
public:
    // An empty optional removes the variable, which differs from setting it to "". The old value
    // is copied first because setenv may invalidate the pointer that getenv returned.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PrefStoreDefaultPath, FollowsXdgDataHomeAndFallsBackToHome) {
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    const std::string fromHome = "/nowhere/home/.local/share/looptrail/prefs.json";
    const std::vector<Case> cases = {
        {"/nowhere/data", "/nowhere/data/looptrail/prefs.json"},
        {"/nowhere/data/", "/nowhere/data/looptrail/prefs.json"},
        {std::nullopt, fromHome},
        {"", fromHome},
        {"relative/data", fromHome},  // relative values do not count
    };
    const ScopedEnv home("HOME", "/nowhere/home");
    for (const Case& c : cases) {
        // Ends with each pass, so the old value is back before the next case. DefaultPath has to
        // read the environment on each call, as the variable changes between calls.
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(PrefStore::DefaultPath(), c.expected) << (c.xdg ? *c.xdg : "(unset)");
    }
}

}  // namespace
}  // namespace lt
