/*
 * Puts the browser's services behind the game's own interfaces by forwarding to the page's lt_web
 * calls. Reading the clipboard takes two steps: Read keeps the callback and marks its object as
 * the one asking, then the page calls lt_web_clipboard_text, which passes the text to that
 * object's Answer.
 */
#include <memory>
#include <string>

#include "platform/clipboard.h"
#include "platform/kept_file.h"
#include "platform/log.h"

#include "platform/web/front_end.h"
#include "platform/web/page_calls.h"

namespace lt {

bool PrefersReducedMotion() { return lt_web_prefers_reduced_motion() != 0; }

std::string OpenSaveFolder() {
    const std::string folder = "/save";
    lt_web_save_open(folder.c_str());
    // Other tabs write the same storage: every write merges with what it holds at that moment.
    SetKeptFileRefresh([](const std::string& path) { lt_web_save_refresh(path.c_str()); });
    return folder;
}

Device BrowserDevice() {
    // Zeroed so that a buffer the page leaves untouched reads as an empty string. The sizes count
    // the terminator: 16 bytes hold a language of at most 15.
    char language[16] = {};
    char os[64] = {};
    char model[128] = {};
    lt_web_device(language, sizeof language, os, sizeof os, model, sizeof model);
    Device device;
    device.language = language;
    device.osName = os;
    device.model = model;
    return device;
}

namespace {

class TabOpener : public AddressOpener {
public:
    void Open(const std::string& address) override {
        // A zero result is only logged; the caller is not told.
        if (lt_web_open(address.c_str()) == 0) Log::Warning("The browser did not open " + address);
    }
};

class BrowserHandheld : public Handheld {
public:
    // The browser decides once: the page's display and its device do not change under it.
    BrowserHandheld() : canVibrate_(lt_web_can_vibrate() != 0) {}
    bool CanVibrate() const override { return canVibrate_; }
    void Vibrate(int milliseconds) override {
        if (canVibrate_) lt_web_vibrate(milliseconds);
    }
    void KeepScreenOn(bool on) override { lt_web_keep_screen_on(on ? 1 : 0); }

private:
    bool canVibrate_;
};

// The browser's clipboard and share sheet; a text asked for comes back from the page.
class BrowserClipboard : public Clipboard {
public:
    BrowserClipboard() : canShare_(lt_web_can_share() != 0) {}
    ~BrowserClipboard() override {
        // Clears the pointer only if it is this object's, so a late answer cannot reach a
        // destroyed clipboard and another reader keeps its turn.
        if (asking == this) asking = nullptr;
    }
    bool Write(const std::string& text) override {
        lt_web_clipboard_write(text.c_str());
        // True means the text was handed to the page, not that the copy succeeded.
        return true;
    }
    void Read(const std::string& ask, std::function<void(const std::string&)> done) override {
        // One request is kept at a time: a second Read before the answer replaces the first
        // callback.
        pending_ = std::move(done);
        asking = this;
        lt_web_clipboard_read(ask.c_str());
    }
    bool CanShare() const override { return canShare_; }
    bool Share(const std::string& text) override {
        // Without a share sheet the text goes to the clipboard instead.
        if (!canShare_) return Write(text);
        lt_web_share(text.c_str());
        return true;
    }
    void Answer(const std::string& text) {
        // Moved out and cleared before the call, so the callback may start a new Read without
        // losing it, and a repeated answer does nothing.
        std::function<void(const std::string&)> done = std::move(pending_);
        pending_ = nullptr;
        if (done) done(text);
    }

    // Static because the page's answer carries only text, not the object it belongs to.
    static BrowserClipboard* asking;

private:
    bool canShare_;
    std::function<void(const std::string&)> pending_;
};

BrowserClipboard* BrowserClipboard::asking = nullptr;

}  // namespace

std::unique_ptr<Clipboard> PageClipboard() { return std::make_unique<BrowserClipboard>(); }

std::unique_ptr<AddressOpener> PageAddressOpener() { return std::make_unique<TabOpener>(); }

std::unique_ptr<Handheld> PageHandheld() { return std::make_unique<BrowserHandheld>(); }

}  // namespace lt

extern "C" void lt_web_clipboard_text(const char* utf8) {
    // Null becomes an empty text, so a waiting callback still runs.
    if (lt::BrowserClipboard::asking != nullptr) lt::BrowserClipboard::asking->Answer(utf8 != nullptr ? utf8 : "");
}
