// What the board shows is what the round played: a loop nobody played keeps the look of the
// board under it (the first level's tutorial demonstrates the area race with lines of its
// own, which must not stay on the board), and where lines of both sides run along the same
// stretch of track, each side's line shows for as long as the area race counts it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "levels/level_loader.h"
#include "levels/level_scene.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/widgets.h"
#include "platform/world_sprites.h"
#include "presentation/palette.h"
#include "presentation/pictures.h"
#include "scoring/score_manager.h"
#include "tests/test_levels.h"

namespace lt {
namespace {

constexpr Vec2 kScreen{1080.0f, 1920.0f};
constexpr float kFrame = 1.0f / 60.0f;

bool Near(Rgba8 p, Color c, int within) {
    auto near = [&](int a, float b) { return std::abs(a - static_cast<int>(std::lround(b * 255.0f))) <= within; };
    return near(p.r, c.r) && near(p.g, c.g) && near(p.b, c.b);
}

bool Alike(Rgba8 a, Rgba8 b, int within) {
    return std::abs(a.r - b.r) <= within && std::abs(a.g - b.g) <= within && std::abs(a.b - b.b) <= within;
}

// A level played by two players on one device, so that the test says where every dot goes.
class Board {
public:
    Board(const std::string& file, std::vector<std::pair<std::string, int>> settings) {
        prefs_.SetInt("Multi", 1);
        // The stage introductions already seen: this is about the board.
        prefs_.SetInt("tutos", 1);
        prefs_.SetInt("tutot", 1);
        for (const auto& [key, value] : settings) prefs_.SetInt(key, value);
        EngineConfig config;
        config.seed = 5;
        config.screenSize = kScreen;
        config.prefs = &prefs_;
        engine_ = std::make_unique<Engine>(config);
        DefineGameLayers(*engine_);
        RegisterGamePictures();
        const LevelLoad load = LoadLevelFile(file);
        EXPECT_FALSE(load.error) << load.error->Line();
        level_ = *load.level;
        RegisterLevelScene(*engine_, level_, {});
        engine_->SetActiveScene(*engine_->LoadSceneNow(level_.scene));
    }
    ~Board() { ScoreManager::sm = nullptr; }

    Engine& GetEngine() { return *engine_; }
    Scene& GetScene() { return *engine_->ActiveScene(); }
    const ScoreManager& Score() const { return *ScoreManager::sm; }

    void RunFor(double seconds) {
        const double end = engine_->GetTime().time + seconds;
        while (engine_->GetTime().time + 1e-9 < end) engine_->Step(kFrame);
    }

    void Tap(Vec2 screen) {
        engine_->GetInput().Press(screen);
        engine_->Step(kFrame);
        engine_->GetInput().Release();
        engine_->Step(kFrame);
    }

    // The dots, black's first and then in turn, each on the spot of that name.
    void Place(const std::vector<std::string>& spots) {
        RunFor(2.0);  // the spots come one by one
        for (const std::string& name : spots) {
            const GameObject* spot = GetScene().FindObject(name);
            ASSERT_NE(spot, nullptr) << name;
            Tap(engine_->MainCamera()->WorldToScreen(spot->GetTransform().Position().Xy()));
            RunFor(0.3);
        }
    }

    // Until the round is decided; false when it never is.
    bool UntilDecided() {
        bool ran = false;
        for (int i = 0; i < 60 * 60; ++i) {
            engine_->Step(kFrame);
            if (Score().started) ran = true;
            if (ran && !Score().started) return true;
        }
        return false;
    }

    // The screen as the player sees it.
    OffscreenTarget& Shoot() {
        target_ = std::make_unique<OffscreenTarget>(static_cast<int>(kScreen.x), static_cast<int>(kScreen.y));
        EXPECT_TRUE(target_->Ok()) << target_->Error();
        SdlCanvas canvas(target_->Renderer(), kScreen);
        canvas.BeginFrame();
        Renderer::Draw(*engine_, canvas);
        canvas.EndFrame();
        target_->Resolve();
        return *target_;
    }

