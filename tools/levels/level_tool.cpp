/*
 * Command-line tool that checks level files, measures their balance, draws contact sheets, works
 * out strong-white tables, lists one-dot replies and turns level files into codes and back.
 * RunLevelTool parses the arguments into one Args value and hands it to the function of the chosen
 * command, whose return value is the exit status: 0 for success, 1 for a problem with levels or
 * output, 2 for bad arguments or an unusable order or reuse file. Work that can be split goes
 * through ForEach, where tasks fill slots of vectors sized beforehand and the results are merged
 * or printed afterwards in a fixed order. Balance is the longest path: load, reuse, prepare, cut
 * into pieces, play, merge in seed order, finish, then print and write JSON.
 */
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
#include <tuple>
#include <memory>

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
#include "levels/board_figures.h"
#include "levels/exact_play.h"
#include "tools/levels/contact_sheet.h"
#include "levels/level_check.h"

namespace lt {

using ordered_json = nlohmann::ordered_json;

// The options and defaults told here (200 seeds, balance.json, menu-order.txt) are set separately
// in Parse, Args and LoadOrder, so a change to one has to be made in both places.
std::string LevelToolUsage() {
    return "usage: looptrail-levels check FILES... [--order FILE] [--jobs N]\n"
           "       looptrail-levels balance FILES... [--seeds N] [--json FILE] [--reuse FILE] [--order FILE] [--jobs N]\n"
           "       looptrail-levels sheet FILES... -o OUT.png [--order FILE]\n"
           "       looptrail-levels advise FILES... [--jobs N]\n"
           "       looptrail-levels replies FILES... [--jobs N]\n"
           "       looptrail-levels code FILE\n"
           "       looptrail-levels decode CODE -o FILE\n"
           "check: the loader's checks and what a player sees: the play area at every turn and mirror,\n"
           "  spots of one floor two heads apart, no spot, star or junction drawn over another, nothing\n"
           "  under the interface, titles in both languages, the key in the menu order. One line per\n"
           "  problem; exit 1 when there is any.\n"
           "balance: every bar a level is held to: the strong white over N seeds (200), what a random\n"
           "  white and the best fixed order of spots can expect (exactly, from every end state), the\n"
           "  replies on one-dot levels, the spots' spacing on the screen, the nearest other board; then\n"
           "  the level set's figures per pack. A table here, a JSON file (balance.json); exit 1 on any\n"
           "  miss. --reuse FILE takes the results of an earlier run for the levels unchanged since it\n"
           "  (same file, same strong white) and plays only the others.\n"
           "sheet: a contact sheet of the levels as a PNG, by pack of the menu order.\n"
           "advise: the strong white's answers worked out ahead for every board of a white turn but the\n"
           "  last, written beside each level file as strong/FILE (what the game's hints read).\n"
           "replies: on a level of one dot a side, every round of two dots: each takeable spot as the\n"
           "  computer's first dot (drawn: whether its first draw can take it), each other one as white's\n"
           "  reply, the result and white's share minus black's; one tab-separated line a round.\n"
           "code: the level's code, a short text a player can share, on one line.\n"
           "decode: writes the level file a code holds (refused, and nothing written, when the loader\n"
           "  would refuse the level).\n"
           "The menu order is the one beside the first file (menu-order.txt) unless --order gives one.\n"
           "--jobs N runs N levels at a time (the machine's cores).";
}

namespace {

// What Parse fills in. A field keeps its default when its option is absent: jobs 0 means one
// thread per core (see Jobs), an empty reuse means no earlier run, and an unset order means
// looking beside the first file. For decode, files holds the code itself and not a path.
struct Args {
    std::string command;
    std::vector<std::string> files;
    int seeds = 200;
    int jobs = 0;
    std::string json = "balance.json";
    std::string reuse;
    std::string output;
    std::optional<std::string> order;
};

// The failing returns use the comma operator: the message is assigned to error first, then false
// is what the function returns. On success the number of positional arguments and any required
// output fit the command, which the command functions rely on when they read files[0] or
// files.front().
bool Parse(const std::vector<std::string>& args, Args& a, std::string& error) {
    if (args.empty()) return error = "no command given: check, balance, sheet, advise, replies, code or decode", false;
    a.command = args[0];
    if (a.command != "check" && a.command != "balance" && a.command != "sheet" && a.command != "advise" &&
        a.command != "replies" && a.command != "code" && a.command != "decode") {
        return error = "unknown command " + cli::Quoted(a.command) + ": check, balance, sheet, advise, replies, code or decode", false;
    }
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& s = args[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read it
        // again as a file. It is taken as it stands, even when it begins with a dash.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return error = s + " needs a value", false;
            out = args[++i];
            return true;
        };
        std::string v;
        int64_t n = 0;
        // Each option is matched together with the commands that accept it. An option given to
        // another command, such as --jobs with sheet, falls through to the "unknown option" branch
        // instead of being silently ignored.
        if (s == "--seeds" && a.command == "balance") {
            if (!value(v) || !cli::ParseWholeNumber(s, v, 1, 100000, n, error)) return false;
            a.seeds = static_cast<int>(n);
        } else if (s == "--json" && a.command == "balance") {
            if (!value(a.json)) return false;
        } else if (s == "--reuse" && a.command == "balance") {
            if (!value(a.reuse)) return false;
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
    // Decode is settled first because its one positional argument is a code, so the messages about
    // level files below would mislead.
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

// Never more threads than pieces of work, and never fewer than one: --jobs 8 with 3 files gives 3,
// and no work at all still gives 1. The inner max is needed because hardware_concurrency may
// return 0 when the count is unknown.
int Jobs(const Args& a, size_t work) {
    int jobs = a.jobs > 0 ? a.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::max(1, std::min(jobs, static_cast<int>(work)));
}

// Runs `task(i)` for every i below `count` on `jobs` threads, each taking the next one.
void ForEach(size_t count, int jobs, const std::function<void(size_t)>& task) {
    // The shared counter hands out each index exactly once, so a thread that drew short tasks
    // simply takes more of them. Tasks run in no fixed order and at the same time: a task may
    // write its own slot freely, but anything shared needs a lock or an atomic. An exception must
    // not leave a task, since std::thread would end the program.
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < jobs; ++t) {
        threads.emplace_back([&] {
            for (size_t i = next++; i < count; i = next++) task(i);
        });
    }
    for (std::thread& t : threads) t.join();
}

// A loaded menu order. The index maps a level's key to its position counted from 0, for sorting
// and for PlaceOf; the file name is kept for messages and for the JSON.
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
        // A bare file name has an empty parent path, so the order is then looked for in the
        // current directory.
        const std::filesystem::path beside = std::filesystem::path(a.files.front()).parent_path() / "menu-order.txt";
        std::error_code ec;
        // No file beside the levels is not an error: order stays unset, and callers then skip the
        // menu check, the sorting and the pack numbers. A file named with --order gets no such
        // leniency, as it goes straight to LoadMenuOrder and its error is returned.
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

// The levels that loaded and have distinct keys, with one line of text for each file left out.
// Callers go on with the good levels and let the problems decide the exit status.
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
        // The first file with a key keeps it and later ones are refused. Balance depends on this
        // when it matches earlier results to levels by key.
        if (!keys.insert(load.level->key).second) {
            out.problems.push_back(EscapeControls(f) + ": key: " + EchoQuoted(load.level->key) + " is already the key of another level");
            continue;
        }
        out.levels.push_back(std::move(*load.level));
    }
    if (order) {
        // Levels missing from the order get 1 << 20 (1048576) as their position, which puts them
        // after the listed ones. They all compare equal, so the stable sort leaves them in the
        // order the files were given.
        std::stable_sort(out.levels.begin(), out.levels.end(), [&](const LevelData& x, const LevelData& y) {
            const auto ix = order->index.find(x.key), iy = order->index.find(y.key);
            const int a = ix == order->index.end() ? 1 << 20 : ix->second;
            const int b = iy == order->index.end() ? 1 << 20 : iy->second;
            return a < b;
        });
    }
    return out;
}

// Pack and position both count from 0, the pack by whole-number division. A default MenuPlace
// stands for "no place": callers recognise it by a negative pack or index, and add 1 before
// showing either number.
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
    // One slot per file, so the threads need no lock and the problems come out in the order of the
    // arguments, whichever file finishes first.
    std::vector<std::vector<CheckProblem>> problems(a.files.size());
    std::vector<std::string> keys(a.files.size());
    ForEach(a.files.size(), Jobs(a, a.files.size()), [&](size_t i) {
        const LevelLoad load = LoadLevelFile(a.files[i]);
        // A file that does not load is reported as a problem like any other. Its key stays empty,
        // which keeps it out of the duplicate and menu order tests below.
        if (load.error) {
            problems[i].push_back({load.error->file, load.error->field, load.error->message});
            return;
        }
        keys[i] = load.level->key;
        problems[i] = CheckLevel(*load.level);
    });
    // Duplicate keys are looked for after the threads have ended, since that compares files with
    // one another. The first file with a key is remembered and never replaced: if A, B and C share
    // one, B and C are both reported against A.
    std::map<std::string, std::string> firstFile;
    size_t count = 0, failing = 0;
    for (size_t i = 0; i < a.files.size(); ++i) {
        if (!keys[i].empty()) {
            if (const auto it = firstFile.find(keys[i]); it != firstFile.end()) {
                problems[i].push_back({a.files[i], "key", EchoQuoted(keys[i]) + " is already the key of " + it->second});
            } else {
                firstFile[keys[i]] = a.files[i];
            }
            // Only tested when an order was found or asked for; without one a level cannot be
            // missing from it.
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
    // Whole-number division rounds down, so the bar is full only when all pieces are done: 30 of
    // 120 fills 24 * 30 / 120 = 6 places. With no pieces at all it counts as full, which also
    // avoids dividing by zero.
    const int filled = total > 0 ? static_cast<int>(kWidth * done / total) : kWidth;
    std::string line = "balance [" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(kWidth - filled), '-') + "] " + std::to_string(done) + "/" +
                       std::to_string(total) + " pieces, " + std::to_string(rounds) + " rounds, " + Clock(elapsed);
    // Assumes the pieces still to come take as long as the average so far: 30 of 120 done in 60
    // seconds gives 60 / 30 * 90 = 180, shown as 3:00. It is left out before the first piece, when
    // there is no average, and after the last.
    if (done > 0 && done < total) line += ", about " + Clock(elapsed / static_cast<double>(done) * static_cast<double>(total - done)) + " left";
    return line;
}

std::string Cell(double rate) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%5.1f", rate * 100.0);
    return buf;
}

