#include "platform/json_text.h"

namespace lt {
namespace {

// The library's own document builder, without the callback one its parse() brings along, and
// which keeps the first error's message instead of throwing it.
class Builder : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
public:
    Builder(nlohmann::json& result, std::string* why) : json_sax_dom_parser(result, false), why_(why) {}

    template <class Exception>
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const Exception& error) {
        failed = true;
        if (why_ != nullptr) *why_ = error.what();
        return false;
    }

    bool failed = false;

private:
    std::string* why_;
};

}  // namespace

nlohmann::json ParseJsonText(std::string_view text, std::string* why) {
    nlohmann::json result;
    Builder builder(result, why);
    const char* begin = text.data();
    const bool read = nlohmann::json::sax_parse(begin, begin + text.size(), &builder);
    if (!read || builder.failed) return nlohmann::json(nlohmann::json::value_t::discarded);
    return result;
}

}  // namespace lt
