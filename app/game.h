// The game's one start-up, shared by every front end (the window, the scripted offscreen
// run, screenshots, and later the web build): the sounds, the pictures, the levels in menu
// order, the engine with every scene registered, and the boot scene loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "levels/challenge_code.h"
#include "levels/level_data.h"
#include "levels/level_scene.h"
#include "platform/advertising.h"
#include "platform/clipboard.h"
#include "platform/device.h"
#include "platform/game_services.h"
#include "scoring/code_host.h"

namespace lt {

class Engine;
class Mixer;
class PrefStore;

struct GameConfig {
    PrefStore* prefs = nullptr;  // required; outlives the game
    Mixer* mixer = nullptr;      // optional: no sound without it
    uint64_t seed = 1;
    Device device;
    AddressOpener* opener = nullptr;  // optional: without it opened addresses are only logged
    Handheld* handheld = nullptr;     // optional: without it nothing vibrates
    Clipboard* clipboard = nullptr;   // optional: without it the clipboard is the run's own
    std::optional<int64_t> today;     // the UTC day the daily round is of; unset: the system clock's
    std::string levelDir;        // empty: the shipped levels
    std::string menuOrderFile;   // empty: the shipped menu order
    // The game's own services: a local player profile, whose unlocked achievements are kept
    // beside the save (in memory when the save is), and the house interstitial.
    LocalProfileOptions profile;
    HouseAdOptions houseAds;
    bool withoutGameServices = false;  // a build with no game-services platform at all
};

class Game : public CodeHost {
public:
    // Null, with one line in `error`, when the menu order cannot be read. Problems with
    // single level files do not stop the game: they are in Problems() and in the log.
    static std::unique_ptr<Game> Create(const GameConfig& config, std::string& error);
    ~Game() override;

    Engine& GetEngine() { return *engine_; }
    // Null when the game runs without game services.
    LocalGameServices* Profile() { return profile_.get(); }
    HouseAds& House() { return *house_; }
    const GameAssets& Assets() const { return assets_; }
    // Refused level files, keys of the menu order without a level, stray level files.
    const std::vector<std::string>& Problems() const { return problems_; }
    // The levels in menu order (those that loaded).
    const std::vector<LevelData>& Levels() const { return levels_; }

    // Loads the boot scene and makes it active: the game's own start.
    void Boot();
    // Registers one more level (replacing a level of the same scene name) and makes it the
    // only scene beside nothing: screenshots of a single level start here.
    bool StartLevel(const LevelData& level);
    // Opens a level code or a challenge code: its level, recordless, from the challenge's seed
    // (or one of its own for a level code) as the level starts. False, with one line in `error`,
    // for a code that is refused; nothing changes then, but for a line the main menu shows the
    // player for a few seconds ("this code cannot be opened").
    bool OpenCode(const std::string& code, std::string& error) override;
    // Today's daily round, recordless, from the day's seed.
    bool OpenDaily(std::string& error) override;
    CodeRecords& Records() override { return *records_; }
    void SaveRecords() override;
    int64_t Today() const override;
    // The round the last code opened: its seed, the challenge it plays (if it was one) and
    // the level code it came from (if it was one).
    struct CodeRound {
        uint32_t seed = 0;
        std::optional<Challenge> challenge;
        std::string levelCode;
    };
    const std::optional<CodeRound>& OpenedRound() const { return opened_; }
    const LevelData* OpenedLevel() const { return openedLevel_ ? &*openedLevel_ : nullptr; }

private:
    Game() = default;
    // Plays a recordless round of the level in place of the screen shown.
    bool OpenRound(LevelData level, uint32_t seed, std::string& error);

    GameAssets assets_;
    // Before the engine: the services outlive it.
    std::unique_ptr<LocalGameServices> profile_;
    std::unique_ptr<HouseAds> house_;
    std::unique_ptr<Engine> engine_;
    std::vector<LevelData> levels_;
    std::vector<std::string> problems_;
    std::optional<CodeRound> opened_;
    std::optional<LevelData> openedLevel_;
    std::unique_ptr<CodeRecords> records_;
    std::optional<int64_t> today_;
};

}  // namespace lt
