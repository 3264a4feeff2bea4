// Level files: the shipped ones load, and every broken field is refused with one line that
// names the file and the field.
#include "levels/level_loader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "levels/level_dir.h"
#include "levels/level_view.h"
#include "platform/text.h"

namespace lt {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The base level that the tests below edit. Each call parses a new copy, so one case's edits never
// reach the next. Path A is a square whose corners lie 2 from the centre, and B is a smooth loop
// through points 1 from it. S1, S2 and S3 sit on corners of A, while S4 and X sit on B. X is
// tagged NonPlable, which leaves four spots to take. Moving a point or a spot alone can part a
// spot from its loop, and that is refused too.
json ValidLevel() {
    return json::parse(R"({
      "format": 1, "kind": "turn-based", "key": "LvlT", "turns": 2, "blRand": 2, "fillP": 0.1, "Ads": 0,
      "pathft": ["A", "B", "A"],
      "paths": [{"name": "A", "points": [[0, 2], [2, 0], [0, -2], [-2, 0]]},
                {"name": "B", "smooth": true, "points": [[0, 1], [1, 0], [0, -1], [-1, 0]]}],
      "spots": [{"name": "S1", "pos": [0, 2]}, {"name": "S2", "pos": [2, 0]}, {"name": "S3", "pos": [0, -2]},
                {"name": "S4", "pos": [-1, 0], "tag": "trfloor", "layer": "Floor2"},
                {"name": "X", "pos": [0, 1], "tag": "NonPlable"}],
      "candidates": ["S1", "S2", "S3"]
    })");
}

// A key used twice shows up as an error of the second file, so an empty error list is also what
// proves the keys unique.
TEST(LevelLoader, ShippedLevelsLoadWithUniqueKeys) {
    const LevelSetLoad set = LoadLevelDir(DefaultLevelDir());
    // Reports every refused file with its own line instead of stopping at the first.
    for (const LevelError& e : set.errors) ADD_FAILURE() << e.Line();
    EXPECT_GE(set.levels.size(), 3u);
    // Stops here on an empty set, since front() below needs at least one level.
    ASSERT_FALSE(set.levels.empty());
    EXPECT_EQ(set.levels.front().key, "Lvl11");
}

TEST(LevelLoader, AValidLevelLoadsAndBothKindsOfPathAreSampledClosedAtTheirSpacing) {
    const LevelLoad load = ParseLevel(ValidLevel().dump(), "t.json");
    // The text after << is only evaluated when the check fails, so the error is not read from a
    // level that loaded.
    ASSERT_TRUE(load.level) << load.error->Line();
    const LevelData& l = *load.level;
    // The file gives no "scene", so the scene takes the key's name.
    EXPECT_EQ(l.scene, "LvlT");
    for (const LevelPath& path : l.paths) {
        // Consecutive samples stay about `spacing` apart, round the join too.
        const auto& pts = path.points;
        // The spacing check below would pass on a list of no points or of a few bunched together;
        // the count rules that out.
        EXPECT_GT(pts.size(), 20u) << path.name;
        // The modulo pairs the last sample with the first, so a gap where the loop closes fails
        // like any other.
        for (size_t i = 0; i < pts.size(); ++i) EXPECT_LT(Distance(pts[i], pts[(i + 1) % pts.size()]), 0.15f) << path.name;
    }
    // A path of straight segments keeps its corners, in order.
    const auto& square = l.paths[0].points;
    // Counts the control points met so far. It moves on only when a sample equals the next corner
    // expected, so reaching 4 means that all four are there and in the file's order; other samples
    // between them are passed over.
    size_t found = 0;
    for (const Vec3& p : square) {
        // The bound comes first: once all four are found, controlPoints[4] must not be read.
        if (found < 4 && p == l.paths[0].controlPoints[found]) ++found;
    }
    EXPECT_EQ(found, 4u);
}

