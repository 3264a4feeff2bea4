// Level codes: the byte packing under them (deflate against zlib's, base64url's one reading of
// a text), every shipped level through a code and back to the same rounds, every mistyped
// character refused, and the refusals a player can meet, one line each.
#include "levels/level_code.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/sim.h"
#include "levels/level_dir.h"
#include "platform/files.h"
#include "platform/random.h"
#include "tools/levels/level_tool.h"

namespace lt {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Sorted, because a directory is walked in no fixed order and the tests below pick files by
// front(), back() and the middle.
std::vector<std::string> ShippedLevelFiles() {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(DefaultLevelDir())) {
        if (e.path().extension() == ".json") files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A failed read marks the test as failed but still returns, since ASSERT_EQ cannot be used in a
// function that returns a value.
std::string Text(const std::string& file) {
    const FileRead read = ReadSmallFile(file, kMaxLevelFileBytes);
    EXPECT_EQ(read.status, FileStatus::Ok) << file;
    return read.text;
}

Bytes BytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Reads a raw deflate stream: window bits of -15 tell zlib to expect neither its header nor its
// checksum. One call must do all, so the output has to fit in the 1 MiB set aside.
Bytes ZlibInflate(const Bytes& raw) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    Bytes out(1 << 20);
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

Bytes ZlibDeflate(const Bytes& data, int level) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the most the packed data can take, so a single call with Z_FINISH reaches
    // the end even for noise, which does not shrink.
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Inputs of every shape a packer trips on: nothing, one byte, long runs, no repeats at all,
// text, and a level file.
std::vector<std::pair<std::string, Bytes>> PackingInputs() {
    std::vector<std::pair<std::string, Bytes>> inputs;
    inputs.push_back({"empty", {}});
    inputs.push_back({"one byte", {0x41}});
    // A back reference in deflate copies at most 258 bytes, so this run cannot be packed as a
    // single one.
    inputs.push_back({"a run of 5000", Bytes(5000, 7)});
    Random random(11);
    Bytes noise(3000);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random.Range(0, 256));
    inputs.push_back({"noise", noise});
    Bytes all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
    inputs.push_back({"every byte once", all});
    inputs.push_back({"a sentence", BytesOf("the round turns, the round turns again, and the loop closes round the dot")});
    inputs.push_back({"a level file", BytesOf(Text(ShippedLevelFiles().back()))});
    return inputs;
}

// Both directions are checked against zlib, so a mistake shared by Deflate and Inflate cannot hide
// behind their agreeing with each other.
TEST(CodeBytes, OurDeflateIsReadByZlibAndZlibsByOurInflate) {
    for (const auto& [name, data] : PackingInputs()) {
        const Bytes packed = Deflate(data);
        EXPECT_EQ(ZlibInflate(packed), data) << name;
        const Inflated ours = Inflate(packed, 1 << 20);
        ASSERT_TRUE(ours.data) << name << ": " << ours.error;
        EXPECT_EQ(*ours.data, data) << name;
        // Level 0 writes stored blocks and the others may compress, so Inflate is tried on streams
        // that Deflate itself need not write.
        for (int level : {0, 1, 6, 9}) {
            const Inflated back = Inflate(ZlibDeflate(data, level), 1 << 20);
            ASSERT_TRUE(back.data) << name << " at zlib level " << level << ": " << back.error;
            EXPECT_EQ(*back.data, data) << name << " at zlib level " << level;
        }
    }
}

TEST(CodeBytes, InflateRefusesBrokenStreamsAndOutputBeyondItsLimit) {
    const Bytes packed = Deflate(Bytes(5000, 7));
    // One byte under the real size: the limit has to hold exactly, not roughly.
    EXPECT_FALSE(Inflate(packed, 4999).data);
    EXPECT_EQ(Inflate(packed, 4999).error, "more than 4999 bytes");
    Bytes cut = Deflate(BytesOf(Text(ShippedLevelFiles().front())));
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(Inflate(cut, 1 << 20).data);
    Bytes extra = packed;
    extra.push_back(0);
    EXPECT_EQ(Inflate(extra, 1 << 20).error, "bytes after the last block");
    // Bits are read from the low end: 0x07 is 1 (last block), then 11, block type 3, which deflate
    // reserves.
    EXPECT_EQ(Inflate({0x07}, 1 << 20).error, "a block of a type that does not exist");
}

TEST(CodeBytes, Base64UrlReadsEachTextAsAtMostOneByteString) {
    // Lengths 0 to 9 pass through each remainder of division by three, hence through each ending a
    // text can have. From five bytes on the text holds a '_', where plain base64 has '/'.
    for (size_t n = 0; n < 10; ++n) {
        Bytes data;
        for (size_t i = 0; i < n; ++i) data.push_back(static_cast<uint8_t>(0xF0 + i));
        const std::string text = Base64UrlEncode(data);
        EXPECT_EQ(text.find_first_of("+/="), std::string::npos);
        EXPECT_EQ(Base64UrlDecode(text), data) << n;
    }
    // The bits 111110 111111 1111 give 62, 63 and, filled up with two zeros, 60: '-', '_' and '8'.
    // Plain base64 would write "+/8=".
    EXPECT_EQ(Base64UrlEncode(BytesOf("\xfb\xff")), "-_8");
    // The last character of "QQ" holds four unused bits: only zeros are an encoding.
    EXPECT_TRUE(Base64UrlDecode("QQ"));
    // 'R' is 17, or 010001: its last four bits are not all zero, so accepting it would give the
    // byte of "QQ" a second spelling.
    EXPECT_FALSE(Base64UrlDecode("QR"));
    EXPECT_FALSE(Base64UrlDecode("QUJDR"));  // no encoding is 5 characters long
    EXPECT_FALSE(Base64UrlDecode("QU+D"));
    EXPECT_FALSE(Base64UrlDecode("QUJD="));
    EXPECT_EQ(Crc32(BytesOf("123456789")), 0xCBF43926u);
}

// The round a file and its code's file play: the whole report, over twenty seeds.
TEST(LevelCode, EveryShippedLevelFitsInAThousandCharactersAndPlaysTheSameRoundsFromItsCode) {
    const std::vector<std::string> files = ShippedLevelFiles();
    // The median printed at the end takes entries 35 and 36, the middle pair of 72, so a new count
    // has to change both places.
    ASSERT_EQ(files.size(), 72u);
    const fs::path dir = fs::temp_directory_path() / ("looptrail-level-code-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::vector<size_t> lengths;
    for (const std::string& file : files) {
        const LevelCodeMade made = MakeLevelCode(Text(file), file);
        ASSERT_TRUE(made.error.empty()) << made.error;
        EXPECT_LE(made.code.size(), 1000u) << file;
        lengths.push_back(made.code.size());
        const LevelCodeRead read = ReadLevelCode(made.code);
        ASSERT_TRUE(read.load.level) << file << ": " << read.load.error->Line();
        const std::string copy = (dir / fs::path(file).filename()).string();
        std::string why;
        // The text read back from the code goes through a file, so that both levels reach RunSim
        // in the same way.
        ASSERT_TRUE(WriteFileAtomically(copy, read.text, why)) << why;
        EXPECT_EQ(read.load.level->contentHash, LoadLevelFile(file).level->contentHash) << file;
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            SimOptions options;
            options.seed = seed;
            options.autoWhite = AutoPolicy::Random;
            options.levelFile = file;
            const SimResult a = RunSim(options);
            options.levelFile = copy;
            const SimResult b = RunSim(options);
            // Checked first, so that two runs failing alike do not count as the same round.
            ASSERT_EQ(a.exitCode, 0) << file << ": " << a.error;
            ASSERT_EQ(a.report.dump(), b.report.dump()) << file << " seed " << seed;
        }
    }
    fs::remove_all(dir);
    std::sort(lengths.begin(), lengths.end());
    std::cout << "level codes: median " << (lengths[35] + lengths[36]) / 2.0 << ", longest " << lengths.back()
              << " characters\n";
}

// One character carries six bits, which may fall in the format byte, the packed form, the checksum
// or the unused bits at the end; going through every position leaves none of them out.
TEST(LevelCode, EveryChangeOfOneCharacterIsRefused) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    const std::vector<std::string> files = ShippedLevelFiles();
    for (const std::string& file : {files.front(), files[files.size() / 2], files.back()}) {
        const std::string code = MakeLevelCode(Text(file), file).code;
        ASSERT_FALSE(code.empty()) << file;
        size_t tried = 0;
        for (size_t at = 0; at < code.size(); ++at) {
            for (char c : alphabet) {
                if (c == code[at]) continue;
                std::string changed = code;
                changed[at] = c;
                const LevelCodeRead read = ReadLevelCode(changed);
                ++tried;
                ASSERT_FALSE(read.load.level) << file << ": '" << c << "' at " << at << " was read as a level";
                // A refused code gives back no text either, so a caller cannot take up half a
                // level.
                ASSERT_TRUE(read.text.empty());
            }
        }
        // Each position gives 63 tries, the 64 characters less its own. A code holding a character
        // outside the alphabet would give 64 there and fail here.
        EXPECT_EQ(tried, code.size() * 63);
    }
}

