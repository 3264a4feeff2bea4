/*
 * Keeps the results of the daily rounds and a bounded list of opened codes, in memory and, when a
 * path is given, in a JSON file. ReadText takes a file's text into these two members and Text
 * writes them out again. KeptFile does the file work and calls back for the text to write, and in
 * that callback Save joins in the records another copy has written. Changes made by RecordDaily
 * and NoteOpened stay in memory until Save is called.
 */
#include "scoring/code_records.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/dates.h"
#include "platform/json_text.h"
#include "platform/log.h"
#include "presentation/words.h"

namespace lt {

using nlohmann::json;

namespace {

constexpr size_t kMaxFileSize = 1024 * 1024;
constexpr size_t kMaxCodeChars = 16 * 1024;

// These words are part of the file format and must match OutcomeOf, since ReadText drops an entry
// whose word it does not know.
const char* OutcomeWord(DailyOutcome o) {
    return o == DailyOutcome::Won ? "won" : o == DailyOutcome::Draw ? "draw" : "lost";
}

std::optional<DailyOutcome> OutcomeOf(const std::string& word) {
    if (word == "won") return DailyOutcome::Won;
    if (word == "lost") return DailyOutcome::Lost;
    if (word == "draw") return DailyOutcome::Draw;
    return std::nullopt;
}

// An empty result means the text is usable. Only the root is judged here; a bad entry inside it is
// left to ReadText, so it does not condemn the whole file.
std::optional<std::string> RecordsDamage(std::string_view text) {
    const json root = ParseJsonText(text);
    if (root.is_discarded() || !root.is_object()) return std::string("is not a records file");
    return std::nullopt;
}

}  // namespace

// With no file the records live in memory only, and Save returns true without writing.
CodeRecords::CodeRecords() = default;

CodeRecords::CodeRecords(std::string path)
    : file_(std::make_unique<KeptFile>(std::move(path), "Records file", kMaxFileSize, &RecordsDamage)) {
    if (const std::optional<std::string> text = file_->Open()) ReadText(*text, false);
}

CodeRecords::~CodeRecords() = default;

std::string CodeRecords::PathBeside(const std::string& savePath) {
    const std::filesystem::path p(savePath);
    // "dir/save.json" gives "dir/save.codes.json"; another ending is kept, so "save.dat" gives
    // "save.dat.codes.json".
    const std::string stem = p.extension() == ".json" ? p.stem().string() : p.filename().string();
    return (p.parent_path() / (stem + ".codes.json")).string();
}

// Entries that are not records (a date that is no date, an unknown result) are left out, one
// by one; with `onlyNew` the dates this copy has already keep its own result.
void CodeRecords::ReadText(const std::string& text, bool onlyNew) {
    const json root = ParseJsonText(text);
    if (!root.is_object()) return;
    if (const auto d = root.find("daily"); d != root.end() && d->is_object()) {
        for (auto it = d->begin(); it != d->end(); ++it) {
            const json& e = it.value();
            if (!DayOfDateText(it.key()) || !e.is_object()) continue;
            const auto outcome = e.contains("result") && e["result"].is_string() ? OutcomeOf(e["result"]) : std::nullopt;
            const bool share = e.contains("share") && e["share"].is_number() && e["share"].get<double>() >= 0.0 &&
                               e["share"].get<double>() <= 1.0;
            if (!outcome || !share) continue;
            DailyResult r{it.key(), *outcome, e["share"].get<double>(), ""};
            // A code that is too long or not a string is dropped alone: the day's result is kept,
            // with an empty code.
            if (e.contains("code") && e["code"].is_string() && e["code"].get<std::string>().size() <= kMaxCodeChars) {
                r.code = e["code"].get<std::string>();
            }
            if (onlyNew && dailies_.count(r.date)) continue;
            dailies_[r.date] = r;
        }
    }
    if (const auto o = root.find("opened"); o != root.end() && o->is_array()) {
        for (const json& c : *o) {
            if (!c.is_string() || c.get<std::string>().size() > kMaxCodeChars) continue;
            const std::string code = c.get<std::string>();
            if (std::find(opened_.begin(), opened_.end(), code) == opened_.end()) opened_.insert(opened_.begin(), code);
        }
        if (opened_.size() > kKeptCodes) opened_.erase(opened_.begin(), opened_.end() - static_cast<std::ptrdiff_t>(kKeptCodes));
    }
}

std::string CodeRecords::Text() const {
    json daily = json::object();
    for (const auto& [date, r] : dailies_) {
        daily[date] = {{"result", OutcomeWord(r.outcome)}, {"share", std::round(r.share * 1e6) / 1e6}, {"code", r.code}};
    }
    return json{{"format", 1}, {"daily", daily}, {"opened", opened_}}.dump(2) + "\n";
}

bool CodeRecords::RecordDaily(const DailyResult& result) {
    // The first result of a date stands; false tells the caller that nothing was stored.
    if (!DayOfDateText(result.date) || dailies_.count(result.date)) return false;
    dailies_[result.date] = result;
    return true;
}

// The pointer leads into the map, so it must not be kept across Save, which may clear and rebuild
// the map.
const DailyResult* CodeRecords::DailyOf(const std::string& date) const {
    const auto it = dailies_.find(date);
    return it == dailies_.end() ? nullptr : &it->second;
}

int CodeRecords::Streak(int64_t today) const {
    auto won = [&](int64_t day) {
        const DailyResult* r = DailyOf(DateOfDay(day));
        return r != nullptr && r->outcome == DailyOutcome::Won;
    };
    int64_t day = today;
    // Today not played yet: the streak up to yesterday still stands.
    if (DailyOf(DateOfDay(today)) == nullptr) --day;
    int streak = 0;
    // Walks back until a day without a win; a loss, a draw and a day not played each end it. With
    // day 100 unplayed, 99 and 98 won and 97 lost the result is 2; had day 100 been lost, it would
    // be 0.
    while (won(day)) {
        ++streak;
        --day;
    }
    return streak;
}

void CodeRecords::NoteOpened(const std::string& code) {
    if (code.empty() || code.size() > kMaxCodeChars) return;
    // Removing the code first moves a repeat to the end instead of listing it twice. A call adds
    // at most one, so dropping one from the front is enough to hold the limit.
    opened_.erase(std::remove(opened_.begin(), opened_.end(), code), opened_.end());
    opened_.push_back(code);
    if (opened_.size() > kKeptCodes) opened_.erase(opened_.begin());
}

bool CodeRecords::Save(std::string& why) {
    if (file_ == nullptr) return true;
    SaveProblem problem = SaveProblem::None;
    const bool written = file_->Write(
        [this](const KeptFile::OnDisk& current) {
            // Another copy's records join ours: a date it played first keeps its result.
            if (!current.asLeft && current.text) {
                // Copies are needed because ReadText fills the same members. The file's entries go
                // in first and emplace does not overwrite, so for a date in both the file's result
                // wins. The merged records stay in memory even if the write then fails.
                const std::map<std::string, DailyResult> ours = dailies_;
                const std::vector<std::string> opened = opened_;
                dailies_.clear();
                opened_.clear();
                ReadText(*current.text, false);
                for (const auto& [date, r] : ours) dailies_.emplace(date, r);
                for (const std::string& c : opened) NoteOpened(c);
            }
            return Text();
        },
        why, problem);
    if (!written) Log::Warning("Records file: " + why);
    return written;
}

std::string DailyShareText(const DailyResult& r, const std::string& language) {
    const int percent = static_cast<int>(std::lround(std::clamp(r.share, 0.0, 1.0) * 100.0));
    // A share of 0.64 gives 64 percent and six white squares of ten; 0.25 gives three, as lround
    // takes halves away from zero.
    const int white = static_cast<int>(std::lround(std::clamp(r.share, 0.0, 1.0) * 10.0));
    std::string squares;
    for (int i = 0; i < 10; ++i) squares += i < white ? "\u2B1C" : "\u2B1B";
    const Word key = r.outcome == DailyOutcome::Won    ? Word::DailyShareWon
                     : r.outcome == DailyOutcome::Draw ? Word::DailyShareDraw
                                                       : Word::DailyShareLost;
    const Language words = language == "tr" ? Language::Turkish : Language::English;
    return Fill(Say(words, key), {{"date", r.date}, {"p", std::to_string(percent)}}) + " " + squares;
}

std::string DailyShareMessage(const DailyResult& r, const std::string& language) {
    return DailyShareText(r, language) + "\n" + r.code;
}

}  // namespace lt
