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
    // One font is open for each weight and set to the size asked for last (a face costs
    // some hundreds of KB of tables and shaping data, the same at every size), so what Get
    // returns stays at that size only until Get is asked for another size of that weight.
    TTF_Font* Get(FontWeight weight, int pixelSize);
    size_t OpenCount() const { return fonts_.size(); }

    // Fonts kept open at once: never more than one for each weight.
    static constexpr size_t kMaxOpenFonts = 2;

private:
    FontLibrary(FontFiles files, std::string error);
    TTF_Font* OpenFace(FontWeight weight, int pixelSize);

    struct Slot {
        TTF_Font* font = nullptr;
        int pixelSize = 0;  // what it is set to now
    };
    FontFiles files_;
    std::string error_;
    bool ok_ = false;
    bool ttfReady_ = false;
    std::map<int, Slot> fonts_;  // by weight
};

}  // namespace lt
