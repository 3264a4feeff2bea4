// The colours of Looptrail: a calm slate-teal board on which both the white side and the
// black side stand out, and warm amber spots that read as "tap here". Every colour of the
// game is here, so one change mends a contrast everywhere: what the board shows reads at
// 3 : 1 or better on both its shades (kBoard, kBoardLight), text at 4.5 : 1 on its ground
// (looptrail-a11y checks both).
#pragma once

#include "platform/math.h"

namespace lt::palette {

inline const Color kBoard = Color::FromBytes(78, 110, 130);
inline const Color kBoardDeep = Color::FromBytes(62, 92, 112);
inline const Color kBoardLight = Color::FromBytes(84, 117, 137);
inline const Color kGuide = Color::FromBytes(255, 255, 255, 168);
inline const Color kWhite = Color::FromBytes(250, 248, 242);
inline const Color kWhiteTrail = Color::FromBytes(255, 253, 246);
inline const Color kBlack = Color::FromBytes(24, 25, 32);
inline const Color kBlackTrail = Color::FromBytes(24, 25, 32);
inline const Color kSpot = Color::FromBytes(255, 208, 100);
inline const Color kSpotUpper = Color::FromBytes(150, 232, 214);
inline const Color kBlocked = Color::FromBytes(208, 212, 218);
inline const Color kPanel = Color::FromBytes(24, 34, 44, 235);
// Text on the panels, and the panels' quieter control: each reads at 4.5 : 1 or better.
inline const Color kPanelText = Color::FromBytes(236, 241, 245);
inline const Color kPanelMuted = Color::FromBytes(176, 194, 208);
inline const Color kButtonQuiet = Color::FromBytes(58, 84, 102);
inline const Color kInk = Color::FromBytes(24, 28, 36);
inline const Color kCover = Color::FromBytes(40, 58, 72);
inline const Color kStar = Color::FromBytes(255, 214, 102);
// Words on the deep board that are quieter than the white ones, still 4.5 : 1 on it.
inline const Color kLocked = Color::FromBytes(214, 222, 230);
// Where lines cross.
inline const Color kJunction = Color::FromBytes(250, 248, 242);
// The menus' light ground, their cards, and their quieter words (4.5 : 1 on both).
inline const Color kMenuLight = Color::FromBytes(225, 225, 225);
inline const Color kCard = Color::FromBytes(246, 246, 244);
inline const Color kMuted = Color::FromBytes(88, 96, 106);
// The ring round the control or the spot the keys have reached: 3 : 1 or better on the
// board and on every menu ground.
inline const Color kFocus = Color::FromBytes(255, 208, 100);
inline const Color kFocusInk = kInk;  // its inner band, for the light grounds
// The level tiles' marks: a lock, a tick, the next level's pointer.
inline const Color kTileLocked = kMuted;
inline const Color kTileDone = kBoard;
// The next level's pointer is a deep amber: the spots' own amber is 1.4 : 1 on the white
// tile, this one 3.8 : 1.
inline const Color kTileNext = Color::FromBytes(176, 112, 0);

}  // namespace lt::palette
