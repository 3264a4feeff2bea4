/*
 * Finds a regular and a bold font file on disk and hands out SDL_ttf fonts opened from them. The
 * search tries an override, then an ordered list of directories, and yields either paths or an
 * error text; FontLibrary::Open accepts both, so a failed search still becomes a library object
 * whose Get returns null. The constructor starts SDL_ttf and opens one size as a trial. After that
 * each weight has at most one open face, resized in place. The library owns the fonts it returns,
 * so callers must not close them or keep them past its life.
 */
#include "platform/sdl/font.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/log.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

// The error_code overload does not throw, so a missing or unreadable path simply counts as no file
// and the search goes on.
bool IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool IsDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// The regular and bold files in one directory, if the regular one is there.
std::optional<FontFiles> FilesIn(const fs::path& dir) {
    const fs::path regular = dir / kRegularFontName;
    if (!IsFile(regular)) return std::nullopt;
    // A missing bold file does not reject the directory: its path stays empty, which OpenFace
    // takes as the order to embolden the regular face.
    const fs::path bold = dir / kBoldFontName;
    return FontFiles{regular.string(), IsFile(bold) ? bold.string() : std::string()};
}

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? std::string(home) : std::string();
}

}  // namespace

std::vector<std::string> StandardFontDirectories() {
    std::vector<std::string> dirs;
    // SDL allocates this string, so it goes back through SDL_free; on null the program's own
    // folder is left out.
    if (char* base = SDL_GetBasePath()) {
        dirs.push_back((fs::path(base) / "fonts").string());
        SDL_free(base);
    }
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string home = HomeDirectory();
    // A set XDG_DATA_HOME replaces ~/.local/share instead of adding to it: with /data the list
    // gets /data/fonts and no .local entry, while ~/.fonts is still added below.
    if (dataHome != nullptr && *dataHome != '\0') {
        dirs.push_back((fs::path(dataHome) / "fonts").string());
    } else if (!home.empty()) {
        dirs.push_back((fs::path(home) / ".local/share/fonts").string());
    }
    if (!home.empty()) dirs.push_back((fs::path(home) / ".fonts").string());
    // Subdirectories are spelled out because FilesIn looks directly in each directory and does not
    // descend.
    for (const char* dir : {"/usr/local/share/fonts", "/usr/local/share/fonts/dejavu", "/usr/share/fonts/truetype/dejavu",
                            "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF", "/usr/share/fonts/dejavu-sans-fonts"}) {
        dirs.emplace_back(dir);
    }
    return dirs;
}

std::optional<FontFiles> FindFontFiles(const char* overridePath, const std::vector<std::string>& directories,
                                       std::string* error) {
    std::string overrideProblem;
    if (overridePath != nullptr && *overridePath != '\0') {
        const fs::path path(overridePath);
        // A file is taken whatever its name, and the empty bold path makes both weights come from
        // it.
        if (IsFile(path)) return FontFiles{path.string(), std::string()};
        if (IsDirectory(path)) {
            if (auto files = FilesIn(path)) return files;
            overrideProblem = std::string(kFontEnvVar) + " names the directory " + path.string() +
                              ", which holds no " + kRegularFontName + "; ";
        } else {
            overrideProblem = std::string(kFontEnvVar) + " names " + path.string() + ", which does not exist; ";
        }
        // A bad override is only a warning; its text is kept so that the final error can mention
        // it if the directories fail too.
        Log::Warning(overrideProblem + "looking in the usual places instead");
    }
    for (const std::string& dir : directories) {
        // The first directory with the regular file wins, even without a bold one, so the two
        // faces come from the same directory.
        if (auto files = FilesIn(dir)) return files;
    }
    if (error != nullptr) {
        std::string where;
        for (const std::string& dir : directories) where += (where.empty() ? "" : ", ") + dir;
        *error = overrideProblem + "no font for text: " + kRegularFontName + " was not found in " +
                 (where.empty() ? std::string("any directory") : where) +
                 ". Install fonts-dejavu-core or set " + kFontEnvVar +
                 " to a .ttf file or a directory holding it; text will not be drawn.";
    }
    return std::nullopt;
}

