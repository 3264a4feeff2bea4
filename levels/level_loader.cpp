#include "levels/level_loader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "levels/level_code.h"
#include "levels/level_view.h"
#include "platform/files.h"
#include "platform/json_text.h"
#include "platform/text.h"

namespace lt {

using nlohmann::json;

const std::vector<std::string>& FixedStoreKeys() {
    static const std::vector<std::string> keys = {"LangState", "SpeedState", "Multi", "sfx", "Music", "s", "0", "1",
                                                  "2", "From", "csb", "RRow", "RoundT", "Compl", "tutos", "tutot",
                                                  "vib", "ReduceMotion", "LargerText"};
    return keys;
}

std::string LevelError::Line() const {
    std::string line = file;
    if (!field.empty()) line += ": " + field;
    // A file name can hold any bytes; the line goes to a terminal or a report, on one line.
    return EscapeControls(line + ": " + message);
}

namespace {

const std::set<std::string> kSpotTags = {"Respawn", "secfloor", "trfloor", "NonPlable"};
const std::set<std::string> kLayers = {"Floor", "Floor2"};
// Both the tag a head carries and the tags it stops at are checked against this one set, for head
// overrides and junction heads alike.
const std::set<std::string> kHeadTags = {"Player", "PlayerR", "Finish", "FinishR",
                                         "Enemy",  "EnemyR",  "EnemyS", "EnemySR"};

// Thrown inside the loader only, and caught at its boundary.
struct Refusal {
    // The place in the file, built with Join and Index, such as "junctions[0].heads[1].wayt[2]".
    // Empty when the whole document is at fault.
    std::string field;
    std::string message;
};

// Being noreturn, it lets callers go on without an else: Require dereferences its pointer right
// after the null check because a refusal has already left the function.
[[noreturn]] void Refuse(const std::string& field, const std::string& message) { throw Refusal{field, message}; }

// An empty base stands for the top of the file, so Join("", "format") gives "format" without a
// leading dot, and Join("spots[2]", "pos") gives "spots[2].pos".
std::string Join(const std::string& base, const std::string& key) { return base.empty() ? key : base + "." + key; }
std::string Index(const std::string& base, size_t i) { return base + "[" + std::to_string(i) + "]"; }

// Returns null for an absent field, which is how optional fields keep the defaults of their
// struct. The pointer leads into the parsed document and is good for as long as that document
// lives. A field present with the value null is not absent: it comes back as a pointer to a null
// value, which the typed readers then refuse.
const json* Member(const json& obj, const char* key) {
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

const json& Require(const json& obj, const std::string& base, const char* key) {
    const json* v = Member(obj, key);
    if (v == nullptr) Refuse(Join(base, key), "is missing");
    return *v;
}

// Empty texts are refused here, so a name, tag or key that went through this reader has at least
// one character.
std::string String(const json& v, const std::string& field) {
    if (!v.is_string()) Refuse(field, "must be a text");
    std::string s = v.get<std::string>();
    if (s.empty()) Refuse(field, "must not be empty");
    return s;
}

double Number(const json& v, const std::string& field) {
    if (!v.is_number()) Refuse(field, "must be a number");
    const double d = v.get<double>();
    if (!std::isfinite(d)) Refuse(field, "must be a finite number");
    return d;
}

// Tests how the number is written, not its value: 1 is accepted, while 1.0 is a floating-point
// number to the JSON library and is refused.
int Integer(const json& v, const std::string& field) {
    if (!v.is_number_integer()) Refuse(field, "must be a whole number");
    const auto i = v.get<int64_t>();
    if (i < -1000000 || i > 1000000) Refuse(field, "is out of range");
    return static_cast<int>(i);
}

bool Bool(const json& v, const std::string& field) {
    if (!v.is_boolean()) Refuse(field, "must be true or false");
    return v.get<bool>();
}

// The limits of a level file (the table in docs/levels.md). They are roomy for a hand-made
// level and keep a hostile file from costing more than a moment and a few megabytes: every
// count is checked before anything is built from it.
constexpr double kWorldLimit = 50.0;  // coordinates: a generous box around the 10-unit view
constexpr size_t kMaxPaths = 16;
constexpr size_t kMaxPathPoints = 1000;
// Counted over the whole loop of one path, not per segment. SegmentSteps also derives its cap from
// this value, and ReadPath's message spells the number out, so the three have to agree.
constexpr size_t kMaxPathSamples = 20000;  // a path's samples
constexpr size_t kMaxSpots = 64;
constexpr size_t kMaxStars = 32;
constexpr size_t kMaxStarPositions = 32;
constexpr size_t kMaxJunctions = 16;
constexpr size_t kMaxJunctionHeads = 8;
constexpr size_t kMaxNames = 16;  // path3, layer masks: short lists of names
struct Range {
    double min;
    double max;
};
// A level may ask for a larger view than its shape needs, never for one so large that its
// spots get hard to tap, nor so small that they fill the screen.
constexpr Range kCameraSize{3.0, kMaxViewSize};
// The area rate is kept as a float and multiplied by frame times and line counts: far below
// this range it rounds to nothing (every round a draw), far above it the areas overflow.
constexpr Range kFillP{0.001, 10.0};
// The lower end matters beyond taste: SegmentSteps divides by the spacing, so a path from a file
// must not bring a zero or negative one.
constexpr Range kSpacing{0.01, 10.0};
constexpr Range kRadius{0.01, 5.0};
constexpr Range kSpotSide{0.05, 10.0};

// Declared early because ReadPath needs the count before it samples, while the definition sits
// with the sampling code below.
size_t SampleCount(const LevelPath& path);

// Six significant digits without trailing zeros, so the limits in a message read "0.001" and "10"
// rather than "0.001000" and "10.000000".
std::string NumberText(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// A number within its range; the check comes before the cast, so a double beyond a float's
// range never becomes an infinite float.
float Bounded(const json& v, const std::string& field, Range range) {
    const double d = Number(v, field);
    // Both ends are allowed. Two comparisons are enough because Number has already refused NaN,
    // which would slip past both of them.
    if (d < range.min || d > range.max) {
        Refuse(field, "must be from " + NumberText(range.min) + " to " + NumberText(range.max));
    }
    return static_cast<float>(d);
}

// A list whose length is checked before any of it is read.
const json& List(const json& v, const std::string& field, size_t min, size_t max, const char* what) {
    if (!v.is_array()) Refuse(field, std::string("must be a list of ") + what);
    if (v.size() < min) {
        // "at least 1 paths" reads wrong: one of a kind is said in the singular.
        const std::string kind = what;
        const std::string one = kind.ends_with('s') ? kind.substr(0, kind.size() - 1) : kind;
        Refuse(field, min == 1 ? "must hold at least one " + one : "must hold at least " + std::to_string(min) + " " + kind);
    }
    if (v.size() > max) {
        Refuse(field, "holds " + std::to_string(v.size()) + " " + what + ", more than the " + std::to_string(max) +
                          " a level may have");
    }
    return v;
}

// The same limit holds for x, y and z. The message writes the 50 out by hand, so it has to change
// together with kWorldLimit.
float Coordinate(const json& v, const std::string& field) {
    const double d = Number(v, field);
    if (d < -kWorldLimit || d > kWorldLimit) Refuse(field, "must lie between -50 and 50");
    return static_cast<float>(d);
}

// The size test comes before the indexing, so v[0] and v[1] exist by the time they are read. With
// two numbers, z keeps the value a new Vec3 starts with.
Vec3 Point(const json& v, const std::string& field) {
    if (!v.is_array() || v.size() < 2 || v.size() > 3) Refuse(field, "must be [x, y] or [x, y, z]");
    Vec3 p;
    p.x = Coordinate(v[0], Index(field, 0));
    p.y = Coordinate(v[1], Index(field, 1));
    if (v.size() == 3) p.z = Coordinate(v[2], Index(field, 2));
    return p;
}

Vec2 Size(const json& v, const std::string& field) {
    if (!v.is_array() || v.size() != 2) Refuse(field, "must be [width, height]");
    return {Bounded(v[0], Index(field, 0), kSpotSide), Bounded(v[1], Index(field, 1), kSpotSide)};
}

// An empty list passes here, and callers that need entries test the size themselves. The default
// limit of 16 suits tags and layer names; lists of spots pass kMaxSpots instead, since they can
// name as many entries as a level has spots.
std::vector<std::string> Strings(const json& v, const std::string& field, size_t max = kMaxNames) {
    List(v, field, 0, max, "texts");
    std::vector<std::string> out;
    for (size_t i = 0; i < v.size(); ++i) out.push_back(String(v[i], Index(field, i)));
    return out;
}

// Accepts "#rrggbb" or "#rrggbbaa". "#1e1e26" gives red 0x1e = 30, green 30, blue 0x26 = 38 and,
// without the last pair, alpha 255.
Color ColorOf(const json& v, const std::string& field) {
    if (!v.is_string()) Refuse(field, "must be a colour like \"#1e1e26\"");
    const std::string s = v.get<std::string>();
    // The length is tested first, so s[0] and the pairs cut out below exist. The hexadecimal test
    // then ensures that std::stoi gets two valid digits and cannot throw.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
        s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
        Refuse(field, "must be a colour like \"#1e1e26\"");
    }
    auto byte = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16); };
    return Color::FromBytes(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 255);
}

void CheckKnownKeys(const json& obj, const std::string& base, std::initializer_list<const char*> keys) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; })) {
            Refuse(Join(base, Echoed(it.key())), "is not a field of a level file");
        }
    }
}