// No value prints as "never", padded to the same seven characters that a number takes.
std::string RoundsCell(const std::optional<double>& r) {
    if (!r) return "  never";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%7.1f", *r);
    return buf;
}

// Counts code points instead of bytes, because a letter outside ASCII takes several bytes in UTF-8
// and byte counting would pad such titles too little. Longer text is left whole, so it pushes its
// row to the right instead of being cut.
std::string Padded(std::string s, size_t width) {
    const size_t n = CodePointCount(s);  // titles are in Turkish too
    if (n < width) s += std::string(width - n, ' ');
    return s;
}

// The table of every bar, one level a line.
void PrintTable(std::ostream& out, const std::vector<LevelBalance>& results, const std::vector<MenuPlace>& places, int seeds) {
    out << "strong: the strong white over " << seeds << " seeds; random: a white tapping at random, exactly; fixed: the best\n"
           "fixed order of spots, exactly; replies: the computer's first choices answered otherwise than with the commonest\n"
           "reply / choices (one dot a side); gap: the closest spot centres on the screen; near: the nearest other board\n";
    out << "  #  key     title                  kind    | strong win draw | random win draw | fixed | replies | gap px | circle | near        | rounds | notes\n";
    // The places run parallel to the results: places[i] belongs to results[i]. Balance builds both
    // from the same list of levels.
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
        if (!b.hopeless.empty()) {
            notes += std::string(notes.empty() ? "" : "; ") + "no reply to:";
            for (const auto& s : b.hopeless) notes += " " + s;
        }
        if (!b.problem.empty()) notes += std::string(notes.empty() ? "" : "; ") + b.problem;
        // The dash stands for a level with no recorded first choices and is seven characters wide
        // like the figures that replace it: 3 off the commonest out of 12 prints as "  3/12 ".
        char replies[16] = "    -  ";
        if (!b.blackChoices.empty()) std::snprintf(replies, sizeof replies, "%3d/%-3zu", b.RepliesOffTheCommonest(), b.blackChoices.size());
        char gap[16], near[40];
        std::snprintf(gap, sizeof gap, "%6.0f", b.spotGap);
        std::snprintf(near, sizeof near, "%5.2f %-6s", b.nearest, b.nearestKey.c_str());
        out << Padded(std::string(number.size() < 3 ? 3 - number.size() : 0, ' ') + number, 3) << "  "
            << Padded(EscapeControls(b.key), 7) << " " << Padded(EscapeControls(b.title), 22) << " " << Padded(kind, 7) << " |     "
            << Cell(b.strong.WinRate()) << " " << Cell(b.strong.DrawRate()) << " |      " << Cell(b.randomWin) << " "
            << Cell(b.randomDraw) << " | " << Cell(b.fixedWin) << " | " << replies << " | " << gap << " | "
            << (b.circle ? "yes   " : "no    ") << " | " << near << " | " << RoundsCell(b.strongRounds) << " | " << notes << "\n";
    }
}