// One way to break the valid level: the edit is applied to a fresh copy, and the field is the
// exact path, list indices included, that the error must carry.
struct BrokenCase {
    const char* what;
    std::function<void(json&)> edit;
    const char* field;
};

// A load reports a single error, so these cases also pin which check speaks first when one edit
// breaks several rules. Renaming path B to "A" leaves "pathft" naming a lost path, yet the
// duplicate name is what must be reported.
TEST(LevelLoader, BrokenFieldsAreRefusedNamingTheField) {
    // Cases for a limit on a list's length often fill it with copies: 65 times "S1" is also a
    // candidate named twice, and the expected field is the whole list, not candidates[1]. So the
    // length has to be checked before the entries.
    const BrokenCase cases[] = {
        {"turns 4", [](json& j) { j["turns"] = 4; }, "turns"},
        {"turns 0", [](json& j) { j["turns"] = 0; }, "turns"},
        {"turns text", [](json& j) { j["turns"] = "two"; }, "turns"},
        {"no key", [](json& j) { j.erase("key"); }, "key"},
        {"fixed key", [](json& j) { j["key"] = "RRow"; }, "key"},
        {"the vibration switch's key", [](json& j) { j["key"] = "vib"; }, "key"},
        {"empty key", [](json& j) { j["key"] = ""; }, "key"},
        {"bad kind", [](json& j) { j["kind"] = "puzzle"; }, "kind"},
        {"empty Turkish title", [](json& j) { j["titleTr"] = ""; }, "titleTr"},
        {"Turkish title not a text", [](json& j) { j["titleTr"] = 7; }, "titleTr"},
        {"format 2", [](json& j) { j["format"] = 2; }, "format"},
        {"two path names", [](json& j) { j["pathft"] = {"A", "B"}; }, "pathft"},
        {"unknown path", [](json& j) { j["pathft"][2] = "C"; }, "pathft[2]"},
        {"short path", [](json& j) { j["paths"][0]["points"] = {{0, 0}, {1, 1}}; }, "paths[0].points"},
        {"repeated point", [](json& j) { j["paths"][0]["points"][1] = {0, 2}; }, "paths[0].points[1]"},
        {"duplicate path", [](json& j) { j["paths"][1]["name"] = "A"; }, "paths[1].name"},
        {"nan-ish point", [](json& j) { j["paths"][0]["points"][2] = {"x", 1}; }, "paths[0].points[2][0]"},
        {"tiny spacing", [](json& j) { j["paths"][1]["spacing"] = 0.001; }, "paths[1].spacing"},
        {"bad spot tag", [](json& j) { j["spots"][0]["tag"] = "Player"; }, "spots[0].tag"},
        {"bad layer", [](json& j) { j["spots"][1]["layer"] = "Floor3"; }, "spots[1].layer"},
        {"zero size", [](json& j) { j["spots"][1]["size"] = {0, 1}; }, "spots[1].size[0]"},
        {"duplicate spot", [](json& j) { j["spots"][2]["name"] = "S1"; }, "spots[2].name"},
        {"no spots", [](json& j) { j["spots"] = json::array(); }, "spots"},
        {"unknown candidate", [](json& j) { j["candidates"][1] = "S9"; }, "candidates[1]"},
        {"blocked candidate", [](json& j) { j["candidates"][1] = "X"; }, "candidates[1]"},
        {"candidate twice", [](json& j) { j["candidates"][2] = "S1"; }, "candidates[2]"},
        {"too few candidates", [](json& j) { j["candidates"] = {"S1", "S2"}; j["blRand"] = 1; }, "candidates"},
        {"blRand 0", [](json& j) { j["blRand"] = 0; }, "blRand"},
        {"blRand past list", [](json& j) { j["blRand"] = 4; }, "blRand"},
        {"fillP 0", [](json& j) { j["fillP"] = 0; }, "fillP"},
        {"fillP that a float rounds to 0", [](json& j) { j["fillP"] = 1e-50; }, "fillP"},
        {"fillP that a float cannot hold", [](json& j) { j["fillP"] = 1e50; }, "fillP"},
        {"camera too large to tap", [](json& j) { j["camera"] = {{"size", 8}}; }, "camera.size"},
        {"camera zoomed right in", [](json& j) { j["camera"] = {{"size", 1}}; }, "camera.size"},
        {"shape off to one side", [](json& j) {
             // Paths and spots move together, so every spot still lies on its loop and only the
             // distance from the centre is wrong. S2 goes from (2, 0) to (22, 0), farther out than
             // any other spot, and is the one named.
             for (auto& p : j["paths"]) for (auto& q : p["points"]) q[0] = q[0].get<double>() + 20;
             for (auto& sp : j["spots"]) sp["pos"][0] = sp["pos"][0].get<double>() + 20;
         }, "spots[1].pos"},
        {"a star beyond the view", [](json& j) { j["stars"] = {{{"name", "St"}, {"pos", {0, 4}}}}; }, "stars[0].pos"},
        {"spot beside its loop", [](json& j) { j["spots"][0]["pos"] = {0, 2.5}; }, "spots[0].pos"},
        {"spot whose tag sends its lines to another loop", [](json& j) { j["spots"][1]["tag"] = "trfloor"; }, "spots[1].pos"},
        {"Ads 2", [](json& j) { j["Ads"] = 2; }, "Ads"},
        {"unknown tutorial", [](json& j) { j["tutorial"] = "intro"; }, "tutorial"},
        {"stage 3 tutorial on a level of 2 dots", [](json& j) { j["tutorial"] = "stage-3"; }, "tutorial"},
        {"stage 2 tutorial on a level of 1 dot", [](json& j) {
             // One dot is a valid count by itself; it only clashes with the tutorial set on the
             // next line, so the tutorial is the field named.
             j["turns"] = 1;
             j["tutorial"] = "stage-2";
         }, "tutorial"},
        {"too few takeable spots", [](json& j) {
             // Three dots a side make six to place, but only S1 to S5 can be taken, as X cannot.
             // The base level just fits: two a side and four spots.
             j["turns"] = 3;
             // (1, 1) is the middle of A's edge from (0, 2) to (2, 0), so the new spot is itself
             // well placed.
             j["spots"].push_back({{"name", "S5"}, {"pos", {1, 1}}});
             // The list grows with the number of dots, so that a shortage of candidates is not
             // what gets refused.
             j["candidates"] = {"S1", "S2", "S3", "S4", "S5"};
         }, "spots"},
        {"head override tag", [](json& j) { j["heads"] = {{{"tag", "Spot"}}}; }, "heads[0].tag"},
        {"head override path", [](json& j) { j["heads"] = {nullptr, {{"wayt", {"Nope", "Player", "Enemy"}}}}; }, "heads[1].wayt[0]"},
        {"too many head overrides", [](json& j) { j["heads"] = json::array(); for (int i = 0; i < 9; ++i) j["heads"].push_back(nullptr); }, "heads"},
        {"typo field", [](json& j) { j["turn"] = 2; }, "turn"},
        {"stop tag nobody carries", [](json& j) {
             j["spots"][3]["layer"] = "Floor";  // no second floor: no "FinishR" head can exist
             j["heads"] = {{{"wayt", {"A", "FinishR", "EnemyR"}}}};
         }, "heads[0].wayt[1]"},
        {"far point", [](json& j) { j["spots"][0]["pos"] = {0, 1e30}; }, "spots[0].pos[1]"},
        {"path of too many samples", [](json& j) {
             // Four points are few enough, but the loop through them is at least 4 x 70.7 = 283
             // long, which at a spacing of 0.01 gives more than 28,000 samples. The spacing is the
             // field named, before S4 is missed from its old loop.
             j["paths"][1]["points"] = {{0, 50}, {50, 0}, {0, -50}, {-50, 0}};
             j["paths"][1]["spacing"] = 0.01;
         }, "paths[1].spacing"},
        {"camera far too close", [](json& j) { j["camera"] = {{"size", 1e-9}}; }, "camera.size"},
        {"camera beyond a float", [](json& j) { j["camera"] = {{"size", 1e39}}; }, "camera.size"},
        {"fillP beyond a float", [](json& j) { j["fillP"] = 1e39; }, "fillP"},
        {"spacing beyond a float", [](json& j) { j["paths"][1]["spacing"] = 1e39; }, "paths[1].spacing"},
        {"star radius beyond a float", [](json& j) { j["stars"] = {{{"name", "St"}, {"pos", {0, 0}}, {"radius", 1e39}}}; }, "stars[0].radius"},
        {"spot size beyond a float", [](json& j) { j["spots"][0]["size"] = {1, 1e39}; }, "spots[0].size[1]"},
        {"too many paths", [](json& j) { for (int i = 0; i < 16; ++i) j["paths"].push_back(j["paths"][0]); }, "paths"},
        {"too many path points", [](json& j) {
             // A reference, so the points are added to the level under test and not to a copy.
             json& pts = j["paths"][0]["points"];
             // Steps of 0.1 radian on a circle of radius 2 put neighbours about 0.2 apart, so no
             // point repeats the one before it and the number of points is what breaks the rule.
             for (int i = 0; i < 1000; ++i) pts.push_back({std::cos(i * 0.1) * 2, std::sin(i * 0.1) * 2});
         }, "paths[0].points"},
        {"too many spots", [](json& j) { for (int i = 0; i < 60; ++i) j["spots"].push_back({{"name", "M" + std::to_string(i)}, {"pos", {1, 1}}}); }, "spots"},
        {"too many stars", [](json& j) { j["stars"] = json::array(); for (int i = 0; i < 5000; ++i) j["stars"].push_back({{"name", "St"}, {"pos", {0, 0}}}); }, "stars"},
        {"too many junctions", [](json& j) { j["junctions"] = json::array(); for (int i = 0; i < 17; ++i) j["junctions"].push_back(nullptr); }, "junctions"},
        {"a list of names too long", [](json& j) { j["candidates"] = json::array(); for (int i = 0; i < 65; ++i) j["candidates"].push_back("S1"); }, "candidates"},
        {"a scene name of the game's", [](json& j) { j["scene"] = "MenuLvls"; }, "scene"},
        {"bad colour", [](json& j) { j["blackColor"] = "black"; }, "blackColor"},
        {"clone4 one head", [](json& j) { j["junctions"] = {{{"name", "J"}, {"kind", "clone4"}, {"pos", {0, 0}}, {"pathf", "A"},
                                          {"heads", {{{"tag", "Finish"}, {"wayt", {"A", "FinishR", "EnemySR"}}}}}}}; }, "junctions[0].heads"},
        {"clone3 short path3", [](json& j) { j["junctions"] = {{{"name", "J"}, {"kind", "clone3"}, {"pos", {0, 0}}, {"entry2", true},
                                             {"path3", {"A", "Finish"}},
                                             {"heads", {{{"tag", "Finish"}, {"wayt", {"A", "FinishR", "EnemySR"}}}}}}}; }, "junctions[0].path3"},
    };
    for (const BrokenCase& c : cases) {
        // A fresh copy for each case, so exactly one edit is under test.
        json j = ValidLevel();
        c.edit(j);
        // The edited level goes back to text first, so the whole way from parsing to checking is
        // run, as for a file.
        const LevelLoad load = ParseLevel(j.dump(), "levels/broken.json");
        // Ends the test at the first level wrongly accepted, because the lines below read the
        // error.
        ASSERT_TRUE(load.error.has_value()) << c.what << " was accepted";
        EXPECT_EQ(load.error->field, c.field) << c.what << ": " << load.error->Line();
        const std::string line = load.error->Line();
        EXPECT_EQ(line.find('\n'), std::string::npos);
        // rfind with position 0 can only match at the very start, so this asks whether the line
        // begins with the file's name.
        EXPECT_EQ(line.rfind("levels/broken.json: ", 0), 0u) << line;
    }
}