// Floor is bit 8 (256), Floor2 bit 9 (512) and enemy bit 10 (1024), so ["Floor", "enemy"] gives
// 1280. An empty list gives 0, and a repeated name changes nothing. ReadLevel and PathsFromSpot
// test the same bit numbers by hand, so all three must change together.
int LayerMask(const json& v, const std::string& field) {
    static const std::set<std::string> known = {"Floor", "Floor2", "enemy"};
    int mask = 0;
    const std::vector<std::string> names = Strings(v, field);
    for (size_t i = 0; i < names.size(); ++i) {
        if (!known.count(names[i])) Refuse(Index(field, i), "must be \"Floor\", \"Floor2\" or \"enemy\"");
        mask |= names[i] == "Floor" ? 1 << 8 : names[i] == "Floor2" ? 1 << 9 : 1 << 10;
    }
    return mask;
}

// Reads one closed path and stores both its control points and the samples made from them. The
// samples must exist before CheckSpotsLieOnTheirPaths runs, since that check measures against
// them.
LevelPath ReadPath(const json& v, const std::string& field) {
    if (!v.is_object()) Refuse(field, "must be an object");
    CheckKnownKeys(v, field, {"name", "points", "smooth", "spacing"});
    LevelPath p;
    p.name = String(Require(v, field, "name"), Join(field, "name"));
    const json& pts = List(Require(v, field, "points"), Join(field, "points"), 3, kMaxPathPoints, "points");
    for (size_t i = 0; i < pts.size(); ++i) {
        p.controlPoints.push_back(Point(pts[i], Index(Join(field, "points"), i)));
        // Compares neighbours in the list, so a path may pass through the same point twice as long
        // as another point comes between.
        if (i > 0 && p.controlPoints[i] == p.controlPoints[i - 1]) {
            Refuse(Index(Join(field, "points"), i), "repeats the point before it");
        }
    }
    // Both settings must be read before the samples are counted: the spacing decides how many
    // there are, and the smooth flag decides which curve SamplePath draws.
    if (const json* s = Member(v, "smooth")) p.smooth = Bool(*s, Join(field, "smooth"));
    if (const json* s = Member(v, "spacing")) p.spacing = Bounded(*s, Join(field, "spacing"), kSpacing);
    // Counted before a single sample is made.
    if (SampleCount(p) > kMaxPathSamples) {
        Refuse(Join(field, "spacing"), "makes more than 20000 samples: use a larger spacing");
    }
    p.points = SamplePath(p);
    return p;
}

