#include "tools/levels/level_tool.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/cli.h"
#include "levels/level_code.h"
#include "levels/level_loader.h"
#include "levels/menu_order.h"
#include "levels/strong_table.h"
#include "platform/files.h"
#include "platform/text.h"
#include "presentation/pictures.h"
#include "tools/levels/advise.h"
#include "tools/levels/balance.h"
#include "tools/levels/contact_sheet.h"
#include "tools/levels/level_check.h"

namespace lt {

using ordered_json = nlohmann::ordered_json;

std::string LevelToolUsage() {
    return "usage: looptrail-levels check FILES... [--order FILE] [--jobs N]\n"
           "       looptrail-levels balance FILES... [--seeds N] [--json FILE] [--order FILE] [--jobs N]\n"
           "       looptrail-levels sheet FILES... -o OUT.png [--order FILE]\n"
           "       looptrail-levels advise FILES... [--jobs N]\n"
           "       looptrail-levels code FILE\n"
           "       looptrail-levels decode CODE -o FILE\n"
           "check: the loader's checks and what a player sees: the play area at every turn and mirror,\n"
           "  spots of one floor two heads apart, no spot, star or junction drawn over another, nothing\n"
           "  under the interface, titles in both languages, the key in the menu order. One line per\n"
           "  problem; exit 1 when there is any.\n"
           "balance: white's wins, draws and losses against the computer over N seeds (200), for random\n"
           "  play and for a strong white, the rounds each needs to complete a level, spots only one side\n"
           "  can use, and the summary per pack of the menu order. A table here, and a JSON file\n"
           "  (balance.json).\n"
           "sheet: a contact sheet of the levels as a PNG, by pack of the menu order.\n"
           "advise: the strong white's answers worked out ahead for every board of a white turn but the\n"
           "  last, written beside each level file as strong/FILE (what the game's hints read).\n"
           "code: the level's code, a short text a player can share, on one line.\n"
           "decode: writes the level file a code holds (refused, and nothing written, when the loader\n"
           "  would refuse the level).\n"
           "The menu order is the one beside the first file (menu-order.txt) unless --order gives one.\n"
           "--jobs N runs N levels at a time (the machine's cores).";
}

namespace {

struct Args {
    std::string command;
    std::vector<std::string> files;
    int seeds = 200;
    int jobs = 0;
    std::string json = "balance.json";
    std::string output;
    std::optional<std::string> order;
};

bool Parse(const std::vector<std::string>& args, Args& a, std::string& error) {
    if (args.empty()) return error = "no command given: check, balance, sheet, advise, code or decode", false;
    a.command = args[0];
    if (a.command != "check" && a.command != "balance" && a.command != "sheet" && a.command != "advise" &&
        a.command != "code" && a.command != "decode") {
        return error = "unknown command " + cli::Quoted(a.command) + ": check, balance, sheet, advise, code or decode", false;
    }
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& s = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return error = s + " needs a value", false;
            out = args[++i];
            return true;
        };
        std::string v;
        int64_t n = 0;
        if (s == "--seeds" && a.command == "balance") {
            if (!value(v) || !cli::ParseWholeNumber(s, v, 1, 100000, n, error)) return false;
            a.seeds = static_cast<int>(n);
        } else if (s == "--json" && a.command == "balance") {
            if (!value(a.json)) return false;
        } else if (s == "--jobs" && a.command != "sheet") {
            if (!value(v) || !cli::ParseWholeNumber(s, v, 1, 64, n, error)) return false;
            a.jobs = static_cast<int>(n);
        } else if ((s == "-o" || s == "--output") && (a.command == "sheet" || a.command == "decode")) {
            if (!value(a.output)) return false;
        } else if (s == "--order" && a.command != "code" && a.command != "decode") {
            std::string o;
            if (!value(o)) return false;
            a.order = o;
        } else if (s.rfind("-", 0) == 0) {
            return error = "unknown option " + cli::Quoted(s) + " for " + a.command, false;
        } else {
            a.files.push_back(s);
        }
    }
    if (a.command == "decode") {
        if (a.files.size() != 1) return error = "decode takes one code", false;
        if (a.output.empty()) return error = "decode needs -o FILE", false;
        return true;
    }
    if (a.files.empty()) return error = "no level files given", false;
    if (a.command == "code" && a.files.size() != 1) return error = "code takes one level file", false;
    if (a.command == "sheet" && a.output.empty()) return error = "sheet needs -o OUT.png", false;
    return true;
}

