/*
 * Asks one search for advice on each white turn it lists and files the answers by board key, in a
 * table marked with the level's key and fingerprint.
 */
#include "tools/levels/advise.h"

#include "levels/white_search.h"

namespace lt {

StrongTable WorkOutStrongTable(const LevelData& level, const std::function<void(size_t, size_t)>& answered) {
    StrongTable table;
    table.level = level.key;
    table.fingerprint = LevelFingerprint(level.file);
    // One search for the whole level: the boards share their rounds.
    WhiteSearch search(level);
    const std::vector<WhiteTurn> turns = search.TurnsBeforeTheLast();
    for (size_t i = 0; i < turns.size(); ++i) {
        const WhiteAdvice advice = search.Advise(turns[i]);
        // A turn without advice gets no entry, but the callback below still counts it.
        if (!advice.spot.empty()) table.answers[BoardKey(turns[i])] = {advice.spot, advice.value, advice.win};
        if (answered) answered(i + 1, turns.size());
    }
    return table;
}

}  // namespace lt