// A missing tag or layer keeps the default of LevelSpot, and that default goes through the same
// set test as a written value. Whether the spot lies near a path is left for later, when the paths
// its lines can take are known.
LevelSpot ReadSpot(const json& v, const std::string& field, bool singlePlacement) {
    if (!v.is_object()) Refuse(field, "must be an object");
    CheckKnownKeys(v, field, {"name", "pos", "tag", "layer", "size"});
    LevelSpot s;
    s.name = String(Require(v, field, "name"), Join(field, "name"));
    s.position = Point(Require(v, field, "pos"), Join(field, "pos"));
    if (const json* t = Member(v, "tag")) s.tag = String(*t, Join(field, "tag"));
    if (!kSpotTags.count(s.tag)) {
        Refuse(Join(field, "tag"), "must be \"Respawn\", \"secfloor\", \"trfloor\" or \"NonPlable\"");
    }
    if (const json* l = Member(v, "layer")) s.layer = String(*l, Join(field, "layer"));
    if (!kLayers.count(s.layer)) Refuse(Join(field, "layer"), "must be \"Floor\" or \"Floor2\"");
    if (const json* z = Member(v, "size")) s.size = Size(*z, Join(field, "size"));
    // Set from the kind of the level, not from a field of the file: true for the spots of a
    // single-placement level, false for those of a turn-based one.
    s.collider3D = singlePlacement;
    return s;
}

void CheckWayt(const std::vector<std::string>& wayt, const std::string& field, const std::set<std::string>& paths) {
    if (wayt.size() != 3) Refuse(field, "must be [path, stop tag, stop tag]");
    if (!paths.count(wayt[0])) Refuse(Index(field, 0), "names no path of the level (" + EchoQuoted(wayt[0]) + ")");
    for (size_t i = 1; i < 3; ++i) {
        if (!kHeadTags.count(wayt[i])) Refuse(Index(field, i), "must be a line tag (" + EchoQuoted(wayt[i]) + " is not)");
    }
}

// Needs the full set of path names, so the paths must be read first. The heads are read before the
// kind is examined, because both kinds put a condition on how many there are.
LevelJunction ReadJunction(const json& v, const std::string& field, const std::set<std::string>& paths) {
    if (!v.is_object()) Refuse(field, "must be an object");
    CheckKnownKeys(v, field, {"name", "kind", "pos", "radius", "heads", "path3", "entry2", "pathf"});
    LevelJunction j;
    j.name = String(Require(v, field, "name"), Join(field, "name"));
    j.kind = String(Require(v, field, "kind"), Join(field, "kind"));
    if (j.kind != "clone3" && j.kind != "clone4") Refuse(Join(field, "kind"), "must be \"clone3\" or \"clone4\"");
    j.position = Point(Require(v, field, "pos"), Join(field, "pos"));
    if (const json* r = Member(v, "radius")) j.radius = Bounded(*r, Join(field, "radius"), kRadius);
    if (const json* e = Member(v, "entry2")) j.entry2 = Bool(*e, Join(field, "entry2"));
    const json& heads = List(Require(v, field, "heads"), Join(field, "heads"), 0, kMaxJunctionHeads, "heads");
    for (size_t i = 0; i < heads.size(); ++i) {
        const std::string hf = Index(Join(field, "heads"), i);
        const json& h = heads[i];
        if (!h.is_object()) Refuse(hf, "must be an object");
        CheckKnownKeys(h, hf, {"tag", "wayt", "pos"});
        LevelJunctionHead head;
        head.tag = String(Require(h, hf, "tag"), Join(hf, "tag"));
        if (!kHeadTags.count(head.tag)) Refuse(Join(hf, "tag"), "must be a line tag");
        head.wayt = Strings(Require(h, hf, "wayt"), Join(hf, "wayt"));
        CheckWayt(head.wayt, Join(hf, "wayt"), paths);
        // A head without a position of its own waits at the centre of the junction.
        head.position = Member(h, "pos") ? Point(*Member(h, "pos"), Join(hf, "pos")) : j.position;
        j.heads.push_back(std::move(head));
    }
    if (j.kind == "clone3") {
        // A clone3 needs two waiting heads, or one when entry2 is set. This is a minimum, and the
        // list may hold up to kMaxJunctionHeads; a clone4 needs exactly two.
        const size_t need = j.entry2 ? 1 : 2;
        if (j.heads.size() < need) {
            Refuse(Join(field, "heads"), "must hold " + std::to_string(need) + " waiting heads for a clone3" +
                                             (j.entry2 ? " in single-head mode" : ""));
        }
        j.path3 = Strings(Require(v, field, "path3"), Join(field, "path3"));
        // The length must be settled before the entries are used: CheckStopTagsCanBeMet later
        // indexes path3 up to 6 without testing it again. Entry 0 is a path, 1 and 4 are tags that
        // get carried, and 2, 3, 5 and 6 are stop tags.
        if (j.path3.size() < 7) Refuse(Join(field, "path3"), "must hold 7 entries (path, white tag and stops, black tag and stops)");
        if (!paths.count(j.path3[0])) Refuse(Index(Join(field, "path3"), 0), "names no path of the level");
        for (size_t i = 1; i < 7; ++i) {
            if (!kHeadTags.count(j.path3[i])) Refuse(Index(Join(field, "path3"), i), "must be a line tag");
        }
    } else {
        if (j.heads.size() != 2) Refuse(Join(field, "heads"), "must hold exactly 2 waiting heads for a clone4");
        j.pathf = String(Require(v, field, "pathf"), Join(field, "pathf"));
        if (!paths.count(j.pathf)) Refuse(Join(field, "pathf"), "names no path of the level");
    }
    return j;
}

