#include "platform/text.h"

namespace lt {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at the start of `s`, or 0 when it starts ill-formed.
// When it is 0, `skip` tells how many bytes the ill-formed subpart spans (at least 1).
size_t SequenceLength(std::string_view s, size_t& skip) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(0);
    skip = 1;
    if (b0 < 0x80) return 1;
    size_t length = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) lo = 0xA0;        // no overlong forms
        if (b0 == 0xED) hi = 0x9F;        // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) lo = 0x90;        // no overlong forms
        if (b0 == 0xF4) hi = 0x8F;        // nothing past U+10FFFF
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (i >= s.size()) {
            skip = i;
            return 0;
        }
        const unsigned char b = byte(i);
        const bool ok = i == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
        if (!ok) {
            skip = i;
            return 0;
        }
    }
    return length;
}

// The escape of the code point `cp`, or nothing when it is printed as it is.
std::string_view EscapeOf(char32_t cp, char (&buffer)[8]) {
    switch (cp) {
        case '\b': return "\\b";
        case '\f': return "\\f";
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        default: break;
    }
    const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    const bool layout = cp == 0x2028 || cp == 0x2029 || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
    if (!control && !layout) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    buffer[0] = '\\';
    buffer[1] = 'u';
    for (int i = 0; i < 4; ++i) buffer[2 + i] = kHex[(cp >> (12 - 4 * i)) & 0xF];
    return {buffer, 6};
}

// The code point of a well-formed sequence of `length` bytes.
char32_t Decode(std::string_view s, size_t length) {
    const auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
    if (length == 1) return byte(0);
    char32_t cp = byte(0) & (0xFFu >> (length + 1));
    for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (byte(i) & 0x3F);
    return cp;
}

// Calls `piece` with each character of `text` as it is printed: valid UTF-8, escaped.
template <typename Piece>
void ForEachPrinted(std::string_view text, Piece&& piece) {
    size_t skip = 0;
    char buffer[8];
    for (size_t i = 0; i < text.size();) {
        const size_t n = SequenceLength(text.substr(i), skip);
        if (n == 0) {
            if (!piece(kReplacement)) return;
            i += skip;
            continue;
        }
        const std::string_view escape = EscapeOf(Decode(text.substr(i), n), buffer);
        if (!piece(escape.empty() ? text.substr(i, n) : escape)) return;
        i += n;
    }
}

}  // namespace

std::string EscapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    ForEachPrinted(text, [&](std::string_view piece) {
        out.append(piece);
        return true;
    });
    return out;
}

std::string Echoed(std::string_view name) {
    constexpr std::string_view kCut = "\xE2\x80\xA6";  // …
    std::string out;
    size_t chars = 0;
    size_t fits = 0;  // the bytes of `out` that leave room for the mark of a cut
    bool cut = false;
    ForEachPrinted(name, [&](std::string_view piece) {
        // An escape counts as the characters it prints, and is never split.
        const size_t n = CodePointCount(piece);
        if (chars + n > kMaxEchoedChars) {
            cut = true;
            return false;
        }
        out.append(piece);
        chars += n;
        if (chars < kMaxEchoedChars) fits = out.size();
        return true;
    });
    if (cut) {
        out.resize(fits);
        out.append(kCut);
    }
    return out;
}

std::string EchoQuoted(std::string_view name) { return "\"" + Echoed(name) + "\""; }

bool IsValidUtf8(std::string_view text) {
    size_t skip = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = SequenceLength(text.substr(i), skip);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string SanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t skip = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = SequenceLength(text.substr(i), skip);
        if (n == 0) {
            out += kReplacement;
            i += skip;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

size_t CodePointCount(std::string_view text) {
    size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace lt
