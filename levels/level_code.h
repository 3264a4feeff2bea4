// A level as a short text a player can share, and back. The code holds a compact binary form of
// everything the loader reads from a level file (its fields in a fixed order, numbers as
// thousandths where they are), deflated, in base64url: one byte of format first, the CRC-32 of
// all before it last. A code is read back into a level file's text and through the loader, so a
// code never makes a level the loader would refuse.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "levels/level_loader.h"
#include "platform/code_bytes.h"

namespace lt {

// The first byte of a level code: the format of its binary form.
inline constexpr uint8_t kLevelCodeFormat = 0x11;
// Codes longer than this are refused unread; a shipped level's code is under a thousand.
inline constexpr size_t kMaxLevelCodeChars = 16 * 1024;

struct LevelCodeMade {
    std::string code;
    std::string error;  // one line, naming the file, when the level cannot be coded
};
// The code of a level file's text; the text must be a level the loader accepts.
LevelCodeMade MakeLevelCode(const std::string& text, const std::string& file);

struct LevelCodeRead {
    std::string text;  // the level file the code holds (empty when refused)
    LevelLoad load;    // the loader's reading of it; load.error says why a code is refused
};
// Reads a code; `name` stands for the file in the loader's messages.
LevelCodeRead ReadLevelCode(const std::string& code, const std::string& name = "level code");

// The binary form of a level file's JSON, before it is deflated: the same for every text of
// the same level, whatever its spacing and the order of its fields. Empty when the JSON holds
// something a level file cannot (see the .cpp).
std::optional<Bytes> LevelBinaryForm(const nlohmann::json& root);

// A hash of a level's content: four bytes of its binary form's digest. Two files of the same
// level share it, and any change a player could see or play changes it.
uint32_t LevelContentHash(const nlohmann::json& root);

}  // namespace lt