int Jobs(const Args& a, size_t work) {
    int jobs = a.jobs > 0 ? a.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::max(1, std::min(jobs, static_cast<int>(work)));
}

// Runs `task(i)` for every i below `count` on `jobs` threads, each taking the next one.
void ForEach(size_t count, int jobs, const std::function<void(size_t)>& task) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < jobs; ++t) {
        threads.emplace_back([&] {
            for (size_t i = next++; i < count; i = next++) task(i);
        });
    }
    for (std::thread& t : threads) t.join();
}

struct Order {
    std::vector<std::string> keys;
    std::string file;
    std::map<std::string, int> index;
};

// The menu order: the one asked for, or the one beside the first file.
bool LoadOrder(const Args& a, std::optional<Order>& order, std::string& error) {
    std::string file;
    if (a.order) {
        file = *a.order;
    } else {
        const std::filesystem::path beside = std::filesystem::path(a.files.front()).parent_path() / "menu-order.txt";
        std::error_code ec;
        if (!std::filesystem::is_regular_file(beside, ec)) return true;
        file = beside.string();
    }
    const MenuOrderLoad load = LoadMenuOrder(file);
    if (load.error) return error = *load.error, false;
    Order o;
    o.keys = load.keys;
    o.file = file;
    for (size_t i = 0; i < o.keys.size(); ++i) o.index[o.keys[i]] = static_cast<int>(i);
    order = o;
    return true;
}

struct Loaded {
    std::vector<LevelData> levels;    // in menu order, then the files' order
    std::vector<std::string> problems;
};

Loaded LoadAll(const std::vector<std::string>& files, const std::optional<Order>& order) {
    Loaded out;
    std::set<std::string> keys;
    for (const std::string& f : files) {
        LevelLoad load = LoadLevelFile(f);
        if (load.error) {
            out.problems.push_back(load.error->Line());
            continue;
        }
        if (!keys.insert(load.level->key).second) {
            out.problems.push_back(EscapeControls(f) + ": key: " + EchoQuoted(load.level->key) + " is already the key of another level");
            continue;
        }
        out.levels.push_back(std::move(*load.level));
    }
    if (order) {
        std::stable_sort(out.levels.begin(), out.levels.end(), [&](const LevelData& x, const LevelData& y) {
            const auto ix = order->index.find(x.key), iy = order->index.find(y.key);
            const int a = ix == order->index.end() ? 1 << 20 : ix->second;
            const int b = iy == order->index.end() ? 1 << 20 : iy->second;
            return a < b;
        });
    }
    return out;
}

MenuPlace PlaceOf(const LevelData& level, const std::optional<Order>& order) {
    if (!order) return {};
    const auto it = order->index.find(level.key);
    if (it == order->index.end()) return {};
    return {it->second / kLevelsPerPack, it->second};
}

// --- check ----------------------------------------------------------------------------------

int Check(const Args& a, std::ostream& out, std::ostream& err) {
    std::optional<Order> order;
    std::string error;
    if (!LoadOrder(a, order, error)) {
        err << "looptrail-levels: " << SanitizeUtf8(error) << "\n";
        return 2;
    }
    std::vector<std::vector<CheckProblem>> problems(a.files.size());
    std::vector<std::string> keys(a.files.size());
    ForEach(a.files.size(), Jobs(a, a.files.size()), [&](size_t i) {
        const LevelLoad load = LoadLevelFile(a.files[i]);
        if (load.error) {
            problems[i].push_back({load.error->file, load.error->field, load.error->message});
            return;
        }
        keys[i] = load.level->key;
        problems[i] = CheckLevel(*load.level);
    });
    std::map<std::string, std::string> firstFile;
    size_t count = 0, failing = 0;
    for (size_t i = 0; i < a.files.size(); ++i) {
        if (!keys[i].empty()) {
            if (const auto it = firstFile.find(keys[i]); it != firstFile.end()) {
                problems[i].push_back({a.files[i], "key", EchoQuoted(keys[i]) + " is already the key of " + it->second});
            } else {
                firstFile[keys[i]] = a.files[i];
            }
            if (order && order->index.find(keys[i]) == order->index.end()) {
                problems[i].push_back({a.files[i], "key", EchoQuoted(keys[i]) + " is not in the menu order (" + order->file + ")"});
            }
        }
        for (const CheckProblem& p : problems[i]) err << p.Line() << "\n";
        count += problems[i].size();
        failing += problems[i].empty() ? 0 : 1;
    }
    if (count == 0) {
        out << "checked " << a.files.size() << (a.files.size() == 1 ? " level" : " levels") << ": every one passes\n";
        return 0;
    }
    out << "checked " << a.files.size() << (a.files.size() == 1 ? " level: " : " levels: ") << count << (count == 1 ? " problem" : " problems") << " in "
        << failing << (failing == 1 ? " file" : " files") << "\n";
    return 1;
}

