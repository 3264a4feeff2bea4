// The hint: while white's dot is awaited, the bulb in the bottom band asks the strong white
// player (white_search.h) for the best spot on the board as it stands. The spot pulses and
// the chance of winning the round with it is said above the bulb ("Best spot: 78 % to win").
// Three hints a level (scoring/hint_store.h), given back when the level is completed (a round
// played from a code has three of its own, never written); a
// level completed with one shows a bulb on its tile in the level menu.
//
// Answers come from the level's table worked out ahead (strong_table.h) at once; on white's
// last turn every open spot is one round to play, and the control plays one a frame, so no
// frame waits for the whole answer. A board the table does not hold before the last turn
// (a table of another version of the level) gets no hint.
#pragma once

#include <cstdint>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "levels/level_data.h"
#include "levels/round_play.h"
#include "levels/strong_table.h"
#include "platform/component.h"
#include "scoring/hint_store.h"

namespace lt {

class Button;
class GameObject;
class Image;
class Text;
class TurnBasedPlace;
class WayClone;
class WhiteSearch;

class HintControl : public Component {
public:
    HintControl();
    ~HintControl() override;

    const LevelData* level = nullptr;  // lives as long as the scene's registration
    TurnBasedPlace* turnRound = nullptr;
    WayClone* singleRound = nullptr;
    Button* button = nullptr;   // the bulb
    Text* count = nullptr;      // the hints left, on the bulb
    Text* answer = nullptr;     // what the hint says
    GameObject* mark = nullptr; // the pulse on the spot

    const char* KindName() const override { return "HintControl"; }

    // Whether white's dot is awaited on a board the strong white can answer.
    bool Offered() const;

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    void Ask();
    void ReadTrace();
    void Show(const std::string& spot, double win);
    void Clear();
    void Refresh();
    bool WhiteAwaited() const;
    bool BoardCovered() const;
    HintStore OpenHints() const;
    void KeepHints(const HintStore& store);

    WhiteTurn board_;
    HintStore roundHints_ = HintStore::Unkept();
    uint64_t traceRead_ = 0;  // this round's events only: the trace holds the rounds before it too
    bool tableLoaded_ = false;
    bool tableAwaited_ = false;  // asked before the table arrived: thinking until it is here
    std::optional<StrongTable> table_;
    std::unique_ptr<WhiteSearch> search_;
    // The last turn's answer, worked out one open spot a frame.
    bool thinking_ = false;
    std::vector<std::string> toWeigh_;
    std::string best_;
    double bestValue_ = -1.0;
    double bestWin_ = 0.0;
    int left_ = -1;          // as shown
    bool shown_ = false;     // an answer is up
    bool offered_ = false;   // as shown
    bool shownBefore_ = false;
};

}  // namespace lt
