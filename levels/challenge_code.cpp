/*
 * Turns a challenge into a short text and back, and opens either kind of code or a link's
 * fragment. Writing fills one byte buffer in a fixed order, closes it with a checksum and encodes
 * it; reading walks the same order with a moving offset, so the two must change together. The
 * shared checks of length, alphabet, format and checksum come before any field is read. Reading
 * then finds or decodes the level, and only after that can it judge the content hash and the taps'
 * spots.
 */
#include "levels/challenge_code.h"

#include <algorithm>

#include "levels/level_code.h"
#include "platform/code_bytes.h"
#include "platform/text.h"

namespace lt {

namespace {

// Writes the low `bytes` bytes of v, highest first, and drops higher bits: 0x1234 in two bytes
// goes out as 12, 34.
void PutBig(Bytes& out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The caller must have checked that `bytes` bytes stand at `at`: the index is not tested here.
// Four bytes is the most the result can hold.
uint32_t GetBig(const Bytes& in, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | in[at + static_cast<size_t>(i)];
    return v;
}

// "Lvl" and a number below 65536 without a leading zero: the keys of the shipped levels.
std::optional<uint16_t> KeyNumber(const std::string& key) {
    // Four to eight characters are "Lvl" and one to five digits, so n cannot overflow below. A
    // leading zero is refused because the number alone would not bring it back: "Lvl007" would be
    // read as "Lvl7".
    if (key.size() < 4 || key.size() > 8 || key.compare(0, 3, "Lvl") != 0 || key[3] == '0') return std::nullopt;
    uint32_t n = 0;
    for (size_t i = 3; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') return std::nullopt;
        n = n * 10 + static_cast<uint32_t>(key[i] - '0');
        if (n > 65535) return std::nullopt;
    }
    return static_cast<uint16_t>(n);
}

// Starts from a blank result, so a refusal never carries a half-read challenge or a level.
ChallengeRead Refuse(CodeProblem problem, const std::string& why) {
    ChallengeRead read;
    read.problem = problem;
    read.error = why;
    return read;
}

// The checks every code passes before its inside is read: it is base64url, long enough, of a
// format this game reads, and its checksum holds.
std::optional<Bytes> CheckedBytes(const std::string& code, CodeProblem& problem, std::string& why) {
    if (code.empty() || code.size() > kMaxLevelCodeChars) {
        problem = CodeProblem::NotACode;
        why = code.empty() ? "the code is empty" : "this is longer than any code of the game";
        return std::nullopt;
    }
    std::optional<Bytes> bytes = Base64UrlDecode(code);
    if (!bytes) {
        problem = CodeProblem::NotACode;
        why = "this is not a code of the game: a character is wrong or missing";
        return std::nullopt;
    }
    // One byte of format, at least one of content and four of checksum. This also keeps the
    // subtraction of 4 below from wrapping round.
    if (bytes->size() < 6) {
        problem = CodeProblem::CutShort;
        why = "the code is cut short";
        return std::nullopt;
    }
    // The format is judged before the checksum, so an unknown format is reported as another
    // version whatever its last four bytes hold.
    const uint8_t format = (*bytes)[0];
    if (format != kLevelCodeFormat && format != kChallengeShippedFormat && format != kChallengeOwnLevelFormat &&
        format != kChallengeKeyTextFormat) {
        problem = CodeProblem::OtherGameVersion;
        why = "this code is for another version of the game";
        return std::nullopt;
    }
    const size_t body = bytes->size() - 4;
    if (Crc32(bytes->data(), body) != GetBig(*bytes, body, 4)) {
        problem = CodeProblem::Mistyped;
        why = "the code has a mistyped or missing character";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

// Each early return leaves `code` empty, since it is set only once everything has been written.
ChallengeCodeMade MakeChallengeCode(const Challenge& c) {
    ChallengeCodeMade made;
    if (c.taps.empty() || c.taps.size() > kMaxChallengeTaps) {
        made.error = "a challenge holds 1 to 3 taps, not " + std::to_string(c.taps.size());
        return made;
    }
    const bool own = !c.levelCode.empty();
    Bytes bytes;
    // The level code decides first: when there is one, the key is not written, and it comes back
    // empty on reading.
    if (own) {
        bytes.push_back(kChallengeOwnLevelFormat);
    } else if (const auto n = KeyNumber(c.key)) {
        bytes.push_back(kChallengeShippedFormat);
        PutBig(bytes, *n, 2);
    } else {
        // The limit of 64 keeps the length within its single byte.
        if (c.key.empty() || c.key.size() > 64) {
            made.error = "a challenge of a shipped level needs its key";
            return made;
        }
        bytes.push_back(kChallengeKeyTextFormat);
        bytes.push_back(static_cast<uint8_t>(c.key.size()));
        for (char ch : c.key) bytes.push_back(static_cast<uint8_t>(ch));
    }
    PutBig(bytes, c.contentHash, 4);
    PutBig(bytes, c.seed, 4);
    // The level's bytes follow the taps here, so the length of the whole cannot tell how many taps
    // there are.
    if (own) bytes.push_back(static_cast<uint8_t>(c.taps.size()));
    int frame = 0;
    for (const ChallengeTap& t : c.taps) {
        // Frames are stored as steps: taps at 120 and 300 give 120 and 180. Two taps in one frame
        // give 0, which is allowed; a negative step means the taps are out of order.
        const int gap = t.frame - frame;
        if (t.spot < 0 || t.spot > 63 || gap < 0 || gap > kMaxChallengeFrameGap) {
            made.error = "a tap of the challenge cannot be coded (spot " + std::to_string(t.spot) + ", frame " +
                         std::to_string(t.frame) + ")";
            return made;
        }
        // The range check above keeps both parts inside 24 bits. Spot 5 after 300 frames is 5 <<
        // 18 | 300 = 0x14012C, written as 14, 01, 2C.
        PutBig(bytes, static_cast<uint32_t>(t.spot) << 18 | static_cast<uint32_t>(gap), 3);
        frame = t.frame;
    }
    if (own) {
        const std::optional<Bytes> level = Base64UrlDecode(c.levelCode);
        if (!level) {
            made.error = "the challenge's level code is broken";
            return made;
        }
        // The level goes in as raw bytes, so that it is not base64 encoded twice.
        bytes.insert(bytes.end(), level->begin(), level->end());
    }
    PutBig(bytes, Crc32(bytes), 4);
    made.code = Base64UrlEncode(bytes);
    return made;
}

bool LooksLikeChallengeCode(const std::string& code) {
    // Four characters hold three bytes, enough for the format byte; no checksum is tested, so a
    // true answer does not mean the code can be read.
    const std::optional<Bytes> bytes = Base64UrlDecode(code.substr(0, 4));
    if (!bytes || bytes->empty()) return false;
    const uint8_t f = (*bytes)[0];
    return f == kChallengeShippedFormat || f == kChallengeOwnLevelFormat || f == kChallengeKeyTextFormat;
}

ChallengeRead ReadChallengeCode(const std::string& code, const std::vector<LevelData>& levels) {
    CodeProblem problem = CodeProblem::None;
    std::string why;
    const std::optional<Bytes> checked = CheckedBytes(code, problem, why);
    if (!checked) return Refuse(problem, why);
    const Bytes& b = *checked;
    const uint8_t format = b[0];
    if (format == kLevelCodeFormat) return Refuse(CodeProblem::NotACode, "this is a level code, not a challenge");
    const size_t body = b.size() - 4;
    Challenge c;
    size_t at = 1;
    // Measures from the current `at`, and against `body`, so no field can reach into the checksum.
    auto need = [&](size_t n) { return at + n <= body; };
    if (format == kChallengeShippedFormat) {
        if (!need(2)) return Refuse(CodeProblem::CutShort, "the code is cut short");
        c.key = "Lvl" + std::to_string(GetBig(b, at, 2));
        at += 2;
    } else if (format == kChallengeKeyTextFormat) {
        // The first test must pass before b[at] may be read. The second counts the length byte
        // too: a key of 6 characters needs 7 bytes.
        if (!need(1) || !need(1 + b[at])) return Refuse(CodeProblem::CutShort, "the code is cut short");
        c.key.assign(b.begin() + static_cast<std::ptrdiff_t>(at + 1), b.begin() + static_cast<std::ptrdiff_t>(at + 1 + b[at]));
        at += 1 + b[at];
    }
    if (!need(8)) return Refuse(CodeProblem::CutShort, "the code is cut short");
    c.contentHash = GetBig(b, at, 4);
    c.seed = GetBig(b, at + 4, 4);
    at += 8;
    size_t tapCount = 0;
    if (format == kChallengeOwnLevelFormat) {
        if (!need(1)) return Refuse(CodeProblem::CutShort, "the code is cut short");
        tapCount = b[at++];
        if (tapCount == 0 || tapCount > kMaxChallengeTaps || !need(3 * tapCount)) {
            return Refuse(CodeProblem::BadTaps, "the challenge's taps are broken");
        }
    } else {
        // Nothing follows the taps in these formats: 9 bytes left are three taps, while 0, 10 or
        // 12 are refused.
        const size_t left = body - at;
        if (left % 3 != 0 || left / 3 == 0 || left / 3 > kMaxChallengeTaps) {
            return Refuse(CodeProblem::BadTaps, "the challenge's taps are broken");
        }
        tapCount = left / 3;
    }
    int frame = 0;
    for (size_t i = 0; i < tapCount; ++i) {
        const uint32_t v = GetBig(b, at, 3);
        at += 3;
        // Adds the steps back up to frames from the round's start; with at most three taps of 18
        // bits the sum stays far inside an int.
        frame += static_cast<int>(v & ((1u << 18) - 1));
        c.taps.push_back({static_cast<int>(v >> 18), frame});
    }
    ChallengeRead read;
    if (format == kChallengeOwnLevelFormat) {
        const Bytes level(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(body));
        // Encoded again as text, because ReadLevelCode takes text and the challenge keeps its
        // level code in that form.
        c.levelCode = Base64UrlEncode(level);
        const LevelCodeRead inside = ReadLevelCode(c.levelCode, "the challenge's level");
        if (!inside.load.level) return Refuse(CodeProblem::LevelRefused, inside.load.error->Line());
        read.level = *inside.load.level;
    } else {
        const auto it = std::find_if(levels.begin(), levels.end(), [&](const LevelData& l) { return l.key == c.key; });
        if (it == levels.end()) {
            return Refuse(CodeProblem::UnknownLevel, "this challenge is for a level this game does not have (" + Echoed(c.key) + ")");
        }
        read.level = *it;
    }
    // Tested before the spots, because a tap names a spot only by its place in the list, which
    // means something only in the same level.
    if (read.level->contentHash != c.contentHash) return Refuse(CodeProblem::OtherLevelVersion, kChallengeOtherVersion);
    for (const ChallengeTap& t : c.taps) {
        if (t.spot >= static_cast<int>(read.level->spots.size())) {
            return Refuse(CodeProblem::BadTaps, "the challenge taps a spot its level does not have");
        }
    }
    read.challenge = std::move(c);
    return read;
}

std::optional<std::string> CodeOfLinkFragment(std::string_view fragment) {
    // The fragment may come with or without its '#': "#c=abc" and "c=abc" both give "abc".
    if (!fragment.empty() && fragment.front() == '#') fragment.remove_prefix(1);
    if (fragment.substr(0, 2) != "c=") return std::nullopt;
    fragment.remove_prefix(2);
    if (fragment.empty() || fragment.size() > kMaxLevelCodeChars) return std::nullopt;
    return std::string(fragment);
}

CodeOpened OpenCode(const std::string& code, const std::vector<LevelData>& levels) {
    CodeOpened opened;
    CodeProblem problem = CodeProblem::None;
    std::string why;
    const std::optional<Bytes> checked = CheckedBytes(code, problem, why);
    if (!checked) {
        opened.problem = problem;
        opened.error = why;
        return opened;
    }
    if ((*checked)[0] == kLevelCodeFormat) {
        const LevelCodeRead read = ReadLevelCode(code, "the code's level");
        if (!read.load.level) {
            opened.problem = CodeProblem::LevelRefused;
            opened.error = read.load.error->Line();
            return opened;
        }
        opened.level = *read.load.level;
        return opened;
    }
    ChallengeRead read = ReadChallengeCode(code, levels);
    opened.problem = read.problem;
    opened.error = read.error;
    opened.level = std::move(read.level);
    opened.challenge = std::move(read.challenge);
    // Keeps the rule that an error and a level never come out together.
    if (!opened.error.empty()) opened.level.reset();
    return opened;
}

}  // namespace lt
