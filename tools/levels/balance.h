// The balance run of a level set: each level's figures (levels/level_balance.h, shared with
// the game's own check of a level), written to and read back from levels/balance.json, and
// the level set's figures and bars on top of each level's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "levels/level_balance.h"

namespace lt {

nlohmann::ordered_json BalanceJson(const LevelBalance& b);
// Read back from BalanceJson; empty with `error` set when a field is missing.
std::optional<LevelBalance> BalanceFromJson(const nlohmann::ordered_json& j, std::string& error);

// The version of the strong white's code the figures were played with.
const char* StrongPlayerVersion();

// Where levels stand in the menu: pack (0..) and stage ("1", "2", "3" dots a side, or
// "single" for single-placement levels), for the summary and the targets.
struct MenuPlace {
    int pack = -1;
    int index = -1;  // position in the menu order
};

// The bars each level is held to and the level set's figures, each with whether it holds.
struct BalanceSummary {
    std::vector<std::string> lines;  // for the terminal
    nlohmann::ordered_json json;
    std::vector<std::string> failures;
    bool targetsMet = true;
};
BalanceSummary Summarise(const std::vector<LevelBalance>& levels, const std::vector<MenuPlace>& places);


}  // namespace lt
