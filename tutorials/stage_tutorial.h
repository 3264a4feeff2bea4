// The introductions of the later stages, where a level asks for more dots and more round
// wins: TutoSec on the level that opens stage 2, TutoThird on the one that opens stage 3.
// The first time such a level is played, a grey backdrop comes over the board, the sound
// goes quiet, and two steps follow: the stage's name with the number of dots to place, then
// the number of round wins needed while the level's white ring fills one win at a time. A
// continue control moves on; closing stores that the introduction has been seen, puts back
// everything it touched and gives the sound back. It never comes again.
#pragma once

#include <string_view>
#include <vector>

#include "platform/component.h"
#include "tutorials/tutorial_steps.h"

namespace lt {

class GameObject;
class Image;
class Slider;
class Text;

// The two classes are one program with different numbers.
class StageTutorial : public Component {
public:
    // [0] the backdrop; [1] faded out after the first meter fill; [2] faded out at the end;
    // [3] faded out when the second step begins; [4] (stage 3) faded out after the second fill.
    std::vector<Image*> bimas;
    Slider* blues = nullptr;  // the meter that fills, one win at a time
    Slider* bla = nullptr;    // the other meter, emptied while the tutorial runs
    // [0] shown with the first step, hidden when the second begins; [1] from the first step
    // to the end; [2] the continue control; [3] hidden while the tutorial runs; [4] shown with
    // the stage caption and again with the second caption; [5] shown with the second caption;
    // [6] shown before the last meter fill; [7] (stage 3) shown before the second fill.
    std::vector<GameObject*> tutos;
    Text* ttext = nullptr;   // the main caption
    Text* ttext2 = nullptr;  // the dot-count caption
    int Langua = 0;          // the stored language: 1 Turkish, anything else English
    float bv = 0.0f;
    float bc = 0.0f;
    // 0 first step (and again once closed), 1 second step finished.
    int sec = 0;
    // Takes the board's taps from the moment the tutorial is due until it opens.
    GameObject* tapGuard = nullptr;

    void Tutorials();
    void CloseTutoria();

    int Stage() const { return stage_; }
    // The stored flag: 1 once the introduction has been closed.
    const char* Key() const;
    bool Due() const { return due_; }
    bool Open() const { return open_; }

    enum class Words { Stage, Dots, Wins };
    std::string_view Caption(Words which) const;

protected:
    explicit StageTutorial(int stage);

    void Awake() override;
    void Start() override;
    void OnDisable() override;

private:
    Sequence Tuto();
    Sequence Tuto2();
    Sequence EndTuto();

    const int stage_;
    bool due_ = false;
    bool open_ = false;
    tutorial::Hush hush_;
};

class TutoSec final : public StageTutorial {
public:
    TutoSec() : StageTutorial(2) {}
    const char* KindName() const override { return "TutoSec"; }
};

class TutoThird final : public StageTutorial {
public:
    TutoThird() : StageTutorial(3) {}
    const char* KindName() const override { return "TutoThird"; }
};

}  // namespace lt
