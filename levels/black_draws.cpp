/*
 * Turns the computer's random choices into explicit lists of outcomes with their chances, and
 * answers which spots white may take. DrawsAt picks the rule for a black slot; that rule first
 * drops white's latest spot where one applies, then DrawLoop branches over every possible draw and
 * Merged joins equal results. The list returned with one outcome is meant to be passed in for
 * black's next slot, so rejected spots stay out for the rest of the round. No state is kept
 * between calls: everything travels in the list and in the black and white vectors, which must be
 * in slot order.
 */
#include "levels/black_draws.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "round/turn_based_place.h"

namespace lt {

namespace {

// Works on a copy because sibling branches in DrawLoop each need the same unshortened list.
// `index` must be below the list's size.
std::vector<int> Without(const std::vector<int>& list, size_t index) {
    std::vector<int> out = list;
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(index));
    return out;
}

// The game drops white's latest spot by its marker's position.
std::vector<int> WithoutAt(const LevelData& level, const std::vector<int>& list, Vec3 position) {
    // The tolerance is on the squared length, so positions must agree to about 0.00001 units. Only
    // the first match goes; if none matches, the list comes back unchanged.
    for (size_t i = 0; i < list.size(); ++i) {
        if (SqrLength(SpotPosition(level, list[i]) - position) < 1e-10f) return Without(list, i);
    }
    return list;
}

// Outcomes reached along different paths of rejections are the same outcome.
std::vector<BlackDraw> Merged(std::vector<BlackDraw> draws) {
    // The remaining list is part of the key because it decides later draws: the same spot with a
    // different list is a different outcome. Example with `blRand` 3 and a list a, b, c, d, e
    // where a and b are too close: dropping a then b, or b then a, before taking c has chance 1/27
    // each and leaves d, e both times, so they merge into 2/27.
    std::map<std::pair<int, std::vector<int>>, double> chances;
    // The map sorts its keys, so this keeps the outcomes in the order they were first reached.
    std::vector<std::pair<int, std::vector<int>>> order;
    for (BlackDraw& d : draws) {
        auto key = std::make_pair(d.spot, d.list);
        if (chances.find(key) == chances.end()) order.push_back(key);
        chances[key] += d.chance;
    }
    std::vector<BlackDraw> out;
    for (auto& key : order) out.push_back({chances[key], key.first, key.second});
    return out;
}

// One pass of the computer's loop: draw among the leading entries; `accept` says whether the
// drawn entry is taken (true) or dropped for good before drawing again (false). `keep`
// leaves the taken entry in the list.
template <class Accept>
void DrawLoop(const std::vector<int>& list, int blRand, double chance, bool keep, const Accept& accept,
              std::vector<BlackDraw>& out) {
    const int n = static_cast<int>(list.size());
    // An empty list yields no outcome at all, so the chances then sum to 0 instead of 1. The rules
    // below accept whatever is drawn once the list is short, so rejections alone never empty it.
    if (n == 0) return;
    // Only the first `blRand` entries can be drawn, fewer when the list is shorter. `blRand` must
    // be at least 1, or no outcome is produced.
    const int k = std::min(n, blRand);
    for (int i = 0; i < k; ++i) {
        const double p = chance / k;
        if (accept(list, i)) {
            out.push_back({p, list[static_cast<size_t>(i)], keep ? list : Without(list, static_cast<size_t>(i))});
        } else {
            // The rejected entry's share is passed down and split again, so the total chance is
            // preserved. Removing the entry also lets the next one slide into the leading window:
            // with `blRand` 2 and the list 5, 6, 7, rejecting 5 makes the next draw choose between
            // 6 and 7. Each level is one entry shorter, which ends the recursion.
            DrawLoop(Without(list, static_cast<size_t>(i)), blRand, p, keep, accept, out);
        }
    }
}

}  // namespace

Vec3 SpotPosition(const LevelData& level, int spot) { return level.spots[static_cast<size_t>(spot)].position; }

Vec3 TappedPosition(const LevelData& level, int spot) {
    const Vec3 p = SpotPosition(level, spot);
    return {p.x, p.y, 0.0f};
}

std::vector<BlackDraw> Black1Draws(const std::vector<int>& list, int blRand) {
    std::vector<BlackDraw> out;
    // Nothing is rejected, so each entry is reached by one path and no merging is needed. Six
    // entries with `blRand` 4 give four outcomes of 0.25.
    DrawLoop(list, blRand, 1.0, false, [](const std::vector<int>&, int) { return true; }, out);
    return out;
}

std::vector<BlackDraw> Black2Draws(const LevelData& level, const std::vector<int>& list, int blRand, Vec3 black1,
                                   Vec3 white1) {
    std::vector<BlackDraw> out;
    const auto accept = [&](const std::vector<int>& l, int i) {
        // The size is that of the current list, after white's spot and earlier rejections are
        // gone. Starting from 4 entries, one rejection leaves 3, and the next draw is taken
        // however close it is.
        return l.size() < 4 || Distance(SpotPosition(level, l[static_cast<size_t>(i)]), black1) > kBlackSpacing;
    };
    DrawLoop(WithoutAt(level, list, white1), blRand, 1.0, false, accept, out);
    return Merged(std::move(out));
}

std::vector<BlackDraw> Black3Draws(const LevelData& level, const std::vector<int>& list, int blRand, Vec3 black1,
                                   Vec3 black2, Vec3 white2) {
    std::vector<BlackDraw> out;
    const auto accept = [&](const std::vector<int>& l, int i) {
        // The last entry is taken regardless of spacing, which guarantees an outcome for a
        // non-empty list.
        if (l.size() < 2) return true;
        const Vec3 p = SpotPosition(level, l[static_cast<size_t>(i)]);
        return Distance(p, black2) > kBlackSpacing && Distance(p, black1) > kBlackSpacing;
    };
    // Unlike the two earlier draws, the taken spot stays in the returned list.
    DrawLoop(WithoutAt(level, list, white2), blRand, 1.0, true, accept, out);
    return Merged(std::move(out));
}