// A stage's introduction speaks of its dots and its round wins: "put 2 dots", "win 2 times".
// It belongs on a turn-based level of that many dots a side.
LevelTutorial TutorialOf(const json& v, const LevelData& level) {
    // The first-level introduction returns before the comparison with kind and turns, so it fits
    // any level. The other two compare against the level read so far, which is why ReadLevel calls
    // this after the kind and the turns are set.
    const std::string name = String(v, "tutorial");
    if (name == "first-level") return LevelTutorial::FirstLevel;
    if (name != "stage-2" && name != "stage-3") {
        Refuse("tutorial", "must be \"first-level\", \"stage-2\" or \"stage-3\"");
    }
    const int stage = name == "stage-2" ? 2 : 3;
    if (level.kind != LevelKind::TurnBased || level.turns != stage) {
        Refuse("tutorial", "\"" + name + "\" introduces " + std::to_string(stage) +
                               " dots a side and needs a turn-based level of \"turns\": " + std::to_string(stage));
    }
    return stage == 2 ? LevelTutorial::Stage2 : LevelTutorial::Stage3;
}

void CheckStopTagsCanBeMet(const LevelData& level);
void CheckSpotsLieOnTheirPaths(const LevelData& level);
void FitTheView(LevelData& level);

// What a level is: its format, kind, key and scene, its names, its camera and its settings.
void ReadIdentity(const json& root, LevelData& level) {
    if (!root.is_object()) Refuse("", "must hold one JSON object");
    CheckKnownKeys(root, "", {"format", "kind", "key", "scene", "title", "titleTr", "camera", "turns", "blRand", "fillP", "Ads",
                              "pathft", "paths", "spots", "candidates", "heads", "junctions", "stars",
                              "blackColor", "starPositions", "enemySpots", "floorMask", "floorMask2", "enemy",
                              "tutorial"});
    if (Integer(Require(root, "", "format"), "format") != 1) Refuse("format", "must be 1");
    const std::string kind = String(Require(root, "", "kind"), "kind");
    if (kind == "turn-based") {
        level.kind = LevelKind::TurnBased;
    } else if (kind == "single-placement") {
        level.kind = LevelKind::SinglePlacement;
    } else {
        Refuse("kind", "must be \"turn-based\" or \"single-placement\"");
    }

    level.key = String(Require(root, "", "key"), "key");
    const auto& fixed = FixedStoreKeys();
    if (std::find(fixed.begin(), fixed.end(), level.key) != fixed.end()) {
        Refuse("key", EchoQuoted(level.key) + " is a key of the game's settings and counters");
    }
    level.scene = Member(root, "scene") ? String(root["scene"], "scene") : level.key;
    for (const char* reserved : {"LogoFadeR", "Main", "MenuLvls"}) {
        if (level.scene == reserved) Refuse(Member(root, "scene") ? "scene" : "key", EchoQuoted(level.scene) + " is the name of one of the game's own scenes");
    }
    if (const json* t = Member(root, "title")) level.title = String(*t, "title");
    if (const json* t = Member(root, "titleTr")) level.titleTr = String(*t, "titleTr");
    if (const json* c = Member(root, "camera")) {
        if (!c->is_object()) Refuse("camera", "must be an object");
        CheckKnownKeys(*c, "camera", {"size"});
        if (const json* s = Member(*c, "size")) level.cameraSize = Bounded(*s, "camera.size", kCameraSize);
    }
    level.fillP = Bounded(Require(root, "", "fillP"), "fillP", kFillP);
    level.Ads = Integer(Require(root, "", "Ads"), "Ads");
    if (level.Ads != 0 && level.Ads != 1) Refuse("Ads", "must be 0 or 1");
    if (const json* b = Member(root, "blackColor")) level.blackColor = ColorOf(*b, "blackColor");
}

