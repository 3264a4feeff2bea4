// Compares two pictures of the same moment (before and after a change to the drawing):
// how many pixels differ by more than a tolerance in any channel.
//
//   looptrail-shotdiff [--tolerance LEVELS] [--max-share PERCENT] A.png B.png...
//
// With more than two files, the first half are compared pairwise with the second half
// (a1 a2 b1 b2). Prints one line per pair; exits 1 when a pair differs in more than
// --max-share percent of its pixels (default 0.5, tolerance 8 levels), 2 on bad arguments
// or unreadable files.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/offscreen.h"

namespace {

bool ParseNumber(const std::string& text, double min, double max, double* value) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !(v >= min && v <= max)) return false;
    *value = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    double tolerance = 8.0;
    double maxShare = 0.5;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--tolerance" || arg == "--max-share") && i + 1 < argc) {
            double* value = arg == "--tolerance" ? &tolerance : &maxShare;
            if (!ParseNumber(argv[++i], 0.0, arg == "--tolerance" ? 255.0 : 100.0, value)) {
                std::fprintf(stderr, "looptrail-shotdiff: %s wants a number (%s)\n", arg.c_str(),
                             arg == "--tolerance" ? "0 to 255 levels" : "0 to 100 percent");
                return 2;
            }
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "looptrail-shotdiff: unknown option %s\n", arg.c_str());
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() < 2 || files.size() % 2 != 0) {
        std::fprintf(stderr, "looptrail-shotdiff: give pairs of pictures: A.png B.png, or a1 a2... b1 b2...\n");
        return 2;
    }
    const size_t half = files.size() / 2;
    bool within = true;
    for (size_t i = 0; i < half; ++i) {
        lt::PngImage a;
        lt::PngImage b;
        std::string error;
        if (!lt::ReadPng(files[i], &a, &error) || !lt::ReadPng(files[half + i], &b, &error)) {
            std::fprintf(stderr, "looptrail-shotdiff: %s\n", error.c_str());
            return 2;
        }
        const auto d = lt::ComparePictures(a, b, static_cast<int>(tolerance));
        if (!d) {
            std::fprintf(stderr, "looptrail-shotdiff: %s is %dx%d, %s is %dx%d\n", files[i].c_str(), a.width, a.height,
                         files[half + i].c_str(), b.width, b.height);
            return 2;
        }
        const double percent = d->Share() * 100.0;
        const bool ok = percent <= maxShare;
        within = within && ok;
        std::printf("%s %s: %.3f %% of pixels differ by more than %g levels (at most %d)%s\n", files[i].c_str(),
                    files[half + i].c_str(), percent, tolerance, d->largest, ok ? "" : "  <- too many");
    }
    return within ? 0 : 1;
}