// --- balance --------------------------------------------------------------------------------

std::string Clock(double seconds) {
    const int s = static_cast<int>(seconds + 0.5);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
    return buf;
}

std::string Bar(size_t done, size_t total, int64_t rounds, double elapsed) {
    constexpr int kWidth = 24;
    const int filled = total > 0 ? static_cast<int>(kWidth * done / total) : kWidth;
    std::string line = "balance [" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(kWidth - filled), '-') + "] " + std::to_string(done) + "/" +
                       std::to_string(total) + " levels, " + std::to_string(rounds) + " rounds, " + Clock(elapsed);
    if (done > 0 && done < total) line += ", about " + Clock(elapsed / static_cast<double>(done) * static_cast<double>(total - done)) + " left";
    return line;
}

std::string Cell(double rate) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%5.1f", rate * 100.0);
    return buf;
}

std::string RoundsCell(const std::optional<double>& r) {
    if (!r) return "  never";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%7.1f", *r);
    return buf;
}

std::string Padded(std::string s, size_t width) {
    const size_t n = CodePointCount(s);  // titles are in Turkish too
    if (n < width) s += std::string(width - n, ' ');
    return s;
}

void PrintTable(std::ostream& out, const std::vector<LevelBalance>& results, const std::vector<MenuPlace>& places, int seeds) {
    out << "white against the computer over " << seeds << " seeds, in % of rounds; rounds: expected rounds to complete\n";
    out << "  #  key     title                  kind    | strong  win  draw  loss | random  win  draw  loss | rounds strong  random | notes\n";
    for (size_t i = 0; i < results.size(); ++i) {
        const LevelBalance& b = results[i];
        const std::string number = places[i].index >= 0 ? std::to_string(places[i].index + 1) : "-";
        const std::string kind = b.kind == "single-placement" ? "single" : std::to_string(b.dots) + " dot" + (b.dots == 1 ? " " : "s");
        std::string notes;
        if (!b.whiteOnly.empty()) {
            notes += "only white:";
            for (const auto& s : b.whiteOnly) notes += " " + s;
        }
        if (!b.blackOnly.empty()) {
            notes += std::string(notes.empty() ? "" : "; ") + "only black:";
            for (const auto& s : b.blackOnly) notes += " " + s;
        }
        if (!b.problem.empty()) notes += std::string(notes.empty() ? "" : "; ") + b.problem;
        out << Padded(std::string(number.size() < 3 ? 3 - number.size() : 0, ' ') + number, 3) << "  "
            << Padded(EscapeControls(b.key), 7) << " " << Padded(EscapeControls(b.title), 22) << " " << Padded(kind, 7) << " |       "
            << Cell(b.strong.WinRate()) << " " << Cell(b.strong.DrawRate()) << " " << Cell(b.strong.LossRate())
            << " |       " << Cell(b.random.WinRate()) << " " << Cell(b.random.DrawRate()) << " "
            << Cell(b.random.LossRate()) << " |       " << RoundsCell(b.strongRounds) << " " << RoundsCell(b.randomRounds)
            << " | " << notes << "\n";
    }
}