// The paths, each named once, and the three that "pathft" names; the set of their names.
std::set<std::string> ReadPaths(const json& root, LevelData& level) {
    const json& paths = List(Require(root, "", "paths"), "paths", 1, kMaxPaths, "paths");
    std::set<std::string> pathNames;
    for (size_t i = 0; i < paths.size(); ++i) {
        level.paths.push_back(ReadPath(paths[i], Index("paths", i)));
        if (!pathNames.insert(level.paths.back().name).second) Refuse(Index("paths", i) + ".name", "is used twice");
    }
    level.pathft = Strings(Require(root, "", "pathft"), "pathft");
    if (level.pathft.size() != 3) Refuse("pathft", "must hold 3 path names");
    for (size_t i = 0; i < 3; ++i) {
        if (!pathNames.count(level.pathft[i])) {
            Refuse(Index("pathft", i), "names no path of the level (" + EchoQuoted(level.pathft[i]) + ")");
        }
    }
    return pathNames;
}

// The spots, each named once.
void ReadSpots(const json& root, LevelData& level, bool single) {
    const json& spots = List(Require(root, "", "spots"), "spots", 1, kMaxSpots, "spots");
    std::set<std::string> spotNames;
    for (size_t i = 0; i < spots.size(); ++i) {
        level.spots.push_back(ReadSpot(spots[i], Index("spots", i), single));
        if (!spotNames.insert(level.spots.back().name).second) Refuse(Index("spots", i) + ".name", "is used twice");
    }
}

