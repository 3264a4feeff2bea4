#include "platform/log.h"

#include <cstdio>
#include <set>

#include "platform/text.h"

namespace lt {

namespace {

struct LogState {
    std::vector<LogLine> lines;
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
        if (!warning || state.echoed.insert(line).second) {
            std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), line.c_str());
        }
    }
    state.lines.push_back({level, std::move(line)});
}

const std::vector<LogLine>& Log::Lines() { return State().lines; }

void Log::Clear() { State().lines.clear(); }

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