// What a file names reaches a terminal and a report: every message built from it is one line
// of plain text, with its control characters escaped and each name cut at kMaxEchoedChars.
TEST(LevelLoader, NamesFromTheFileAreEscapedAndCutInItsLines) {
    // 204,800 bytes: far past what a message may echo, yet below the loader's limit of 262,144
    // bytes for a file, so the same name can also be written to disk further down.
    const std::string longName(200 * 1024, 'k');
    const struct {
        const char* what;
        std::function<void(json&)> edit;
        // The whole line expected, not a part of it. A cut name keeps kMaxEchoedChars - 1
        // characters and ends in an ellipsis, so it takes up kMaxEchoedChars characters in all.
        std::string line;
    } cases[] = {
        // The fuzzer's find: a field name with a newline split the line in two.
        {"field name with a newline", [](json& j) { j["paths"][0]["\name"] = "Ring"; },
         "t.json: paths[0].\\name: is not a field of a level file"},
        {"name with escape sequences", [](json& j) { j["candidates"][1] = "S\x1b[2J\x1b]0;title\x07"; },
         "t.json: candidates[1]: names no spot (\"S\\u001b[2J\\u001b]0;title\\u0007\")"},
        {"name with a control of the second range and a turn of the text's direction",
         [](json& j) { j["pathft"][2] = "A\xC2\x9B" "B\xE2\x80\xAE" "C"; },
         "t.json: pathft[2]: names no path of the level (\"A\\u009bB\\u202eC\")"},
        {"field name of 200 KB", [&](json& j) { j[longName] = 1; },
         "t.json: " + std::string(kMaxEchoedChars - 1, 'k') + "\xE2\x80\xA6: is not a field of a level file"},
        {"path name of 200 KB", [&](json& j) { j["pathft"][1] = longName; },
         "t.json: pathft[1]: names no path of the level (\"" + std::string(kMaxEchoedChars - 1, 'k') + "\xE2\x80\xA6\")"},
    };
    for (const auto& c : cases) {
        json j = ValidLevel();
        c.edit(j);
        const LevelLoad load = ParseLevel(j.dump(), "t.json");
        ASSERT_TRUE(load.error) << c.what;
        EXPECT_EQ(load.error->Line(), c.line) << c.what;
    }
    // Two files of one key: the second is refused with the key cut short.
    const fs::path dir = fs::temp_directory_path() / ("looptrail-long-key-" + std::to_string(::getpid()));
    // The process id keeps runs side by side apart; clearing the folder first removes what an
    // earlier run with the same id may have left, which would change the number of errors.
    fs::remove_all(dir);
    fs::create_directories(dir);
    json j = ValidLevel();
    j["key"] = longName;
    // The unnamed stream closes at the end of its statement, so the file is complete on disk
    // before the folder is loaded.
    std::ofstream(dir / "a.json") << j.dump();
    std::ofstream(dir / "b.json") << j.dump();
    const LevelSetLoad set = LoadLevelDir(dir.string());
    // One error for two files: a.json keeps the key and b.json, later by name, is refused.
    ASSERT_EQ(set.errors.size(), 1u);
    EXPECT_EQ(set.errors[0].Line(), (dir / "b.json").string() + ": key: \"" + std::string(kMaxEchoedChars - 1, 'k') +
                                        "\xE2\x80\xA6\" is already the key of another level");
    fs::remove_all(dir);
}

