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

// `text` for a message of one line: made valid UTF-8 as by SanitizeUtf8, with every control
// character (U+0000 to U+001F, U+007F to U+009F), the line and paragraph separators (U+2028,
// U+2029) and the marks that reorder text (U+202A to U+202E, U+2066 to U+2069) written as a
// JSON file writes them: \n, \r, \t, \b, \f or \u001b. A terminal shows what a file holds
// without moving its cursor, changing its colours or starting a line; text without such
// characters comes back as it was, so escaping twice is escaping once.
std::string EscapeControls(std::string_view text);

// A name read from a file (a key, a field, a spot) is echoed in a message escaped and at most
// this many characters long, the cut marked with "…": a key of 200 KB costs a line, not pages.
inline constexpr size_t kMaxEchoedChars = 64;

// `name` escaped and cut for a message.
std::string Echoed(std::string_view name);
// The same in double quotes: "Ring".
std::string EchoQuoted(std::string_view name);

// Characters, not bytes: the code points of UTF-8 text, counted as the bytes that do not
// continue a sequence (a name in Turkish is as long as it looks).
size_t CodePointCount(std::string_view text);

}  // namespace lt
