// Text that leaves the game (reports, logs, messages on stderr) is UTF-8. Names of files,
// command-line arguments and keys read from a save can hold any bytes; these turn them into
// text that every reader and every JSON writer accepts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lt {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsValidUtf8(std::string_view text);

// `text` with every byte that does not start or continue a well-formed sequence replaced by
// U+FFFD, one replacement for each maximal ill-formed subpart (as the Unicode standard advises).
std::string SanitizeUtf8(std::string_view text);

// Characters, not bytes: the code points of UTF-8 text, counted as the bytes that do not
// continue a sequence (a name in Turkish is as long as it looks).
size_t CodePointCount(std::string_view text);

}  // namespace lt