// The editor shows these lines to a player as they build: a level with no path yet says so
// in words that read right.
TEST(LevelLoader, AMissingPathIsSaidInTheSingular) {
    json j = ValidLevel();
    // "pathft" and the spots still count on A and B, so this also checks that the empty list is
    // reported before anything that depends on it.
    j["paths"] = json::array();
    const LevelLoad load = ParseLevel(j.dump(), "t.json");
    ASSERT_TRUE(load.error);
    EXPECT_EQ(load.error->Line(), "t.json: paths: must hold at least one path");
}

// A plain spot may lie on any path its heads are given; the file's head overrides count.
TEST(LevelLoader, APlainSpotMayLieOnAnyPathItsHeadsRun) {
    // The same level is parsed twice and only "heads" is added in between, so the override alone
    // turns the refusal into a load.
    json j = ValidLevel();
    j["spots"][0]["pos"] = {0, 1};  // on the small loop B only
    const LevelLoad refused = ParseLevel(j.dump(), "t.json");
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->field, "spots[0].pos");
    // The message names the path the spot was expected on, which is A, not the loop B it was moved
    // to.
    EXPECT_NE(refused.error->message.find("\"A\""), std::string::npos) << refused.error->Line();
    // S2 and S3 are still on A and must be accepted as well: the override of one head adds B to
    // the paths a plain spot may lie on, and A stays among them through the others.
    j["heads"] = {{{"wayt", {"B", "PlayerR", "EnemyR"}}}};
    const LevelLoad load = ParseLevel(j.dump(), "t.json");
    EXPECT_TRUE(load.level) << load.error->Line();
}

