/*
 * Switches between pack pages, lighting the tab of the one shown, and fills in each pack's
 * completion label and progress bar. Start and the "Pack" operation go through Pack, which stores
 * the page under "s" and then calls ShowPack; the "ShowPack" operation changes the view without
 * storing it. The label and the bar read the preferences once, in their own Start.
 */
#include "menus/lvl_man.h"

#include <algorithm>
#include <charconv>

#include "levels/menu_order.h"
#include "menus/menu_parts.h"
#include "menus/scroll_snap_rect.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/prefs.h"
#include "platform/widgets.h"
#include "presentation/words.h"

namespace lt {

namespace {

const Color kTabOther = Color::FromBytes(127, 127, 127, 255);
const Color kTabCurrent = Color::FromBytes(213, 213, 213, 255);
constexpr int32_t kCompletedAbove = 2;

using menu::Show;

}  // namespace

LvlMan::LvlMan() {
    RegisterOperationWithArgument("Pack", [this](std::string_view argument) {
        int page = 0;
        const auto [end, ec] = std::from_chars(argument.data(), argument.data() + argument.size(), page);
        // The whole text must be a number: "2" passes, while "2x" stops before the end and an
        // empty argument gives an error code.
        if (ec != std::errc() || end != argument.data() + argument.size()) {
            Log::Error("LvlMan: Pack needs a page number, got \"" + std::string(argument) + "\"");
            return;
        }
        Pack(page);
    });
    RegisterOperationWithArgument("ShowPack", [this](std::string_view argument) {
        int page = 0;
        const auto [end, ec] = std::from_chars(argument.data(), argument.data() + argument.size(), page);
        if (ec == std::errc() && end == argument.data() + argument.size()) ShowPack(page);
    });
}

void LvlMan::Start() {
    // A page needs both a pack and a tab image, so 4 packs with 3 images make 3 pages.
    const int pages = static_cast<int>(std::min(Packs.size(), packImgs.size()));
    const int ss = StoredMenuPage(GetEngine().Prefs().GetInt("s"), pages);
    if (ss >= pages) return;  // no pages at all
    curPack = Packs[static_cast<size_t>(ss)];
    curImg = packImgs[static_cast<size_t>(ss)];
    // Lit now rather than when the pager settles on its page 0.2 s later: after a slow
    // first frame the entrance cover is already fading before then.
    Pack(ss);
}

void LvlMan::Pack(int ss) {
    if (ss < 0 || ss >= static_cast<int>(Packs.size()) || ss >= static_cast<int>(packImgs.size())) {
        Log::Error("LvlMan: no pack page " + std::to_string(ss));
        return;
    }
    GetEngine().Prefs().SetInt("s", ss);
    ShowPack(ss);
}

void LvlMan::ShowPack(int ss) {
    if (ss < 0 || ss >= static_cast<int>(Packs.size()) || ss >= static_cast<int>(packImgs.size())) return;
    // Hiding comes before showing so that choosing the current page again leaves it visible; the
    // tab colours below follow the same order. Only the previous pack is hidden, so the others
    // must already be hidden.
    Show(curPack, false);
    curPack = Packs[static_cast<size_t>(ss)];
    Show(curPack, true);
    if (curImg != nullptr) curImg->color = kTabOther;
    if (Image* tab = packImgs[static_cast<size_t>(ss)]) tab->color = kTabCurrent;
    curImg = packImgs[static_cast<size_t>(ss)];
    current_ = ss;
    // The label is English in both languages.
    if (pacText != nullptr) {
        // Pages count from 0: page 0 fills in "n" as 1, and page 3 takes the separate wording.
        pacText->text = ss + 1 == 4 ? Say(Language::English, Word::MorePacksTab)
                                    : Fill(Say(Language::English, Word::PackTab), {{"n", std::to_string(ss + 1)}});
    }
}

void langtr::Start() {
    lang = GetEngine().Prefs().GetInt("LangState");
    if (lvlcot == nullptr) return;
    // With any other stored value the label keeps the text it had.
    if (lang == 0 || lang == 1 || lang == 2) {
        lvlcot->text = Fill(Say(lang, Word::PackCompleted), {{"n", std::to_string(packn)}});
    }
}

void PackStrip::Start() {
    const PrefStore& prefs = GetEngine().Prefs();
    int done = 0;
    // A stored 3 counts as completed, a stored 2 does not.
    for (const std::string& key : keys) done += prefs.GetInt(key) > kCompletedAbove ? 1 : 0;
    // As the pack achievement counts it: the pack's 24th level is completed.
    const bool packDone = keys.size() == static_cast<size_t>(kLevelsPerPack) && prefs.GetInt(keys.back()) > kCompletedAbove;
    Show(completed, packDone);
    // A strip without keys shows neither the completed mark nor the progress.
    Show(progress, !packDone && !keys.empty());
    if (bar != nullptr) {
        // At least 1, so that an empty strip still gives the bar a range above zero.
        bar->maxValue = static_cast<float>(std::max<size_t>(1, keys.size()));
        bar->value = static_cast<float>(done);
    }
    if (count != nullptr) count->text = std::to_string(done) + " / " + std::to_string(keys.size());
}

}  // namespace lt
