// JSON text read the one way the whole game reads it: from a run of bytes, by the same one
// parser. Each kind of input the JSON library is handed (a string, a view, a pointer) and its
// parse with a callback would be a parser of its own in the program, which the web page
// downloads before its first frame. Nothing here throws, in a build without exceptions too.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lt {

// The document, or a discarded value (is_discarded()) for text that is not one whole JSON
// document: what nlohmann::json::parse(text, nullptr, false) gives. Given `why`, a refused
// text leaves there the library's own message of what it could not read (the what() of the
// parse error nlohmann::json::parse(text) would throw).
nlohmann::json ParseJsonText(std::string_view text, std::string* why = nullptr);

}  // namespace lt
