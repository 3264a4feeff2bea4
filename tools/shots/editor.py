#!/usr/bin/env python3
"""Shoots the level editor and the player's own levels in both languages, with touches alone,
as a player makes a level, at a phone's size or any other:

    python3 tools/shots/editor.py ./build/tests/looptrail OUTDIR [WIDTHxHEIGHT]

The size defaults to a phone's, 412x915; 1920x1080 shows the desktop window's side-by-side
layout. Each language goes to OUTDIR/LANG-*.png:
  0 the empty editor, 1 corners tapped, 2 the outer loop closed, 3 a loop inside it, 4 its role,
  5 six spots, 6 the title on the game's keys, 7 ready to test, 8a the check under way, 8 its
  report, 9 the code shared with Copy (and Share where the device has a share sheet), 9b a round
  of it tested, 9c that round shared as a challenge;
  a the list, b a heart from its template, c a spot off its loop (the loader's words, ringed),
  d spots and a star, d2 the star moved with the arrow keys, e the loop's corners and size,
  e2 the check's report of a level not yet fair, f its test round against the computer;
  g the list again, h deleting asks first, i a copy of a level completed, j the list with both.
"""
import math
import os
import subprocess
import sys

W, H = 412, 915


def logical(w, h):
    """The logical screen of an output of this size (platform/screen_fit.h)."""
    if h >= w:
        return 1080.0, round(1080.0 * min(h / w, 22 / 9))
    return round(1080.0 * min(w / h, 16 / 9)), 1080.0


def board(x, y):
    """A world point of the editor's board on the logical screen, as LayOutEditor
    (menus/level_editor.cpp) places the board on a screen of this size with no insets."""
    lw, lh = logical(W, H)
    k = min(lw / 1080.0, lh / 1920.0, 1.0)
    dx, dy = lw / k, lh / k
    up = down = max(0.0, dy / 2 - 960.0)
    half, margin = 3.72, 48.0
    if dx >= 2200.0:
        left, right = -dx / 2 + margin, dx / 2 - margin - 1080.0 - 2 * margin
        top, bottom = 790.0 + up - 30.0, -960.0 - down + margin
        scale = min(right - left, top - bottom) / (2 * half)
        width = 2 * half * scale
        cx, cy = max(left, -(width + 2 * margin + 1080.0) / 2) + width / 2, (top + bottom) / 2
    else:
        top = 745.0 + up - 22.0
        bottom = -360.0 - down + 68.0 + 150.0
        scale = min(top - bottom, min(dx, 1400.0) - margin) / (2 * half)
        spare = top - (bottom - 150.0) - 2 * half * scale - 150.0
        cx, cy = 0.0, top - spare / 2 - half * scale
    return lw / 2 + (cx + x * scale) * k, lh / 2 - (cy + y * scale) * k


class Script:
    def __init__(self, out, lang, name):
        self.out, self.lang, self.name = out, lang, name
        self.args, self.t = [], 10.5

    def tap(self, x, y):
        sx, sy = board(x, y)
        self.args += ['--tap', f'{self.t:.2f}:{sx:.1f},{sy:.1f}']
        self.t += 0.25

    def tap_round(self, x, y):
        """A world point of a level's round (camera size 5, the first play's view unturned)."""
        lw, lh = logical(W, H)
        k = 960.0 * min(lw / 1080.0, lh / 1920.0, 1.0) / 5.0
        self.args += ['--tap', f'{self.t:.2f}:{lw / 2 + x * k:.1f},{lh / 2 - y * k:.1f}']
        self.t += 0.3

    def key(self, name):
        self.args += ['--key', f'{self.t:.2f}:{name}']
        self.t += 0.15

    def press(self, name, wait=0.4):
        self.args += ['--press', f'{self.t:.2f}:{name}']
        self.t += wait

    def shot(self, name):
        self.args += ['--shot', f'{self.t:.2f}:{os.path.join(self.out, self.lang + "-" + name + ".png")}']
        self.t += 0.1

    def run(self, looptrail, first, extra=()):
        prefs = os.path.join(self.out, f'{self.lang}-{self.name}.json')
        cmd = [looptrail, '--offscreen', '--until', f'{self.t + 0.3:.2f}', '--size', f'{W}x{H}', '--prefs', prefs,
               '--set', 's=3', '--set', 'LangState=' + ('1' if self.lang == 'tr' else '2'), *extra,
               '--press', '3:Start', '--press', f'9:{first}',
               '--report', os.path.join(self.out, f'{self.lang}-{self.name}-{first}.report.json')] + self.args
        subprocess.run(cmd, env=dict(os.environ, SDL_VIDEODRIVER='dummy'), check=True)


