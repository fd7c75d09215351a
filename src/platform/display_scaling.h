#pragma once
// Where the game's picture lies in a window, and where a point of the window
// lies in the picture.
#include <string_view>

namespace zmx {

// How the picture fills a window larger than itself: Sharp scales by whole
// numbers only (every pixel a square of pixels; the rest of the window
// black), Fit as large as the window allows keeping 4:3, filtered smooth,
// with bars at the sides (or above and below) where the window's shape
// differs. Both shrink a window smaller than the picture to fit it.
enum class ScaleMode { Sharp, Fit };

// "sharp" and "fit" (the words of config.ini); nothing else is a mode.
const char* ScaleModeWord(ScaleMode mode);
bool ScaleModeFromWord(std::string_view word, ScaleMode& mode);

struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PictureRect&) const = default;
};

// The picture of pictureW x pictureH centred in an output of outW x outH
// pixels.
PictureRect PictureRectIn(ScaleMode mode, int outW, int outH, int pictureW, int pictureH);

// The picture's pixel under output pixel (outX, outY), for a picture laid
// out at `rect`; false where the point lies on a bar outside the picture.
bool OutputToPicture(const PictureRect& rect, int pictureW, int pictureH, int outX, int outY, int& x, int& y);

}  // namespace zmx