int Balance(const Args& a, std::ostream& out, std::ostream& err, bool interactive) {
    std::optional<Order> order;
    std::string error;
    if (!LoadOrder(a, order, error)) {
        err << "looptrail-levels: " << SanitizeUtf8(error) << "\n";
        return 2;
    }
    Loaded loaded = LoadAll(a.files, order);
    for (const std::string& p : loaded.problems) err << EscapeControls(p) << "\n";
    const size_t n = loaded.levels.size();
    std::vector<LevelBalance> results(n);
    std::atomic<int64_t> rounds{0};
    std::atomic<size_t> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };

    std::thread reporter([&] {
        std::unique_lock<std::mutex> lock(mutex);
        size_t shown = 0;
        while (done < n) {
            finished.wait_for(lock, std::chrono::milliseconds(250));
            if (interactive) {
                err << "\r" << Bar(done, n, rounds, elapsed()) << "   " << std::flush;
            } else if (done != shown) {
                shown = done;
                err << Bar(done, n, rounds, elapsed()) << "\n" << std::flush;
            }
        }
        if (interactive) err << "\r" << Bar(done, n, rounds, elapsed()) << "   \n" << std::flush;
    });
    // The dearest levels first, so that no thread is left with one at the end: three dots a
    // side weigh the most draws and answers, single-placement levels the most rounds.
    std::vector<size_t> byCost(n);
    for (size_t i = 0; i < n; ++i) byCost[i] = i;
    const auto cost = [&](size_t i) {
        const LevelData& l = loaded.levels[i];
        const int dots = l.kind == LevelKind::TurnBased ? l.turns : 2;
        return dots * 100 + static_cast<int>(l.spots.size());
    };
    std::stable_sort(byCost.begin(), byCost.end(), [&](size_t x, size_t y) { return cost(x) > cost(y); });
    ForEach(n, Jobs(a, n), [&](size_t k) {
        const size_t i = byCost[k];
        results[i] = BalanceLevel(loaded.levels[i], a.seeds, [&] { ++rounds; });
        rounds += results[i].searchRounds;
        std::lock_guard<std::mutex> lock(mutex);
        ++done;
        finished.notify_all();
    });
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished.notify_all();
    }
    reporter.join();

    std::vector<MenuPlace> places;
    for (const LevelData& level : loaded.levels) places.push_back(PlaceOf(level, order));
    PrintTable(out, results, places, a.seeds);
    const BalanceSummary summary = Summarise(results, places);
    for (const std::string& line : summary.lines) out << line << "\n";
    out << "played " << rounds.load() << " rounds in " << Clock(elapsed()) << "\n";

    ordered_json j;
    j["seeds"] = a.seeds;
    if (order) j["menuOrder"] = order->file;
    ordered_json levels = ordered_json::array();
    for (size_t i = 0; i < n; ++i) {
        ordered_json l = BalanceJson(results[i]);
        if (places[i].index >= 0) {
            l["menuIndex"] = places[i].index + 1;
            l["pack"] = places[i].pack + 1;
        }
        levels.push_back(l);
    }
    j["levels"] = levels;
    j["summary"] = summary.json;
    j["rounds"] = rounds.load();
    std::string why;
    if (!WriteFileAtomically(a.json, j.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n", why)) {
        err << "looptrail-levels: cannot write " << SanitizeUtf8(a.json) << ": " << SanitizeUtf8(why) << "\n";
        return 1;
    }
    bool problems = !loaded.problems.empty();
    for (const LevelBalance& b : results) problems = problems || !b.problem.empty();
    return problems ? 1 : 0;
}

// --- sheet ----------------------------------------------------------------------------------

