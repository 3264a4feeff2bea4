// What the frame benchmarks share: the game started as the window starts it, the moments
// that are measured (a running round, the placement wait, the main menu at rest, the level
// menu with its pulsing mark) played
// the way a player would reach them, process CPU time, and the summary table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/game.h"
#include "platform/audio.h"
#include "platform/prefs.h"

namespace lt {

class Engine;
class Scene;
class TurnBasedPlace;

// CPU time of the whole process (every thread, the renderer's included), in seconds.
double ProcessCpuSeconds();

// The game as a front end starts it, on an in-memory store (benchmarks never touch a save)
// and a mixer, with a fixed seed.
class BenchGame {
public:
    BenchGame();
    // Empty when the game started; otherwise why not.
    const std::string& Error() const { return error_; }
    Game& Get() { return *game_; }
    Engine& GetEngine();
    Mixer& GetMixer() { return mixer_; }

private:
    // Both outlive the game, as the front end's do.
    PrefStore prefs_;
    Mixer mixer_;
    std::unique_ptr<Game> game_;
    std::string error_;
};

// A moment of the game to measure. Before every frame's step the front end calls Frame,
// which feeds the player's input and says whether the frame is one to measure: the frames
// that lead to the moment are not.
class Moment {
public:
    virtual ~Moment() = default;
    // Sets the game up for the moment (loads the scene it starts from).
    virtual bool Begin(BenchGame& game) = 0;
    virtual bool Frame(Engine& engine) = 0;
    // Empty while all goes well; otherwise why the moment cannot be reached.
    const std::string& Error() const { return error_; }
    // The frame rate the game runs at in this moment.
    virtual int FrameRate() const = 0;

protected:
    std::string error_;
};

enum class MomentKind { RunningRound, PlacementWait, MainMenuAtRest, LevelMenu };
inline constexpr MomentKind kMoments[] = {MomentKind::RunningRound, MomentKind::PlacementWait,
                                          MomentKind::MainMenuAtRest, MomentKind::LevelMenu};

std::unique_ptr<Moment> MakeMoment(MomentKind kind);
const char* MomentName(MomentKind kind);  // "running round"
const char* MomentTag(MomentKind kind);   // "RunningRound", for benchmark names

// One figure of the summary: CPU seconds over frames, under a name such as
// "window/running round".
void RecordFrames(const std::string& key, double cpuSeconds, int64_t frames);
// One launch timed to its first frame; the table shows the median of them.
void RecordLaunch(const std::string& key, double seconds);
// Why a figure is missing: a failure (a moment not reached, a window that showed nothing),
// or a skip (no display) that is not one.
void RecordNote(const std::string& key, const std::string& note, bool failure = true);
// Whether any figure failed in this run.
bool AnyFailure();
// Each registers its benchmarks, measuring `frames` frames of each moment.
void RegisterOffscreenBenchmarks(int frames);
void RegisterWindowBenchmarks(int frames, int launches);

// The table of the game's frames against the floor, printed after the benchmarks.
void PrintSummary();

}  // namespace lt
