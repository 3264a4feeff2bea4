// The debug log. The game writes a few fixed texts to it ("YesADm", "NoADm", ...);
// headless runs print it, the window build echoes it to stderr. Every program puts warnings
// and errors on stderr too, each text once, so that the player learns that a save was kept
// aside or a level refused. Lines are stored as valid UTF-8. Each thread has a log of its
// own, settings included: a tool may run several engines side by side, one on each thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lt {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Every line written since the last Clear, in order.
    static const std::vector<LogLine>& Lines();
    static void Clear();

    // Whether lines are echoed to stderr as they are written (off by default).
    static void SetEcho(bool echo);
    // Whether warnings and errors are echoed to stderr, each distinct text once in the
    // process (off by default; the programs turn it on).
    static void SetEchoWarnings(bool echo);
};

const char* LogLevelName(LogLevel level);

}  // namespace lt