int Sheet(const Args& a, std::ostream& out, std::ostream& err, const PictureWriter& writer) {
    if (!writer) {
        err << "looptrail-levels: this build has no drawing (it was built without the SDL front end)\n";
        return 1;
    }
    std::optional<Order> order;
    std::string error;
    if (!LoadOrder(a, order, error)) {
        err << "looptrail-levels: " << SanitizeUtf8(error) << "\n";
        return 2;
    }
    const Loaded loaded = LoadAll(a.files, order);
    for (const std::string& p : loaded.problems) err << EscapeControls(p) << "\n";
    std::vector<SheetGroup> groups;
    for (const LevelData& level : loaded.levels) {
        const MenuPlace place = PlaceOf(level, order);
        const std::string heading = !order ? "" : place.pack < 0 ? "not in the menu order" : "pack " + std::to_string(place.pack + 1);
        if (groups.empty() || groups.back().heading != heading) groups.push_back({heading, {}});
        groups.back().levels.push_back(&level);
    }
    const Vec2 size = ContactSheetSize(groups);
    if (!writer(size, [&](Canvas& canvas) { DrawContactSheet(canvas, groups); }, a.output, error)) {
        err << "looptrail-levels: " << SanitizeUtf8(error) << "\n";
        return 1;
    }
    out << "wrote " << a.output << ": " << loaded.levels.size() << " levels\n";
    return loaded.problems.empty() ? 0 : 1;
}

// Every level's table of the strong white's answers, written beside its file.
int Advise(const Args& a, std::ostream& out, std::ostream& err) {
    std::vector<LevelData> levels;
    int status = 0;
    for (const std::string& file : a.files) {
        LevelLoad load = LoadLevelFile(file);
        if (load.error) {
            err << "looptrail-levels: " << SanitizeUtf8(load.error->Line()) << "\n";
            status = 1;
            continue;
        }
        levels.push_back(std::move(*load.level));
    }
    std::mutex mutex;
    ForEach(levels.size(), Jobs(a, levels.size()), [&](size_t i) {
        const auto start = std::chrono::steady_clock::now();
        const StrongTable table = WorkOutStrongTable(levels[i]);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::string path = StrongTablePath(levels[i].file);
        std::string why;
        const bool written = WriteFileAtomically(path, StrongTableText(table), why);
        std::lock_guard<std::mutex> lock(mutex);
        if (!written) {
            err << "looptrail-levels: " << SanitizeUtf8(path) << ": " << SanitizeUtf8(why) << "\n";
            status = 1;
            return;
        }
        char line[160];
        std::snprintf(line, sizeof line, "%s: %zu boards, %.1f s", path.c_str(), table.answers.size(), seconds);
        out << SanitizeUtf8(line) << "\n";
    });
    return status;
}

int Code(const Args& a, std::ostream& out, std::ostream& err) {
    const std::string& file = a.files[0];
    const FileRead read = ReadSmallFile(file, kMaxLevelFileBytes);
    if (read.status != FileStatus::Ok) {
        err << "looptrail-levels: " << SanitizeUtf8(file + ": " + read.why) << "\n";
        return 1;
    }
    const LevelCodeMade made = MakeLevelCode(read.text, file);
    if (!made.error.empty()) {
        err << "looptrail-levels: " << SanitizeUtf8(made.error) << "\n";
        return 1;
    }
    out << made.code << "\n";
    return 0;
}

int Decode(const Args& a, std::ostream& out, std::ostream& err) {
    const LevelCodeRead read = ReadLevelCode(a.files[0]);
    if (read.load.error) {
        err << "looptrail-levels: " << read.load.error->Line() << "\n";
        return 1;
    }
    std::string why;
    if (!WriteFileAtomically(a.output, read.text, why)) {
        err << "looptrail-levels: " << SanitizeUtf8(a.output + ": " + why) << "\n";
        return 1;
    }
    out << "wrote " << SanitizeUtf8(a.output) << " (level " << SanitizeUtf8(read.load.level->key) << ")\n";
    return 0;
}

}  // namespace

int RunLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const PictureWriter& writer) {
    Args a;
    std::string error;
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        out << LevelToolUsage() << "\n";
        return 0;
    }
    if (!Parse(args, a, error)) {
        err << "looptrail-levels: " << SanitizeUtf8(error) << " (see --help)\n";
        return 2;
    }
    if (a.command == "code") return Code(a, out, err);
    if (a.command == "decode") return Decode(a, out, err);
    // The interface check and the sheet draw the level screen's pictures.
    RegisterGamePictures();
    if (a.command == "check") return Check(a, out, err);
    if (a.command == "balance") return Balance(a, out, err, &err == &std::cerr && isatty(2) != 0);
    if (a.command == "advise") return Advise(a, out, err);
    return Sheet(a, out, err, writer);
}

}  // namespace lt
