// JSON text read the one way the whole game reads it: from a run of bytes, by the same one
// parser. Each kind of input the JSON library is handed (a string, a view, a pointer) and its
// parse with a callback would be a parser of its own in the program, which the web page
// downloads before its first frame.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace lt {

// The document, or a discarded value (is_discarded()) for text that is not one whole JSON
// document: what nlohmann::json::parse(text, nullptr, false) gives.
nlohmann::json ParseJsonText(std::string_view text);

// The same, but text that is not JSON throws the library's parse error, as
// nlohmann::json::parse(text) does.
nlohmann::json ParseJsonTextOrThrow(std::string_view text);

}  // namespace lt