    Rgba8 At(Vec2 world) {
        const Vec2 s = engine_->MainCamera()->WorldToScreen(world);
        return target_->PixelAt(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    const LevelData& Level() const { return level_; }

private:
    PrefStore prefs_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<OffscreenTarget> target_;
    LevelData level_;
};

// --- a loop nobody played ------------------------------------------------------------------

struct Entry {
    const char* name;
    std::vector<std::pair<std::string, int>> settings;
    bool tutorial;  // the first level's tutorial comes, and is gone through first
};

void PrintTo(const Entry& e, std::ostream* os) { *os << e.name; }

class LoopNobodyPlayed : public ::testing::TestWithParam<Entry> {};

// Where the loop lies and what the board looks like beside it, away from the spots.
struct LoopLook {
    int samples = 0;
    int keptLook = 0;
    int lined = 0;
};

LoopLook LookAt(Board& board, const std::string& pathName) {
    LoopLook look;
    const Path* path = board.GetScene().FindPath(pathName);
    if (path == nullptr) return look;
    for (size_t i = 0; i < path->points.size(); i += 2) {
        const Vec2 p = path->points[i].Xy();
        bool bySpot = false;
        for (const LevelSpot& s : board.Level().spots) bySpot |= Length(s.position.Xy() - p) < 0.4f;
        if (bySpot) continue;
        // Beside the loop, on the side away from everything else of the shape.
        const Vec2 beside = p + p * (0.25f / std::max(Length(p), 1e-3f));
        const Rgba8 on = board.At(p);
        look.samples += 1;
        if (Alike(on, board.At(beside), 14)) look.keptLook += 1;
        if (Near(on, palette::kWhiteTrail, 30) || Near(on, palette::kBlackTrail, 30)) look.lined += 1;
    }
    return look;
}

TEST_P(LoopNobodyPlayed, KeepsTheBoardsOwnLookWhileTheLinesRunAndAtTheEnd) {
    const Entry& e = GetParam();
    Board board(FixtureLevelDir() + "/lvl11.json", e.settings);
    if (e.tutorial) {
        board.RunFor(0.6);
        for (int step = 0; step < 3; ++step) {
            GameObject* next = board.GetScene().FindObject("Continue");
            ASSERT_NE(next, nullptr);
            for (int i = 0; i < 600 && !next->ActiveInHierarchy(); ++i) board.RunFor(kFrame);
            ASSERT_TRUE(next->ActiveInHierarchy()) << "step " << step + 1;
            board.RunFor(step == 1 ? 1.0 : 0.2);
            const Button* b = next->GetComponent<Button>();
            board.Tap(ScreenRectOf(b->GetTransform(), b->size, kScreen).center);
        }
        board.RunFor(1.0);
        ASSERT_FALSE(board.GetScene().FindObject("TutorialBackdrop")->ActiveSelf());
    }
    // Both dots on the small loop: black's, then white's. The big one stays unplayed.
    board.Place({"InnerTop", "InnerRight"});
    // The lines run a while: the share bar moves.
    for (int i = 0; i < 600 && board.Score().ims[0]->fillAmount < 0.1f; ++i) board.RunFor(kFrame);
    ASSERT_TRUE(board.Score().started);
    ASSERT_GE(board.Score().ims[0]->fillAmount, 0.1f);
    for (const bool decided : {false, true}) {
        SCOPED_TRACE(decided ? "when the round is decided" : "while the lines run");
        if (decided) {
            ASSERT_TRUE(board.UntilDecided());
        }
        board.Shoot();
        const LoopLook outer = LookAt(board, "Outer");
        ASSERT_GT(outer.samples, 20);
        EXPECT_EQ(outer.lined, 0) << "no line on the loop nobody played";
        EXPECT_EQ(outer.keptLook, outer.samples) << "the loop looks like the board beside it";
        const LoopLook small = LookAt(board, "Small");
        EXPECT_GT(small.lined, decided ? small.samples / 2 : 0) << "the played loop shows its lines";
    }
}

INSTANTIATE_TEST_SUITE_P(
    FirstLevel, LoopNobodyPlayed,
    ::testing::Values(Entry{"AfterItsTutorial", {{"Lvl11", 0}, {"From", 1}}, true},
                      Entry{"Completed", {{"Lvl11", 3}}, false}),
    [](const ::testing::TestParamInfo<Entry>& p) { return std::string(p.param.name); });

// --- lines along the same stretch ----------------------------------------------------------

struct SharedRound {
    const char* name;
    const char* file;
    std::vector<std::string> dots;  // black's first, then in turn
};

void PrintTo(const SharedRound& r, std::ostream* os) { *os << r.name; }

class SharedTrack : public ::testing::TestWithParam<SharedRound> {};

// Each side's painted length of track as the picture shows it: across the track at every
// step along every path of the level (a path that runs on another counted once), each run of a
// side's colour is a line of that side there.
struct Painted {
    double white = 0.0;
    double black = 0.0;
};

Painted PaintedLength(Board& board, OffscreenTarget& picture) {
    const Camera& camera = *board.GetEngine().MainCamera();
    const float pixel = camera.WorldPerPixel();
    const float reach = 0.1f;  // half the line's width and its casing
    Painted painted;
    std::vector<std::pair<Vec2, Vec2>> counted;  // points of the paths looked at, with their directions
    for (const Path& path : board.GetScene().Paths()) {
        const size_t n = path.points.size();
        std::vector<std::pair<Vec2, Vec2>> mine;
        for (size_t i = 0; i < n; ++i) {
            const Vec2 a = path.points[i].Xy();
            const Vec2 b = path.points[(i + 1) % n].Xy();
            const float len = Length(b - a);
            if (len <= 0.0f) continue;
            const Vec2 dir = (b - a) * (1.0f / len);
            const Vec2 across{-dir.y, dir.x};
            const int steps = std::max(1, static_cast<int>(len / 0.02f));
            for (int s = 0; s < steps; ++s) {
                const Vec2 p = a + (b - a) * (static_cast<float>(s) / static_cast<float>(steps));
                const float ds = len / static_cast<float>(steps);
                mine.push_back({p, dir});
                bool seen = false;
                for (const auto& [q, d] : counted) {
                    if (Length(q - p) < 0.06f && std::fabs(Dot(d, dir)) > 0.9f) {
                        seen = true;
                        break;
                    }
                }
                if (seen) continue;
                int white = 0, black = 0;
                int run = 0;
                char in = ' ';
                auto end = [&] {
                    if (run >= 2) (in == 'w' ? white : black) += in == ' ' ? 0 : 1;
                    run = 0;
                };
                for (float t = -reach; t <= reach; t += pixel * 0.5f) {
                    const Vec2 s2 = camera.WorldToScreen(p + across * t);
                    const Rgba8 c = picture.PixelAt(static_cast<int>(s2.x), static_cast<int>(s2.y));
                    const char k = Near(c, palette::kWhiteTrail, 40) ? 'w' : Near(c, palette::kBlackTrail, 40) ? 'b' : ' ';
                    if (k != in) {
                        end();
                        in = k;
                    }
                    if (k != ' ') run += 1;
                }
                end();
                painted.white += ds * white;
                painted.black += ds * black;
            }
        }
        counted.insert(counted.end(), mine.begin(), mine.end());
    }
    return painted;
}

TEST_P(SharedTrack, EachSideShowsAsMuchLineAsItsShare) {
    const SharedRound& r = GetParam();
    Board board(FixtureLevelDir() + "/" + r.file, {});
    board.Place(r.dots);
    ASSERT_TRUE(board.UntilDecided());
    board.RunFor(0.2);  // the newest segments finish growing
    // Only the lines: the dots, heads, spots and the interface put aside.
    for (const auto& o : board.GetScene().Objects()) {
        for (const auto& c : o->Components()) {
            auto* d = dynamic_cast<Drawable*>(c.get());
            if (d == nullptr) continue;
            if (d->space == DrawSpace::Screen || (dynamic_cast<SpriteRenderer*>(d) != nullptr && o->Name() != "Background")) {
                d->SetEnabled(false);
            }
        }
    }
    OffscreenTarget& picture = board.Shoot();
    const Painted painted = PaintedLength(board, picture);
    ASSERT_GT(painted.white + painted.black, 1.0);
    const double shownWhite = painted.white / (painted.white + painted.black);
    const double white = board.Score().im;
    const double black = board.Score().imr;
    EXPECT_NEAR(shownWhite, white / (white + black), 0.05)
        << "painted: white " << painted.white << ", black " << painted.black << "; shares " << white << " and " << black;
    EXPECT_GT(painted.black, 0.0);
    EXPECT_GT(painted.white, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Rounds, SharedTrack,
    ::testing::Values(
        // White's dot upstairs runs the whole road over black's two on the ground.
        SharedRound{"Overpass", "lvl27.json", {"R1", "Up3", "R2", "R3"}},
        SharedRound{"OverpassBlackUpstairs", "lvl27.json", {"Up1", "R2", "R4", "R5"}},
        SharedRound{"BalconyA", "lvl118.json", {"Up1", "R1", "R3", "R4", "P1", "R5"}},
        SharedRound{"BalconyB", "lvl118.json", {"R1", "Up1", "R3", "Up2", "R4", "P2"}},
        SharedRound{"BridgesA", "lvl312.json", {"Up1", "R1", "R4", "R5"}},
        SharedRound{"BridgesB", "lvl312.json", {"R2", "Up2", "IU1", "R6"}}),
    [](const ::testing::TestParamInfo<SharedRound>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace lt
