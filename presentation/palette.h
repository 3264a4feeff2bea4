// The colours of Looptrail: a calm slate-teal board on which both the white side and the
// black side stand out, and warm amber spots that read as "tap here".
#pragma once

#include "platform/math.h"

namespace lt::palette {

inline const Color kBoard = Color::FromBytes(86, 120, 140);
inline const Color kBoardDeep = Color::FromBytes(62, 92, 112);
inline const Color kBoardLight = Color::FromBytes(108, 142, 160);
inline const Color kGuide = Color::FromBytes(255, 255, 255, 70);
inline const Color kWhite = Color::FromBytes(250, 248, 242);
inline const Color kWhiteTrail = Color::FromBytes(255, 253, 246);
inline const Color kBlack = Color::FromBytes(24, 25, 32);
inline const Color kBlackTrail = Color::FromBytes(30, 31, 40);
inline const Color kSpot = Color::FromBytes(255, 200, 87);
inline const Color kSpotUpper = Color::FromBytes(150, 232, 214);
inline const Color kBlocked = Color::FromBytes(170, 176, 184);
inline const Color kPanel = Color::FromBytes(24, 34, 44, 235);
// Text on the panels, and the panels' quieter control: each reads at 4.5 : 1 or better.
inline const Color kPanelText = Color::FromBytes(236, 241, 245);
inline const Color kPanelMuted = Color::FromBytes(176, 194, 208);
inline const Color kButtonQuiet = Color::FromBytes(58, 84, 102);
inline const Color kInk = Color::FromBytes(24, 28, 36);
inline const Color kCover = Color::FromBytes(40, 58, 72);
inline const Color kStar = Color::FromBytes(255, 214, 102);

}  // namespace lt::palette