const LevelSpot* SpotNamed(const LevelData& level, const std::string& name) {
    for (const LevelSpot& s : level.spots) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

// The junctions and the stars.
void ReadJunctionsAndStars(const json& root, LevelData& level, const std::set<std::string>& pathNames) {
    if (const json* j = Member(root, "junctions")) {
        List(*j, "junctions", 0, kMaxJunctions, "junctions");
        for (size_t i = 0; i < j->size(); ++i) level.junctions.push_back(ReadJunction((*j)[i], Index("junctions", i), pathNames));
    }
    if (const json* s = Member(root, "stars")) {
        List(*s, "stars", 0, kMaxStars, "stars");
        for (size_t i = 0; i < s->size(); ++i) {
            const std::string f = Index("stars", i);
            const json& st = (*s)[i];
            if (!st.is_object()) Refuse(f, "must be an object");
            CheckKnownKeys(st, f, {"name", "pos", "radius"});
            LevelStar star;
            star.name = String(Require(st, f, "name"), Join(f, "name"));
            star.position = Point(Require(st, f, "pos"), Join(f, "pos"));
            if (const json* r = Member(st, "radius")) star.radius = Bounded(*r, Join(f, "radius"), kRadius);
            level.stars.push_back(std::move(star));
        }
    }
}

// The heads' overrides: a tag, a way or a position, or null for a head left as it is.
void ReadHeads(const json& root, LevelData& level, const std::set<std::string>& pathNames) {
    if (const json* h = Member(root, "heads")) {
        // Never more than a level's heads: 12 for three dots a side (checked against the
        // level's own number below).
        List(*h, "heads", 0, 12, "head overrides");
        for (size_t i = 0; i < h->size(); ++i) {
            const std::string f = Index("heads", i);
            const json& hv = (*h)[i];
            if (hv.is_null()) {
                level.heads.emplace_back();
                continue;
            }
            if (!hv.is_object()) Refuse(f, "must be an object or null");
            CheckKnownKeys(hv, f, {"tag", "wayt", "pos"});
            LevelHead head;
            if (const json* t = Member(hv, "tag")) {
                head.tag = String(*t, Join(f, "tag"));
                if (!kHeadTags.count(*head.tag)) Refuse(Join(f, "tag"), "must be a line tag");
            }
            if (const json* w = Member(hv, "wayt")) {
                head.wayt = Strings(*w, Join(f, "wayt"));
                CheckWayt(*head.wayt, Join(f, "wayt"), pathNames);
            }
            if (const json* p = Member(hv, "pos")) head.position = Point(*p, Join(f, "pos"));
            level.heads.push_back(std::move(head));
        }
    }
}

// Spots black may take, by name: each a spot of the level that can be taken, listed once.
void CheckBlacksSpots(const LevelData& level, const std::vector<std::string>& names, const char* field) {
    std::set<std::string> seen;
    for (size_t i = 0; i < names.size(); ++i) {
        const LevelSpot* spot = SpotNamed(level, names[i]);
        if (spot == nullptr) Refuse(Index(field, i), "names no spot (" + EchoQuoted(names[i]) + ")");
        if (spot->tag == "NonPlable") Refuse(Index(field, i), "names a \"NonPlable\" spot");
        if (!seen.insert(names[i]).second) Refuse(Index(field, i), "is listed twice");
    }
}

// A turn-based level's dots a side, black's candidates and the spots white can take.
void ReadTurnBased(const json& root, LevelData& level) {
    level.turns = Integer(Require(root, "", "turns"), "turns");
    if (level.turns < 1 || level.turns > 3) Refuse("turns", "must be 1, 2 or 3");
    if (level.heads.size() > static_cast<size_t>(4 * level.turns)) {
        Refuse("heads", "holds " + std::to_string(level.heads.size()) + " overrides for a level of " +
                            std::to_string(4 * level.turns) + " heads");
    }
    level.candidates = Strings(Require(root, "", "candidates"), "candidates", kMaxSpots);
    CheckBlacksSpots(level, level.candidates, "candidates");
    // The computer never runs out of spots: it drops white's and rejected spots as it goes.
    const size_t need = level.turns == 3 ? 5 : level.turns == 2 ? 3 : 1;
    if (level.candidates.size() < need) {
        Refuse("candidates", "must hold at least " + std::to_string(need) + " spots for " +
                                 std::to_string(level.turns) + " dots a side");
    }
    level.blRand = Integer(Require(root, "", "blRand"), "blRand");
    if (level.blRand < 1 || level.blRand > static_cast<int>(level.candidates.size())) {
        Refuse("blRand", "must be between 1 and the number of candidates (" +
                             std::to_string(level.candidates.size()) + ")");
    }
    // White needs a spot to tap for each of its dots.
    size_t playable = 0;
    for (const LevelSpot& s : level.spots) playable += s.tag != "NonPlable";
    if (playable < static_cast<size_t>(2 * level.turns)) {
        Refuse("spots", "must offer at least " + std::to_string(2 * level.turns) + " spots that can be taken");
    }
}

// A single-placement level's stars, black's spots and the layers white's taps look at.
void ReadSinglePlacement(const json& root, LevelData& level) {
    if (Member(root, "turns") || Member(root, "candidates") || Member(root, "blRand")) {
        Refuse(Member(root, "turns") ? "turns" : Member(root, "candidates") ? "candidates" : "blRand",
               "belongs to turn-based levels only");
    }
    if (level.heads.size() > 10) Refuse("heads", "holds more than the 10 heads of a single-placement level");
    const json& sp = List(Require(root, "", "starPositions"), "starPositions", 2, kMaxStarPositions, "points");
    for (size_t i = 0; i < sp.size(); ++i) level.starPositions.push_back(Point(sp[i], Index("starPositions", i)));
    level.enemySpots = Strings(Require(root, "", "enemySpots"), "enemySpots", kMaxSpots);
    // Fewer than 4 would make the draw of black's spots loop for ever.
    if (level.enemySpots.size() < 4) Refuse("enemySpots", "must hold at least 4 spots");
    CheckBlacksSpots(level, level.enemySpots, "enemySpots");
    level.floorMask = LayerMask(Require(root, "", "floorMask"), "floorMask");
    level.floorMask2 = LayerMask(Require(root, "", "floorMask2"), "floorMask2");
    level.enemyMask = LayerMask(Require(root, "", "enemy"), "enemy");
    // White's two taps need spots on the layers the taps look at.
    const int tappable = level.floorMask | level.floorMask2;
    size_t reachable = 0;
    for (const LevelSpot& spot : level.spots) {
        const int bit = spot.layer == "Floor2" ? 1 << 9 : 1 << 8;
        reachable += (tappable & bit) != 0 && spot.tag != "NonPlable";
    }
    if (reachable < 2) Refuse("floorMask", "leaves fewer than 2 spots that white can tap");
}

void ReadLevel(const json& root, LevelData& level) {
    ReadIdentity(root, level);
    const bool single = level.kind == LevelKind::SinglePlacement;
    const std::set<std::string> pathNames = ReadPaths(root, level);
    ReadSpots(root, level, single);
    ReadJunctionsAndStars(root, level, pathNames);
    ReadHeads(root, level, pathNames);
    if (single) {
        ReadSinglePlacement(root, level);
    } else {
        ReadTurnBased(root, level);
    }
    if (const json* t = Member(root, "tutorial")) level.tutorial = TutorialOf(*t, level);
    CheckStopTagsCanBeMet(level);
    CheckSpotsLieOnTheirPaths(level);
    FitTheView(level);
}

// A head stops only at a holder of one of its stop tags: a stop tag that no head of the
// level can ever carry would leave its head running for ever.
void CheckStopTagsCanBeMet(const LevelData& level) {
    std::set<std::string> carried = {"Player", "PlayerR", "Enemy", "EnemyR"};
    const bool upstairs = std::any_of(level.spots.begin(), level.spots.end(), [](const LevelSpot& s) { return s.layer == "Floor2"; });
    const bool twoWay = std::any_of(level.junctions.begin(), level.junctions.end(), [](const LevelJunction& j) { return j.kind == "clone4"; });
    if (upstairs || twoWay) carried.insert({"Finish", "FinishR", "EnemyS", "EnemySR"});
    for (const LevelHead& h : level.heads) {
        if (h.tag) carried.insert(*h.tag);
    }
    for (const LevelJunction& j : level.junctions) {
        for (const LevelJunctionHead& h : j.heads) carried.insert(h.tag);
        if (j.kind == "clone3") carried.insert({j.path3[1], j.path3[4]});
    }
    auto check = [&](const std::string& tag, const std::string& field) {
        if (!carried.count(tag)) Refuse(field, EchoQuoted(tag) + " is a stop tag that no head of this level can carry");
    };
    for (size_t i = 0; i < level.heads.size(); ++i) {
        if (!level.heads[i].wayt) continue;
        for (size_t k = 1; k < 3; ++k) check((*level.heads[i].wayt)[k], Index(Join(Index("heads", i), "wayt"), k));
    }
    for (size_t i = 0; i < level.junctions.size(); ++i) {
        const LevelJunction& j = level.junctions[i];
        const std::string jf = Index("junctions", i);
        for (size_t h = 0; h < j.heads.size(); ++h) {
            for (size_t k = 1; k < 3; ++k) check(j.heads[h].wayt[k], Index(Join(Index(Join(jf, "heads"), h), "wayt"), k));
        }
        if (j.kind == "clone3") {
            for (size_t k : {2, 3, 5, 6}) check(j.path3[k], Index(Join(jf, "path3"), k));
        }
    }
}

// Samples between two control points, of a curve or a straight segment: about `spacing`
// apart, at least one. The cap keeps the cast in range whatever the loader let through.
int SegmentSteps(const Vec3& from, const Vec3& to, float spacing) {
    // Rounding up keeps the pieces of a straight segment no longer than the spacing: a distance of
    // 1 at a spacing of 0.3 gives 3.33, so 4 steps of 0.25.
    const float wanted = std::ceil(Distance(from, to) / spacing);
    // Written as a negated comparison so that NaN also ends here. Two equal points have distance 0
    // and still give one step, which keeps the later division by the step count valid.
    if (!(wanted >= 1.0f)) return 1;
    // The cap is one above the limit for a whole path, so a single capped segment is enough to
    // make ReadPath refuse the path.
    return static_cast<int>(std::min(wanted, static_cast<float>(kMaxPathSamples + 1)));
}

// How many samples SamplePath makes, without making them.
size_t SampleCount(const LevelPath& path) {
    const std::vector<Vec3>& c = path.controlPoints;
    size_t total = 0;
    // The remainder closes the loop: the last point is joined to the first. Both samplers take
    // their step count from the same function, so this total matches what they make. A triangle
    // with sides 3, 4 and 5 at a spacing of 0.5 gives 6 + 8 + 10 = 24.
    for (size_t i = 0; i < c.size(); ++i) total += static_cast<size_t>(SegmentSteps(c[i], c[(i + 1) % c.size()], path.spacing));
    return total;
}

// A closed Catmull-Rom curve through the control points, sampled about `spacing` apart.
std::vector<Vec3> SampleSmooth(const std::vector<Vec3>& c, float spacing) {
    const size_t n = c.size();
    std::vector<Vec3> out;
    for (size_t i = 0; i < n; ++i) {
        // The curve runs from p1 to p2, while p0 and p3 shape its direction at the ends. With four
        // points and i = 3 these are c[2], c[3], c[0] and c[1]. Adding n before subtracting 1
        // keeps the unsigned index from wrapping below zero at i = 0.
        const Vec3 p0 = c[(i + n - 1) % n], p1 = c[i], p2 = c[(i + 1) % n], p3 = c[(i + 2) % n];
        const int steps = SegmentSteps(p1, p2, spacing);
        // Stops short of t = 1, because that point is the first sample of the next segment. The
        // loop therefore closes without a doubled sample.
        for (int s = 0; s < steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            const float t2 = t * t, t3 = t2 * t;
            auto axis = [&](float a0, float a1, float a2, float a3) {
                // At t = 0 this is exactly a1, so the curve passes through its control points. For
                // evenly spaced values 0, 1, 2, 3 the square and cubic terms cancel, and t = 0.5
                // gives 0.5 * (2 + 2 * 0.5) = 1.5, halfway between the middle two.
                return 0.5f * (2 * a1 + (-a0 + a2) * t + (2 * a0 - 5 * a1 + 4 * a2 - a3) * t2 + (-a0 + 3 * a1 - 3 * a2 + a3) * t3);
            };
            out.push_back({axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y), axis(p0.z, p1.z, p2.z, p3.z)});
        }
    }
    return out;
}

