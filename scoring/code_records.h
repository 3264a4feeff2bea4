// The records of the rounds that store nothing in the save (the daily round, challenges and
// other codes opened): the daily results by date, the streak of days played and won, the codes
// opened last. They live in a file of their own beside the save (`save.codes.json` beside
// `save.json`), kept as the save is (platform/kept_file.h): written atomically under a lock,
// merged with what another copy of the game wrote, a damaged file set aside.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kept_file.h"

namespace lt {

enum class DailyOutcome { Won, Lost, Draw };

struct DailyResult {
    std::string date;  // "2027-01-03"
    DailyOutcome outcome = DailyOutcome::Lost;
    double share = 0.0;  // white's share of the round, 0 to 1
    std::string code;    // the round's challenge code
    bool operator==(const DailyResult&) const = default;
};

class CodeRecords {
public:
    // In memory only: nothing is read or written.
    CodeRecords();
    // Read from the file (a missing or damaged one gives no records).
    explicit CodeRecords(std::string path);
    ~CodeRecords();

    static std::string PathBeside(const std::string& savePath);

    // The day's round counts once, the first time it is played: false for a replay of a day
    // that has its result already (the record stays as it was).
    bool RecordDaily(const DailyResult& result);
    const DailyResult* DailyOf(const std::string& date) const;
    const std::map<std::string, DailyResult>& Dailies() const { return dailies_; }

    // Days in a row played and won, up to `today` (days since 1970-01-01): a streak still
    // counts on the day after its last win, until that day is played.
    int Streak(int64_t today) const;

    // A code opened, newest last; the 50 newest are kept.
    void NoteOpened(const std::string& code);
    const std::vector<std::string>& Opened() const { return opened_; }

    // Writes the file, merged with what another copy of the game wrote since it was read.
    // False with `why` when it could not be written (nothing else changes).
    bool Save(std::string& why);

    static constexpr size_t kKeptCodes = 50;

private:
    void ReadText(const std::string& text, bool onlyNew);
    std::string Text() const;

    std::unique_ptr<KeptFile> file_;  // none in memory
    std::map<std::string, DailyResult> dailies_;
    std::vector<std::string> opened_;
};

// What a player shares of a daily, in their language ("en" or "tr"), at most 80 characters:
// "Looptrail daily 2027-01-03: won, 62 % ⬜⬜⬜⬜⬜⬜⬛⬛⬛⬛" (a square a tenth of the board).
std::string DailyShareText(const DailyResult& result, const std::string& language);
// The same, with the challenge code on the next line for a friend to open.
std::string DailyShareMessage(const DailyResult& result, const std::string& language);

}  // namespace lt
