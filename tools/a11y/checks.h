// The checks that keep Looptrail readable and playable by more people, on what a scripted
// offscreen run shows: its report (every visible button and text, with its rectangle) and the
// frames themselves. Each check gives its misses, each naming the element and the screen.
//
// - Contrast: a text against the pixels behind it (4.5 : 1; 3 : 1 for large bold text), the
//   marks a player needs against the board (3 : 1).
// - Target size: every live control at least 44 x 44 CSS pixels on a phone 360 CSS pixels
//   wide, no two live controls overlapping; a level's spots far enough apart to tap.
// - Colour never the only cue: pairs of marks that must be told apart, under simulated
//   protanopia, deuteranopia, tritanopia and greyscale.
// - Text fits: every text whole on the screen, inside the control it labels, and clear of
//   every other text and of every control it does not label.
// - Flashing: no part of the screen flashes more than three times in any one second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lt::a11y {

struct Rgb {
    double r = 0.0, g = 0.0, b = 0.0;  // 0 to 255, as stored in a frame
};

// A frame as RGBA bytes, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    Rgb At(int x, int y) const;
};

// The relative luminance of a colour and the contrast ratio of two, as the web's
// accessibility guidelines define them.
double Luminance(Rgb c);
double Contrast(Rgb a, Rgb b);
// `top` at `alpha` (0 to 1) drawn over `under`.
Rgb Over(Rgb top, double alpha, Rgb under);

enum class Vision { Protanopia, Deuteranopia, Tritanopia, Greyscale };
const char* VisionName(Vision v);
// How a colour looks to someone with the given colour vision (the full-severity matrices of
// Machado, Oliveira and Fernandes, 2009, on linear light; greyscale keeps the luminance).
Rgb Simulate(Rgb c, Vision v);

// One miss of a check: what failed, where, and by how much.
struct Miss {
    std::string screen;
    std::string element;
    std::string detail;
    double value = 0.0;  // the measured figure (a ratio, a size in CSS px, flashes a second)
};

// The worst of the passing figures, kept so a passing check still says how close it came.
struct Worst {
    bool any = false;
    double value = 0.0;
    std::string where;
    // Keeps the smaller (or, with `larger`, the larger) figure.
    void Keep(double v, const std::string& at, bool larger = false);
};

struct CheckResult {
    std::string name;
    int screens = 0;         // screens the check looked at
    int screensPassed = 0;   // of them, those with no miss
    std::vector<Miss> misses;
    Worst worst;
};

// The logical screen (as the report gives it) placed in the frame as the game shows it:
// scaled to fit and centred.
struct Placement {
    double scale = 1.0;
    double x = 0.0, y = 0.0;
};
Placement PlaceScreen(double logicalWidth, double logicalHeight, const Picture& frame);

// The contrast of one text of a shot against the pixels within its rectangle: the text's own
// colour over the most common colours there that are not the text's.
double TextContrast(const nlohmann::json& text, const Picture& frame, const Placement& at);

// The contrast a text needs: 3 : 1 when it is bold and at least 72 logical pixels (24 CSS px
// at 360 CSS px wide), else 4.5 : 1.
double NeededContrast(const nlohmann::json& text);

// Logical pixels of the game's 1080-wide screen to CSS pixels of a 360-wide phone.
constexpr double kCssPerLogical = 360.0 / 1080.0;
constexpr double kMinTargetCss = 44.0;

// The checks of one shot of the report against its frame; each adds to its result.
void CheckTexts(const std::string& screen, const nlohmann::json& shot, const Picture& frame, CheckResult& result);
void CheckTargets(const std::string& screen, const nlohmann::json& shot, CheckResult& result);
// A text's box is the line it is drawn on, the font's space above and below included; two
// boxes closer than this to touching are not an overlap.
constexpr double kTextSlack = 6.0;
void CheckTextFit(const std::string& screen, const nlohmann::json& shot, CheckResult& result);

// A run of frames (their times in seconds): the most flashes any ninth of the screen makes
// in any one second; more than three is a miss.
struct TimedFrame {
    double time = 0.0;
    const Picture* frame = nullptr;
};
void CheckFlashes(const std::string& screen, const std::vector<TimedFrame>& frames, CheckResult& result);
// Flashes a second of one luminance series (the count in the worst one-second window).
int MostFlashesInASecond(const std::vector<double>& times, const std::vector<double>& luminance);

// A mark a player needs, as it is drawn: its colour at its alpha, and the picture it is drawn
// with (marks with different pictures differ in shape, not only in colour).
struct Mark {
    std::string name;
    Rgb color;
    double alpha = 1.0;
    std::string picture;
};
void CheckMarks(const std::vector<Mark>& marks, const std::vector<Rgb>& boards, CheckResult& result);
// Pairs that must be told apart under every simulated colour vision: 1.5 : 1 between the two
// or a different picture.
struct MarkPair {
    Mark a;
    Mark b;
    Rgb behind;
};
void CheckColourVision(const std::vector<MarkPair>& pairs, CheckResult& result);

// Spot tap areas (at least 72 logical px a side) and spot centres (at least 72 apart) of a
// level; spots stacked on top of each other on two floors are one place, not a miss.
struct SpotPlace {
    std::string name;
    double x = 0.0, y = 0.0;  // logical screen pixels
    double w = 0.0, h = 0.0;  // the tap area
    bool upperFloor = false;
};
void CheckSpots(const std::string& level, const std::vector<SpotPlace>& spots, CheckResult& result);

// The table of results: check, screens passed, worst case.
std::string Table(const std::vector<CheckResult>& results);

}  // namespace lt::a11y
