// The debug log. The game writes a few fixed texts to it ("YesADm", "NoADm", ...);
// headless runs print it, the window build echoes it to stderr. Every program puts warnings
// and errors on stderr too, each text once, so that the player learns that a save was kept
// aside or a level refused. Lines are stored as valid UTF-8. Each thread has a log of its
// own, settings included: a tool may run several engines side by side, one on each thread.
// A log keeps only its newest lines (kMaxLines), so a process that plays round after round
// holds a bounded one; a report takes the lines since a mark it made when its run began.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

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

    // The lines written since the last Clear, in order: at most the newest kMaxLines.
    static const std::deque<LogLine>& Lines();
    static void Clear();

    // How many lines this thread has written in all, for marking where a run began.
    static uint64_t Written();
    // The kept lines written after `mark` (a value of Written()), and how many of those the
    // cap pushed out (lines a Clear took do not count).
    static std::deque<LogLine> Since(uint64_t mark, uint64_t* dropped = nullptr);
    // Forgets the lines written after `mark`, as if they had not been.
    static void ForgetSince(uint64_t mark);

    static constexpr size_t kMaxLines = 10000;
    // Distinct warnings remembered as already on stderr; past this many, one may show again.
    static constexpr size_t kMaxEchoed = 4096;

    // Whether lines are echoed to stderr as they are written (off by default).
    static void SetEcho(bool echo);
    // Whether warnings and errors are echoed to stderr, each distinct text once in the
    // process (off by default; the programs turn it on).
    static void SetEchoWarnings(bool echo);
};

const char* LogLevelName(LogLevel level);

}  // namespace lt
