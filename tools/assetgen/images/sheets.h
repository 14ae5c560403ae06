// One drawing function per image of the catalogue. Each fills every cell of its Picture.
#pragma once

#include "picture.h"

#include <string>
#include <vector>

namespace Assetgen::Images {

// characters.cpp
void DrawTokiSheet(Picture& pic);
void DrawSylphieSheet(Picture& pic);
void DrawMimiSheet(Picture& pic);
void DrawKaedeSheet(Picture& pic);
// weapons.cpp
void DrawWeapon1(Picture& pic);
void DrawWeapon2(Picture& pic);
void DrawWeapon3(Picture& pic);
void DrawWeapon4(Picture& pic);
// effects.cpp
void DrawDropmark(Picture& pic);
void DrawCircle(Picture& pic);
void DrawCircle2(Picture& pic);
void DrawStar(Picture& pic);
void DrawBomb2(Picture& pic);
// captions.cpp
void DrawMenu(Picture& pic);
void DrawSysmes(Picture& pic);
void DrawLogo(Picture& pic);
void DrawTalk(Picture& pic, const std::vector<std::string>& phrases);
// backdrops.cpp
void DrawTitle(Picture& pic);
void DrawMoon(Picture& pic);
void DrawShine(Picture& pic);
void DrawShineSmall(Picture& pic);
void DrawCredit(Picture& pic);

} // namespace Assetgen::Images
