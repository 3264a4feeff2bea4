// The game's typeface, DejaVu Sans (regular and bold), found at run time: the directory or
// file named by LOOPTRAIL_FONT first, then a "fonts" folder beside the program, then the
// usual font directories. Without it the game still runs; text is simply not drawn.
#pragma once

#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/draw.h"

namespace lt {

struct FontFiles {
    std::string regular;
    std::string bold;  // empty: the regular face is emboldened
};

constexpr const char* kFontEnvVar = "LOOPTRAIL_FONT";
constexpr const char* kRegularFontName = "DejaVuSans.ttf";
constexpr const char* kBoldFontName = "DejaVuSans-Bold.ttf";

// Beside the program, the user's font folders, the system's.
std::vector<std::string> StandardFontDirectories();

// Looks for the font files. `overridePath` is the value of LOOPTRAIL_FONT (null or empty when
// unset): a font file, used for both weights, or a directory searched before the others.
// On failure returns nullopt and says in `error` where it looked and what to do.
std::optional<FontFiles> FindFontFiles(const char* overridePath, const std::vector<std::string>& directories,
                                       std::string* error);
// The same with the environment's override and the standard directories.
std::optional<FontFiles> FindDefaultFontFiles(std::string* error);

// Open fonts by weight and pixel size. Keeps SDL_ttf initialised while it lives.
class FontLibrary {
public:
    // Never fails outright: without files (or when they cannot be opened) Ok() is false,
    // Error() says why and Get returns null.
    static std::unique_ptr<FontLibrary> Open(std::optional<FontFiles> files, std::string error = {});
    // The files FindDefaultFontFiles finds.
    static std::unique_ptr<FontLibrary> OpenDefault();

    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    bool Ok() const { return ok_; }
    const std::string& Error() const { return error_; }
    const FontFiles& Files() const { return files_; }

    // The font at a size in pixels (em height), opened on first use; null without fonts.
    TTF_Font* Get(FontWeight weight, int pixelSize);
    size_t OpenCount() const { return fonts_.size(); }

    // Sizes kept open at once; the least recently used beyond this is closed.
    static constexpr size_t kMaxOpenFonts = 24;

private:
    FontLibrary(FontFiles files, std::string error);
    TTF_Font* OpenFace(FontWeight weight, int pixelSize);

    struct Slot {
        TTF_Font* font = nullptr;
        uint64_t lastUsed = 0;
    };
    FontFiles files_;
    std::string error_;
    bool ok_ = false;
    bool ttfReady_ = false;
    uint64_t uses_ = 0;
    std::map<std::pair<int, int>, Slot> fonts_;  // (weight, pixel size)
};

}  // namespace lt
