// Hostile input for the programs as a player or a script meets them: looptrail-sim is run as
// a separate process under a 256 MB memory limit, and every bad file or argument must end it
// with one clear line on stderr and an exit code below 128 (a crash or a kill is 128 and up).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "levels/level_dir.h"
#include "platform/text.h"
#include "tests/run_program.h"

namespace lt {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The limits are RunProgram's defaults, as no options are passed; only the 300,000-key test below
// sets its own.
ProgramRun RunSim(const std::vector<std::string>& args, const fs::path& errFile) {
    return RunProgram(LOOPTRAIL_SIM_PATH, args, errFile);
}

std::string ReadAll(const fs::path& p) { return ReadWholeFile(p); }

std::string Level(const char* name) { return DefaultLevelDir() + "/" + name; }

json ShippedLevel(const char* name) { return json::parse(ReadAll(Level(name))); }

struct HostileCase {
    const char* name;
    // Makes the files in `dir` and gives the arguments.
    std::function<std::vector<std::string>(const fs::path& dir)> make;
    // 3 for a level that is refused, 2 for a bad argument, 0 for a bad save, since the round is
    // still played then.
    int exitCode;
    // Matched as raw bytes anywhere in stderr, so a case can leave out the parts that vary, such
    // as the temporary directory.
    const char* errHas;
};

// GoogleTest takes only letters, digits and underscores in these names, and no duplicates. The
// fixture also puts the name in its directory path.
std::string CaseName(const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; }
// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it, a
// failure would show the struct as a dump of bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileInput : public ::testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override {
        // The process id and the case name together keep test processes that run at the same time
        // out of each other's files. The directory is emptied first because process ids get
        // reused, and mkfifo fails on a path that already exists.
        dir_ = fs::temp_directory_path() / ("looptrail-hostile-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_P(HostileInput, EndsWithOneClearLine) {
    const HostileCase& c = GetParam();
    const ProgramRun run = RunSim(c.make(dir_), dir_ / "stderr.txt");
    RecordProperty("seconds", std::to_string(run.seconds));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_LT(run.exitCode, 128) << run.err;
    // Must stop the test here: on an empty string, size() - 1 wraps to npos, which is also what
    // find returns, so the one-line check would pass, and end() - 1 further down would be invalid.
    ASSERT_FALSE(run.err.empty());
    // The first newline must also be the last byte: "bad\n" gives 3 == 4 - 1, while "a\nb\n" gives
    // 1 against 3. Text without a newline gives npos and fails too.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_NE(run.err.find(c.errHas), std::string::npos) << run.err;
    EXPECT_TRUE(IsValidUtf8(run.err)) << run.err;
    EXPECT_LT(run.err.size(), 1000u) << "names are cut short";
    // The range stops before the closing newline, which is itself below 0x20. The cast matters
    // where char is signed: a UTF-8 byte such as 0xC3 would be negative there and count as a
    // control character.
    EXPECT_TRUE(std::none_of(run.err.begin(), run.err.end() - 1, [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }))
        << "no control characters: " << run.err;
}

// The fixed --auto-white and --seed values keep the input the same from run to run. The extra
// arguments go last, so a case that passes --seed again gives it twice, first 3 and then its own
// value.
std::vector<std::string> Play(const std::string& level, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {level, "--auto-white", "first", "--seed", "3"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::string Write(const fs::path& p, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the program is started on the file. Binary mode keeps the bytes as given.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

// Starts from a shipped level, so the edit is the only difference the program can object to.
// Strings put in by an edit must be valid UTF-8, or dump() throws.
std::string WriteLevel(const fs::path& dir, const std::function<void(json&)>& edit) {
    json level = ShippedLevel("lvl12.json");
    edit(level);
    return Write(dir / "level.json", level.dump());
}

std::string Huge(const fs::path& p) {
    Write(p, "");
    // Gives a length of 4 GiB without writing the data; resize_file needs the file to exist, hence
    // the empty write before it. The ull suffix is needed because 4 << 30 does not fit an int.
    fs::resize_file(p, 4ull << 30);
    return p.string();
}

// Nothing ever opens the pipe for writing, so a program that simply opened it to read would block
// instead of ending.
std::string Fifo(const fs::path& p) {
    ::mkfifo(p.c_str(), 0600);
    return p.string();
}

INSTANTIATE_TEST_SUITE_P(
    Sim, HostileInput,
    ::testing::Values(
        HostileCase{"LevelIsANamedPipe", [](const fs::path& d) { return Play(Fifo(d / "pipe.json")); }, 3,
                    "is a named pipe, not a level file"},
        HostileCase{"LevelIsADevice", [](const fs::path&) { return Play("/dev/zero"); }, 3, "/dev/zero: is a device"},
        HostileCase{"LevelIsADirectory", [](const fs::path& d) { return Play(d.string()); }, 3,
                    "is a directory, not a level file"},
        HostileCase{"LevelIsHuge", [](const fs::path& d) { return Play(Huge(d / "huge.json")); }, 3,
                    "is larger than 262144 bytes"},
        HostileCase{"LevelNameIsNotUtf8", [](const fs::path& d) { return Play((d / "lvl\xff.json").string()); }, 3,
                    "lvl\xEF\xBF\xBD.json: cannot be opened"},
        // 1000 points zigzagging across the whole box at the smallest spacing: 14 million samples.
        HostileCase{"PathOfMillionsOfSamples",
                    [](const fs::path& d) {
                        return Play(WriteLevel(d, [](json& l) {
                            json points = json::array();
                            // Even points lie at x = -50 and odd ones at 50, while y climbs by 0.1
                            // from -50 to 49.9, so each leg crosses the full width.
                            for (int i = 0; i < 1000; ++i) points.push_back({i % 2 ? 50 : -50, -50 + i * 0.1});
                            l["paths"][0] = {{"name", l["paths"][0]["name"]}, {"smooth", true}, {"spacing", 0.01},
                                             {"points", points}};
                        }));
                    },
                    3, "paths[0].spacing: makes more than 20000 samples"},
        HostileCase{"FiveThousandStars",
                    [](const fs::path& d) {
                        return Play(WriteLevel(d, [](json& l) {
                            l["stars"] = json::array();
                            for (int i = 0; i < 5000; ++i) {
                                // Names are unique, but positions repeat after 35 stars (x from -2
                                // to 2, y from -3 to 3). The expected message is about the count,
                                // not the shared positions.
                                l["stars"].push_back({{"name", "S" + std::to_string(i)}, {"pos", {i % 5 - 2, i % 7 - 3}}});
                            }
                        }));
                    },
                    3, "stars: holds 5000 stars, more than the 32"},
        // Names from the file come out escaped, on the one line.
        HostileCase{"FieldNameWithANewline",
                    [](const fs::path& d) { return Play(WriteLevel(d, [](json& l) { l["paths"][0]["\name"] = "Ring"; })); }, 3,
                    "level.json: paths[0].\\name: is not a field of a level file"},
        HostileCase{"NameThatClearsTheTerminal",
                    [](const fs::path& d) {
                        // dump() writes the escape and carriage return bytes as JSON escapes, so
                        // the file parses and the name holds the real control characters once
                        // read. The message has to escape them again.
                        return Play(WriteLevel(d, [](json& l) { l["candidates"][0] = "\x1b[2J\x1b[31mR1\r"; }));
                    },
                    3, "names no spot (\"\\u001b[2J\\u001b[31mR1\\r\")"},
        HostileCase{"FieldNameOf200KB",
                    [](const fs::path& d) { return Play(WriteLevel(d, [](json& l) { l[std::string(200 * 1024, 'k')] = 1; })); },
                    3, "level.json: kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\xE2\x80\xA6: is not a field"},
        HostileCase{"CameraFarTooClose",
                    [](const fs::path& d) { return Play(WriteLevel(d, [](json& l) { l["camera"] = {{"size", 1e-9}}; })); }, 3,
                    "camera.size: must be from 3 to 7"},
        HostileCase{"FillBeyondAFloat",
                    [](const fs::path& d) { return Play(WriteLevel(d, [](json& l) { l["fillP"] = 1e39; })); }, 3,
                    "fillP: must be from 0.001 to 10"},
        HostileCase{"SeedWithAnExponent", [](const fs::path&) { return Play(Level("lvl12.json"), {"--seed", "1e20"}); },
                    2, "--seed must be a whole number"},
        HostileCase{"EndlessTimeLimit",
                    [](const fs::path&) { return Play(Level("lvl12.json"), {"--max-seconds", "1e9"}); }, 2,
                    "--max-seconds must be a time in seconds above 0 and at most 600"},
        HostileCase{"TapFarInTheFuture",
                    [](const fs::path&) { return Play(Level("lvl12.json"), {"--tap", "1e300:0,0"}); }, 2, "--tap"},
        HostileCase{"SetKeyIsNotUtf8",
                    [](const fs::path&) { return Play(Level("lvl12.json"), {"--set", "Lvl\xc3=1"}); }, 2,
                    "--set needs a key of UTF-8 text"},
        // Saves: the round is played from memory after one warning.
        HostileCase{"SaveIsANamedPipe",
                    [](const fs::path& d) { return Play(Level("lvl12.json"), {"--prefs", Fifo(d / "prefs.json")}); }, 0,
                    "is a named pipe; it is left as it is"},
        HostileCase{"SaveIsADevice", [](const fs::path&) { return Play(Level("lvl12.json"), {"--prefs", "/dev/zero"}); }, 0,
                    "/dev/zero is a device"},
        HostileCase{"SaveIsHuge",
                    [](const fs::path& d) { return Play(Level("lvl12.json"), {"--prefs", Huge(d / "prefs.json")}); }, 0,
                    "kept it as"},
        HostileCase{"SaveIsTornAtANameThatIsNotUtf8",
                    [](const fs::path& d) {
                        // The text ends in the middle of a key, so it cannot parse. The byte 0xFE
                        // never occurs in UTF-8, and the expected message shows U+FFFD in its
                        // place.
                        return Play(Level("lvl12.json"), {"--prefs", Write(d / "save\xfe.json", "{\"version\": 1, \"in")});
                    },
                    0, "save\xEF\xBF\xBD.json.corrupt-1"}),
    CaseName);

// A counter stored at its largest stays there through a played round.
TEST(HostileSave, CountersAtTheirLargestDoNotWrap) {
    const fs::path dir = fs::temp_directory_path() / ("looptrail-hostile-counters-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // 2147483647 is the largest 32-bit signed int, so adding one more to it would overflow.
    const std::string prefs = Write(dir / "prefs.json", R"({"version": 1, "ints": {"RoundT": 2147483647}, "floats": {}})");
    const ProgramRun run = RunSim(Play(Level("lvl12.json"), {"--prefs", prefs}), dir / "stderr.txt");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Searches the saved text itself, so the match depends on the single space after the colon.
    EXPECT_NE(ReadAll(prefs).find("\"RoundT\": 2147483647"), std::string::npos) << ReadAll(prefs);
    fs::remove_all(dir);
}

// A save of 300,000 keys is a valid save (the game writes one in a fraction of a second): a
// round played on it reports every key, without the report taking quadratic time (which took
// over a minute, and is killed here).
TEST(HostileSave, AValidSaveOfManyKeysIsPlayedAndReported) {
    const fs::path dir = fs::temp_directory_path() / ("looptrail-hostile-keys-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    constexpr int kKeys = 300000;
    std::string text = "{\"version\": 1, \"ints\": {";
    // The first entry follows a bare newline and later ones a comma and newline, so no comma
    // trails: entry 7 is "k7": 7. The std::string in the middle is needed because two character
    // pointers cannot be added.
    for (int i = 0; i < kKeys; ++i) text += (i > 0 ? ",\n" : "\n") + std::string("\"k") + std::to_string(i) + "\": " + std::to_string(i);
    text += "}, \"floats\": {}}\n";
    const std::string prefs = Write(dir / "prefs.json", text);
    const fs::path report = dir / "report.json";
    ProgramOptions options;
    options.memoryLimit = 1ull << 30;  // the save is parsed whole: a few hundred bytes a key
    // A report in quadratic time gets there (over a minute, ten times that sanitized); a linear
    // one takes well under a second (a few seconds sanitized).
#ifdef LOOPTRAIL_ASAN
    options.killAfter = 120.0;
#else
    options.killAfter = 30.0;
#endif
    // The shell is there to send stdout to the report file. Arguments after the command string
    // become $0 (the program) and $@ (the rest), so they need no quoting of their own. With exec
    // the program replaces the shell, and the exit code is its own.
    const ProgramRun run = RunProgram(
        "/bin/sh", {"-c", "exec \"$0\" \"$@\" > \"" + report.string() + "\"", LOOPTRAIL_SIM_PATH, Level("lvl12.json"),
                    "--auto-white", "first", "--seed", "3", "--prefs", prefs},
        dir / "stderr.txt", options);
    RecordProperty("seconds", std::to_string(run.seconds));
    // Stops here on failure, since the report of a failed run may not be there to parse.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json r = json::parse(ReadAll(report));
    // At least, not exactly: the played round may add keys of its own to those in the save.
    EXPECT_GE(r["prefs"].size(), static_cast<size_t>(kKeys));
    EXPECT_EQ(r["prefs"]["k299999"], 299999);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace lt