// One piece of a balance run: the end states of a level under a range of its leaves, or a
// range of its seeds for the strong white. The dearest pieces go first.
struct Piece {
    // Both kinds share the two bounds but read them differently: leaves count from 0 and stop
    // before last, while seeds count from 1 and include last.
    size_t level = 0;
    bool strong = false;
    size_t first = 0, last = 0;  // leaves [first, last) or seeds [first, last]
    double cost = 0.0;           // rounds it will play, about
};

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
    // The real work is the pieces, which are not cut yet, so the thread limit is guessed at eight
    // per level. Limiting by the number of levels would leave cores idle when only one or two are
    // balanced.
    const int jobs = Jobs(a, std::max<size_t>(n, 1) * 8);
    // Counted from callbacks on several threads at once, so it has to be atomic. It feeds the
    // progress line, the closing line and the JSON.
    std::atomic<int64_t> rounds{0};
    std::atomic<size_t> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };

    // Results of an earlier run for levels that have not changed since, with the same strong
    // white and seeds.
    std::vector<int> reused(n, 0);
    if (!a.reuse.empty()) {
        // Reads at most 64 MiB. A file that cannot be read stops the run with status 2, while one
        // that reads but does not fit this run only brings a message, and every level is played.
        const FileRead read = ReadSmallFile(a.reuse, 64u << 20);
        if (read.status != FileStatus::Ok) {
            err << "looptrail-levels: cannot read " << SanitizeUtf8(a.reuse) << ": " << SanitizeUtf8(read.why) << "\n";
            return 2;
        }
        // With exceptions turned off, text that is not valid JSON gives a discarded value. That is
        // not an object, so the test below turns it down along with results from another strong
        // white or another seed count.
        const ordered_json old = ordered_json::parse(read.text, nullptr, false);
        if (!old.is_object() || old.value("strongPlayerVersion", "") != StrongPlayerVersion() || old.value("seeds", 0) != a.seeds ||
            !old.contains("levels")) {
            err << "looptrail-levels: " << SanitizeUtf8(a.reuse) << ": of another strong white or other seeds; every level is played\n";
        } else {
            for (const auto& l : old.at("levels")) {
                std::string why2;
                std::optional<LevelBalance> b = BalanceFromJson(l, why2);
                // An entry that cannot be read back is passed over, and its level is simply played
                // again.
                if (!b) continue;
                for (size_t i = 0; i < n; ++i) {
                    // The key finds the level and the fingerprint shows that its file is
                    // unchanged. Both are needed, since an edited level usually keeps its key.
                    if (loaded.levels[i].key == b->key && LevelFingerprint(loaded.levels[i].file) == b->fingerprint) {
                        // The earlier run may have been given another path to the same level, so
                        // the result takes the present one.
                        b->file = loaded.levels[i].file;
                        results[i] = *b;
                        reused[i] = 1;
                    }
                }
            }
        }
    }

    // Every level's end states, to be played once each, and its board's figures.
    std::vector<std::unique_ptr<EndStates>> ends(n);
    std::vector<std::vector<std::vector<int>>> leaves(n);
    // Ints and not bools, because threads write neighbouring elements at the same time:
    // vector<bool> packs its elements into shared bytes, which would make those writes a data
    // race.
    std::vector<int> tabled(n, 0);
    ForEach(n, jobs, [&](size_t i) {
        // A reused level keeps a null entry in ends and no leaves, so each later step that touches
        // ends has to skip it too.
        if (reused[i]) return;
        ends[i] = std::make_unique<EndStates>(loaded.levels[i]);
        leaves[i] = ends[i]->LeavesUnder(0, ends[i]->Choices());
        BoardFigures(loaded.levels[i], results[i]);
        tabled[i] = LoadStrongTable(loaded.levels[i]).table ? 1 : 0;
    });
    // The nearest other board of each level.
    ForEach(n, jobs, [&](size_t i) {
        // Worked out even for reused levels, because the nearest board depends on which other
        // levels are in this run. The search starts from 1.0 and takes only smaller distances, so
        // a level with no board nearer than that keeps 1.0 and an empty key, as does a level
        // balanced alone. On a tie the earlier level stays.
        double nearest = 1.0;
        std::string key;
        for (size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            const double d = BoardDistance(loaded.levels[i], loaded.levels[j], nearest);
            if (d < nearest) {
                nearest = d;
                key = loaded.levels[j].key;
            }
        }
        results[i].nearest = nearest;
        results[i].nearestKey = key;
    });

    // The pieces: end states in chunks of about a thousand rounds; the strong white's seeds
    // in chunks of 25 when the level's table answers all but its last turns (else in one
    // piece, so that its search is made once).
    constexpr size_t kLeavesAPiece = 1000;
    constexpr int kSeedsAPiece = 25;
    std::vector<Piece> pieces;
    for (size_t i = 0; i < n; ++i) {
        if (reused[i]) continue;
        // The last chunk takes what is left: 2500 leaves make [0, 1000), [1000, 2000) and [2000,
        // 2500).
        for (size_t first = 0; first < leaves[i].size(); first += kLeavesAPiece) {
            const size_t last = std::min(leaves[i].size(), first + kLeavesAPiece);
            pieces.push_back({i, false, first, last, static_cast<double>(last - first)});
        }
        // With a table, 200 seeds make eight pieces: 1 to 25, 26 to 50, and so on to 176 to 200.
        // Without one, the chunk is the whole count and the loop runs once.
        const int chunk = tabled[i] ? kSeedsAPiece : a.seeds;
        // The cost is a rough guess used only for sorting, so an error in it costs time and not
        // correctness. On a level of 20 spots a seed counts as 21, so 25 seeds with a table cost
        // 525; without a table, 200 seeds and 8000 leaves cost 4200 + 2000 = 6200.
        const double perSeed = 1.0 + static_cast<double>(loaded.levels[i].spots.size());
        for (int first = 1; first <= a.seeds; first += chunk) {
            const int last = std::min(a.seeds, first + chunk - 1);
            const double search = tabled[i] ? 0.0 : static_cast<double>(leaves[i].size()) / 4.0;
            pieces.push_back({i, true, static_cast<size_t>(first), static_cast<size_t>(last),
                              perSeed * static_cast<double>(last - first + 1) + search});
        }
    }
    // A long piece begun last would keep one thread busy while the others had nothing left to
    // take. The order does not reach the results, which are put back in seed order after the run.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& x, const Piece& y) { return x.cost > y.cost; });
    std::vector<size_t> left(n, 0);
    for (const Piece& p : pieces) ++left[p.level];
    const size_t total = pieces.size();

    // While the pieces are played this thread alone writes to err, so progress lines cannot mix
    // with other output. It holds the mutex except while waiting, and has to be joined before the
    // vectors and counters it refers to go away.
    std::thread reporter([&] {
        std::unique_lock<std::mutex> lock(mutex);
        size_t shown = 0;
        while (done < total) {
            // Wakes when a piece ends, or after a quarter of a second at most, so the clock and
            // the round count keep moving during a long piece.
            finished.wait_for(lock, std::chrono::milliseconds(250));
            if (interactive) {
                err << "\r" << Bar(done, total, rounds, elapsed()) << "   " << std::flush;
            } else if (done * 20 / std::max<size_t>(total, 1) != shown) {
                // Away from a terminal a line is written only when another twentieth of the pieces
                // is done, which keeps a log to about twenty lines.
                shown = done * 20 / std::max<size_t>(total, 1);
                err << Bar(done, total, rounds, elapsed()) << "\n" << std::flush;
            }
        }
        if (interactive) err << "\r" << Bar(done, total, rounds, elapsed()) << "   \n" << std::flush;
    });
    // One slot per piece: a thread stores its results here and leaves the shared level results
    // alone until the merge.
    std::vector<std::vector<std::pair<std::string, Outcome>>> played(pieces.size());
    std::vector<StrongRun> strongRuns(pieces.size());
    ForEach(pieces.size(), jobs, [&](size_t k) {
        const Piece& p = pieces[k];
        const LevelData& level = loaded.levels[p.level];
        if (p.strong) {
            // The callback counts rounds as they are played, so the progress line moves within a
            // piece. The rounds spent on the search are reported by the run and added once it
            // ends.
            strongRuns[k] = PlayStrong(level, static_cast<int>(p.first), static_cast<int>(p.last), [&] { ++rounds; });
            rounds += strongRuns[k].searchRounds;
        } else {
            const std::vector<std::vector<int>> some(leaves[p.level].begin() + static_cast<std::ptrdiff_t>(p.first),
                                                     leaves[p.level].begin() + static_cast<std::ptrdiff_t>(p.last));
            // Several pieces of one level can be here at once with the same EndStates object, so
            // Play has to stay callable from many threads together. Changing the object is left to
            // Add, which runs on one thread after the join.
            played[k] = ends[p.level]->Play(some, [&] { ++rounds; });
        }
        // The count goes up under the mutex so that it cannot change between the reporter's test
        // of it and its wait, where the wake-up would be missed.
        std::lock_guard<std::mutex> lock(mutex);
        ++done;
        finished.notify_all();
    });
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished.notify_all();
    }
    reporter.join();
    // The strong white's seeds in order, the end states merged; then what follows from them.
    std::vector<size_t> bySeed(pieces.size());
    for (size_t k = 0; k < pieces.size(); ++k) bySeed[k] = k;
    std::sort(bySeed.begin(), bySeed.end(), [&](size_t x, size_t y) {
        return std::tie(pieces[x].level, pieces[x].first) < std::tie(pieces[y].level, pieces[y].first);
    });
    // Merging by level and then by first seed gives AddStrong the seeds in rising order, so
    // neither the thread count nor the timing affects the order in which results are added.
    for (size_t k : bySeed) {
        const Piece& p = pieces[k];
        if (p.strong) {
            AddStrong(results[p.level], strongRuns[k]);
        } else {
            ends[p.level]->Add(played[k]);
        }
    }
    // Can only run now that all the end states of a level have been added. Reused levels already
    // hold their finished figures and have no EndStates to read.
    ForEach(n, jobs, [&](size_t i) {
        if (reused[i]) return;
        ExactFigures(loaded.levels[i], *ends[i], results[i]);
        Finish(results[i]);
    });

    std::vector<MenuPlace> places;
    for (const LevelData& level : loaded.levels) places.push_back(PlaceOf(level, order));
    PrintTable(out, results, places, a.seeds);
    const BalanceSummary summary = Summarise(results, places);
    for (const std::string& line : summary.lines) out << line << "\n";
    out << "played " << rounds.load() << " rounds in " << Clock(elapsed()) << " on " << jobs << (jobs == 1 ? " thread" : " threads")
        << (summary.targetsMet ? "; every bar met\n" : "; " + std::to_string(summary.failures.size()) + " bars missed\n");

    ordered_json j;
    // The next run's --reuse compares the seeds and the strong white's version with its own before
    // it trusts any entry under "levels", so these names have to match the ones read above.
    j["seeds"] = a.seeds;
    j["strongPlayerVersion"] = StrongPlayerVersion();
    if (order) j["menuOrder"] = std::filesystem::path(order->file).filename().string();
    ordered_json levels = ordered_json::array();
    for (size_t i = 0; i < n; ++i) {
        ordered_json l = BalanceJson(results[i]);
        // Written counting from 1, as in the table. A level outside the menu order gets neither
        // field.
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
    // The replace handler puts a substitute character in place of invalid UTF-8, where dump would
    // by default throw and lose the whole run's results.
    if (!WriteFileAtomically(a.json, j.dump(1, ' ', false, ordered_json::error_handler_t::replace) + "\n", why)) {
        err << "looptrail-levels: cannot write " << SanitizeUtf8(a.json) << ": " << SanitizeUtf8(why) << "\n";
        return 1;
    }
    // The table and the JSON are produced either way. The status is 1 when a file was left out,
    // when a bar was missed or when a level's result carries a problem.
    bool problems = !loaded.problems.empty() || !summary.targetsMet;
    for (const LevelBalance& b : results) problems = problems || !b.problem.empty();
    return problems ? 1 : 0;
}

