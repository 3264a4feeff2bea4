#include "platform/log.h"

#include <cstdio>

namespace lt {

namespace {

struct LogState {
    std::vector<LogLine> lines;
    bool echo = false;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    state.lines.push_back({level, std::string(text)});
    if (state.echo) {
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
    }
}

const std::vector<LogLine>& Log::Lines() { return State().lines; }

void Log::Clear() { State().lines.clear(); }

void Log::SetEcho(bool echo) { State().echo = echo; }

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

}  // namespace lt
