// The review of a finished round: "Review" on the round panel numbers both sides' dots on
// the board and, for each of white's, rings the strong white's choice on that board (when
// it differs) and says what each would have given ("Your dot: 41 %, best: 67 %": the chance
// of winning the round, playing on strongly). The figures come from the level's table of
// answers and, for white's last turn, from rounds played one a frame once it is asked for.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "levels/level_data.h"
#include "levels/round_play.h"
#include "levels/strong_table.h"
#include "platform/component.h"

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
    Transform* root = nullptr;         // the interface root the review draws under
    GameObject* overlay = nullptr;     // what the review shows, off until asked for
    Text* lines = nullptr;             // the figures, a line per white dot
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

protected:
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

    std::vector<Placement> placements_;
    size_t traceSeen_ = 0;
    bool roundOver_ = false;
    std::optional<StrongTable> table_;
    std::unique_ptr<WhiteSearch> search_;
    std::vector<std::pair<WhiteTurn, std::string>> jobs_;  // rounds still to play
    std::vector<Figure> figures_;
    bool planned_ = false;
    bool tableAwaited_ = false;  // asked for before the level's table arrived
    bool ready_ = false;
    bool open_ = false;
    std::vector<GameObject*> tags_;
};

}  // namespace lt
