/*
 * Gathers the distinct white turns of seeded random rounds, then times one search answer on each
 * and folds the seconds into a mean, an overall worst and a worst per dot count.
 */
#include "app/strong_timing.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "levels/white_search.h"
#include "platform/random.h"

namespace lt {

namespace {

// The white turns of rounds with seeds 1 to `rounds`, each board once.
std::vector<WhiteTurn> Positions(const LevelData& level, int rounds) {
    std::map<std::string, WhiteTurn> boards;
    for (int seed = 1; seed <= rounds; ++seed) {
        // The taps draw from their own generator, seeded by the round number: round 1 uses 7936.
        Random choices(static_cast<uint64_t>(seed) * 7919u + 17u);
        const WhiteChooser random = [&](const WhiteTurn& turn) {
            // emplace keeps the first turn stored for a board, so a repeat adds nothing.
            boards.emplace(BoardKey(turn), turn);
            return turn.open[static_cast<size_t>(choices.Range(0, static_cast<int>(turn.open.size())))];
        };
        PlayRound(level, static_cast<uint64_t>(seed), random);
    }
    std::vector<WhiteTurn> out;
    for (auto& [board, turn] : boards) out.push_back(turn);
    return out;
}

}  // namespace

StrongTiming TimeStrongAnswers(const LevelData& level, const StrongTable* table, int rounds) {
    StrongTiming timing;
    double total = 0.0;
    for (const WhiteTurn& turn : Positions(level, rounds)) {
        // Built anew for each turn and before the clock starts, so construction is not in the
        // measured time.
        WhiteSearch search(level, table);
        const auto start = std::chrono::steady_clock::now();
        const WhiteAdvice advice = search.Advise(turn);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A turn without an advised spot counts in neither the mean nor the worsts.
        if (advice.spot.empty()) continue;
        ++timing.positions;
        total += seconds;
        // The last slot takes two dots or more: 3 dots still land in index 2.
        double& turnWorst = timing.worstByTurn[std::min<size_t>(turn.white.size(), 2)];
        turnWorst = std::max(turnWorst, seconds);
        if (seconds > timing.worst) {
            timing.worst = seconds;
            timing.worstAt = BoardKey(turn);
        }
    }
    timing.mean = timing.positions > 0 ? total / timing.positions : 0.0;
    return timing;
}

}  // namespace lt
