// A round as a short text a player can send a friend: the level, the round's seed and white's
// taps (which spot, in which frame). The friend plays the same level with the same seed, so the
// computer answers the same taps the same way, and sees the share to beat.
//
// The code is base64url of: one byte of format; the level (for a shipped level its key, as the
// number after "Lvl" in two bytes, or as a short text; for any other level nothing, its level
// code comes after the taps); the level's content hash (four bytes); the seed (four bytes); for
// a level of the player's own, the count of taps; the taps, three bytes each (the spot's place
// among the level's spots in the top six bits, the frames since the tap before, or since the
// round began, in the other eighteen); for a level of the player's own, the level code's bytes;
// and last the CRC-32 of everything before it. A shipped level's challenge of three taps is 32
// characters; the count of taps of a shipped level's challenge is what its length leaves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "levels/level_data.h"

namespace lt {

inline constexpr uint8_t kChallengeShippedFormat = 0x21;   // the key as "Lvl" and a number
inline constexpr uint8_t kChallengeOwnLevelFormat = 0x22;  // the level code inside
inline constexpr uint8_t kChallengeKeyTextFormat = 0x23;   // the key as a text
inline constexpr size_t kMaxChallengeTaps = 3;
inline constexpr int kMaxChallengeFrameGap = (1 << 18) - 1;  // frames between two taps: over an hour

// White's tap: the spot (its place in LevelData::spots) and when it went down, in frames of
// 1/60 s from the level's first frame; a round at another frame rate presses it in its first
// frame that reaches that time.
struct ChallengeTap {
    int spot = 0;
    int frame = 0;
    bool operator==(const ChallengeTap&) const = default;
};

struct Challenge {
    std::string key;           // the level's key (a shipped level's; empty for a level of the player's own)
    uint32_t contentHash = 0;  // LevelData::contentHash of the level played
    uint32_t seed = 0;         // the round's seed
    std::vector<ChallengeTap> taps;
    std::string levelCode;     // a level of the player's own: its level code
    bool operator==(const Challenge&) const = default;
};

// The code of a challenge; empty, with a reason, when the challenge cannot be coded (more taps
// than a round has, a spot beyond the 64 a level may have, taps out of order or over an hour apart).
struct ChallengeCodeMade {
    std::string code;
    std::string error;
};
ChallengeCodeMade MakeChallengeCode(const Challenge& challenge);

// Why a code is refused, for the words a player reads (the English line goes with it).
enum class CodeProblem { None, NotACode, CutShort, OtherGameVersion, Mistyped, UnknownLevel, OtherLevelVersion, LevelRefused, BadTaps };

// Reads a challenge code against the game's levels: refuses it in one line, which a player can
// read, for a broken code, a level the game does not have, a level that has changed since the
// code was made, or taps its level cannot take.
struct ChallengeRead {
    std::optional<Challenge> challenge;
    std::optional<LevelData> level;  // the level to play
    std::string error;
    CodeProblem problem = CodeProblem::None;
};
ChallengeRead ReadChallengeCode(const std::string& code, const std::vector<LevelData>& levels);

// Whether a text reads as a challenge code rather than a level code (by its first byte); a
// broken text is neither.
bool LooksLikeChallengeCode(const std::string& code);

// One code of either kind, as "Enter a code" and a link open it: a level code plays the level
// (a round of its own seed), a challenge code plays the challenge.
struct CodeOpened {
    std::optional<LevelData> level;
    std::optional<Challenge> challenge;  // set for a challenge code
    std::string error;                   // one line when refused
    CodeProblem problem = CodeProblem::None;
};
CodeOpened OpenCode(const std::string& code, const std::vector<LevelData>& levels);

// The words a refused code is refused with, as the player reads them.
inline constexpr const char* kChallengeOtherVersion = "this challenge is for another version of the level";

}  // namespace lt
