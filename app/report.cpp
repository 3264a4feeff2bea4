/*
 * Turns trace events, stored preferences and the log into the JSON pieces that a report is built
 * from. Nothing is kept between calls; the caller's rounding is applied to event times and float
 * values.
 */
#include "app/report.h"

#include <string>
#include <variant>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace lt {

using ordered_json = nlohmann::ordered_json;

ordered_json TimedEvent(const TraceEvent& e, ReportRounding round, const char* field) {
    return {{"time", round(e.time)}, {field, e.text}};
}

ordered_json AchievementEvent(const TraceEvent& e, ReportRounding round) {
    // The last space splits ID from outcome: "A1 reported" gives id "A1" and success true, and
    // another last word gives false.
    const size_t space = e.text.rfind(' ');
    return {{"time", round(e.time)}, {"id", e.text.substr(0, space)}, {"success", e.text.substr(space + 1) == "reported"}};
}

ordered_json StoredValues(const PrefStore& prefs, ReportRounding round) {
    ordered_json stored = ordered_json::object();
    for (const auto& [key, value] : prefs.Entries()) {
        if (std::holds_alternative<int32_t>(value)) stored[key] = std::get<int32_t>(value);
        else stored[key] = round(std::get<float>(value));
    }
    return stored;
}

ordered_json LogReport() {
    ordered_json log = ordered_json::array();
    for (const LogLine& l : Log::Lines()) log.push_back(std::string(LogLevelName(l.level)) + ": " + l.text);
    return log;
}

}  // namespace lt
