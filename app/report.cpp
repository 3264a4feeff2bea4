#include "app/report.h"

#include <deque>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace lt {

using ordered_json = nlohmann::ordered_json;

ordered_json TimedEvent(const TraceEvent& e, ReportRounding round, const char* field) {
    return {{"time", round(e.time)}, {field, e.text}};
}

ordered_json AchievementEvent(const TraceEvent& e, ReportRounding round) {
    const size_t space = e.text.rfind(' ');
    return {{"time", round(e.time)}, {"id", e.text.substr(0, space)}, {"success", e.text.substr(space + 1) == "reported"}};
}

ordered_json StoredValues(const PrefStore& prefs, ReportRounding round) {
    const std::vector<std::pair<std::string, PrefValue>> entries = prefs.Entries();
    ordered_json stored = ordered_json::object();
    // The store's keys are distinct already: appended in one pass, since looking each one up
    // first (as stored[key] does) makes a save of many keys take quadratic time.
    auto& list = static_cast<ordered_json::object_t::Container&>(stored.get_ref<ordered_json::object_t&>());
    list.reserve(entries.size());
    for (const auto& [key, value] : entries) {
        if (std::holds_alternative<int32_t>(value)) list.emplace_back(key, std::get<int32_t>(value));
        else list.emplace_back(key, round(std::get<float>(value)));
    }
    return stored;
}

ordered_json LogReport(uint64_t mark) {
    uint64_t dropped = 0;
    const std::deque<LogLine> lines = Log::Since(mark, &dropped);
    ordered_json log = ordered_json::array();
    if (dropped > 0) log.push_back("info: " + std::to_string(dropped) + " earlier lines of this run are not kept");
    for (const LogLine& l : lines) log.push_back(std::string(LogLevelName(l.level)) + ": " + l.text);
    return log;
}

}  // namespace lt
