// The layers of docs/architecture.md are the build's own rule: the table of folders there is
// read as it stands, and every #include of every folder of the game, the engine, its front
// ends, the programs and the tools must be one the table allows. A folder may include its own
// files and the folders its "May include" column names; "everything" names every folder
// except where the column says only one file reaches a folder (and through which header);
// SDL and libpng belong to the rows that name SDL2, emscripten to the row that names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace lt {
namespace {

namespace fs = std::filesystem;

// One row of the table.
struct Layer {
    std::string folder;             // "platform/sdl/"
    bool everything = false;        // may include every folder...
    std::set<std::string> allowed;  // ...or these
    // An entry here outranks both fields above: Violations asks it last and lets its answer
    // replace theirs.
    std::map<std::string, std::string> onlyFrom;  // folder -> the one file that may reach it
    // Empty when the row names no header; the one file may then use every header of the folder.
    std::string through;            // the header such a file reaches it by
    bool sdl = false;               // may include SDL and libpng
    bool emscripten = false;
};

// The names between backticks, in the order they stand. The pattern wants at least one character,
// so no name is empty and ReadLayers may call back() on each.
std::vector<std::string> Backticked(const std::string& text) {
    std::vector<std::string> names;
    const std::regex quoted("`([^`]+)`");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[1]);
    }
    return names;
}

// The rows of the table under "## Layers"; an empty list (and the reason) when there is none.
std::vector<Layer> ReadLayers(const fs::path& doc, std::string* error) {
    std::ifstream in(doc);
    if (!in) {
        *error = doc.string() + ": cannot be read";
        return {};
    }
    std::vector<Layer> layers;
    std::string line;
    bool inSection = false;
    const std::regex only("only `([^`]+)` reaches `([^`]+/)`");
    const std::regex through("through its `([^`]+)`");
    while (std::getline(in, line)) {
        // Every second-level heading sets the flag anew, so the section ends at the next one,
        // while a "### " heading leaves it as it was.
        if (line.rfind("## ", 0) == 0) inSection = line == "## Layers";
        // The heading row and the dashes under it do not open with a backtick, so they drop out
        // here.
        if (!inSection || line.rfind("| `", 0) != 0) continue;
        std::vector<std::string> cells;
        // Without its first bar, a row splits into exactly three cells: folder, description, may
        // include. With it, an empty cell would come first and shift the others.
        std::stringstream cellStream(line.substr(1));
        std::string cell;
        while (std::getline(cellStream, cell, '|')) cells.push_back(cell);
        if (cells.size() < 3) continue;
        Layer layer;
        const std::vector<std::string> first = Backticked(cells[0]);
        if (first.empty()) continue;
        layer.folder = first[0];
        const std::string& may = cells[2];
        layer.everything = may.find("everything") != std::string::npos;
        for (const std::string& name : Backticked(may)) {
            // A quoted file name, such as the main.cpp of an "only" clause, has no closing slash
            // and is not a folder.
            if (name.back() == '/') layer.allowed.insert(name);
        }
        // A clause that only main.cpp reaches platform/sdl/ becomes onlyFrom["platform/sdl/"] =
        // "main.cpp". The loop above has put the same folder into allowed too, which changes
        // nothing, since onlyFrom decides.
        for (auto it = std::sregex_iterator(may.begin(), may.end(), only); it != std::sregex_iterator(); ++it) {
            layer.onlyFrom[(*it)[2]] = (*it)[1];
        }
        std::smatch m;
        if (std::regex_search(may, m, through)) layer.through = m[1];
        // A row of "everything" takes in SDL, but emscripten has to be named even there.
        layer.sdl = may.find("SDL2") != std::string::npos || layer.everything;
        layer.emscripten = may.find("emscripten") != std::string::npos;
        layers.push_back(layer);
    }
    if (layers.empty()) *error = doc.string() + ": no table of layers under \"## Layers\"";
    return layers;
}

