#include "platform/log.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <set>

#include "platform/text.h"

namespace lt {

namespace {

struct LogState {
    std::deque<LogLine> lines;
    uint64_t written = 0;  // lines[0] is line number written - lines.size()
    uint64_t evicted = 0;  // the lines numbered below this were pushed out by the cap
    bool echo = false;
    bool echoWarnings = false;
    std::set<std::string> echoed;  // warnings already on stderr
};

// One log per thread: a tool may run several engines side by side, one on each thread.
LogState& State() {
    static thread_local LogState state;
    return state;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    // Names of files and keys, and what files hold, can be any bytes; the log is read as UTF-8,
    // one line an entry, on a terminal too.
    std::string line = EscapeControls(text);
    const bool warning = level != LogLevel::Info;
    if (state.echo || (warning && state.echoWarnings)) {
        // A warning reaches the player once, however often a replayed round writes it again.
        if (warning && state.echoed.size() >= Log::kMaxEchoed && state.echoed.count(line) == 0) state.echoed.clear();
        if (!warning || state.echoed.insert(line).second) {
            std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), line.c_str());
        }
    }
    state.lines.push_back({level, std::move(line)});
    ++state.written;
    if (state.lines.size() > kMaxLines) {
        state.lines.pop_front();
        state.evicted = state.written - state.lines.size();
    }
}

const std::deque<LogLine>& Log::Lines() { return State().lines; }

void Log::Clear() { State().lines.clear(); }

uint64_t Log::Written() { return State().written; }

std::deque<LogLine> Log::Since(uint64_t mark, uint64_t* dropped) {
    const LogState& state = State();
    const uint64_t after = mark < state.written ? state.written - mark : 0;
    const uint64_t kept = std::min<uint64_t>(after, state.lines.size());
    // Lines a Clear took are not missed; lines the cap pushed out are.
    if (dropped != nullptr) *dropped = std::min<uint64_t>(after - kept, state.evicted > mark ? state.evicted - mark : 0);
    return {state.lines.end() - static_cast<std::ptrdiff_t>(kept), state.lines.end()};
}

void Log::ForgetSince(uint64_t mark) {
    LogState& state = State();
    if (mark >= state.written) return;
    const uint64_t after = state.written - mark;
    for (uint64_t i = 0; i < after && !state.lines.empty(); ++i) state.lines.pop_back();
    state.written = mark;
    state.evicted = std::min(state.evicted, mark);
}

void Log::SetEcho(bool echo) { State().echo = echo; }

void Log::SetEchoWarnings(bool echo) { State().echoWarnings = echo; }

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

}  // namespace lt
