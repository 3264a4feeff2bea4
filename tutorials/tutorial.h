// The guided first level. While the first level is entered as a new run and not yet
// completed, a grey backdrop comes over the board, the sound goes quiet and three captions
// walk a new player through the level screen: the shape's preview with its spots, the share
// bar of the area race, and the white ring that winning rounds fills. A continue control
// moves on; at the end everything is put back and the sound returns. Nothing is stored: the
// tutorial comes again on every new run of the level until the level is completed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "tutorials/tutorial_steps.h"

namespace lt {

class GameObject;
class Image;
class Slider;
class Text;

class Tutorial : public Component {
public:
    Tutorial();

    // [0] the backdrop; [1] and [2] the fill images of the second step; [3] and [4] images
    // of the first step, faded out when the second begins; [5] and [6] images hidden while
    // the tutorial runs.
    std::vector<Image*> bimas;
    // The meter filled in the third step; its value is put back at the end.
    Slider* blues = nullptr;
    // [0] shown in the third step; [1] from the first step to the end; [2] the continue
    // control; [3] hidden while the tutorial runs; [4] shown in the first and second steps.
    std::vector<GameObject*> tutos;
    Text* ttext = nullptr;
    int Langua = 0;  // the stored language: 1 Turkish, anything else English
    float bv = 0.0f;
    // 0 first step, 1 second step, 2 third step, 4 finished.
    int sec = 0;
    // The stored key of the level's progress: the tutorial comes while it holds 0.
    std::string cs = "Lvl11";
    // Takes the board's taps from the moment the tutorial is due until it opens, so that no
    // dot goes down before the backdrop is up.
    GameObject* tapGuard = nullptr;
    // The demonstration of the area race on the shape: two lines that follow the share bar's
    // fills. Shown only from the second step until the tutorial closes; they are pictures, not
    // lines of the round, and never count.
    GameObject* race = nullptr;

    const char* KindName() const override { return "Tutorial"; }

    void Tutoria();
    void CloseTutoria();

    // Whether the level start decided that the tutorial comes.
    bool Due() const { return due_; }
    // Open: from Tutoria until the backdrop is gone.
    bool Open() const { return open_; }

    static std::string_view Caption(int step, int langua);

protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;

private:
    Sequence FirstTuto();
    Sequence ShowTuto();
    Sequence SecTuto();
    Sequence EndTuto();

    bool due_ = false;
    bool open_ = false;
    Color previewColor_;
    tutorial::Hush hush_;
};

}  // namespace lt