// A closed loop of straight segments through the control points, each cut into pieces of
// about `spacing`: a line starts from the sample nearest its dot, and with samples this close
// it follows the segment the dot lies on instead of cutting across to a far corner.
std::vector<Vec3> SampleSegments(const std::vector<Vec3>& c, float spacing) {
    const size_t n = c.size();
    std::vector<Vec3> out;
    for (size_t i = 0; i < n; ++i) {
        const Vec3 from = c[i], to = c[(i + 1) % n];
        const int steps = SegmentSteps(from, to, spacing);
        // The end point is left to the next segment, as in the smooth curve. From x = 0 to x = 1
        // at a spacing of 0.25 the samples are 0, 0.25, 0.5 and 0.75.
        for (int s = 0; s < steps; ++s) out.push_back(Lerp(from, to, static_cast<float>(s) / static_cast<float>(steps)));
    }
    return out;
}

// The distance from a point to a closed sampled path, in the plane the lines run in.
float DistanceToPath(Vec2 p, const std::vector<Vec3>& points) {
    // Measures to the segments between samples, not just to the samples, and drops z. An empty
    // list would leave the largest float as the answer.
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec2 a = points[i].Xy(), b = points[(i + 1) % points.size()].Xy();
        const Vec2 ab = b - a;
        const float len2 = Dot(ab, ab);
        // The place on the segment closest to p, as a share of its length. From (0, 0) to (4, 0),
        // the point (2, 1) gives 8 / 16 = 0.5 and distance 1; the point (6, 0) gives 1.5, held at
        // 1, and distance 2. A segment without length counts as its first point, which avoids a
        // division by zero.
        const float t = len2 > 0.0f ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, Length(p - (a + ab * t)));
    }
    return best;
}

// The paths a dot on this spot can send its lines along: the spot's tag and floor choose
// one of `pathft`, a plain spot keeps what its heads run in the scene.
std::set<std::string> PathsFromSpot(const LevelData& level, const LevelSpot& spot) {
    const bool upper = spot.layer == "Floor2";
    std::set<std::string> paths;
    if (spot.tag == "trfloor") {
        paths.insert(level.pathft[1]);
    } else if (spot.tag == "secfloor") {
        // On this tag the upper floor takes entry 0 of pathft and the lower floor entry 2.
        paths.insert(level.pathft[upper ? 0 : 2]);
        if (level.kind == LevelKind::SinglePlacement) {
            // White's tap answers the first floor's mask before the second's, whatever the
            // spot's own floor.
            const int bit = 1 << (upper ? 9 : 8);
            // Adds the path that the masks choose, which may differ from the one above. A Floor2
            // spot whose bit is in floorMask ends up with both entry 0 and entry 2, and being near
            // either is enough.
            if ((level.floorMask & bit) != 0) paths.insert(level.pathft[2]);
            else if ((level.floorMask2 & bit) != 0) paths.insert(level.pathft[0]);
        }
    } else {
        const size_t heads = level.kind == LevelKind::TurnBased ? static_cast<size_t>(4 * level.turns) : 10;
        for (size_t i = 0; i < heads; ++i) {
            const bool overridden = i < level.heads.size() && level.heads[i].wayt;
            // A head with its own wayt counts with that path, and the rest fall back to entry 0 of
            // pathft. Heads past the end of the override list are among those, so the index is
            // tested before the list is read.
            paths.insert(overridden ? (*level.heads[i].wayt)[0] : level.pathft[0]);
        }
    }
    return paths;
}