// --- sheet ----------------------------------------------------------------------------------

int Sheet(const Args& a, std::ostream& out, std::ostream& err, const PictureWriter& writer) {
    // The writer is passed in by the caller and may be empty, so it is tested before any file is
    // read.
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
        // A new group starts whenever the heading changes. That yields one group per pack only
        // because LoadAll has already sorted the levels by menu order, with the unlisted ones
        // last. Without an order every heading is empty and all levels share one group.
        if (groups.empty() || groups.back().heading != heading) groups.push_back({heading, {}});
        // The groups hold pointers into loaded.levels, so that vector must stay alive and
        // unchanged until the sheet is drawn.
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
    // Files that fail to load are reported and left out, and the others are still worked out. The
    // status remembers the failure.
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
    // Guards out, err and status, which all threads share. The working out and the writing of the
    // file happen before the lock is taken, so the threads wait for each other only to print.
    // Lines appear in the order the levels finish.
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

// Every round of a level of one dot a side, by black's first dot and white's reply: what a
// level's maker reads to see which reply beats which first choice, and by how much.
int Replies(const Args& a, std::ostream& out, std::ostream& err) {
    int status = 0;
    bool header = false;
    for (const std::string& file : a.files) {
        LevelLoad load = LoadLevelFile(file);
        if (load.error) {
            err << "looptrail-levels: " << SanitizeUtf8(load.error->Line()) << "\n";
            status = 1;
            continue;
        }
        const LevelData& level = *load.level;
        // The rounds below give each side exactly one spot, so any other kind of level is refused
        // and the next file is tried.
        if (level.kind != LevelKind::TurnBased || level.turns != 1) {
            err << "looptrail-levels: " << SanitizeUtf8(file) << ": turns: replies are for levels of one dot a side\n";
            status = 1;
            continue;
        }
        std::vector<std::string> takeable;
        // Spots tagged "NonPlable" cannot be taken, so they appear neither as a first dot nor as a
        // reply.
        for (const LevelSpot& s : level.spots) {
            if (s.tag != "NonPlable") takeable.push_back(s.name);
        }
        // The computer's first draw is taken to reach the first blRand candidates. The smaller of
        // the two numbers keeps the iterator inside the list: with 5 candidates, a blRand of 3
        // marks the first three and one of 8 marks all five.
        const size_t reach = std::min(static_cast<size_t>(level.blRand), level.candidates.size());
        const std::set<std::string> drawn(level.candidates.begin(), level.candidates.begin() + static_cast<std::ptrdiff_t>(reach));
        // Ordered pairs without a spot against itself: 4 takeable spots give 4 * 3 = 12 rounds,
        // grouped by black's dot.
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const std::string& b : takeable) {
            for (const std::string& w : takeable) {
                if (w != b) pairs.emplace_back(b, w);
            }
        }
        // Rounds are played in parallel but stored by pair, so the rows keep the order of the
        // pairs.
        std::vector<RoundOutcome> rounds(pairs.size());
        ForEach(pairs.size(), Jobs(a, pairs.size()), [&](size_t i) { rounds[i] = PlayGiven(level, {pairs[i].first}, {pairs[i].second}); });
        // Printed once, before the first level that can be listed, so the tables of several files
        // read as one. If every file is refused there is no output but the messages.
        if (!header) out << "level\tblack\tdrawn\twhite\tresult\tmargin\n";
        header = true;
        for (size_t i = 0; i < pairs.size(); ++i) {
            const RoundOutcome& r = rounds[i];
            // A round without a result still gets its row, with the error in the result column,
            // and makes the command return 1.
            if (r.result == Outcome::None) status = 1;
            char margin[32];
            // The sign is always printed: 0.55 for white against 0.45 for black gives +0.1000, and
            // a minus means black held more.
            std::snprintf(margin, sizeof margin, "%+.4f", r.white - r.black);
            out << SanitizeUtf8(level.key) << "\t" << SanitizeUtf8(pairs[i].first) << "\t" << (drawn.count(pairs[i].first) != 0 ? "yes" : "no") << "\t"
                << SanitizeUtf8(pairs[i].second) << "\t" << (r.result == Outcome::None ? "none: " + SanitizeUtf8(r.error) : OutcomeName(r.result)) << "\t"
                << margin << "\n";
        }
    }
    return status;
}

// Only the code goes to out and messages go to err, so the output can be piped or copied as it is.
// The file's text goes to MakeLevelCode as read, and a failure there is shown in its own words.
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
    // Tested before anything is written, so a refused code leaves the output path untouched. The
    // level's key is read further down on the strength of this test.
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
    // Handled before Parse, which would refuse it as an unknown command. It counts only as the
    // first argument, and the text goes to out with status 0 because it was asked for.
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
    // The line that redraws itself with a carriage return suits only a real terminal. A caller's
    // own stream, or standard error sent to a file, gets plain progress lines instead.
    if (a.command == "balance") return Balance(a, out, err, &err == &std::cerr && isatty(2) != 0);
    if (a.command == "advise") return Advise(a, out, err);
    if (a.command == "replies") return Replies(a, out, err);
    // Parse lets through only known commands, so sheet is the one left here. A new command needs
    // its own test above, or it would end up drawing a sheet.
    return Sheet(a, out, err, writer);
}

}  // namespace lt