// A code made by hand around a binary form: the format byte, the form deflated, the CRC.
std::string CodeAroundForm(const Bytes& form, uint8_t format = kLevelCodeFormat) {
    // Braces make this a list of one byte; parentheses would make it that many zero bytes.
    Bytes bytes{format};
    const Bytes packed = Deflate(form);
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    const uint32_t crc = Crc32(bytes);
    // Highest byte first: a checksum of 0xCBF43926 is appended as CB F4 39 26.
    for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    return Base64UrlEncode(bytes);
}

// And around any JSON.
std::string CodeAround(const json& root, uint8_t format = kLevelCodeFormat) { return CodeAroundForm(*LevelBinaryForm(root), format); }

TEST(LevelCode, BadCodesAreRefusedInOneLine) {
    const std::string file = ShippedLevelFiles().front();
    const json level = json::parse(Text(file));
    const std::string good = MakeLevelCode(Text(file), file).code;
    json farSpot = level;
    // Ten past the limit of 50, in a code otherwise well made, so that the value itself is what
    // gets refused.
    farSpot["spots"][0]["pos"] = {60.0, 0.0};
    json unknownKind = level;
    unknownKind["kind"] = "sideways";
    const struct {
        const char* name;
        std::string code;
        // The whole line is compared, which shows the step that refused the code. Codes from
        // CodeAround and CodeAroundForm carry a matching checksum, so they have to be refused for
        // something else.
        std::string line;
    } cases[] = {
        {"empty", "", "level code: is empty"},
        {"cut short", good.substr(0, good.size() - 7),
         "level code: has a wrong checksum: a character is missing or mistyped"},
        {"cut to a few bytes", Base64UrlEncode({kLevelCodeFormat, 1, 2}), "level code: is cut short"},
        {"a foreign character", good.substr(0, 10) + "*" + good.substr(11),
         "level code: is not a code: it holds a character no code has, or is cut short"},
        {"another format", CodeAround(level, 0x12), "level code: is not a level code of this version of the game"},
        {"a level the loader refuses", CodeAround(unknownKind),
         "level code: kind: must be \"turn-based\" or \"single-placement\""},
        {"a spot outside the world", CodeAround(farSpot), "level code: spots[0].pos[0]: must lie between -50 and 50"},
        {"too long", std::string(kMaxLevelCodeChars + 1, 'A'), "level code: is longer than any level code"},
        {"a text that is not UTF-8", CodeAroundForm({6, 1, 0x82}), "level code: does not hold a level"},
        {"a list longer than its bytes", CodeAroundForm({8, 100, 0}), "level code: does not hold a level"},
        {"bytes after the level", CodeAroundForm({0, 0}), "level code: does not hold a level"},
    };
    for (const auto& c : cases) {
        const LevelCodeRead read = ReadLevelCode(c.code);
        EXPECT_FALSE(read.load.level) << c.name;
        // Has to stop the test when it fails, as the next check reads through error.
        ASSERT_TRUE(read.load.error) << c.name;
        EXPECT_EQ(read.load.error->Line(), c.line) << c.name;
        EXPECT_EQ(read.load.error->Line().find('\n'), std::string::npos) << c.name;
        EXPECT_TRUE(read.text.empty()) << c.name;
    }
}

