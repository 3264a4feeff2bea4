#include "app/game.h"

#include "levels/daily_round.h"
#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "levels/level_view.h"
#include "levels/menu_order.h"
#include "levels/round_play.h"
#include "menus/menu_pictures.h"
#include "menus/main_script.h"
#include "menus/level_editor.h"
#include "menus/menu_scenes.h"
#include "platform/camera.h"
#include "platform/dates.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/synth.h"
#include "presentation/game_sounds.h"
#include "presentation/palette.h"
#include "presentation/pictures.h"
#include "presentation/tutorial_pictures.h"
#include "scoring/achievements.h"
#include "scoring/stored_keys.h"

namespace lt {

// Defined here because the header only declares Engine, and destroying the unique_ptr to it needs
// the complete type.
Game::~Game() = default;

std::unique_ptr<Game> Game::Create(const GameConfig& config, std::string& error) {
    std::string dir = config.levelDir;
    std::string orderFile = config.menuOrderFile;
    if (dir.empty() || orderFile.empty()) {
        const LevelDirSearch search = FindDefaultLevelDir();
        if (!search.Found()) {
            error = search.Problem();
            return nullptr;
        }
        if (dir.empty()) dir = search.dir;
        if (orderFile.empty()) orderFile = search.dir + "/" + kMenuOrderName;
    }
    MenuOrderLoad order = LoadMenuOrder(orderFile);
    if (order.error) {
        error = *order.error;
        return nullptr;
    }
    MenuLevels menu = ArrangeMenu(order.keys, LoadLevelDir(dir));

    std::unique_ptr<Game> game(new Game());
    game->problems_ = std::move(menu.problems);
    for (const std::string& p : game->problems_) Log::Warning("Levels: " + p);
    // Each sound is made when first needed (or in a front end's idle time): the first frame
    // does not wait for them, and runs without sound make none.
    game->assets_.sounds = std::make_shared<const SoundBank>(GameSounds(SoundMaking::OnFirstUse));
    RegisterGamePictures();
    RegisterMenuPictures();
    RegisterTutorialPictures();

    if (!config.withoutGameServices) {
        const std::string& save = config.prefs->Path();
        game->profile_ = std::make_unique<LocalGameServices>(
            AchievementIdList(), save.empty() ? std::string() : LocalGameServices::PathBeside(save), config.profile);
    }
    game->house_ = std::make_unique<HouseAds>(config.houseAds);
    // Which introductions were seen: beside the save, or in memory without one.
    {
        const std::string& save = config.prefs->Path();
        game->assets_.intros = std::make_shared<IntroFlags>(save.empty() ? std::string() : IntroFlags::PathBeside(save));
    }

    // The records of the code rounds: beside the save, or in memory without one.
    {
        const std::string& save = config.prefs->Path();
        game->records_ = save.empty() ? std::make_unique<CodeRecords>() : std::make_unique<CodeRecords>(CodeRecords::PathBeside(save));
    }
    game->today_ = config.today;
    game->assets_.codes = game.get();

    // What the game stores merges with other copies of the game on the same save.
    config.prefs->SetMergeRule(&StoredKeyMerge);

    EngineConfig engineConfig;
    engineConfig.gameServices = game->profile_.get();
    engineConfig.ads = game->house_.get();
    engineConfig.seed = config.seed;
    engineConfig.screenSize = kLogicalScreen;
    engineConfig.prefs = config.prefs;
    engineConfig.mixer = config.mixer;
    engineConfig.device = config.device;
    engineConfig.opener = config.opener;
    engineConfig.handheld = config.handheld;
    engineConfig.clipboard = config.clipboard;
    game->engine_ = std::make_unique<Engine>(engineConfig);
    Engine& engine = *game->engine_;
    engine.GetKeyFocus().ringColor = palette::kFocus;
    engine.GetKeyFocus().ringInner = palette::kFocusInk;
    DefineGameLayers(engine);

    // Each mechanic is introduced on the first level of the menu order that shows it.
    std::vector<const LevelData*> inOrder;
    for (const MenuEntry& entry : menu.entries) {
        if (entry.level) inOrder.push_back(&*entry.level);
    }
    game->assets_.introduces = std::make_shared<const std::map<std::string, std::vector<Mechanic>>>(FirstAppearances(inOrder));

    std::vector<MenuSlot> slots;
    for (MenuEntry& entry : menu.entries) {
        slots.push_back({entry.key, entry.level ? entry.level->scene : std::string()});
        if (entry.level) {
            RegisterLevelScene(engine, *entry.level, game->assets_);
            game->levels_.push_back(std::move(*entry.level));
        }
    }
    RegisterMenuScenes(engine, std::move(slots), game->assets_, {game->house_.get(), game->profile_.get()});
    // The player's own levels and the editor, with the levels of the menu to copy from.
    RegisterEditorScenes(engine, game->assets_, game->levels_);
    return game;
}

void Game::Boot() {
    if (Scene* boot = engine_->LoadSceneNow("LogoFadeR")) engine_->SetActiveScene(*boot);
}

bool Game::StartLevel(const LevelData& given) {
    LevelData level = given;
    // A level of the menu keeps its way on to the next one.
    for (const LevelData& l : levels_) {
        if (l.key == level.key) {
            level.nextScene = l.nextScene;
            level.nextTitle = l.nextTitle;
            level.nextTitleTr = l.nextTitleTr;
            level.nextPack = l.nextPack;
        }
    }
    // A level played alone (a screenshot, a replay) plays its rounds without introductions,
    // and as the headless runner plays them: from the game's seed, with no codes.
    GameAssets alone = assets_;
    alone.intros = nullptr;
    alone.codes = nullptr;
    RegisterLevelScene(*engine_, level, alone);
    Scene* scene = engine_->LoadSceneNow(level.scene);
    if (scene == nullptr) return false;
    engine_->SetActiveScene(*scene);
    return true;
}

namespace {

// Shows the menu's line about a code that did not open.
void TellMenu(Engine& engine, Word why) {
    if (Scene* menu = engine.ActiveScene()) {
        for (const auto& o : menu->Objects()) {
            if (auto* script = o->GetComponent<MainScript>()) script->ShowRefusal(why);
        }
    }
}

// How the friend's round ended: their taps played again on the same seed, here.
void PlayFriendsRound(const LevelData& level, const Challenge& challenge, LevelData::CodeRound& round) {
    std::vector<std::pair<int, std::string>> taps;
    for (const ChallengeTap& t : challenge.taps) {
        if (t.spot >= 0 && t.spot < static_cast<int>(level.spots.size())) taps.emplace_back(t.frame, level.spots[static_cast<size_t>(t.spot)].name);
    }
    const RoundOutcome played = PlayTimed(level, challenge.seed, taps);
    round.shareToBeat = played.white;
    round.friendResult = OutcomeName(played.result);
}

}  // namespace

int64_t Game::Today() const { return today_ ? *today_ : lt::Today(); }

void Game::SaveRecords() {
    std::string why;
    if (!records_->Save(why)) Log::Warning("Records: " + why);
}

bool Game::OpenCode(const std::string& code, std::string& error) {
    const CodeOpened opened = lt::OpenCode(code, levels_);
    if (!opened.level) {
        error = opened.error;
        // The player reads why in one line beside Enter a code; the full reason goes to the
        // caller (stderr, the log).
        TellMenu(*engine_, RefusalOf(opened.problem));
        return false;
    }
    LevelData level = *opened.level;
    const uint32_t seed = opened.challenge ? opened.challenge->seed : static_cast<uint32_t>(engine_->GetRandom().Range(0, 1 << 30));
    LevelData::CodeRound round;
    round.seed = seed;
    round.levelCode = opened.challenge ? opened.challenge->levelCode : code;
    if (opened.challenge) {
        round.challenge = true;
        LevelData played = level;
        played.recordless = true;
        played.tutorial = LevelTutorial::None;
        PlayFriendsRound(played, *opened.challenge, round);
    }
    level.codeRound = round;
    if (!OpenRound(std::move(level), seed, error)) return false;
    opened_ = CodeRound{seed, opened.challenge, round.levelCode};
    // A player's level that came as a code stays in their list of levels.
    if (!opened.challenge) KeepOpenedLevel(*engine_, *opened.level);
    records_->NoteOpened(code);
    SaveRecords();
    return true;
}

bool Game::OpenDaily(std::string& error) {
    const std::optional<DailyRound> daily = Daily(Today(), levels_);
    const LevelData* found = nullptr;
    for (const LevelData& l : levels_) {
        if (daily && l.key == daily->key) found = &l;
    }
    if (found == nullptr) {
        error = "there is no level to play as the daily round";
        TellMenu(*engine_, Word::CodeRefused);
        return false;
    }
    LevelData level = *found;
    LevelData::CodeRound round;
    round.seed = daily->seed;
    round.dailyDate = daily->date;
    level.codeRound = round;
    // Played from the main menu, where Daily is: its panels go back there.
    level.menuScene = "Main";
    if (!OpenRound(std::move(level), daily->seed, error)) return false;
    opened_ = CodeRound{daily->seed, std::nullopt, std::string()};
    return true;
}

bool Game::OpenRound(LevelData level, uint32_t seed, std::string& error) {
    level.recordless = true;
    // A round to beat, not a lesson: no tutorial covers it (nor stores that it showed).
    level.tutorial = LevelTutorial::None;
    level.nextScene.clear();
    level.nextTitle.clear();
    level.nextTitleTr.clear();
    level.nextPack = -1;
    // A scene of its own: the menu's level of the same key stays as it is.
    level.scene = (level.codeRound && !level.codeRound->dailyDate.empty() ? "Daily " : "Code ") + level.key;
    // Nor does an introduction of the board's mechanics.
    GameAssets withoutIntroductions = assets_;
    withoutIntroductions.intros = nullptr;
    RegisterLevelScene(*engine_, level, withoutIntroductions);
    // The screen it leaves goes, its camera at once (as the level menu leaves for a level): the
    // level's camera is the only one from its first frame on.
    Scene* leaving = engine_->ActiveScene();
    if (Camera* cam = engine_->MainCamera()) {
        cam->Object().SetActive(false);
        engine_->Destroy(cam->Object());
    }
    // The round's randomness starts from its seed as the level starts, as in looptrail-sim.
    engine_->GetRandom().Seed(seed);
    Scene* scene = engine_->LoadSceneNow(level.scene);
    if (scene == nullptr) {
        error = "the level of the code could not be built";
        return false;
    }
    engine_->SetActiveScene(*scene);
    if (leaving != nullptr && leaving != scene && leaving->Name() != "LogoFadeR") engine_->UnloadScene(leaving->Name());
    openedLevel_ = level;
    return true;
}

}  // namespace lt
