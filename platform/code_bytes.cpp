/*
 * Packs bytes into a raw deflate stream and unpacks them again, with a CRC-32 and an unpadded
 * URL-safe base64 beside them. Packing parses the input into literals and matches, counts their
 * symbols, derives Huffman lengths and codes, then writes the tokens both as a dynamic and as a
 * fixed block and keeps the shorter. Unpacking reads block after block into one output, building
 * the decoders from code lengths alone, which works because both sides number their codes by the
 * same canonical rule. Checksum and base64 are separate steps for the caller to combine.
 */
#include "platform/code_bytes.h"

#include <algorithm>
#include <array>
#include <queue>

namespace lt {

namespace {

// The length and distance codes of deflate: base values and extra bits.
constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
// Index 8 has base 11 and one extra bit, so it covers lengths 11 and 12. Length 258 has an entry
// of its own without extra bits, although 227 plus five bits would reach it too.
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistBase = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
// Index 4 has base 5 and one extra bit, covering distances 5 and 6. The last entry reaches 24577 +
// 8191 = 32768, the window Parse searches.
constexpr std::array<uint8_t, 30> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order the code-length code's lengths are sent in.
constexpr std::array<uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// 256 byte values, the end-of-block symbol 256 and 29 length symbols.
constexpr int kLitLenSymbols = 286;
constexpr int kDistSymbols = 30;
constexpr int kMaxBits = 15;

std::vector<uint8_t> FixedLitLenLengths() {
    // Two more entries than there are usable symbols: they count towards the 8-bit codes, and
    // without them the 9-bit codes would be numbered differently. ReadCodes refuses them when they
    // turn up in a stream.
    std::vector<uint8_t> lengths(288);
    for (int i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    return lengths;
}

// ---- Writing ----

class BitWriter {
public:
    void Put(uint32_t value, int bits) {
        // Bits fill each byte from its low end, lowest bit of the value first. Put(1, 1) and then
        // Put(2, 2) leave the bits 1, 0, 1, which is the byte 5.
        for (int i = 0; i < bits; ++i) {
            if (used_ == 0) out_.push_back(0);
            out_.back() |= static_cast<uint8_t>(((value >> i) & 1u) << used_);
            used_ = (used_ + 1) % 8;
        }
    }
    // A Huffman code goes out from its first bit.
    void PutCode(uint32_t code, int bits) {
        // Highest bit first, unlike Put, because Decode recognises a code by extending it one bit
        // at a time from the top.
        for (int i = bits - 1; i >= 0; --i) Put((code >> i) & 1u, 1);
    }
    // The last call on a writer: the bytes move out while used_ keeps its place, so nothing may be
    // put after it.
    Bytes Take() { return std::move(out_); }

private:
    Bytes out_;
    int used_ = 0;
};

// Code lengths of a Huffman code for the frequencies, none longer than `limit`. Symbols of
// frequency 0 get no code. Where the best code is too deep the frequencies are flattened and
// the code made again, which ends: equal frequencies give a balanced code.
std::vector<uint8_t> HuffmanLengths(std::vector<uint32_t> freq, int limit) {
    const size_t n = freq.size();
    std::vector<uint8_t> lengths(n, 0);
    for (;;) {
        struct Node {
            // 64 bits wide, so that sums of 32-bit counts cannot overflow.
            uint64_t weight;
            int index;
        };
        // The queue keeps its greatest element on top, so ordering by "heavier" brings up the
        // lightest. Ties go to the lower index, which makes the result the same on every run.
        auto heavier = [](const Node& a, const Node& b) { return a.weight != b.weight ? a.weight > b.weight : a.index > b.index; };
        std::priority_queue<Node, std::vector<Node>, decltype(heavier)> queue(heavier);
        // The tree as parent links: leaves first, joined nodes after them, and -1 for a node with
        // no parent yet.
        std::vector<int> parent;
        for (size_t s = 0; s < n; ++s) {
            if (freq[s] > 0) {
                queue.push({freq[s], static_cast<int>(parent.size())});
                parent.push_back(-1);
            }
        }
        // Numbers the used symbols in the same order as the pushes above, so a symbol finds its
        // own leaf.
        std::vector<int> leafOf(n, -1);
        {
            int next = 0;
            for (size_t s = 0; s < n; ++s) {
                if (freq[s] > 0) leafOf[s] = next++;
            }
        }
        // Joins the two lightest nodes until one root is left. Frequencies 5, 1, 1 join the ones
        // into 2, then that with 5, giving the lengths 1, 2, 2.
        while (queue.size() > 1) {
            const Node a = queue.top();
            queue.pop();
            const Node b = queue.top();
            queue.pop();
            const int joined = static_cast<int>(parent.size());
            parent.push_back(-1);
            parent[a.index] = joined;
            parent[b.index] = joined;
            queue.push({a.weight + b.weight, joined});
        }
        int deepest = 0;
        for (size_t s = 0; s < n; ++s) {
            if (leafOf[s] < 0) {
                lengths[s] = 0;
                continue;
            }
            int depth = 0;
            // The depth is the number of steps to the root. A lone symbol is its own root and
            // would get length 0, meaning no code, so callers pass at least two used symbols.
            for (int at = leafOf[s]; parent[at] >= 0; at = parent[at]) ++depth;
            lengths[s] = static_cast<uint8_t>(depth);
            deepest = std::max(deepest, depth);
        }
        if (deepest <= limit) return lengths;
        for (uint32_t& f : freq) {
            // Rounding up keeps a used symbol at 1 or more, so flattening never takes its code
            // away.
            if (f > 0) f = (f + 1) / 2;
        }
    }
}

// Canonical codes for the lengths.
std::vector<uint32_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
    std::array<uint32_t, kMaxBits + 2> count{};
    for (uint8_t l : lengths) ++count[l];
    // Unused symbols must not take up code numbers.
    count[0] = 0;
    std::array<uint32_t, kMaxBits + 2> next{};
    uint32_t code = 0;
    // The first code of each length follows the last one of the length before, with a zero bit
    // added. Lengths 2, 1, 2 give first codes 0 for one bit and (0 + 1) * 2 = 2 for two bits, so
    // the symbols get 2, 0 and 3.
    for (int bits = 1; bits <= kMaxBits; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<uint32_t> codes(lengths.size(), 0);
    for (size_t s = 0; s < lengths.size(); ++s) {
        // Codes of one length go out in symbol order, the order BuildDecoder lists the symbols in,
        // so only the lengths need to be sent.
        if (lengths[s] > 0) codes[s] = next[lengths[s]]++;
    }
    return codes;
}

// One step of the LZ77 parse: a literal byte, or a match of `length` bytes `dist` back.
struct Token {
    uint16_t length;  // 0 for a literal
    // 1 to 32768 for a match, which still fits 16 bits.
    uint16_t dist;
    uint8_t literal;
};

int LengthSymbol(int length) {
    // Finds the last base not above the length, which must be at least 3 or the search would run
    // below the table. Length 12 stops at base 11 (index 8), leaving 1 for the extra bit.
    int i = 28;
    while (kLengthBase[i] > length) --i;
    return i;
}
int DistSymbol(int dist) {
    // The same search for distances, which must be at least 1: distance 6 stops at base 5 (index
    // 4), leaving 1.
    int i = 29;
    while (kDistBase[i] > dist) --i;
    return i;
}

// A greedy parse with one step of lazy matching, over hash chains of three-byte prefixes.
std::vector<Token> Parse(const Bytes& data) {
    constexpr int kWindow = 32768;
    constexpr int kMaxChain = 256;
    constexpr int kHashSize = 1 << 15;
    const int n = static_cast<int>(data.size());
    std::vector<int> head(kHashSize, -1);
    std::vector<int> prev(data.size(), -1);
    // The mask drops the top bits of the first byte, so different prefixes can share a chain;
    // longest compares the real bytes.
    auto hash = [&](int at) { return ((data[at] << 10) ^ (data[at + 1] << 5) ^ data[at + 2]) & (kHashSize - 1); };
    auto insert = [&](int at) {
        // The last two positions have no three-byte prefix to hash.
        if (at + 2 >= n) return;
        const int h = hash(at);
        // Each chain runs from the newest position back to older ones. A position must go in only
        // once: a second insert would link it to itself and cut off everything older.
        prev[at] = head[h];
        head[h] = at;
    };
    auto longest = [&](int at, int& bestDist) {
        int best = 0;
        if (at + 2 >= n) return 0;
        // A match may not run past the longest length code or the end of the data.
        const int limit = std::min(258, n - at);
        int chain = kMaxChain;
        // Positions only get older along a chain, so the first one beyond the window ends the
        // search. The chain limit bounds the time spent on repetitive data.
        for (int from = head[hash(at)]; from >= 0 && at - from <= kWindow && chain-- > 0; from = prev[from]) {
            // The match may run on past `at` into the bytes it is describing, since the reader
            // copies byte by byte. In "aaaaa" the second byte starts a match of length 4 at
            // distance 1.
            int len = 0;
            while (len < limit && data[from + len] == data[at + len]) ++len;
            // Only a strictly longer match replaces the best, so among equals the nearest stays,
            // which needs no more extra bits than a farther one.
            if (len > best) {
                best = len;
                bestDist = at - from;
                if (len == limit) break;
            }
        }
        // Lengths below 3 have no code. bestDist may be set even so, and counts only when the
        // result is not 0.
        return best >= 3 ? best : 0;
    };
    std::vector<Token> tokens;
    int at = 0;
    while (at < n) {
        int dist = 0;
        const int len = longest(at, dist);
        if (len > 0 && at + 1 < n) {
            int nextDist = 0;
            // Goes in before the look at the next position, so that a match there can start at
            // this byte, at distance 1.
            insert(at);
            const int nextLen = longest(at + 1, nextDist);
            // If this position matches 3 bytes and the next one 5, a literal and the longer match
            // cover 6 bytes. No further position is tried after that.
            if (nextLen > len) {
                tokens.push_back({0, 0, data[at]});
                ++at;
                tokens.push_back({static_cast<uint16_t>(nextLen), static_cast<uint16_t>(nextDist), 0});
                for (int k = 0; k < nextLen; ++k) insert(at + k);
                at += nextLen;
                continue;
            }
            tokens.push_back({static_cast<uint16_t>(len), static_cast<uint16_t>(dist), 0});
            // Starts at 1, as the first byte was inserted before the lazy look. The matched bytes
            // go in too, so later data can refer to them.
            for (int k = 1; k < len; ++k) insert(at + k);
            at += len;
            continue;
        }
        insert(at);
        tokens.push_back({0, 0, data[at]});
        ++at;
    }
    return tokens;
}

// The code lengths of both codes, run-length coded with the symbols 16, 17 and 18.
struct LengthRun {
    // 0 to 15 is a code length itself, 16 repeats the length before it, and 17 and 18 stand for
    // runs of zeros.
    uint8_t symbol;
    uint8_t extra;
};
std::vector<LengthRun> RunLengths(const std::vector<uint8_t>& lengths) {
    std::vector<LengthRun> runs;
    size_t i = 0;
    while (i < lengths.size()) {
        const uint8_t l = lengths[i];
        size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == l) ++run;
        if (l == 0 && run >= 3) {
            // 138 is 11 plus the largest value of seven bits. Runs of 3 to 10 zeros use symbol 17,
            // longer ones 18.
            const size_t take = std::min<size_t>(run, 138);
            if (take >= 11) runs.push_back({18, static_cast<uint8_t>(take - 11)});
            else runs.push_back({17, static_cast<uint8_t>(take - 3)});
            i += take;
        } else if (l != 0 && run >= 4) {
            runs.push_back({l, 0});
            // The length goes out once by itself and is then repeated 3 to 6 times. Nine equal
            // lengths become the length, a repeat of 6 and two single ones.
            const size_t take = std::min<size_t>(run - 1, 6);
            runs.push_back({16, static_cast<uint8_t>(take - 3)});
            i += 1 + take;
        } else {
            runs.push_back({l, 0});
            ++i;
        }
    }
    return runs;
}

void WriteTokens(BitWriter& out, const std::vector<Token>& tokens, const std::vector<uint8_t>& litLen,
                 const std::vector<uint32_t>& litCodes, const std::vector<uint8_t>& dist,
                 const std::vector<uint32_t>& distCodes) {
    for (const Token& t : tokens) {
        if (t.length == 0) {
            out.PutCode(litCodes[t.literal], litLen[t.literal]);
            continue;
        }
        // A match is four parts in a fixed order: length code, its extra bits, distance code, its
        // extra bits. ReadCodes takes them back in the same order.
        const int ls = LengthSymbol(t.length);
        out.PutCode(litCodes[257 + ls], litLen[257 + ls]);
        out.Put(t.length - kLengthBase[ls], kLengthExtra[ls]);
        const int ds = DistSymbol(t.dist);
        out.PutCode(distCodes[ds], dist[ds]);
        out.Put(t.dist - kDistBase[ds], kDistExtra[ds]);
    }
    // The end-of-block symbol, without which the reader would go on decoding into the padding.
    out.PutCode(litCodes[256], litLen[256]);
}

// ---- Reading ----

class BitReader {
public:
    // Keeps a reference, so the input must outlive the reader.
    explicit BitReader(const Bytes& in) : in_(in) {}
    // False once the stream has run out.
    bool Get(int bits, uint32_t& value) {
        value = 0;
        // Mirrors BitWriter::Put, lowest bit first. Asking for 0 bits succeeds with 0 even at the
        // end of the data, which codes without extra bits rely on.
        for (int i = 0; i < bits; ++i) {
            if (pos_ >= in_.size()) return false;
            value |= static_cast<uint32_t>((in_[pos_] >> used_) & 1u) << i;
            if (++used_ == 8) {
                used_ = 0;
                ++pos_;
            }
        }
        return true;
    }
    void SkipToByte() {
        if (used_ != 0) {
            used_ = 0;
            ++pos_;
        }
    }
    size_t BytePos() const { return pos_; }
    void SkipBytes(size_t n) { pos_ += n; }
    // Up to seven zero bits may pad the last byte. An untouched byte is not padding, even when it
    // is zero, hence the test of used_.
    bool AtEnd() const { return pos_ >= in_.size() || (pos_ + 1 == in_.size() && used_ > 0 && (in_[pos_] >> used_) == 0); }
    const Bytes& Input() const { return in_; }

private:
    const Bytes& in_;
    size_t pos_ = 0;
    int used_ = 0;
};

// A canonical Huffman code for reading: counts of each length and the symbols in code order.
struct Decoder {
    std::array<uint16_t, kMaxBits + 1> count{};
    // Ordered by code length, then by symbol number.
    std::vector<uint16_t> symbol;
};

// Builds a decoder; refuses an over-subscribed code, and an incomplete one unless it holds a
// single code (which deflate allows for distances).
bool BuildDecoder(const uint8_t* lengths, int n, Decoder& d) {
    d.count.fill(0);
    for (int s = 0; s < n; ++s) ++d.count[lengths[s]];
    int used = n - d.count[0];
    // Counts the codes still free at each length: every further bit doubles them and the codes of
    // that length use some up. Lengths 1, 2, 2 go 2 - 1 = 1, then 2 - 2 = 0, a complete code.
    // Below zero, more codes are claimed than exist.
    int left = 1;
    for (int bits = 1; bits <= kMaxBits; ++bits) {
        left <<= 1;
        left -= d.count[bits];
        if (left < 0) return false;
    }
    std::array<uint16_t, kMaxBits + 2> offset{};
    // Where each length's symbols begin in the sorted list.
    for (int bits = 1; bits <= kMaxBits; ++bits) offset[bits + 1] = static_cast<uint16_t>(offset[bits] + d.count[bits]);
    d.symbol.assign(static_cast<size_t>(n), 0);
    for (int s = 0; s < n; ++s) {
        if (lengths[s] != 0) d.symbol[offset[lengths[s]]++] = static_cast<uint16_t>(s);
    }
    return left == 0 || (used == 1 && d.count[1] == 1);
}

// The next symbol, or -1 for a stream that ends or a code that is not in the table.
int Decode(BitReader& in, const Decoder& d) {
    // At each length, `first` is the first code of that length and `index` the place of its symbol
    // in the sorted list. With lengths 2, 1, 2 the list is 1, 0, 2. The bits 1, 1 fail at one bit,
    // then give code 3 against first 2 and index 1, so entry 2 of the list: symbol 2.
    int code = 0, first = 0, index = 0;
    for (int bits = 1; bits <= kMaxBits; ++bits) {
        uint32_t bit;
        if (!in.Get(1, bit)) return -1;
        code |= static_cast<int>(bit);
        const int count = d.count[bits];
        if (code - count < first) return d.symbol[static_cast<size_t>(index + (code - first))];
        index += count;
        first += count;
        first <<= 1;
        code <<= 1;
    }
    return -1;
}

// Returns an empty string at the end-of-block symbol and otherwise what went wrong. `out` carries
// over between blocks, so a distance may reach back into an earlier one.
std::string ReadCodes(BitReader& in, const Decoder& lit, const Decoder& dist, Bytes& out, size_t maxOutput) {
    for (;;) {
        const int s = Decode(in, lit);
        if (s < 0) return "a code that is not in the table";
        if (s < 256) {
            if (out.size() >= maxOutput) return "more than " + std::to_string(maxOutput) + " bytes";
            out.push_back(static_cast<uint8_t>(s));
            continue;
        }
        if (s == 256) return "";
        const int ls = s - 257;
        // Symbols 286 and 287 are in the fixed code but have no entry in the length tables.
        if (ls >= 29) return "a length code that does not exist";
        uint32_t extra;
        if (!in.Get(kLengthExtra[ls], extra)) return "the data stops in a length";
        const size_t length = kLengthBase[ls] + extra;
        const int ds = Decode(in, dist);
        if (ds < 0 || ds >= 30) return "a distance code that does not exist";
        if (!in.Get(kDistExtra[ds], extra)) return "the data stops in a distance";
        const size_t back = kDistBase[ds] + extra;
        if (back > out.size()) return "a distance before the start";
        // Checked before copying, so the output never grows beyond maxOutput.
        if (out.size() + length > maxOutput) return "more than " + std::to_string(maxOutput) + " bytes";
        // The source moves along as the output grows, so a match longer than its distance repeats
        // itself: after "ab", distance 2 and length 5 append "ababa".
        for (size_t k = 0; k < length; ++k) out.push_back(out[out.size() - back]);
    }
}

std::string ReadDynamicCodes(BitReader& in, Decoder& lit, Decoder& dist) {
    uint32_t hlit, hdist, hclen;
    if (!in.Get(5, hlit) || !in.Get(5, hdist) || !in.Get(4, hclen)) return "the data stops in a block header";
    const int nlen = static_cast<int>(hlit) + 257, ndist = static_cast<int>(hdist) + 1, ncode = static_cast<int>(hclen) + 4;
    // The five-bit fields can count up to 288 and 32 codes, more than the arrays below hold.
    if (nlen > kLitLenSymbols || ndist > kDistSymbols) return "too many codes in a block header";
    std::array<uint8_t, 19> codeLengths{};
    for (int i = 0; i < ncode; ++i) {
        uint32_t l;
        if (!in.Get(3, l)) return "the data stops in a block header";
        // Lengths that are not sent stay 0, meaning unused.
        codeLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(l);
    }
    Decoder lengthCode;
    if (!BuildDecoder(codeLengths.data(), 19, lengthCode)) return "a broken code-length code";
    // Both codes' lengths form one list, because a repeat may run from the end of the first into
    // the second.
    std::array<uint8_t, kLitLenSymbols + kDistSymbols> lengths{};
    int i = 0;
    while (i < nlen + ndist) {
        const int s = Decode(in, lengthCode);
        if (s < 0) return "a broken code length";
        if (s < 16) {
            lengths[static_cast<size_t>(i++)] = static_cast<uint8_t>(s);
            continue;
        }
        uint8_t value = 0;
        uint32_t repeat;
        if (s == 16) {
            if (i == 0) return "a repeat with nothing before it";
            value = lengths[static_cast<size_t>(i - 1)];
            if (!in.Get(2, repeat)) return "the data stops in a block header";
            repeat += 3;
        } else if (s == 17) {
            if (!in.Get(3, repeat)) return "the data stops in a block header";
            repeat += 3;
        } else {
            if (!in.Get(7, repeat)) return "the data stops in a block header";
            repeat += 11;
        }
        // Checked before writing, which keeps the fill inside the array.
        if (i + static_cast<int>(repeat) > nlen + ndist) return "code lengths beyond the codes";
        while (repeat-- > 0) lengths[static_cast<size_t>(i++)] = value;
    }
    // Without this symbol the block could never end.
    if (lengths[256] == 0) return "no end-of-block code";
    Decoder litTmp, distTmp;
    if (!BuildDecoder(lengths.data(), nlen, litTmp)) return "a broken literal code";
    // BuildDecoder lets a single one-bit code pass for the sake of distances; a literal code has
    // to be complete.
    if (nlen - litTmp.count[0] == 1) return "a broken literal code";
    if (!BuildDecoder(lengths.data() + nlen, ndist, distTmp)) return "a broken distance code";
    lit = std::move(litTmp);
    dist = std::move(distTmp);
    return "";
}

}  // namespace

Bytes Deflate(const Bytes& data) {
    const std::vector<Token> tokens = Parse(data);
    std::vector<uint32_t> litFreq(kLitLenSymbols, 0), distFreq(kDistSymbols, 0);
    for (const Token& t : tokens) {
        if (t.length == 0) {
            ++litFreq[t.literal];
        } else {
            ++litFreq[257 + static_cast<size_t>(LengthSymbol(t.length))];
            ++distFreq[static_cast<size_t>(DistSymbol(t.dist))];
        }
    }
    litFreq[256] = 1;
    // Both codes are kept complete: at least two symbols each.
    if (std::count_if(litFreq.begin(), litFreq.end(), [](uint32_t f) { return f > 0; }) < 2) litFreq[litFreq[0] ? 1 : 0] = 1;
    // Input without matches has no distances at all and needs two passes, which add symbols 0 and
    // 1.
    while (std::count_if(distFreq.begin(), distFreq.end(), [](uint32_t f) { return f > 0; }) < 2) {
        distFreq[distFreq[0] ? 1 : 0] = 1;
    }
    std::vector<uint8_t> litLen = HuffmanLengths(litFreq, kMaxBits);
    std::vector<uint8_t> distLen = HuffmanLengths(distFreq, kMaxBits);
    // Unused lengths at the end are left out, down to the smallest counts the header can express,
    // 257 and 1.
    int nlen = kLitLenSymbols;
    while (nlen > 257 && litLen[static_cast<size_t>(nlen - 1)] == 0) --nlen;
    int ndist = kDistSymbols;
    while (ndist > 1 && distLen[static_cast<size_t>(ndist - 1)] == 0) --ndist;
    // One list for both codes, so that runs can cross from one to the other as ReadDynamicCodes
    // expects.
    std::vector<uint8_t> all(litLen.begin(), litLen.begin() + nlen);
    all.insert(all.end(), distLen.begin(), distLen.begin() + ndist);
    const std::vector<LengthRun> runs = RunLengths(all);
    std::vector<uint32_t> runFreq(19, 0);
    for (const LengthRun& r : runs) ++runFreq[r.symbol];
    if (std::count_if(runFreq.begin(), runFreq.end(), [](uint32_t f) { return f > 0; }) < 2) runFreq[runFreq[0] ? 1 : 0] = 1;
    // At most 7, because each of these lengths is sent in three bits.
    const std::vector<uint8_t> runLen = HuffmanLengths(runFreq, 7);
    const std::vector<uint32_t> runCodes = CanonicalCodes(runLen);
    int ncode = 19;
    while (ncode > 4 && runLen[kCodeLengthOrder[static_cast<size_t>(ncode - 1)]] == 0) --ncode;

    BitWriter dynamic;
    dynamic.Put(1, 1);  // the last block
    dynamic.Put(2, 2);  // of dynamic codes
    dynamic.Put(static_cast<uint32_t>(nlen - 257), 5);
    dynamic.Put(static_cast<uint32_t>(ndist - 1), 5);
    dynamic.Put(static_cast<uint32_t>(ncode - 4), 4);
    for (int i = 0; i < ncode; ++i) dynamic.Put(runLen[kCodeLengthOrder[static_cast<size_t>(i)]], 3);
    for (const LengthRun& r : runs) {
        dynamic.PutCode(runCodes[r.symbol], runLen[r.symbol]);
        // The widths must match those ReadDynamicCodes reads: 2, 3 and 7 bits.
        if (r.symbol == 16) dynamic.Put(r.extra, 2);
        if (r.symbol == 17) dynamic.Put(r.extra, 3);
        if (r.symbol == 18) dynamic.Put(r.extra, 7);
    }
    WriteTokens(dynamic, tokens, litLen, CanonicalCodes(litLen), distLen, CanonicalCodes(distLen));
    Bytes best = dynamic.Take();

    // A fixed block sends no code tables, so it tends to win on short input. Empty input takes 3
    // header bits and a 7-bit end code, two bytes in all.
    const std::vector<uint8_t> fixedLit = FixedLitLenLengths();
    const std::vector<uint8_t> fixedDist(30, 5);
    BitWriter fixed;
    fixed.Put(1, 1);
    fixed.Put(1, 2);
    WriteTokens(fixed, tokens, fixedLit, CanonicalCodes(fixedLit), fixedDist, CanonicalCodes(fixedDist));
    Bytes other = fixed.Take();
    if (other.size() < best.size()) best = std::move(other);
    return best;
}

Inflated Inflate(const Bytes& stream, size_t maxOutput) {
    Inflated result;
    BitReader in(stream);
    Bytes out;
    // The output moves into the result only at the very end, so a failure comes back with an error
    // and no partial data.
    auto fail = [&](const std::string& why) {
        result.error = why;
        return result;
    };
    for (;;) {
        uint32_t last, type;
        if (!in.Get(1, last) || !in.Get(2, type)) return fail("the data stops before a block");
        if (type == 0) {
            // A stored block's length starts on a byte boundary.
            in.SkipToByte();
            const size_t at = in.BytePos();
            const Bytes& b = in.Input();
            if (at + 4 > b.size()) return fail("the data stops in a stored block");
            // The length is two bytes, low one first, followed by its complement: 5 is stored as
            // 05 00 FA FF.
            const size_t len = b[at] | (b[at + 1] << 8);
            const size_t nlen = b[at + 2] | (b[at + 3] << 8);
            if (len != (~nlen & 0xffffu)) return fail("a stored block of a broken length");
            if (at + 4 + len > b.size()) return fail("the data stops in a stored block");
            if (out.size() + len > maxOutput) return fail("more than " + std::to_string(maxOutput) + " bytes");
            out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(at + 4), b.begin() + static_cast<std::ptrdiff_t>(at + 4 + len));
            in.SkipBytes(4 + len);
        } else if (type == 1) {
            static const Decoder fixedLit = [] {
                Decoder d;
                const std::vector<uint8_t> l = FixedLitLenLengths();
                BuildDecoder(l.data(), 288, d);
                return d;
            }();
            static const Decoder fixedDist = [] {
                Decoder d;
                const std::vector<uint8_t> l(30, 5);
                // Thirty of the 32 five-bit codes are in use, so BuildDecoder reports an
                // incomplete code, but it has filled the tables by then and the result is ignored
                // on purpose. The two spare codes decode to -1, which ReadCodes refuses.
                BuildDecoder(l.data(), 30, d);
                return d;
            }();
            if (std::string e = ReadCodes(in, fixedLit, fixedDist, out, maxOutput); !e.empty()) return fail(e);
        } else if (type == 2) {
            Decoder lit, dist;
            if (std::string e = ReadDynamicCodes(in, lit, dist); !e.empty()) return fail(e);
            if (std::string e = ReadCodes(in, lit, dist, out, maxOutput); !e.empty()) return fail(e);
        } else {
            return fail("a block of a type that does not exist");
        }
        if (last == 1) break;
    }
    // Only zero padding bits may follow the last block.
    if (!in.AtEnd()) return fail("bytes after the last block");
    result.data = std::move(out);
    return result;
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Works out eight single-bit steps ahead of time for every byte value, so the loop
            // below needs one lookup per byte.
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Starting from all ones makes leading zero bytes change the result. With size 0 the two
    // inversions cancel and the checksum is 0.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

namespace {
constexpr char kBase64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
}

std::string Base64UrlEncode(const Bytes& data) {
    std::string out;
    size_t i = 0;
    // Three bytes make four characters: 1, 2, 3 split into the six-bit values 0, 16, 8, 3 and give
    // "AQID".
    for (; i + 3 <= data.size(); i += 3) {
        const uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        for (int k = 3; k >= 0; --k) out.push_back(kBase64Url[(v >> (6 * k)) & 63u]);
    }
    const size_t rest = data.size() - i;
    // One byte left over makes two characters and two bytes make three, with the unused low bits
    // zero and no padding characters. The single byte 255 becomes "_w".
    if (rest == 1) {
        const uint32_t v = data[i] << 16;
        out.push_back(kBase64Url[(v >> 18) & 63u]);
        out.push_back(kBase64Url[(v >> 12) & 63u]);
    } else if (rest == 2) {
        const uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
        out.push_back(kBase64Url[(v >> 18) & 63u]);
        out.push_back(kBase64Url[(v >> 12) & 63u]);
        out.push_back(kBase64Url[(v >> 6) & 63u]);
    }
    return out;
}

std::optional<Bytes> Base64UrlDecode(const std::string& text) {
    // A single character left over holds only six bits, too few for a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '-') return 62;
        if (c == '_') return 63;
        return -1;
    };
    Bytes out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        const int v = value(c);
        // Anything outside the alphabet fails the whole text, including spaces and the "=" of
        // padded base64.
        if (v < 0) return std::nullopt;
        // Older bits fall off the top of acc unharmed, as only the lowest `bits` of it are still
        // waiting, fewer than eight after each character.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFFu));
        }
    }
    // The bits left over are padding, and an encoder leaves them zero.
    if ((acc & ((1u << bits) - 1u)) != 0) return std::nullopt;
    // Each byte string is thus accepted in one spelling only: "_w" gives 255, while "_x" would
    // give the same byte but has a leftover bit set.
    return out;
}

}  // namespace lt
