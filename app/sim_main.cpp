// looptrail-sim: plays one round of a level headless and prints its report.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/sim.h"
#include "platform/log.h"
#include "platform/text.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << lt::SimUsage() << "\n";
        return 0;
    }
    lt::Log::SetEchoWarnings(true);
    lt::SimOptions options;
    std::string error;
    if (!lt::ParseSimArgs(args, options, error)) {
        std::fprintf(stderr, "looptrail-sim: %s (see --help)\n", lt::SanitizeUtf8(error).c_str());
        return 2;
    }
    const lt::SimResult result = lt::RunSim(options);
    // Every text in the report is UTF-8 already; a stray byte would be replaced, never abort.
    if (!result.report.is_null()) {
        std::cout << result.report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    }
    if (result.exitCode != 0) std::fprintf(stderr, "%s\n", lt::SanitizeUtf8(result.error).c_str());
    return result.exitCode;
}