// The view fits the shape, and the level keeps that one size for every replay.
TEST(LevelLoader, TheCameraSizeIsFittedToTheShapeAndAFileCanOnlyWidenIt) {
    json j = ValidLevel();
    // Scaling by 1.6 takes A's corners from 2 to 3.2, enough to lift the fitted size above the
    // smallest view, so that the fit itself is measured.
    for (auto& p : j["paths"][0]["points"]) p = {p[0].get<double>() * 1.6, p[1].get<double>() * 1.6};
    // S1, S2 and S3 are scaled with A to stay on it; S4 and X lie on B, which keeps its size.
    for (int i = 0; i < 3; ++i) j["spots"][i]["pos"] = {j["spots"][i]["pos"][0].get<double>() * 1.6, j["spots"][i]["pos"][1].get<double>() * 1.6};
    LevelLoad load = ParseLevel(j.dump(), "t.json");
    ASSERT_TRUE(load.level) << load.error->Line();
    // The farthest spot reaches 3.2 + its drawn radius; a turn of 45° lays no point farther out.
    EXPECT_NEAR(load.level->cameraSize, SizeForReach(3.2f + kSpotDrawSize * 0.5f), 1e-4f);
    // Wider than the fitted size and still within the limit, so the file's own value is taken as
    // it is.
    j["camera"] = {{"size", 6.9}};
    load = ParseLevel(j.dump(), "t.json");
    ASSERT_TRUE(load.level) << load.error->Line();
    EXPECT_FLOAT_EQ(load.level->cameraSize, 6.9f);
    // Unscaled, the farthest spot is only 2 out and the fit would come out below the smallest
    // view, so that minimum is used instead.
    EXPECT_FLOAT_EQ(ParseLevel(ValidLevel().dump(), "t.json").level->cameraSize, kMinViewSize);
}