def on(r, deg):
    a = math.radians(deg)
    return r * math.sin(a), r * math.cos(a)


def main():
    global W, H
    if len(sys.argv) not in (3, 4):
        sys.exit(f'usage: {sys.argv[0]} LOOPTRAIL OUTDIR [WIDTHxHEIGHT]')
    looptrail, out = sys.argv[1], sys.argv[2]
    if len(sys.argv) == 4:
        W, H = (int(v) for v in sys.argv[3].split('x'))
    os.makedirs(out, exist_ok=True)
    for lang in ('en', 'tr'):
        for f in os.listdir(out):
            if f.startswith(f'{lang}-made.') or f.startswith(f'{lang}-heart.'):
                os.remove(os.path.join(out, f))
        s = Script(out, lang, 'made')
        s.shot('0-empty')
        for i in range(8):
            s.tap(*on(2.3, 45 * i))
        s.shot('1-corners')
        s.tap(*on(2.3, 0))
        s.shot('2-outer')
        for i in range(7):
            s.tap(*on(1.0, 60 * (i % 6)))
        s.shot('3-inner')
        s.press('Tool1')
        s.press('Role1')
        s.shot('4-role')
        s.press('Tool3')
        for deg in (0, 45, 180, 225):
            s.tap(*on(2.3, deg))
        for deg in (120, 300):
            s.tap(*on(0.97, deg))
        s.shot('5-spots')
        s.press('Dots1')
        s.press('TitleButton')
        for key in ('G', 'O', 'L'):
            s.press('Key.' + key, 0.2)
        s.shot('6-title')
        s.press('TitleDone')
        s.shot('7-ready')
        # On the script's clock the check goes a fixed number of its steps a frame.
        s.press('Check', 0.6)
        s.shot('8a-checking')
        s.t += 4.0
        s.shot('8-check')
        s.press('CloseCheck')
        s.press('Share', 0.8)
        s.shot('9-share')
        # A round of it against the computer, and that round shared as a challenge.
        s.press('CloseShare')
        s.press('Test', 3.0)
        start = s.t
        for _ in range(3):
            for p in ((0.0, 2.3), (1.626, 1.626), (0.0, -2.3), (-1.626, -1.626), (0.84, -0.485), (-0.84, 0.485)):
                s.tap_round(*p)
        s.t = start + 20.0
        s.shot('9b-round-over')
        s.press('Levels', 2.0)
        s.press('Share', 0.8)
        s.press('SharePanel.Challenge')
        s.shot('9c-challenge')
        s.run(looptrail, 'MakeLevel')

        h = Script(out, lang, 'heart')
        h.press('Back', 1.0)
        h.shot('a-list')
        h.press('Template4', 1.0)
        h.shot('b-heart')
        h.press('Tool3')
        h.tap(0.2, 0.3)
        h.shot('c-problem')
        h.press('Undo')
        for p in ((0.0, -2.25), (1.5, 1.6), (-1.5, 1.6), (2.2, 0.4), (-2.2, 0.4)):
            h.tap(*p)
        h.press('Tool5')
        h.tap(0.0, 0.4)
        h.shot('d-star')
        # The star just put down moved with the arrow keys: ringed as the keys' focus is.
        for _ in range(4):
            h.key('right')
        h.shot('d2-keys')
        h.press('Tool1')
        h.press('Smaller')
        h.shot('e-corners')
        h.press('Check', 5.0)
        h.shot('e2-check')
        h.press('CloseCheck')
        h.press('Test', 3.5)
        h.shot('f-test')
        h.run(looptrail, 'MakeLevel')

        # The list of the first save, its delete question, and a copy of a completed level.
        g = Script(out, lang, 'made')
        g.shot('g-list')
        g.press('Row1.Delete')
        g.shot('h-delete')
        g.press('DeleteKeep')
        g.press('CopyLvl12', 1.0)
        g.shot('i-copy')
        g.press('Back', 1.0)
        g.shot('j-list')
        g.run(looptrail, 'MyLevels', ('--set', 'Lvl11=3', '--set', 'Lvl12=4'))


if __name__ == '__main__':
    main()