std::optional<FontFiles> FindDefaultFontFiles(std::string* error) {
    return FindFontFiles(std::getenv(kFontEnvVar), StandardFontDirectories(), error);
}

std::unique_ptr<FontLibrary> FontLibrary::Open(std::optional<FontFiles> files, std::string error) {
    if (!files) {
        if (error.empty()) error = "no font files given; text will not be drawn";
        // With an empty regular path the constructor returns before TTF_Init and keeps this error.
        return std::unique_ptr<FontLibrary>(new FontLibrary(FontFiles{}, std::move(error)));
    }
    return std::unique_ptr<FontLibrary>(new FontLibrary(std::move(*files), std::string()));
}

std::unique_ptr<FontLibrary> FontLibrary::OpenDefault() {
    std::string error;
    auto files = FindDefaultFontFiles(&error);
    return Open(std::move(files), std::move(error));
}

FontLibrary::FontLibrary(FontFiles files, std::string error) : files_(std::move(files)), error_(std::move(error)) {
    if (files_.regular.empty()) return;
    if (TTF_Init() != 0) {
        error_ = std::string("the font renderer did not start: ") + TTF_GetError() + "; text will not be drawn";
        return;
    }
    // Set before the trial opening, so the destructor balances TTF_Init even when the font proves
    // unusable.
    ttfReady_ = true;
    // Opening one size proves the file is a usable font, so a broken file reports here
    // rather than on the first text.
    ok_ = true;
    // Get refuses while ok_ is false, hence the flag is raised first and taken back on failure.
    // The face opened here stays in fonts_ at 16 for later calls.
    if (Get(FontWeight::Regular, 16) == nullptr) {
        ok_ = false;
        error_ = "cannot open the font " + files_.regular + ": " + TTF_GetError() + "; text will not be drawn";
    }
}

FontLibrary::~FontLibrary() {
    for (auto& [key, slot] : fonts_) TTF_CloseFont(slot.font);
    fonts_.clear();
    if (ttfReady_) TTF_Quit();
}

TTF_Font* FontLibrary::Get(FontWeight weight, int pixelSize) {
    if (!ok_ || pixelSize <= 0) return nullptr;
    const int key = static_cast<int>(weight);
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        Slot& slot = it->second;
        // After the trial at 16, asking for 24 resizes the same face and returns the same pointer;
        // asking for 24 again skips the resize. If resizing fails, the recorded size stays, so the
        // next call tries again.
        if (slot.pixelSize != pixelSize) {
            if (TTF_SetFontSize(slot.font, pixelSize) != 0) return nullptr;
            slot.pixelSize = pixelSize;
        }
        return slot.font;
    }
    TTF_Font* font = OpenFace(weight, pixelSize);
    // A failure is not stored, so a later call tries the file again.
    if (font == nullptr) return nullptr;
    fonts_[key] = Slot{font, pixelSize};
    return font;
}

TTF_Font* FontLibrary::OpenFace(FontWeight weight, int pixelSize) {
    bool synthesizeBold = weight == FontWeight::Bold && files_.bold.empty();
    const std::string& path = (weight == FontWeight::Bold && !synthesizeBold) ? files_.bold : files_.regular;
    // At SDL_ttf's default 72 dpi a point is a pixel.
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (font == nullptr && weight == FontWeight::Bold && !synthesizeBold) {
        // A damaged bold file: embolden the regular face rather than lose the text.
        font = TTF_OpenFont(files_.regular.c_str(), pixelSize);
        synthesizeBold = true;
    }
    if (font == nullptr) return nullptr;
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // The style belongs to the open font, so it survives the size changes Get makes.
    if (synthesizeBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    return font;
}

}  // namespace lt