TEST(LevelLoader, NotJsonAndMissingFilesAreRefused) {
    // Cut off in the middle of the object, so the parser fails before any field is looked at.
    EXPECT_EQ(ParseLevel("{ \"format\": 1, ", "x.json").error->Line(), "x.json: is not valid JSON");
    // Valid JSON, but a list at the top: refused as a whole, with no field named in the line.
    EXPECT_EQ(ParseLevel("[1, 2]", "x.json").error->Line(), "x.json: must hold one JSON object");
    EXPECT_TRUE(LoadLevelFile("no/such/level.json").error.has_value());
}

// Only regular files of a few kilobytes are read: a pipe never blocks the loader and a device
// or a huge file never fills its memory.
TEST(LevelLoader, OnlySmallRegularFilesAreRead) {
    const fs::path dir = fs::temp_directory_path() / ("looptrail-levels-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // Makes the test folder and, inside it, a folder whose name ends like a level file's.
    fs::create_directories(dir / "folder.json");
    // Nothing ever writes to this pipe. Opening it for reading in the ordinary way would wait for
    // a writer, so a loader that did so would hang here and not merely fail.
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    std::ofstream(dir / "huge.json").close();
    // Sets the length without writing the data: 1 << 30 is the 1073741824 bytes quoted in the
    // expected line.
    fs::resize_file(dir / "huge.json", 1ull << 30);
    std::ofstream(dir / "good.json") << ValidLevel().dump();
    const struct {
        std::string file;
        std::string line;
    } cases[] = {
        {(dir / "folder.json").string(), "is a directory, not a level file"},
        {(dir / "pipe.json").string(), "is a named pipe, not a level file"},
        {"/dev/zero", "is a device, not a level file"},
        {(dir / "huge.json").string(), "is larger than 262144 bytes (1073741824 bytes): a level file is a few kilobytes"},
        {(dir / "missing.json").string(), "cannot be opened: No such file or directory"},
    };
    for (const auto& c : cases) {
        const LevelLoad load = LoadLevelFile(c.file);
        ASSERT_TRUE(load.error) << c.file;
        EXPECT_EQ(load.error->Line(), c.file + ": " + c.line);
    }
    // The one good file shows that the refusals come from the kind and size of the others, not
    // from the folder they share.
    EXPECT_TRUE(LoadLevelFile((dir / "good.json").string()).level);
    // The same files through the folder loader: bad entries are each reported and do not keep the
    // good level from loading.
    const LevelSetLoad set = LoadLevelDir(dir.string());
    EXPECT_EQ(set.levels.size(), 1u);
    EXPECT_EQ(set.errors.size(), 3u);  // the folder, the pipe and the huge file
    fs::remove_all(dir);
}

TEST(LevelLoader, SinglePlacementLevelsNeedFourEnemySpots) {
    // Turned into a valid level of the other kind step by step, then used as the base of the
    // broken cases below.
    json j = ValidLevel();
    // These belong to the turn-based kind; "turns", "candidates" and "blRand" give way to the
    // fields set below.
    for (const char* k : {"turns", "candidates", "blRand"}) j.erase(k);
    j["kind"] = "single-placement";
    j["starPositions"] = {{0, 0}, {1, 1}};
    j["floorMask"] = {"Floor"};
    j["floorMask2"] = {"Floor2"};
    j["enemy"] = {"enemy"};
    // Exactly four, the fewest allowed, so taking one away in the first broken case is enough to
    // be refused.
    j["enemySpots"] = {"S1", "S2", "S3", "S4"};
    // The base has to load before it is broken, or the cases below could be refused for some other
    // reason.
    EXPECT_TRUE(ParseLevel(j.dump(), "s.json").level.has_value());
    // Three breaks: one enemy spot too few, a spot that cannot be taken (X is NonPlable), and both
    // floor masks set to the name the enemy mask holds, which is reported on the first of the two.
    const struct {
        std::function<void(json&)> edit;
        const char* field;
    } broken[] = {
        {[](json& l) { l["enemySpots"] = {"S1", "S2", "S3"}; }, "enemySpots"},
        {[](json& l) { l["enemySpots"][3] = "X"; }, "enemySpots[3]"},
        {[](json& l) { l["floorMask"] = {"enemy"}; l["floorMask2"] = {"enemy"}; }, "floorMask"},
    };
    for (const auto& b : broken) {
        // Edits a copy, so the breaks do not pile up from case to case.
        json k = j;
        b.edit(k);
        const LevelLoad load = ParseLevel(k.dump(), "s.json");
        ASSERT_TRUE(load.error) << b.field;
        EXPECT_EQ(load.error->field, b.field) << load.error->Line();
    }
}

}  // namespace
}  // namespace lt
