#include "platform/json_text.h"

namespace lt {
namespace {

// The library's own document builder, without the callback one its parse() brings along.
nlohmann::json Parse(std::string_view text, bool throwing) {
    nlohmann::json result;
    nlohmann::detail::json_sax_dom_parser<nlohmann::json> builder(result, throwing);
    const char* begin = text.data();
    const bool read = nlohmann::json::sax_parse(begin, begin + text.size(), &builder);
    if (!read || builder.is_errored()) return nlohmann::json(nlohmann::json::value_t::discarded);
    return result;
}

}  // namespace

nlohmann::json ParseJsonText(std::string_view text) { return Parse(text, false); }

nlohmann::json ParseJsonTextOrThrow(std::string_view text) { return Parse(text, true); }

}  // namespace lt