TEST(LevelCode, TheContentHashIgnoresLayoutAndSeesEveryChange) {
    const std::string file = ShippedLevelFiles().front();
    const json level = json::parse(Text(file));
    const uint32_t hash = LevelContentHash(level);
    EXPECT_EQ(LevelContentHash(json::parse(level.dump())), hash);  // fields sorted, no spacing
    // The loader's hash has to equal that of the parsed text, so that a hash from either can be
    // compared with the other.
    EXPECT_EQ(LoadLevelFile(file).level->contentHash, hash);
    json moved = level;
    // A thousandth is enough: the hash may not round positions more coarsely than that.
    moved["spots"][0]["pos"][0] = moved["spots"][0]["pos"][0].get<double>() + 0.001;
    EXPECT_NE(LevelContentHash(moved), hash);
    json renamed = level;
    renamed["title"] = "Another title";
    EXPECT_NE(LevelContentHash(renamed), hash);
}

TEST(LevelTool, CodeAndDecodeCommandsWriteTheLevelAndRefuseABadCodeWithoutWriting) {
    const std::string file = ShippedLevelFiles().front();
    std::ostringstream out, err;
    ASSERT_EQ(RunLevelTool({"code", file}, out, err, {}), 0) << err.str();
    // Drops the line break the command ends its output with, leaving the code alone.
    const std::string code = out.str().substr(0, out.str().size() - 1);
    EXPECT_EQ(code, MakeLevelCode(Text(file), file).code);
    const fs::path target = fs::temp_directory_path() / ("looptrail-decoded-" + std::to_string(getpid()) + ".json");
    std::ostringstream out2, err2;
    ASSERT_EQ(RunLevelTool({"decode", code, "-o", target.string()}, out2, err2, {}), 0) << err2.str();
    EXPECT_EQ(LoadLevelFile(target.string()).level->contentHash, LoadLevelFile(file).level->contentHash);
    // Removed so that the last check means something: after the refused decode, a file at this
    // path could only be one written by it.
    fs::remove(target);
    std::ostringstream out3, err3;
    std::string mistyped = code;
    // Chosen by what stands there, so the character is sure to change.
    mistyped[5] = mistyped[5] == 'A' ? 'B' : 'A';
    EXPECT_EQ(RunLevelTool({"decode", mistyped, "-o", target.string()}, out3, err3, {}), 1);
    EXPECT_EQ(err3.str(), "looptrail-levels: level code: has a wrong checksum: a character is missing or mistyped\n");
    EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace lt
