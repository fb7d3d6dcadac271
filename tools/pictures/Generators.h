// The picture groups; each adds its pictures to the context's set under their resource folders.
// One function per screen of the app, so each file stays about one subject.
#pragma once

#include "Content.h"

#include <string>
#include <vector>

namespace pictures {

void makeBoardPictures(Context& ctx);     // board backgrounds, bridges, strings, scroll, marks
void makeScaleLabels(Context& ctx);       // "<stem>_ipad.png" for every stem of keys 1..7
void makeMenuPictures(Context& ctx);      // instrument scene buttons and pop-up
void makeOpeningPictures(Context& ctx);   // opening animation
void makeSongListPictures(Context& ctx);  // song list and the choice dialog
void makeHelpPictures(Context& ctx);      // help pages and settings rows
void makePiecePictures(Context& ctx);     // famous pieces and the FAQ picture

// Label stems (e.g. "five#---") that the key rules give for keys 1..7, open and pressed.
std::vector<std::string> scaleLabelStems();

// Review pictures, written beside the build: every picture with its name, and each skin as the
// instrument scene draws it.
bool writeContactSheet(const PictureSet& set, const std::string& path);
bool writeSkinComposite(const PictureSet& set, bool redSkin, const std::string& path);

// The program's icon at each size of kAppIconSizes, as "hicolor/<n>x<n>/apps/guzheng.png" in `folder`
// (the layout of share/icons, where it is installed).
constexpr int kAppIconSizes[] = {48, 192, 256, 512};
bool writeAppIcons(const Palette& palette, const std::string& folder);
// The page's maskable icon (full bleed, its picture inside the middle circle), a PNG at `path`.
constexpr int kMaskableIconSize = 512;
bool writeMaskableIcon(const Palette& palette, const std::string& path);

// Shared drawing pieces of the pages and buttons.
struct ButtonLook {
  Rgba face, faceDark, rim, text;
};
void drawPlaque(Canvas& c, double x, double y, double w, double h, const ButtonLook& look, double radius);
void drawPlum(Canvas& c, Random& rnd, double x, double y, double angle, double length, double width, const Rgba& branch,
              const Rgba& blossom, int depth);
// A page heading: a red brush band with the text in light Kai, filling the canvas.
void drawBanner(Canvas& c, const std::string& text, const Palette& p);
void drawSeal(Canvas& c, double cx, double cy, double size, const std::string& text, const Rgba& red);

}  // namespace pictures
