// Pieces the reports of the scripted runs (the headless runner, the offscreen run, the page's
// test hook) write alike. Each report rounds its times and stored floats its own way, and keeps
// doing so: the caller passes its rounding.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace lt {

class PrefStore;
struct TraceEvent;

using ReportRounding = double (*)(double);

// {"time": the event's time, `field`: its text}
nlohmann::ordered_json TimedEvent(const TraceEvent& e, ReportRounding round, const char* field);
// What the game services answered to an achievement ("ID reported" or "ID failed"):
// {"time", "id", "success"}.
nlohmann::ordered_json AchievementEvent(const TraceEvent& e, ReportRounding round);
// Every stored key with its value, floats rounded.
nlohmann::ordered_json StoredValues(const PrefStore& prefs, ReportRounding round);
// The log's lines written after `mark` (a value of Log::Written(), taken when the run began),
// one "level: text" line each; first a line that says how many are no longer kept, if any.
nlohmann::ordered_json LogReport(uint64_t mark = 0);

}  // namespace lt
