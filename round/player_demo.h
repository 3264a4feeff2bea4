// A line head: once activated it runs for ever along one of the level's paths, counts as a
// running line of its side, and stops for good at its second contact with a holder of one
// of its two stop tags.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"

namespace lt {

class Collider2D;
class RoundFeedback;
class Transform;

class PlayerDemo : public Component {
public:
    int enter = 0;                                   // stop-tag contacts so far; 2 stops the head
    std::vector<std::string> wayt{"", "", ""};       // [0] path name; [1], [2] the stop tags
    RoundFeedback* feedback = nullptr;               // shows where the head met the one that stopped it

    const char* KindName() const override { return "PlayerDemo"; }

    // Read-only views for reports and tests.
    float Lspeed() const { return lspeed; }
    bool Stopped() const { return stopped_; }

protected:
    // First activation: the speed set-up.
    void Awake() override;
    // Every activation: the beginning of the run.
    void OnEnable() override;
    // The contact rule.
    void OnTriggerEnter2D(Collider2D& other) override;

private:
    void Stop();

    bool bsli = false;        // a white head (counted in the score manager's wco, else bco)
    int lspd = 0;             // the stored speed: 1 for twice the speed
    float lspeed = 1.6f;      // world units a second along its path
    Transform* tr = nullptr;
    bool stopped_ = false;
    bool counted_ = false;  // in its side's running count
};

// The side and running direction that a head tag stands for.
enum class HeadSide { None, White, Black };
HeadSide SideOfTag(const std::string& tag);
bool RunsForward(const std::string& tag);
// The second floor's tags, also given to heads a junction releases.
bool RunsUpstairs(const std::string& tag);

}  // namespace lt