// The row a path (relative to the root, '/' separated) belongs to: the longest folder.
const Layer* LayerOf(const std::vector<Layer>& layers, const std::string& path) {
    // The result points into the list passed in, so it lives no longer than that list, and
    // Violations can tell two rows apart by address.
    const Layer* best = nullptr;
    for (const Layer& layer : layers) {
        // "platform/sdl/canvas.h" starts with both "platform/" (9 characters) and "platform/sdl/"
        // (13); the longer wins whatever the order of the rows.
        if (path.rfind(layer.folder, 0) == 0 && (best == nullptr || layer.folder.size() > best->folder.size())) {
            best = &layer;
        }
    }
    return best;
}

bool IsSource(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".cpp" || ext == ".h" || ext == ".in";
}

// Every include the table does not allow, as "file:line: ..." lines.
std::vector<std::string> Violations(const fs::path& root, const std::vector<Layer>& layers) {
    std::vector<std::string> found;
    // Group 1 is the opening quote or bracket, group 2 the name. Only blanks may stand before the
    // '#', so an include behind "//" is not counted.
    const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> files;
    for (const Layer& layer : layers) {
        const fs::path dir = root / layer.folder;
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_regular_file() && IsSource(it->path())) {
                files.push_back(fs::relative(it->path(), root).generic_string());
            }
        }
    }
    // The walk of "platform/" goes down into "platform/sdl/", which has a row of its own, so its
    // files are listed twice. unique drops only neighbours and needs the sort, which also fixes
    // the order of the report.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    for (const std::string& file : files) {
        const Layer* from = LayerOf(layers, file);
        if (from == nullptr) continue;
        const std::string name = fs::path(file).filename().string();
        std::ifstream in(root / file);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = m[2];
            const std::string where = file + ":" + std::to_string(number) + ": ";
            if (m[1] == "<") {
                const bool sdl = target.rfind("SDL", 0) == 0 || target == "png.h";
                if (sdl && !from->sdl) found.push_back(where + "includes <" + target + ">, but " + from->folder + " may not include SDL");
                if (target.rfind("emscripten", 0) == 0 && !from->emscripten) {
                    found.push_back(where + "includes <" + target + ">, but " + from->folder + " may not include emscripten");
                }
                continue;
            }
            // The quoted name is looked up as a path from the root, never joined to the including
            // file's folder.
            const Layer* to = LayerOf(layers, target);
            if (to == nullptr || to == from) continue;
            bool allowed = from->everything || from->allowed.count(to->folder) > 0;
            // onlyFrom has the last word, even over "everything". In the planted tree app/main.cpp
            // passes with "platform/sdl/front_end.h" and fails with "platform/sdl/canvas.h";
            // app/other.cpp fails with either. Only the file's name is compared, not its folder.
            if (auto only = from->onlyFrom.find(to->folder); only != from->onlyFrom.end()) {
                allowed = name == only->second && (from->through.empty() || target == to->folder + from->through);
            }
            if (!allowed) found.push_back(where + "includes \"" + target + "\", but " + from->folder + " may not include " + to->folder);
        }
    }
    return found;
}

TEST(LayersTest, EveryIncludeIsOneTheTableOfLayersAllows) {
    const fs::path root = LOOPTRAIL_SOURCE_DIR;
    std::string error;
    const std::vector<Layer> layers = ReadLayers(root / "docs/architecture.md", &error);
    // Needed before the rest: with no rows Violations would walk no folder, find nothing and pass.
    ASSERT_FALSE(layers.empty()) << error;
    // The table names every folder of code.
    for (const char* folder : {"platform/", "platform/sdl/", "platform/web/", "round/", "scoring/", "presentation/",
                               "menus/", "tutorials/", "ads/", "levels/", "app/", "tools/"}) {
        // A missing row changes the check rather than stopping it: files of "platform/sdl/" would
        // be judged by the row of "platform/", and files of "round/" would not be walked at all.
        EXPECT_TRUE(std::any_of(layers.begin(), layers.end(), [&](const Layer& l) { return l.folder == folder; }))
            << "the table has no row for " << folder;
    }
    std::string all;
    for (const std::string& v : Violations(root, layers)) all += v + "\n";
    EXPECT_EQ(all, "");
}