std::vector<PlaceSlot> PlacementOrder(const LevelData& level) {
    if (level.kind != LevelKind::TurnBased) return {PlaceSlot::White1, PlaceSlot::White2};
    switch (level.turns) {
        case 1: return {PlaceSlot::Black1, PlaceSlot::White3};
        // The middle black slot is skipped here, not the last one, so the second black dot is
        // drawn by the Black 3 rule. In every turn-based order the closing tap is White3.
        case 2: return {PlaceSlot::Black1, PlaceSlot::White2, PlaceSlot::Black3, PlaceSlot::White3};
        default:
            return {PlaceSlot::Black1, PlaceSlot::White1, PlaceSlot::Black2, PlaceSlot::White2, PlaceSlot::Black3, PlaceSlot::White3};
    }
}

bool IsWhite(PlaceSlot slot) { return slot == PlaceSlot::White1 || slot == PlaceSlot::White2 || slot == PlaceSlot::White3; }

std::vector<int> StartList(const LevelData& level) {
    std::vector<int> list;
    // Candidates drive the outer loop so the list follows their order, not the level's; that
    // matters because draws look only at the leading entries. A name matching no spot adds
    // nothing, and one shared by several spots adds each.
    for (const std::string& name : level.candidates) {
        for (size_t i = 0; i < level.spots.size(); ++i) {
            if (level.spots[i].name == name) list.push_back(static_cast<int>(i));
        }
    }
    return list;
}

std::vector<int> WhiteOptions(const LevelData& level, const std::vector<int>& black, const std::vector<int>& white) {
    std::vector<int> out;
    const bool turnBased = level.kind == LevelKind::TurnBased;
    const int tappable = level.floorMask | level.floorMask2;
    for (size_t i = 0; i < level.spots.size(); ++i) {
        const LevelSpot& spot = level.spots[i];
        const int index = static_cast<int>(i);
        if (turnBased && spot.tag == "NonPlable") continue;
        // Any layer other than "Floor2" is tested against bit 8, "Floor2" against bit 9. A
        // combined mask of 256 therefore admits only the former, 768 both.
        if (!turnBased && (tappable & (spot.layer == "Floor2" ? 1 << 9 : 1 << 8)) == 0) continue;
        if (std::find(black.begin(), black.end(), index) != black.end()) continue;
        if (std::find(white.begin(), white.end(), index) != white.end()) continue;
        out.push_back(index);
    }
    return out;
}

std::vector<BlackDraw> DrawsAt(const LevelData& level, PlaceSlot slot, const std::vector<int>& list,
                               const std::vector<int>& black, const std::vector<int>& white, Vec3 black2Start) {
    if (slot == PlaceSlot::Black1) return Black1Draws(list, level.blRand);
    if (slot == PlaceSlot::Black2) {
        // Needs one black and one white dot already down; neither vector is checked for being
        // empty.
        return Black2Draws(level, list, level.blRand, SpotPosition(level, black[0]), TappedPosition(level, white.back()));
    }
    // Every slot other than Black1 and Black2 ends up here, so callers should pass black slots
    // only. With two dots a side `black` holds one entry at this point, and the waiting marker's
    // position stands in for Black 2.
    const Vec3 black2 = black.size() >= 2 ? SpotPosition(level, black[1]) : black2Start;
    return Black3Draws(level, list, level.blRand, SpotPosition(level, black[0]), black2, TappedPosition(level, white.back()));
}

std::string RoundKey(const std::vector<int>& black, const std::vector<int>& white) {
    std::string key;
    // The comma after each number keeps 1, 2 apart from 12. Order counts, so the same spots taken
    // in different slots give different keys.
    for (int i : black) key += std::to_string(i) + ",";
    key += "|";
    for (int i : white) key += std::to_string(i) + ",";
    return key;
}

std::vector<SingleDraw> SinglePlacementDraws(const LevelData& level) {
    std::vector<int> list;
    for (const std::string& name : level.enemySpots) {
        for (size_t i = 0; i < level.spots.size(); ++i) {
            if (level.spots[i].name == name) list.push_back(static_cast<int>(i));
        }
    }
    const int n = static_cast<int>(list.size());
    // With an odd count the middle entry belongs to the second half.
    const int half = n / 2;
    std::vector<SingleDraw> out;
    // Below 4 entries the first half holds at most one, so a second dot drawn there would leave
    // the first no choice and make `firstChoices` zero.
    if (n < 4) return out;
    // The second is drawn from all; the first is redrawn from the first half until it differs
    // from the second, the third from the second half likewise.
    for (int second = 0; second < n; ++second) {
        // The second dot takes one choice away from whichever half it lies in. With 5 entries the
        // halves are 2 and 3: a second at index 1 leaves 1 and 3 choices, so each outcome has
        // chance 1/15; at index 3 it leaves 2 and 2, giving 1/20.
        const int firstChoices = half - (second < half ? 1 : 0);
        const int thirdChoices = (n - half) - (second >= half ? 1 : 0);
        for (int first = 0; first < half; ++first) {
            if (first == second) continue;
            for (int third = half; third < n; ++third) {
                if (third == second) continue;
                SingleDraw d;
                d.chance = 1.0 / n / firstChoices / thirdChoices;
                d.spots[0] = list[static_cast<size_t>(first)];
                d.spots[1] = list[static_cast<size_t>(second)];
                d.spots[2] = list[static_cast<size_t>(third)];
                out.push_back(d);
            }
        }
    }
    return out;
}

}  // namespace lt
