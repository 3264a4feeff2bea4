/*
 * Shows one-card introductions of board mechanics and remembers which have been seen.
 * AddMechanicCard builds the card hidden and hands its parts to a MechanicCard component. That
 * component's Update waits until the objects in waitFor are inactive, lets a short delay pass,
 * skips mechanics already seen and opens the next one. Close records the mechanic in IntroFlags
 * and moves on, so a level with several introductions shows them one after another. IntroFlags
 * loads its set once, when constructed, and rewrites the file when a new name is added.
 */
#include "tutorials/mechanic_card.h"

#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "presentation/palette.h"
#include "presentation/words.h"

namespace lt {

namespace {

constexpr size_t kMaxFile = 64 * 1024;
constexpr float kOpenAfter = 0.6f;  // seconds after the level starts (or its tutorial closes)
constexpr float kEase = kOpenTime;

Word WordOf(Mechanic m) {
    switch (m) {
        case Mechanic::CrossedSpots: return Word::MechanicCrossed;
        case Mechanic::UpperFloor: return Word::MechanicUpper;
        case Mechanic::Junctions: return Word::MechanicJunction;
        case Mechanic::Stars: return Word::MechanicStar;
        case Mechanic::SinglePlacement: return Word::MechanicSingle;
    }
    // Reached only by a value outside the enum; the switch has no default.
    return Word::MechanicStar;
}

}  // namespace

// These strings are what the seen-file stores, so changing one makes players see that introduction
// again.
const char* MechanicName(Mechanic m) {
    switch (m) {
        case Mechanic::CrossedSpots: return "crossed";
        case Mechanic::UpperFloor: return "upper";
        case Mechanic::Junctions: return "junction";
        case Mechanic::Stars: return "star";
        case Mechanic::SinglePlacement: return "single";
    }
    return "";
}

const std::string& MechanicLine(Mechanic m, int langState) { return Say(langState, WordOf(m)); }

// --- the seen-file --------------------------------------------------------------------------

IntroFlags::IntroFlags(std::string path) : path_(std::move(path)) {
    if (path_.empty()) return;
    const FileRead read = ReadSmallFile(path_, kMaxFile);
    // No file yet is the normal state before the first introduction is closed, so it gets no
    // warning.
    if (read.status == FileStatus::Missing) return;
    if (read.status != FileStatus::Ok) {
        Log::Warning("The introductions seen cannot be read from " + path_ + ": " + read.why);
        return;
    }
    const nlohmann::json j = ParseJsonText(read.text);
    // The order of the tests matters: indexing a const json object with a key it lacks is
    // undefined, so contains comes first.
    if (!j.is_object() || !j.contains("seen") || !j["seen"].is_array()) {
        Log::Warning("The introductions seen in " + path_ + " are not a list; they will be shown again");
        return;
    }
    for (const auto& name : j["seen"]) {
        // Entries that are not strings are skipped, since get would throw on them.
        if (name.is_string()) seen_.insert(name.get<std::string>());
    }
}

std::string IntroFlags::PathBeside(const std::string& prefsPath) {
    namespace fs = std::filesystem;
    const fs::path p(prefsPath);
    // Only a .json extension is dropped: "save/prefs.json" gives "save/prefs.intros.json", while
    // "prefs.dat" gives "prefs.dat.intros.json".
    const std::string stem = p.extension() == ".json" ? p.stem().string() : p.filename().string();
    return (p.parent_path() / (stem + ".intros.json")).string();
}

void IntroFlags::MarkSeen(const std::string& name) {
    // The name enters the set before the path is tested, so it counts as seen even with no file. A
    // name already there causes no write.
    if (!seen_.insert(name).second || path_.empty()) return;
    nlohmann::json j;
    j["version"] = 1;
    j["seen"] = nlohmann::json::array();
    for (const std::string& s : seen_) j["seen"].push_back(s);
    std::string why;
    if (!WriteFileAtomically(path_, j.dump(2) + "\n", why)) {
        // After a failed write the name stays in memory, and the next new name writes the whole
        // set again.
        Log::Warning("The introductions seen cannot be kept in " + path_ + ": " + why);
    }
}

// --- the card ------------------------------------------------------------------------------

MechanicCard::MechanicCard() { RegisterOperation("Close", [this] { Close(); }); }

void MechanicCard::Update() {
    Engine& engine = GetEngine();
    if (open_) {
        if (engine.GetInput().TakeBack()) Close();
        return;
    }
    if (flags == nullptr || current_ >= mechanics.size()) return;
    // After the level's own tutorial, never over it.
    for (const GameObject* o : waitFor) {
        if (o != nullptr && o->ActiveInHierarchy()) {
            // Dropping the deadline makes the delay count from the moment the last awaited object
            // goes inactive.
            readyAt_ = -1.0;
            return;
        }
    }
    const double now = engine.GetTime().time;
    // A negative readyAt_ means no deadline is set. The first free frame at time 10.0 sets 10.6.
    if (readyAt_ < 0.0) readyAt_ = now + kOpenAfter;
    if (now < readyAt_) return;
    while (current_ < mechanics.size() && flags->Seen(MechanicName(mechanics[current_]))) ++current_;
    // If the rest were all seen, current_ has reached the end and the check at the top of Update
    // keeps the component idle.
    if (current_ < mechanics.size()) Open(current_);
}

void MechanicCard::Open(size_t index) {
    Engine& engine = GetEngine();
    open_ = true;
    const int lang = engine.Prefs().GetInt("LangState");
    if (line != nullptr) line->text = MechanicLine(mechanics[index], lang);
    if (close != nullptr) close->label = Say(lang, Word::GotIt);
    if (ring != nullptr) {
        // A mechanic without an example gets NaN, which fails the isfinite tests below and hides
        // the ring.
        const Vec2 world = index < examples.size() ? examples[index] : Vec2{NAN, NAN};
        const Camera* camera = engine.MainCamera();
        const bool shown = camera != nullptr && std::isfinite(world.x) && std::isfinite(world.y);
        ring->Object().SetActive(shown);
        if (shown) {
            // The level's own example, ringed where the camera shows it now.
            const Vec2 screen = camera->WorldToScreen(world);
            const ScreenFit fit = engine.Fit();
            const float k = 1.0f / fit.Scale();
            // Moves the origin to the screen's centre, flips y and undoes the interface scale.
            // With a 2160 by 3840 screen at scale 2, the point (1620, 960) becomes (270, 480).
            ring->GetTransform().localPosition = {(screen.x - fit.size.x * 0.5f) * k, (fit.size.y * 0.5f - screen.y) * k, 0.0f};
        }
    }
    if (card != nullptr) {
        card->SetActive(true);
        if (auto* ease = card->GetComponent<AnimationPlayer>()) ease->Play();
    }
    engine.Trace("intro", std::string(MechanicName(mechanics[index])) + " shown");
}

void MechanicCard::Close() {
    // The control and the back press both lead here; without this test a second call would skip
    // the next mechanic.
    if (!open_) return;
    open_ = false;
    if (card != nullptr) CloseEased(*card);
    // Marked on closing rather than on opening, so a card that was not closed still counts as
    // unseen.
    if (flags != nullptr && current_ < mechanics.size()) flags->MarkSeen(MechanicName(mechanics[current_]));
    GetEngine().Trace("intro", std::string(MechanicName(mechanics[current_])) + " closed");
    ++current_;
    readyAt_ = -1.0;
}

void AddMechanicCard(GameObject& interfaceRoot, const std::vector<Mechanic>& introduces, const std::vector<Vec2>& examples,
                     IntroFlags* flags, std::vector<GameObject*> waitFor) {
    if (introduces.empty() || flags == nullptr) return;
    Scene& scene = interfaceRoot.GetScene();
    const UiMaker make{scene, interfaceRoot.layer};
    Transform* ui = &interfaceRoot.GetTransform();
    // The component sits on an object beside the card, so hiding the card leaves the object that
    // must open it active.
    MechanicCard& c = make.Ui("MechanicIntro", ui, {}).AddComponent<MechanicCard>();
    // The pointer is kept, so the flags must outlive the component.
    c.flags = flags;
    c.mechanics = introduces;
    c.examples = examples;
    c.waitFor = std::move(waitFor);

    GameObject& card = make.Ui("MechanicCard", ui, {});
    card.AddComponent<Panel>();
    AnimationPlayer& ease = card.AddComponent<AnimationPlayer>();
    ease.clip.name = "intro_in";
    ease.clip.length = kEase;
    ease.clip.tracks = OpenTracks(kEase);
    // The board dimmed, not hidden: the ring shows the level's own example on it. It takes
    // every tap while it is up.
    Image& shade = make.UiImage("MechanicCard.Shade", &card.GetTransform(), {}, {1080.0f, 1920.0f},
                                palette::kInk.WithAlpha(0.55f));
    shade.blocksTaps = true;
    AnchorTo(shade.Object(), ScreenEdge::Fill);
    Image& ring = make.UiImage("MechanicCard.Ring", &card.GetTransform(), {}, {150.0f, 150.0f}, palette::kStar, ShapeKind::Ring);
    ring.thickness = 10.0f;
    AnimationPlayer& beat = ring.Object().AddComponent<AnimationPlayer>();
    beat.playOnEnable = true;
    beat.clip.name = "ring";
    beat.clip.length = 1.2f;
    beat.clip.loop = true;
    // The scale starts and ends at 1.0, so the loop repeats without a jump.
    beat.clip.tracks = {{AnimatedProperty::Scale, {{0.0f, 1.0f}, {0.6f, 1.18f}, {1.2f, 1.0f}}}};
    c.ring = &ring;
    // The card itself in the bottom band, where the stage introductions speak.
    Transform* band = make.Band("MechanicCard.Band", &card.GetTransform(), ScreenEdge::Bottom);
    make.UiImage("MechanicCard.Back", band, {0.0f, -735.0f}, {1000.0f, 330.0f}, palette::kPanel.WithAlpha(1.0f),
                 ShapeKind::RoundedRect)
        .cornerRadius = 48.0f;
    c.line = &make.UiText("MechanicCard.Line", band, {0.0f, -660.0f}, "", 48.0f, palette::kPanelText, true);
    c.line->wrapWidth = 900.0f;
    // "Close" must match the operation registered in the MechanicCard constructor. The label is
    // filled in by Open.
    Button& close = make.UiButton("MechanicCard.Close", band, {0.0f, -810.0f}, {420.0f, 136.0f}, &c, "Close");
    close.color = palette::kWhite;
    close.labelColor = palette::kInk;
    c.close = &close;
    c.card = &card;
    card.SetActive(false);
}

}  // namespace lt
