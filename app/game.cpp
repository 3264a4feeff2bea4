#include "app/game.h"

#include "levels/level_dir.h"
#include "levels/level_loader.h"
#include "levels/level_view.h"
#include "levels/menu_order.h"
#include "menus/menu_pictures.h"
#include "menus/main_script.h"
#include "menus/level_editor.h"
#include "menus/menu_scenes.h"
#include "platform/camera.h"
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
    // A level played alone (a screenshot, a replay) plays its rounds without introductions.
    GameAssets alone = assets_;
    alone.intros = nullptr;
    RegisterLevelScene(*engine_, level, alone);
    Scene* scene = engine_->LoadSceneNow(level.scene);
    if (scene == nullptr) return false;
    engine_->SetActiveScene(*scene);
    return true;
}

bool Game::OpenCode(const std::string& code, std::string& error) {
    const CodeOpened opened = lt::OpenCode(code, levels_);
    if (!opened.level) {
        error = opened.error;
        // The player reads one line on the menu; the reason goes to the caller (stderr, the log).
        if (Scene* menu = engine_->ActiveScene()) {
            for (const auto& o : menu->Objects()) {
                if (auto* script = o->GetComponent<MainScript>()) script->ShowRefusal(Word::CodeRefused);
            }
        }
        return false;
    }
    LevelData level = *opened.level;
    level.recordless = true;
    // A round to beat, not a lesson: no tutorial covers it (nor stores that it showed).
    level.tutorial = LevelTutorial::None;
    level.nextScene.clear();
    level.nextTitle.clear();
    level.nextTitleTr.clear();
    level.nextPack = -1;
    // A scene of its own: the menu's level of the same key stays as it is.
    level.scene = "Code " + level.key;
    const uint32_t seed = opened.challenge ? opened.challenge->seed : static_cast<uint32_t>(engine_->GetRandom().Range(0, 1 << 30));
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
    opened_ = CodeRound{seed, opened.challenge, opened.challenge ? opened.challenge->levelCode : code};
    // A player's level that came as a code stays in their list of levels.
    if (!opened.challenge) KeepOpenedLevel(*engine_, *opened.level);
    openedLevel_ = level;
    return true;
}

}  // namespace lt
