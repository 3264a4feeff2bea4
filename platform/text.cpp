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

}  // namespace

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