// A line starts from the path sample nearest its dot: a dot far from every path its lines
// can take would send them across the board before they join the loop.
void CheckSpotsLieOnTheirPaths(const LevelData& level) {
    for (size_t i = 0; i < level.spots.size(); ++i) {
        const LevelSpot& spot = level.spots[i];
        if (spot.tag == "NonPlable") continue;
        float nearest = std::numeric_limits<float>::max();
        std::string nearestName;
        for (const std::string& name : PathsFromSpot(level, spot)) {
            for (const LevelPath& path : level.paths) {
                if (path.name != name) continue;
                const float d = DistanceToPath(spot.position.Xy(), path.points);
                if (d < nearest) {
                    nearest = d;
                    nearestName = name;
                }
            }
        }
        if (nearest > kSpotPathTolerance) {
            char units[32], tolerance[32];
            std::snprintf(units, sizeof units, "%.2f", static_cast<double>(nearest));
            std::snprintf(tolerance, sizeof tolerance, "%.2f", static_cast<double>(kSpotPathTolerance));
            Refuse(Index("spots", i) + ".pos", std::string("lies ") + units + " units from path " + EchoQuoted(nearestName) +
                                                   ", the nearest its lines can take; a spot must lie within " + tolerance +
                                                   " units of it");
        }
    }
}

// One camera size for every turn and mirror of the view; a shape that does not fit the play
// area even at the largest size is refused at its farthest point.
void FitTheView(LevelData& level) {
    const ViewFit fit = FitView(ShapeItems(level), level.cameraSize);
    // The small margin keeps a level that fits exactly from being refused over float rounding.
    if (fit.size > kMaxViewSize + 1e-4f) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "lies outside the play area: at some turn of the view it reaches %.2f units from the centre, and the view shows %.2f",
                      static_cast<double>(fit.reach), static_cast<double>(MaxReach()));
        Refuse(fit.farthest, buf);
    }
    // The size from the file was a request handed to FitView; from here on the level carries the
    // size that came out of the fit.
    level.cameraSize = fit.size;
}

}  // namespace

// The one entry to both samplers, so a caller need not know which kind of path it holds. Either
// way the result is a closed loop whose last sample does not repeat the first.
std::vector<Vec3> SamplePath(const LevelPath& path) {
    return path.smooth ? SampleSmooth(path.controlPoints, path.spacing) : SampleSegments(path.controlPoints, path.spacing);
}

LevelLoad ParseLevel(const std::string& text, const std::string& file) {
    LevelLoad load;
    const json root = ParseJsonText(text);
    if (root.is_discarded()) {
        load.error = LevelError{file, "", "is not valid JSON"};
        return load;
    }
    LevelData level;
    level.file = file;
    try {
        ReadLevel(root, level);
    } catch (const Refusal& r) {
        load.error = LevelError{file, r.field, r.message};
        return load;
    } catch (const std::exception& e) {
        load.error = LevelError{file, "", std::string("cannot be read: ") + e.what()};
        return load;
    }
    level.contentHash = LevelContentHash(root);
    load.level = std::move(level);
    return load;
}

LevelLoad LoadLevelFile(const std::string& path) {
    const FileRead file = ReadSmallFile(path, kMaxLevelFileBytes);
    if (file.status == FileStatus::Ok) return ParseLevel(file.text, path);
    LevelLoad load;
    std::string message = file.why;
    // These endings are added to the reason the file reader gave. Other failures keep that reason
    // as it is, and none of them reaches the parser.
    if (file.status == FileStatus::NotRegular) message += ", not a level file";
    if (file.status == FileStatus::TooLarge) message += ": a level file is a few kilobytes";
    load.error = LevelError{path, "", message};
    return load;
}

LevelSetLoad LoadLevelDir(const std::string& dir) {
    LevelSetLoad set;
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() == ".json") files.push_back(entry.path().string());
    }
    if (ec) {
        set.errors.push_back({dir, "", "cannot be listed: " + ec.message()});
        return set;
    }
    std::sort(files.begin(), files.end());
    std::set<std::string> keys;
    std::set<std::string> scenes;
    for (const std::string& f : files) {
        LevelLoad load = LoadLevelFile(f);
        if (load.error) {
            set.errors.push_back(*load.error);
            continue;
        }
        if (!keys.insert(load.level->key).second) {
            set.errors.push_back({f, "key", EchoQuoted(load.level->key) + " is already the key of another level"});
            continue;
        }
        if (!scenes.insert(load.level->scene).second) {
            set.errors.push_back({f, "scene", EchoQuoted(load.level->scene) + " is already the scene of another level"});
            continue;
        }
        set.levels.push_back(std::move(*load.level));
    }
    return set;
}

}  // namespace lt
