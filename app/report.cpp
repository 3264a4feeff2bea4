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


ReportJson TimedEvent(const TraceEvent& e, ReportRounding round, const char* field) {
    return {{"time", round(e.time)}, {field, e.text}};
}

ReportJson AchievementEvent(const TraceEvent& e, ReportRounding round) {
    const size_t space = e.text.rfind(' ');
    return {{"time", round(e.time)}, {"id", e.text.substr(0, space)}, {"success", e.text.substr(space + 1) == "reported"}};
}

ReportJson StoredValues(const PrefStore& prefs, ReportRounding round) {
    const std::vector<std::pair<std::string, PrefValue>> entries = prefs.Entries();
    ReportJson stored = ReportJson::object();
    // The store's keys are distinct already: appended in one pass, since looking each one up
    // first (as stored[key] does) makes a save of many keys take quadratic time.
#ifdef __EMSCRIPTEN__
    // A sorted map there: each key is placed from the end, where the store's keys mostly go.
    auto& map = stored.get_ref<ReportJson::object_t&>();
    for (const auto& [key, value] : entries) {
        if (std::holds_alternative<int32_t>(value)) map.emplace_hint(map.end(), key, std::get<int32_t>(value));
        else map.emplace_hint(map.end(), key, round(std::get<float>(value)));
    }
#else
    auto& list = static_cast<ReportJson::object_t::Container&>(stored.get_ref<ReportJson::object_t&>());
    list.reserve(entries.size());
    for (const auto& [key, value] : entries) {
        if (std::holds_alternative<int32_t>(value)) list.emplace_back(key, std::get<int32_t>(value));
        else list.emplace_back(key, round(std::get<float>(value)));
    }
#endif
    return stored;
}

ReportJson LogReport(uint64_t mark) {
    uint64_t dropped = 0;
    const std::deque<LogLine> lines = Log::Since(mark, &dropped);
    ReportJson log = ReportJson::array();
    if (dropped > 0) log.push_back("info: " + std::to_string(dropped) + " earlier lines of this run are not kept");
    for (const LogLine& l : lines) log.push_back(std::string(LogLevelName(l.level)) + ": " + l.text);
    return log;
}

}  // namespace lt
