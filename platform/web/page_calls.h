// The calls between the C++ of the web front end and its JavaScript library (looptrail.js).
// Positions are device pixels of the canvas element, origin top-left; colours are 0..1.
#pragma once

#include <cstdint>

extern "C" {

// ---- drawing (WebGL) ----
int lt_web_gl_init();
// Keeps the canvas at its CSS size times the device pixel ratio; gives that size.
void lt_web_output_size(int* width, int* height);
// The page's safe-area insets at the top and the bottom (env(safe-area-inset-*)), in output pixels.
void lt_web_safe_area(int* top, int* bottom);
// A new frame: text textures not drawn for a while are let go.
void lt_web_begin_frame();
void lt_web_clear(float barR, float barG, float barB, float r, float g, float b, int x, int y, int w, int h);
void lt_web_scissor(int x, int y, int w, int h);
// x, y, r, g, b, a per vertex; three indices a triangle.
void lt_web_draw_triangles(const float* vertices, int vertexCount, const uint16_t* indices, int indexCount);
// The height of a line of text and the distance between lines, in pixels.
void lt_web_text_metrics(int bold, int pixels, int* lineHeight, int* lineSkip);
int lt_web_text_width(const char* utf8, int length, int bold, int pixels);
// The line's texture on the quad (top-left, top-right, bottom-right, bottom-left).
void lt_web_draw_text(const char* utf8, int length, int bold, int pixels, const float* quad, float r, float g,
                      float b, float a);

// ---- sound (Web Audio) ----
// Prepares the audio graph; it starts on the first tap. The page calls lt_web_audio_fill
// for every buffer while it plays.
void lt_web_audio_init(int sampleRate, int bufferFrames);
// Whether sound is reaching the speakers now.
int lt_web_audio_running();
void lt_web_audio_suspend(int suspended);

// ---- the page ----
void lt_web_save_open(const char* folder);
// Brings a file of the save folder up to what the browser's storage holds now.
void lt_web_save_refresh(const char* path);
// Writes the browser's language, platform and model into the buffers (NUL-terminated).
void lt_web_device(char* language, int languageSize, char* os, int osSize, char* model, int modelSize);
double lt_web_random_seed();
// The fragment of the page's address ("#c=..."), as much of it as fits in `size` bytes with its end.
void lt_web_address_fragment(char* out, int size);
// Starts the animation-frame loop: lt_web_frame is called with the frame's time in ms.
void lt_web_start_loop();
void lt_web_reload();
// Whether a file of the game is still being fetched (the files read only now and then come
// after the first frame).
int lt_web_file_arriving(const char* path);
// Opens an outside address (a new tab, or the mail program); 0 when the browser refused.
int lt_web_open(const char* address);
// 1 when the page is the installed game (standalone display) on a touch device whose browser
// vibrates; vibration happens only then.
int lt_web_can_vibrate();
// 1 when the page's prefers-reduced-motion: reduce matches.
int lt_web_prefers_reduced_motion();
void lt_web_vibrate(int milliseconds);
// Keeps the screen awake (1) or lets it sleep (0), where the browser has a wake lock and the
// page is the installed game; a page hidden and shown again asks again by itself.
void lt_web_keep_screen_on(int on);
// The clipboard: writes the text (the browser's clipboard, or a copy command); asks for its text,
// answered later through lt_web_clipboard_text (or a field saying `ask` where the browser
// cannot read it); whether the browser has a share sheet, and opens it with the text.
void lt_web_clipboard_write(const char* utf8);
void lt_web_clipboard_read(const char* ask);
int lt_web_can_share();
void lt_web_share(const char* utf8);
// Puts what the game says into the page's live region (a screen reader reads it out).
void lt_web_say(const char* utf8);
// The test hook's answers are read by the page from this text.
void lt_web_test_answer(const char* utf8);

// ---- called by the page ----
void lt_web_frame(double milliseconds);
// kind: 0 down, 1 move, 2 up, 3 cancelled; touch: 1 for a finger, 0 for a mouse or a pen.
void lt_web_pointer(int kind, int id, double x, double y, int touch);
void lt_web_back();
// A key for the focus: step +1 (Tab, right, down) or -1 (Shift+Tab, left, up), or 0 with
// activate 1 (Enter, Space).
void lt_web_key(int step, int activate);
void lt_web_wheel(double x, double y, double notches);
void lt_web_visibility(int hidden);
void lt_web_audio_fill(float* samples, int frames);
// The clipboard's text, asked for by lt_web_clipboard_read (empty when none or refused).
void lt_web_clipboard_text(const char* utf8);
// The test hook: a JSON request; the answer goes back through lt_web_test_answer.
void lt_web_test_call(const char* utf8);
}