// A small tree of three layers, with the table that orders them.
class PlantedTree : public ::testing::Test {
protected:
    // Starts from an empty folder each time, so a test may call it again to get the tree back. The
    // process id keeps test processes running side by side out of each other's tree.
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("looptrail-layers-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        Write("docs/architecture.md",
              "# Layers\n\n## Layers\n\n| Folder | What | May include |\n|---|---|---|\n"
              "| `platform/` | the engine | the standard library |\n"
              "| `platform/sdl/` | the window | `platform/`; SDL2 |\n"
              "| `scoring/` | scores | `platform/` headers |\n"
              "| `app/` | programs | everything; only `main.cpp` reaches `platform/sdl/`, through its `front_end.h` |\n\n"
              "## Next\n\n| `menus/` | not a layer | everything |\n");
        // "platform/math.h" is not in the tree: Violations reads the names in includes and does
        // not open the files they name.
        Write("platform/engine.h", "#pragma once\n#include <vector>\n#include \"platform/math.h\"\n");
        Write("platform/sdl/front_end.h", "#include <SDL.h>\n#include \"platform/engine.h\"\n");
        Write("platform/sdl/canvas.h", "#include \"platform/sdl/front_end.h\"\n");
        Write("scoring/score.cpp", "#include \"scoring/score.h\"\n#include \"platform/engine.h\"\n");
        Write("app/main.cpp", "#include \"platform/sdl/front_end.h\"\n#include \"scoring/score.h\"\n");
    }
    void TearDown() override { fs::remove_all(root_); }
    void Write(const std::string& file, const std::string& text) {
        fs::create_directories((root_ / file).parent_path());
        // The stream replaces what the file held, and closes at the end of the statement, so the
        // new text is complete before Violations reads it.
        std::ofstream(root_ / file) << text;
    }
    std::vector<std::string> Found() {
        std::string error;
        const std::vector<Layer> layers = ReadLayers(root_ / "docs/architecture.md", &error);
        // Four, not five: the row for menus/ stands under the next heading and must not be read.
        EXPECT_EQ(layers.size(), 4u) << error;
        return Violations(root_, layers);
    }
    fs::path root_;
};

TEST_F(PlantedTree, ATreeThatKeepsItsLayersPasses) { EXPECT_EQ(Found(), std::vector<std::string>{}); }

TEST_F(PlantedTree, AnIncludeTheTableDoesNotAllowIsNamedWithItsFileAndLine) {
    struct Case {
        const char* name;
        const char* file;
        const char* text;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"the engine reaching up into the game", "platform/engine.h", "#pragma once\n\n#include \"scoring/score.h\"\n",
         "platform/engine.h:3: includes \"scoring/score.h\", but platform/ may not include scoring/"},
        {"the game reaching into a front end", "scoring/score.cpp", "#include \"platform/sdl/front_end.h\"\n",
         "scoring/score.cpp:1: includes \"platform/sdl/front_end.h\", but scoring/ may not include platform/sdl/"},
        {"the game including SDL", "scoring/score.cpp", "  #  include <SDL_ttf.h>\n",
         "scoring/score.cpp:1: includes <SDL_ttf.h>, but scoring/ may not include SDL"},
        {"a second program reaching the front end", "app/other.cpp", "#include \"platform/sdl/front_end.h\"\n",
         "app/other.cpp:1: includes \"platform/sdl/front_end.h\", but app/ may not include platform/sdl/"},
        {"the one program passing its header by", "app/main.cpp", "#include \"platform/sdl/canvas.h\"\n",
         "app/main.cpp:1: includes \"platform/sdl/canvas.h\", but app/ may not include platform/sdl/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings back the tree that passes. Otherwise a file planted by an earlier case could
        // still be reported, and the exact comparison below would see more than one line.
        SetUp();
        Write(c.file, c.text);
        EXPECT_EQ(Found(), std::vector<std::string>{c.expected});
    }
}

}  // namespace
}  // namespace lt
