// The review of a finished round: "Review" on the round panel numbers both sides' dots on
// the board and, for each of white's, rings the strong white's choice on that board (when
// it differs) and says what each would have given ("Your spot: 41 % to win · best 67 %": the
// chance of winning the round, playing on strongly). The figures come from the level's table
// of answers and, for white's last turn, from rounds played one a frame once it is asked for.
// The marks sit where the camera draws their spots (its scale on this screen, the round's
// turn and mirror), on the interface's root, which no band moves.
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
#include "platform/math.h"

namespace lt {

class Button;
class GameObject;
class Image;
class Text;
class Transform;
class WhiteSearch;

class ReviewControl : public Component {
public:
    ReviewControl();
    ~ReviewControl() override;

    const LevelData* level = nullptr;  // lives as long as the scene's registration
    GameObject* overlay = nullptr;     // the figures' strip, off until asked for
    Image* back = nullptr;             // the strip's card, as tall as its lines
    float stripTop = 0.0f;             // where the card's upper edge keeps, in the overlay's pixels
    std::vector<GameObject*> covered;  // what the strip lies over, hidden while it shows
    Text* lines = nullptr;             // the figures, a line per white dot
    GameObject* marks = nullptr;       // the numbered dots and rings, on the interface's root
    std::vector<Button*> controls;     // "Review" on each result panel

    struct Figure {
        std::string yours;
        std::string best;
        double yourWin = 0.0;
        double bestWin = 0.0;
    };
    // The figures once worked out, one per white dot in the order they were placed.
    const std::vector<Figure>& Figures() const { return figures_; }
    bool Ready() const { return ready_; }

    // A mark on the board: a side's numbered dot, or the ring round the strong white's spot.
    struct Mark {
        std::string spot;
        Vec2 world;  // the spot's place on the board
        bool white = false;
        bool best = false;
        GameObject* tag = nullptr;  // centred on the spot as the camera shows it
    };
    const std::vector<Mark>& Marks() const { return marks_; }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    struct Placement {
        bool white = false;
        std::string spot;
        WhiteTurn before;  // the board white saw (white's dots)
    };
    void Toggle();
    void Plan();
    void Finish();
    void Draw();
    void Tag(const std::string& spot, const std::string& label, bool white, bool best);
    void PlaceMarks();
    void FitStrip(size_t lineCount);
    void Cover(bool covering);

    std::vector<Placement> placements_;
    uint64_t traceRead_ = 0;  // this round's events only: the trace holds the rounds before it too
    bool roundOver_ = false;
    std::optional<StrongTable> table_;
    std::unique_ptr<WhiteSearch> search_;
    std::vector<std::pair<WhiteTurn, std::string>> jobs_;  // rounds still to play
    std::vector<Figure> figures_;
    bool planned_ = false;
    bool tableAwaited_ = false;  // asked for before the level's table arrived
    bool ready_ = false;
    bool open_ = false;
    std::vector<Mark> marks_;
    std::vector<GameObject*> hidden_;  // of `covered`, those the strip hid
};

}  // namespace lt
