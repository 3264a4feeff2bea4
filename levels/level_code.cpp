/*
 * Turns a level's JSON into a short text that can be copied about, and such a text back into a
 * level file. MakeLevelCode parses the text, writes its JSON as compact bytes, packs them, puts a
 * format byte before and a checksum after, and encodes the whole as Base64 text. ReadLevelCode
 * undoes those steps in reverse and hands the rebuilt file text to ParseLevel, so a code meets the
 * same rules as a file. Write and Reader are two halves of one byte format and must change
 * together; both lean on the order of kFields and kWords. LevelContentHash digests the same bytes.
 */
#include "levels/level_code.h"
#include "platform/json_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

namespace lt {

using nlohmann::json;

namespace {

// The binary form, byte by byte. Every value starts with its kind:
enum Kind : uint8_t {
    // These numbers are themselves the bytes stored in a code, so a kind keeps its number for as
    // long as codes holding it should read back.
    kNull = 0,
    kFalse = 1,
    kTrue = 2,
    kInteger = 3,     // zigzag varint
    kThousandths = 4, // a number with at most three decimals, as a zigzag varint of thousandths
    kDouble = 5,      // any other number: its eight bytes, least significant first
    kText = 6,        // varint length, UTF-8 bytes
    kWord = 7,        // varint index into kWords
    kList = 8,        // varint count, values
    kObject = 9,      // varint count, then (field index into kFields, value), in rising field order
    kNumbers = 10,    // a list of numbers in thousandths: varint count, zigzag varints
};

// Every field a level file may hold, in the order a level file is written. Never reorder or
// remove one: codes already shared refer to them by place. New ones go at the end.
constexpr std::array<std::string_view, 38> kFields = {
    "format", "kind",   "key",    "scene",  "title",  "titleTr", "tutorial", "camera",  "turns", "blRand",
    "fillP",  "Ads",    "blackColor", "name", "pos",  "tag",     "layer",    "size",    "radius", "smooth",
    "spacing", "points", "wayt",  "entry2", "path3",  "pathf",   "heads",    "pathft",  "paths", "spots",
    "candidates", "junctions", "stars", "starPositions", "enemySpots", "floorMask", "floorMask2", "enemy"};

// Texts level files use again and again. The same rule: only ever added to, at the end.
constexpr std::array<std::string_view, 22> kWords = {
    "turn-based", "single-placement", "first-level", "stage-2", "stage-3", "Respawn",  "secfloor", "trfloor",
    "NonPlable",  "Floor",            "Floor2",      "enemy",   "Player",  "PlayerR",  "Finish",   "FinishR",
    "Enemy",      "EnemyR",           "EnemyS",      "EnemySR", "clone3",  "clone4"};

// The root is depth 0, so a value at depth 6 passes and one at depth 7 is refused. Write and
// Reader::Value use the same limit, so whatever is written can be read, and a code of endlessly
// nested lists cannot exhaust the stack. Numbers inside a kNumbers list are not counted as a
// level.
constexpr int kMaxDepth = 6;  // a level file nests four deep

int IndexOf(std::string_view name, const auto& table) {
    const auto it = std::find(table.begin(), table.end(), name);
    return it == table.end() ? -1 : static_cast<int>(it - table.begin());
}

// Seven bits a byte, lowest first, with the high bit set on every byte but the last: 300 becomes
// 0xAC 0x02. Zero still takes one byte.
void PutVarint(Bytes& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}
// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. The right shift gives all ones for a negative number, which flips the
// doubled bits.
uint64_t Zigzag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t Unzigzag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// The number in thousandths, where it is exactly a number of thousandths: dividing by 1000
// gives back the very double the file's text reads as.
std::optional<int64_t> Thousandths(double v) {
    // The bound keeps the scaled value within 1e15, where a double still holds every whole number
    // exactly and the cast cannot overflow.
    if (!std::isfinite(v) || std::fabs(v) > 1e12) return std::nullopt;
    const double scaled = std::round(v * 1000.0);
    const auto t = static_cast<int64_t>(scaled);
    // 0.1 scales to 100 and 100 / 1000.0 is the same double, so it passes; 0.0005 rounds to 1,
    // which reads back as 0.001, so it is refused. Negative zero is refused too, since an integer
    // zero would lose its sign.
    if (static_cast<double>(t) / 1000.0 != v || (t == 0 && std::signbit(v))) return std::nullopt;
    return t;
}

// Appends one value and, through recursion, all it holds. On false, out may already hold part of
// the value, so the caller must drop it.
bool Write(const json& v, Bytes& out, int depth) {
    if (depth > kMaxDepth) return false;
    switch (v.type()) {
    case json::value_t::null:
        out.push_back(kNull);
        return true;
    case json::value_t::boolean:
        out.push_back(v.get<bool>() ? kTrue : kFalse);
        return true;
    case json::value_t::number_unsigned:
        // The reader gives back a signed 64-bit number, so a larger unsigned one has no form here.
        if (v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return false;
        [[fallthrough]];
    case json::value_t::number_integer:
        out.push_back(kInteger);
        PutVarint(out, Zigzag(v.get<int64_t>()));
        return true;
    case json::value_t::number_float: {
        const double d = v.get<double>();
        // A float stays a float even when whole: 2.0 is stored as 2000 thousandths and not as the
        // integer 2, so the rebuilt text says 2.0 again.
        if (const auto t = Thousandths(d)) {
            out.push_back(kThousandths);
            PutVarint(out, Zigzag(*t));
        } else {
            out.push_back(kDouble);
            uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        }
        return true;
    }
    case json::value_t::string: {
        const std::string& s = v.get_ref<const std::string&>();
        if (const int w = IndexOf(s, kWords); w >= 0) {
            out.push_back(kWord);
            PutVarint(out, static_cast<uint64_t>(w));
        } else {
            out.push_back(kText);
            PutVarint(out, s.size());
            out.insert(out.end(), s.begin(), s.end());
        }
        return true;
    }
    case json::value_t::array: {
        // One kind byte then serves the whole list: [1.5, -2.0] becomes 10, 2, 0xB8 0x17, 0x9F
        // 0x1F. A single integer in the list rules this out, because it would come back as a
        // float; an empty list goes out as kList with count 0.
        const bool numbers = !v.empty() && std::all_of(v.begin(), v.end(), [](const json& e) {
            return e.is_number_float() && Thousandths(e.get<double>());
        });
        out.push_back(numbers ? kNumbers : kList);
        PutVarint(out, v.size());
        for (const json& e : v) {
            if (numbers) PutVarint(out, Zigzag(*Thousandths(e.get<double>())));
            else if (!Write(e, out, depth + 1)) return false;
        }
        return true;
    }
    case json::value_t::object: {
        std::vector<std::pair<int, const json*>> fields;
        for (auto it = v.begin(); it != v.end(); ++it) {
            const int f = IndexOf(it.key(), kFields);
            if (f < 0) return false;
            fields.emplace_back(f, &it.value());
        }
        // Rising order makes the bytes independent of the order the fields had in the text, and
        // the reader accepts no other order.
        std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        out.push_back(kObject);
        PutVarint(out, fields.size());
        for (const auto& [f, value] : fields) {
            PutVarint(out, static_cast<uint64_t>(f));
            if (!Write(*value, out, depth + 1)) return false;
        }
        return true;
    }
    default:
        return false;
    }
}

class Reader {
public:
    explicit Reader(const Bytes& in) : in_(in) {}

    // Reads one value and what it holds, moving pos_ past it. On false, v and pos_ are left
    // wherever reading stopped, so neither is of use afterwards.
    bool Value(json& v, int depth) {
        if (depth > kMaxDepth) return false;
        uint8_t kind;
        if (!Byte(kind)) return false;
        uint64_t n;
        switch (kind) {
        case kNull:
            v = nullptr;
            return true;
        case kFalse:
        case kTrue:
            v = kind == kTrue;
            return true;
        case kInteger:
            if (!Varint(n)) return false;
            v = Unzigzag(n);
            return true;
        case kThousandths:
            if (!Varint(n)) return false;
            // The same division Thousandths tested, so the very same double comes back.
            v = static_cast<double>(Unzigzag(n)) / 1000.0;
            return true;
        case kDouble: {
            uint64_t bits = 0;
            for (int i = 0; i < 8; ++i) {
                uint8_t b;
                if (!Byte(b)) return false;
                bits |= static_cast<uint64_t>(b) << (8 * i);
            }
            double d;
            std::memcpy(&d, &bits, sizeof d);
            // JSON has no infinity or NaN, so such bits cannot stand for a number of a level file.
            if (!std::isfinite(d)) return false;
            v = d;
            return true;
        }
        case kText:
            // Checked against the bytes left before anything is copied, which also keeps pos_ + n
            // from overflowing.
            if (!Varint(n) || n > Left()) return false;
            v = std::string(in_.begin() + static_cast<std::ptrdiff_t>(pos_), in_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
            pos_ += n;
            return true;
        case kWord:
            if (!Varint(n) || n >= kWords.size()) return false;
            v = std::string(kWords[n]);
            return true;
        case kList:
        case kNumbers:
            // Each element takes a byte at least, so the count is checked before anything is made.
            if (!Varint(n) || n > Left()) return false;
            v = json::array();
            for (uint64_t i = 0; i < n; ++i) {
                json e;
                if (kind == kNumbers) {
                    uint64_t t;
                    if (!Varint(t)) return false;
                    e = static_cast<double>(Unzigzag(t)) / 1000.0;
                } else if (!Value(e, depth + 1)) {
                    return false;
                }
                v.push_back(std::move(e));
            }
            return true;
        case kObject: {
            if (!Varint(n) || n > kFields.size()) return false;
            v = json::object();
            int64_t last = -1;
            for (uint64_t i = 0; i < n; ++i) {
                uint64_t f;
                // Each index must be above the last, so a repeated field is refused as well as one
                // out of order.
                if (!Varint(f) || f >= kFields.size() || static_cast<int64_t>(f) <= last) return false;
                last = static_cast<int64_t>(f);
                json e;
                if (!Value(e, depth + 1)) return false;
                v[std::string(kFields[f])] = std::move(e);
            }
            return true;
        }
        default:
            return false;
        }
    }
    bool AtEnd() const { return pos_ == in_.size(); }

private:
    size_t Left() const { return in_.size() - pos_; }
    bool Byte(uint8_t& b) {
        if (pos_ >= in_.size()) return false;
        b = in_[pos_++];
        return true;
    }
    bool Varint(uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b;
            if (!Byte(b)) return false;
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            // The tenth byte starts at bit 63 and has room for one bit, so it may only be 0 or 1;
            // anything more would not fit in 64 bits.
            if ((b & 0x80) == 0) return shift < 63 || b <= 1;
        }
        return false;
    }

    // Held by reference: the bytes must outlive the reader. pos_ never passes their end, so the
    // subtraction in Left cannot wrap.
    const Bytes& in_;
    size_t pos_ = 0;
};

// An object's fields in the order of kFields, which is the order a code holds them in (the
// reader takes no other), and the order the level files write them in.
template <typename Each>
void InFieldOrder(const json& object, Each each) {
    // A field whose name is not in kFields is passed over without a word; objects that come from
    // Reader hold only names from the table.
    for (const std::string_view name : kFields) {
        const auto it = object.find(name);
        if (it != object.end()) each(name, *it);
    }
}

// A level file as people write them: a field a line, lists of objects an object a line.
void Inline(const json& v, std::string& out) {
    if (v.is_array()) {
        out += '[';
        for (size_t i = 0; i < v.size(); ++i) {
            if (i > 0) out += ", ";
            Inline(v[i], out);
        }
        out += ']';
    } else if (v.is_object()) {
        out += '{';
        bool first = true;
        InFieldOrder(v, [&](std::string_view name, const json& value) {
            if (!first) out += ", ";
            first = false;
            out += json(name).dump() + ": ";
            Inline(value, out);
        });
        out += '}';
    } else {
        // dump throws when a string is not valid UTF-8, and ReadLevelCode catches that.
        out += v.dump();
    }
}

std::string LevelText(const json& root) {
    if (!root.is_object()) {
        std::string out;
        Inline(root, out);
        return out + "\n";
    }
    std::string out = "{\n";
    bool first = true;
    InFieldOrder(root, [&](std::string_view name, const json& v) {
        if (!first) out += ",\n";
        first = false;
        out += "  " + json(name).dump() + ": ";
        // The first element alone decides the layout of the list.
        if (v.is_array() && !v.empty() && v[0].is_object()) {
            out += "[\n";
            for (size_t i = 0; i < v.size(); ++i) {
                out += "    ";
                Inline(v[i], out);
                out += i + 1 < v.size() ? ",\n" : "\n";
            }
            out += "  ]";
        } else {
            Inline(v, out);
        }
    });
    return out + "\n}\n";
}

LevelCodeRead Refused(const std::string& name, const std::string& why) {
    LevelCodeRead read;
    read.load.error = LevelError{name, "", why};
    return read;
}

}  // namespace

std::optional<Bytes> LevelBinaryForm(const json& root) {
    Bytes out;
    if (!Write(root, out, 0)) return std::nullopt;
    return out;
}

// Taken from the bytes before packing, so spacing and field order in the file do not change it,
// nor does the way Deflate packs. A root with no binary form gives 0.
uint32_t LevelContentHash(const json& root) {
    const std::optional<Bytes> form = LevelBinaryForm(root);
    if (!form) return 0;
    // FNV-1a, 64 bits folded to 32: a digest of its own, unrelated to the codes' checksum.
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : *form) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return static_cast<uint32_t>(h ^ (h >> 32));
}

LevelCodeMade MakeLevelCode(const std::string& text, const std::string& file) {
    LevelCodeMade made;
    // Only a text the loader accepts is made into a code; its own message is passed on otherwise.
    const LevelLoad load = ParseLevel(text, file);
    if (load.error) {
        made.error = load.error->Line();
        return made;
    }
    const json root = ParseJsonText(text);
    const std::optional<Bytes> form = LevelBinaryForm(root);
    if (!form) {
        made.error = file + ": holds a number too large for a level code";
        return made;
    }
    Bytes bytes{kLevelCodeFormat};
    const Bytes packed = Deflate(*form);
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    // Covers the format byte as well as the packed bytes, and goes last with its most significant
    // byte first, the order ReadLevelCode puts it together in.
    const uint32_t crc = Crc32(bytes);
    for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    made.code = Base64UrlEncode(bytes);
    return made;
}

LevelCodeRead ReadLevelCode(const std::string& code, const std::string& name) {
    if (code.empty()) return Refused(name, "is empty");
    if (code.size() > kMaxLevelCodeChars) return Refused(name, "is longer than any level code");
    const std::optional<Bytes> bytes = Base64UrlDecode(code);
    if (!bytes) return Refused(name, "is not a code: it holds a character no code has, or is cut short");
    // One format byte, four of checksum and at least one packed byte. This must come before the
    // subtraction of 4 below.
    if (bytes->size() < 6) return Refused(name, "is cut short");
    // Looked at before the checksum, so a code of another format is named as such and not as
    // mistyped.
    if ((*bytes)[0] != kLevelCodeFormat) return Refused(name, "is not a level code of this version of the game");
    const size_t body = bytes->size() - 4;
    uint32_t stored = 0;
    for (size_t i = 0; i < 4; ++i) stored = (stored << 8) | (*bytes)[body + i];
    if (Crc32(bytes->data(), body) != stored) return Refused(name, "has a wrong checksum: a character is missing or mistyped");
    const Bytes packed(bytes->begin() + 1, bytes->begin() + static_cast<std::ptrdiff_t>(body));
    // The limit stops a short code from unpacking into more than a level file may hold.
    const Inflated form = Inflate(packed, kMaxLevelFileBytes);
    if (!form.data) return Refused(name, "cannot be unpacked: " + form.error);
    Reader reader(*form.data);
    json root;
    // Bytes left over after the root value are refused too.
    if (!reader.Value(root, 0) || !reader.AtEnd()) return Refused(name, "does not hold a level");
    LevelCodeRead read;
    try {
        read.text = LevelText(root);
    } catch (const nlohmann::json::exception&) {
        // A text of the code that is not UTF-8: no level file holds one.
        return Refused(name, "does not hold a level");
    }
    read.load = ParseLevel(read.text, name);
    // The text is kept only for a level the loader accepted; on an error, load.error alone says
    // what was wrong.
    if (read.load.error) read.text.clear();
    return read;
}

}  // namespace lt
