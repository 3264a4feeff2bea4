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

// A report's JSON. The programs' reports keep their fields in the order they were written. The
// page's test hook is the only report of the web build, and the browser's JSON parser that
// reads it makes nothing of that order: there the library's plain JSON, which the level files,
// the save and the codes are read with, serves it too, and the page carries its code once.
#ifdef __EMSCRIPTEN__
using ReportJson = nlohmann::json;
#else
using ReportJson = nlohmann::ordered_json;
#endif

// {"time": the event's time, `field`: its text}
ReportJson TimedEvent(const TraceEvent& e, ReportRounding round, const char* field);
// What the game services answered to an achievement ("ID reported" or "ID failed"):
// {"time", "id", "success"}.
ReportJson AchievementEvent(const TraceEvent& e, ReportRounding round);
// Every stored key with its value, floats rounded.
ReportJson StoredValues(const PrefStore& prefs, ReportRounding round);
// The log's lines written after `mark` (a value of Log::Written(), taken when the run began),
// one "level: text" line each; first a line that says how many are no longer kept, if any.
ReportJson LogReport(uint64_t mark = 0);

}  // namespace lt
