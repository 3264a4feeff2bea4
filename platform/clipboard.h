// The system's clipboard, and the share sheet where the device has one: what "Copy", "Share"
// and "Enter a code" reach. The front end hands the engine its own (SDL's clipboard in the
// window, the browser's on the page); without one the engine keeps an in-memory clipboard, so
// offscreen and headless runs copy and paste like the others and their reports can tell.
#pragma once

#include <functional>
#include <string>

namespace lt {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Puts the text on the clipboard; false when the system refused it.
    virtual bool Write(const std::string& text) = 0;
    // Asks for the clipboard's text: `done` gets it (empty when there is none or reading was
    // refused), at once or later (a browser asks the player first). Where the clipboard cannot
    // be read, the player is asked to paste the text into a field that says `ask`.
    virtual void Read(const std::string& ask, std::function<void(const std::string&)> done) = 0;
    // Whether the device has a share sheet (a phone's browser); the game then offers "Share".
    virtual bool CanShare() const { return false; }
    // Opens the share sheet with the text; where there is none, the text goes on the clipboard.
    virtual bool Share(const std::string& text) { return Write(text); }
};

// A clipboard of this run alone.
class MemoryClipboard : public Clipboard {
public:
    bool Write(const std::string& text) override {
        text_ = text;
        return true;
    }
    void Read(const std::string&, std::function<void(const std::string&)> done) override { done(text_); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

}  // namespace lt
