// Runs one of the game's programs as a separate process, as a player or a script would, and
// collects how it ended: the exit code (128 + the signal for a process that was killed), what
// it wrote to stderr, and how long it took.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define LOOPTRAIL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LOOPTRAIL_ASAN 1
#endif
#endif

namespace lt {

struct ProgramRun {
    int exitCode = -1;
    std::string err;
    double seconds = 0.0;
    bool stillRunningAtStop = false;  // with ProgramOptions::stopAfter
    long peakKilobytes = 0;           // the most memory it held at once (its peak resident set)
};

struct ProgramOptions {
    std::vector<std::string> unsetEnv;
    std::vector<std::pair<std::string, std::string>> setEnv;
    // The address space the program may use; the address sanitizer reserves far more than
    // any sensible limit, so sanitized builds go without.
    rlim_t memoryLimit = 256ull << 20;
    // A program still running after this long is killed: only a hang gets there.
    double killAfter = 60.0;
    // When above 0: a program still running after this long is asked to quit (SIGTERM).
    double stopAfter = 0.0;
};

inline std::string ReadWholeFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& errFile, const ProgramOptions& options = {}) {
    ProgramRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
#ifndef LOOPTRAIL_ASAN
        const rlimit limit{options.memoryLimit, options.memoryLimit};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
        for (const std::string& name : options.unsetEnv) ::unsetenv(name.c_str());
        for (const auto& [name, value] : options.setEnv) ::setenv(name.c_str(), value.c_str(), 1);
        const int out = ::open("/dev/null", O_WRONLY);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<std::string> copy = args;
        std::string path = program;
        std::vector<char*> argv = {path.data()};
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(path.c_str(), argv.data());
        ::_exit(127);
    }
    const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    int status = 0;
    bool stopped = false;
    rusage usage{};
    while (::wait4(child, &status, WNOHANG, &usage) == 0) {
        if (options.stopAfter > 0.0 && !stopped && elapsed() > options.stopAfter) {
            stopped = true;
            run.stillRunningAtStop = true;
            ::kill(child, SIGTERM);
        }
        if (elapsed() > options.killAfter) {
            ::kill(child, SIGKILL);
            ::wait4(child, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.seconds = elapsed();
    run.peakKilobytes = usage.ru_maxrss;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.err = ReadWholeFile(errFile);
    return run;
}

}  // namespace lt
