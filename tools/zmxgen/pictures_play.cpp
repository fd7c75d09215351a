// Pictures of the play screen outside the playfield: the status boards and
// their digits, the players' panels, the overlays and the battle results.
#include <algorithm>
#include <cmath>
#include <string>

#include "assets.h"
#include "style.h"

namespace zmx::gen {

namespace {

// Paints the keyed bitmaps that the play screen lays around and over the playfield. Small helpers
// draw shapes onto a Canvas handed to them, picture builders wrap those into a finished Image, and
// DrawPlayPictures gives the results to the AssetWriter under fixed names. Wells, colons and
// dashes are painted into the boards, so their positions have to agree with whatever places digits
// and letters on top later. DrawIcon stands apart: it returns its image with an alpha channel and
// leaves the writing to its caller. The list below names the packs that receive the pictures of
// DrawPlayPictures, one pack for each of the eight worlds.
const std::initializer_list<std::string> kStagePacks = {"pack_stage1", "pack_stage2", "pack_stage3", "pack_stage4",
                                                        "pack_stage5", "pack_stage6", "pack_stage7", "pack_stage8"};

// A digit sheet: frames 0-9 and "/" (frame 10).
Image DigitSheet(const Art& a, int fw, int fh, int sx, int sy, Col top, Col bottom, int frames = 11) {
  // One row of equal cells. Up to 11 frames have a character; a twelfth would be blank and a
  // thirteenth would make substr throw.
  Canvas c(fw * frames, fh);
  const std::string chars = "0123456789/";
  for (int i = 0; i < frames; ++i) {
    // The width of "0" centres every character, so digits do not shift sideways as a number
    // changes. Glyphs are 7 units high: with sy 3 in a 24 high cell gh is 21 and the text starts
    // at row 1.
    int gw = a.font.Width("0", sx), gh = 7 * sy;
    c.Text(a.font, chars.substr(size_t(i), 1), i * fw + (fw - gw) / 2, (fh - gh) / 2, sx,
           LinearV(top, bottom, 0, float(gh)), a.ink, 1, Col{0, 0, 0, 0}, 0, sy);
  }
  return Finish(c.image(), Key::Magenta);
}

// Letter i fills the 8 wide cell at 8i, one pixel in from its left edge, so "Z" starts at 201 and
// the 26 cells end at 208. The cell size must match the 8 x 16 frames given to the writer.
Image LetterSheet(const Art& a, Col col) {
  Canvas c(208, 16);
  for (int i = 0; i < 26; ++i) {
    c.Text(a.font, std::string(1, char('A' + i)), i * 8 + 1, 2, 1, Solid(col), a.ink, 1);
  }
  return Finish(c.image(), Key::Magenta);
}

// A board hanging from the top edge: square top, rounded bottom corners.
Canvas Board(const Art& a, int w, int h) {
  Canvas c(w, h);
  // Starting 12 pixels above the canvas hides the upper corners, since their radius of 9 is
  // smaller than that. With h 32 the shape is 44 high and still ends exactly at row 32.
  Sdf shape = RoundRect(0, -12, float(w), float(h + 12), 9);
  c.Fill(shape, a.ink);
  // The same trick with a 2 pixel inset: it ends at h - 2, which leaves an ink border on the sides
  // and the bottom but none along the top.
  c.Fill(RoundRect(2, -12, float(w - 4), float(h + 10), 7), LinearV(Shade(a.panel, 1.15f), Shade(a.panel, 0.7f), 0, float(h)));
  c.Fill(Ring(RoundRect(2.5f, -12, float(w - 5), float(h + 9.5f), 6.5f), 0.55f), Col{a.rim.r, a.rim.g, a.rim.b, 0.55f});
  // The number made from the size gives boards of different sizes their own speckle, for example
  // 6976 for 224 x 32 and 4000 for 128 x 32, and the same speckle on every run.
  c.Grain(0, 0, w, h, 0.025f, uint32_t(w * 31 + h), 2);
  return c;
}

// A sunken field for digits: an ink plate with a gradient one pixel inside it, darker at the top
// so that it reads as a hollow.
void Well(Canvas& c, const Art& a, float x, float y, float w, float h) {
  c.Fill(RoundRect(x, y, w, h, 4), a.ink);
  c.Fill(RoundRect(x + 1, y + 1, w - 2, h - 2, 3), LinearV(Hex(0x06051A), Hex(0x16123A), y, y + h));
}

void BoardLabel(Canvas& c, const Art& a, const std::string& s, int x, int y) {
  ColourText(c, a, s, x, y, 2, a.lavender);
}

// The face of player p: a round helmet in the player's colour with a visor.
void Face(Canvas& c, const Art& a, float x, float y, float size, int p) {
  // The face is laid out on a grid of 28 units; X and Y turn grid units into pixels. At size 27
  // one unit is about 0.96 pixels.
  float s = size / 28.f;
  auto X = [&](float v) { return x + v * s; };
  auto Y = [&](float v) { return y + v * s; };
  // Players count from 1, here and in the callers' loops, so p indexes the palette directly
  // without subtracting one.
  Col col = a.player[p];
  // The antenna goes first so that the helmet covers its foot. Its tip reaches 1.6 units above y,
  // which is why the callers place the face a little below the top of their canvas.
  c.Fill(Capsule(X(14), Y(2.5f), X(18), Y(-0.5f), 1.6f * s), a.ink);  // antenna
  c.Fill(Circle(X(19), Y(-0.5f) + 1.5f * s, 2.6f * s), a.ink);
  c.Fill(Circle(X(19), Y(-0.5f) + 1.5f * s, 1.6f * s), a.amberTop);
  Sdf head = Circle(X(14), Y(15), 12.5f * s);
  // The outline is given in pixels, not grid units, so it keeps its thickness at every face size.
  c.Fill(Grow(head, 1.3f), a.ink);
  c.Fill(head, Radial(Shade(col, 1.35f), Shade(col, 0.55f), X(10), Y(9), 16 * s));
  Sdf visor = RoundRect(X(5), Y(11), 18 * s, 9 * s, 4 * s);
  c.Fill(Grow(visor, 1.f), a.ink);
  c.Fill(visor, LinearV(Hex(0x2A2F4A), Hex(0x0A0C18), Y(11), Y(20)));
  c.Fill(RoundRect(X(9), Y(13), 3 * s, 4 * s, 1), a.white);
  c.Fill(RoundRect(X(16), Y(13), 3 * s, 4 * s, 1), a.white);
  c.Fill(Capsule(X(7), Y(7), X(11), Y(5), 1.1f * s), Col{1, 1, 1, 0.55f});
}

// The face starts one row down to leave room for the tip of the antenna.
Image FragFace(const Art& a, int p) {
  Canvas c(32, 32);
  Face(c, a, 0, 1, 27, p);
  return Finish(c.image(), Key::Magenta);
}

// Small icons of the players' panels, 16 x 16.
void Bomb(Canvas& c, const Art& a, float cx, float cy, float r, Col body) {
  // The fuse is drawn before the body, which then hides its lower end. For r 5 at cy 9.5 the
  // spark's top lies at 9.5 - 6.25 - 1.6 = 1.65, just inside a 16 pixel cell.
  c.Fill(Capsule(cx + r * 0.5f, cy - r * 0.6f, cx + r * 0.95f, cy - r * 1.15f, 1.6f), a.ink);
  c.Fill(Circle(cx + r * 1.05f, cy - r * 1.25f, 1.6f), a.amberTop);
  c.Fill(Circle(cx, cy, r + 1.1f), a.ink);
  c.Fill(Circle(cx, cy, r), Radial(Shade(body, 1.9f), body, cx - r * 0.4f, cy - r * 0.4f, r * 1.3f));
}
void FlameIcon(Canvas& c, const Art& a, float x, float y) {
  // Body and tongues are joined into one shape before outlining, so the ink follows the common
  // silhouette and no line runs through the flame.
  Sdf outer = Union(Circle(x + 8, y + 10.5f, 4.8f), Polygon({{x + 3.4f, y + 10}, {x + 7, y + 1}, {x + 9, y + 5}, {x + 11, y + 2.5f}, {x + 12.6f, y + 10}}));
  c.Fill(Grow(outer, 1.f), a.ink);
  c.Fill(outer, LinearV(Hex(0xFFD23A), Hex(0xFF4A14), y + 2, y + 15));
  c.Fill(Circle(x + 8, y + 11, 2.4f), Hex(0xFFF6C0));
}
// An arrow to the right in an 8 x 8 box at (x, y), with an outline one pixel beyond it. The icons
// for passing through things lay it over their object.
void Arrow(Canvas& c, const Art& a, float x, float y, Col col) {
  Sdf s = Polygon({{x, y + 2.5f}, {x + 4, y + 2.5f}, {x + 4, y}, {x + 8, y + 4}, {x + 4, y + 8}, {x + 4, y + 5.5f}, {x, y + 5.5f}});
  c.Fill(Grow(s, 1.f), a.ink);
  c.Fill(s, col);
}
void Chevrons(Canvas& c, const Art& a, float x, float y, Col col, bool left) {
  for (int k = 0; k < 2; ++k) {
    float o = x + 2 + float(k) * 6;
    // The left list is the right one mirrored within an 8 wide box: the tip at o + 6 becomes o + 2
    // and the tail at o becomes o + 8. A change to one list needs the mirrored change in the
    // other.
    std::vector<std::pair<float, float>> pts = left ? std::vector<std::pair<float, float>>{{o + 6, y + 2}, {o + 2, y + 8}, {o + 6, y + 14}, {o + 8, y + 14}, {o + 4, y + 8}, {o + 8, y + 2}}
                                                    : std::vector<std::pair<float, float>>{{o, y + 2}, {o + 4, y + 8}, {o, y + 14}, {o + 2, y + 14}, {o + 6, y + 8}, {o + 2, y + 2}};
    Sdf s = Polygon(pts);
    c.Fill(Grow(s, 1.f), a.ink);
    c.Fill(s, col);
  }
}
void ShieldShape(Canvas& c, const Art& a, float x, float y, Col col) {
  Sdf s = Polygon({{x + 2, y + 2}, {x + 14, y + 2}, {x + 14, y + 8}, {x + 8, y + 15}, {x + 2, y + 8}});
  c.Fill(Grow(s, 1.f), a.ink);
  c.Fill(s, LinearV(Shade(col, 1.4f), Shade(col, 0.7f), y + 2, y + 15));
}
void BrickIcon(Canvas& c, const Art& a, float x, float y) {
  c.FillRect(int(x) + 1, int(y) + 3, 11, 11, a.ink);
  for (int r = 0; r < 3; ++r) {
    for (int k = -1; k < 2; ++k) {
      // Bricks are 4 wide at a pitch of 5 and 2 high at a pitch of 3, so the ink plate shows
      // through as one pixel joints. The middle row is shifted by 2 to break the joints.
      int bx = int(x) + 2 + k * 5 + (r % 2 ? 2 : 0), by = int(y) + 4 + r * 3;
      // Cuts the bricks to the plate. In the middle row k = -1 starts at x - 1 and keeps one
      // pixel, from 2 to 3; in the other rows it ends before x + 2 and the test below drops it.
      int x0 = std::max(bx, int(x) + 2), x1 = std::min(bx + 4, int(x) + 11);
      if (x1 > x0) c.FillRect(x0, by, x1 - x0, 2, Hex(0xC0643A));
    }
  }
}

// Twelve cells of 16 pixels, picked by frame number, so an icon must stay in its own cell. Nothing
// is drawn for frame 4; its cell stays empty to keep the later numbers in place.
Image LittleBonuses(const Art& a) {
  Canvas c(192, 16);
  auto X = [](int i) { return float(i * 16); };
  FlameIcon(c, a, X(0), 0);                                    // 0 flame length
  Bomb(c, a, X(1) + 7, 9.5f, 5, Hex(0x30345A));                // 1 bombs
  BrickIcon(c, a, X(2), 0);                                    // 2 through bricks
  // Drawn after the bricks so that the arrow lies over them; frame 3 does the same with a bomb.
  Arrow(c, a, X(2) + 7, 7, a.teal);
  Bomb(c, a, X(3) + 6, 9.5f, 4.5f, Hex(0x30345A));             // 3 through bombs
  Arrow(c, a, X(3) + 7, 7, a.teal);
  Chevrons(c, a, X(5), 0, Hex(0x6CF08A), false);               // 5 fast
  Bomb(c, a, X(6) + 7, 9.5f, 5, Hex(0x8A2430));                // 6 remote bombs
  c.Fill(Capsule(X(6) + 3, 2, X(6) + 3, 7, 0.9f), a.white);
  c.Fill(Circle(X(6) + 3, 2, 1.4f), a.red);
  ShieldShape(c, a, X(7), 0, Hex(0x4A7CFF));                   // 7 fireproof
  FlameIcon(c, a, X(7) + 2.5f, 3.5f);
  Chevrons(c, a, X(8), 0, Hex(0xFF6A5A), true);                // 8 slow
  Bomb(c, a, X(9) + 8, 9, 5, Hex(0x30345A));                   // 9 cannot lay bombs
  // The bar is laid twice, wide in ink and then narrower in red, which gives it an outline of 0.8
  // pixels.
  c.Fill(Capsule(X(9) + 2, 14, X(9) + 14, 2, 1.8f), a.ink);
  c.Fill(Capsule(X(9) + 2, 14, X(9) + 14, 2, 1.0f), a.red);
  Bomb(c, a, X(10) + 7, 9.5f, 5, Hex(0x30345A));               // 10 lays bombs by itself
  c.Fill(Ring(Circle(X(10) + 7, 9.5f, 7), 0.9f), a.amberTop);
  c.Fill(Circle(X(11) + 8, 8, 7), Col{a.teal.r, a.teal.g, a.teal.b, 0.35f});  // 11 shield
  c.Fill(Ring(Circle(X(11) + 8, 8, 6.6f), 1.1f), a.teal);
  c.Fill(Capsule(X(11) + 5, 5, X(11) + 7, 3.8f, 0.9f), a.white);
  return Finish(c.image(), Key::Magenta);
}

Image PanelFrame(const Art& a) {
  Canvas c(40, 152);
  // The frame takes 148 of the 152 rows; the last four stay empty.
  c.Fill(RoundRect(0, 0, 40, 148, 7), a.ink);
  c.Fill(RoundRect(2, 2, 36, 144, 5), LinearV(Shade(a.panel, 1.1f), Shade(a.panel, 0.6f), 0, 148));
  c.Fill(Ring(RoundRect(2.5f, 2.5f, 35, 143, 5), 0.55f), Col{a.rim.r, a.rim.g, a.rim.b, 0.5f});
  c.Fill(RoundRect(4, 2, 32, 31, 4), Col{0, 0, 0, 0.3f});
  // Hairlines at rows 32, 50, 68, 86, 104 and 122 part the panel into a head and six fields at a
  // pitch of 18, two more than the height of a little_bonuses icon.
  for (int r = 0; r < 6; ++r) c.FillRect(4, 33 + 18 * r - 1, 32, 1, Col{a.rim.r, a.rim.g, a.rim.b, 0.12f});
  return Finish(c.image(), Key::Magenta);
}

Image ScoreBoard(const Art& a) {
  Canvas c = Board(a, 224, 32);
  BoardLabel(c, a, "SCORE", 10, 8);
  // The well starts at row 0, so it hangs from the screen edge like the board itself.
  Well(c, a, 94, 0, 120, 25);
  return Finish(c.image(), Key::Magenta);
}
Image LivesBoard(const Art& a) {
  Canvas c = Board(a, 128, 32);
  BoardLabel(c, a, "LIVES", 8, 8);
  Well(c, a, 80, 0, 38, 25);
  return Finish(c.image(), Key::Magenta);
}
Image TimeBoard(const Art& a) {
  Canvas c = Board(a, 144, 32);
  BoardLabel(c, a, "TIME", 10, 8);
  Well(c, a, 78, 0, 66, 25);
  // The colon is part of the board, because the digit sheets hold no such character.
  c.Fill(Circle(102, 8, 1.8f), a.amberTop);
  c.Fill(Circle(102, 16, 1.8f), a.amberTop);
  return Finish(c.image(), Key::Magenta);
}
Image StageBoard(const Art& a) {
  Canvas c = Board(a, 128, 48);
  BoardLabel(c, a, "STAGE", 8, 8);
  Well(c, a, 82, 0, 44, 25);
  // The dash is painted here for the same reason as the colon of the time board: digits can be
  // drawn on both sides without a frame for it.
  c.FillRect(103, 11, 6, 2, a.amberTop);
  Well(c, a, 18, 30, 106, 15);
  return Finish(c.image(), Key::Magenta);
}
Image FragBoard(const Art& a) {
  Canvas c = Board(a, 88, 48);
  // A dark disc that lies behind a player's face once one is placed here; being translucent, it
  // only dims the board.
  c.Fill(Circle(18, 16, 15), Col{0, 0, 0, 0.35f});
  Well(c, a, 64, 0, 22, 25);
  ColourText(c, a, "HITS", 6, 33, 1, a.lavender);
  Well(c, a, 38, 28, 48, 15);
  // a small cup for the rounds won
  Sdf cup = Union(RoundRect(42, 5, 14, 10, 4), RoundRect(47, 14, 4, 6, 1));
  // The cup is outlined as a union, so there is no ink line between its bowl and its stem.
  c.Fill(Grow(cup, 1), a.ink);
  c.Fill(cup, LinearV(a.amberTop, a.amberBottom, 5, 20));
  c.FillRect(44, 19, 10, 2, a.amberBottom);
  return Finish(c.image(), Key::Magenta);
}

// Overlays over the play field.
Image Badge(const Art& a, int w, int h, const std::string& text, int scale, int scaleY = 0) {
  Canvas c(w, h);
  DialogPanel(c, a, 0, 0, float(w), float(h));
  // A scaleY of 0 means the letters are as tall as they are wide in scale.
  int sy = scaleY ? scaleY : scale;
  // Centres the text on the panel less 3 pixels at the right and bottom. "PAUSE" in 128 x 48 with
  // scaleY 4 is 28 high, so it starts at row (48 - 3 - 28) / 2 = 8.
  c.Text(a.font, text, CentredX(a, text, (w - 3) / 2, scale), (h - 3 - 7 * sy) / 2, scale,
         LinearV(a.amberTop, a.amberBottom, 0, float(7 * sy)), a.ink, 2, Col{0, 0, 0, 0.5f}, 1, sy);
  return Finish(c.image(), Key::Magenta);
}

Image StageBanner(const Art& a) {
  // "STAGE" then the world digit at x 104 and the stage digit at x 142 (each
  // 32 wide, from "stage_digits"), with a dash between them.
  Canvas c(144, 32);
  c.Text(a.font, "STAGE", 0, 2, 3, LinearV(a.amberTop, a.amberBottom, 0, 28), a.ink, 2, Col{0, 0, 0, 0.6f}, 1, 4);
  // The dash spans x 134 to 142 and so ends where the stage digit begins. That digit stands almost
  // wholly beyond this picture's right edge at 144, so the dash has to move with the digit
  // positions.
  c.Fill(RoundRect(134, 14, 8, 4, 1), a.ink);
  c.Fill(RoundRect(135, 15, 6, 2, 1), a.amberTop);
  return Finish(c.image(), Key::Magenta);
}

Image GameOver(const Art& a) {
  Canvas c(304, 96);
  DialogPanel(c, a, 0, 0, 304, 96);
  TitleText(c, a, "GAME OVER", CentredX(a, "GAME OVER", 150, 3), 10, 3);
  // The password letters follow at x 126 + 16 (i - 1), y 45.
  ColourText(c, a, "CODE", 24, 50, 2, a.lavender);
  // The inner field runs from x 121 to 289. At a pitch of 16 from x 126 it has room for ten
  // letters, the last one ending at 286.
  c.Fill(RoundRect(120, 42, 170, 26, 5), a.ink);
  c.Fill(RoundRect(121, 43, 168, 24, 4), LinearV(Hex(0x06051A), Hex(0x16123A), 43, 67));
  const std::string esc = "ESC: BACK TO THE MENU";
  ColourText(c, a, esc, CentredX(a, esc, 152, 1), 78, 1, a.lavender);
  return Finish(c.image(), Key::Magenta);
}

Image GameExit(const Art& a) {
  // The pointer stands at (11, 13) and (11, 49) for the two items.
  Canvas c(224, 96);
  DialogPanel(c, a, 0, 0, 224, 92);
  // The items are centred on rows 27 and 63, 36 apart, the same distance as the pointer's two
  // positions. Moving an item means moving its pointer row too.
  LabelText(c, a, "QUIT GAME", 52, CapTop(27, 3), 3);
  LabelText(c, a, "PLAY ON", 52, CapTop(63, 3), 3);
  return Finish(c.image(), Key::Magenta);
}

Image Kubok(const Art& a) {
  Canvas c(24, 24);
  Sdf bowl = Polygon({{4, 3}, {20, 3}, {19, 9}, {15, 14}, {9, 14}, {5, 9}});
  Sdf handles = Union(Ring(Circle(4.5f, 7, 3), 1.1f), Ring(Circle(19.5f, 7, 3), 1.1f));
  Sdf stem = Union(RoundRect(10.5f, 13, 3, 5, 0.5f), RoundRect(6.5f, 18, 11, 4, 1));
  // Bowl, handles and stem become one shape, so the ink traces the outside of the cup and the
  // gradient runs across all of it unbroken.
  Sdf cup = Union(Union(bowl, handles), stem);
  c.Fill(Grow(cup, 1.2f), a.ink);
  c.Fill(cup, LinearH(a.amberTop, a.amberBottom, 4, 20));
  c.Fill(Capsule(7.5f, 5, 8.5f, 10, 1), Col{1, 1, 1, 0.6f});
  return Finish(c.image(), Key::Magenta);
}

// The place of a cup not (yet) won on a results row: drawn where the cup
// would stand, under it.
Image KubokPlace(const Art&) {
  // An empty hollow where a cup will stand, dark with a faint rim, solid
  // so that the colour key keeps it on every row's colour.
  Canvas c(24, 24);
  // Same 24 x 24 canvas as the cup, so both pictures can be drawn at the same position and the cup
  // comes to lie over its hollow.
  c.Fill(Circle(12, 12, 9), Col{0.05f, 0.04f, 0.12f, 1});
  c.Fill(Ring(Circle(12, 12, 8.5f), 0.7f), Col{0.42f, 0.40f, 0.62f, 1});
  return Finish(c.image(), Key::Magenta);
}

// The results table: header, one row per player, bottom; 512 wide, the
// rows 38 high, laid one under the other at x 64.
void ResultSlice(Canvas& c, const Art& a, int h, bool top, bool bottom) {
  // An end that joins another slice is pushed 20 pixels off the canvas, beyond the corner radius
  // of 10, so its corners and border are cut away. A middle row 40 high is drawn from -20 to 60
  // and shows straight sides only.
  float y0 = top ? 0.f : -20.f, y1 = bottom ? float(h) : float(h) + 20;
  c.Fill(RoundRect(0, y0, 512, y1 - y0, 10), a.ink);
  c.Fill(RoundRect(2, y0 + 2, 508, y1 - y0 - 4, 8), Col{0.13f, 0.11f, 0.30f, 1});
  c.Fill(Ring(RoundRect(2.5f, y0 + 2.5f, 507, y1 - y0 - 5, 8), 0.55f), Col{a.rim.r, a.rim.g, a.rim.b, 0.5f});
}
Image WinHeader(const Art& a) {
  Canvas c(512, 40);
  ResultSlice(c, a, 40, true, false);
  TitleText(c, a, "RESULTS", 14, 10, 3);
  // The label starts at x 146, like the first cup of each row, so the two have to be moved
  // together.
  ColourText(c, a, "WINS", 146, 16, 2, a.lavender);
  ColourText(c, a, "HITS", 446, 16, 2, a.lavender);
  c.FillRect(8, 36, 496, 2, Col{a.rim.r, a.rim.g, a.rim.b, 0.4f});
  return Finish(c.image(), Key::Magenta);
}
Image WinRow(const Art& a, int p) {
  Canvas c(512, 40);  // 38 apart: the next row covers the last 2
  ResultSlice(c, a, 40, false, false);
  // A thin tint of the player's colour over the slice; at 0.16 the table's own colour still
  // dominates and the text stays readable.
  c.Fill(RoundRect(6, 3, 500, 32, 6), Col{a.player[p].r, a.player[p].g, a.player[p].b, 0.16f});
  Face(c, a, 10, 6, 26, p);
  std::string s = "PLAYER " + std::to_string(p);
  ColourText(c, a, s, 42, 12, 2, Mix(a.player[p], a.white, 0.3f));
  // Cups at x 146 + 30 (c - 1) over their places (kubok_place, one per win
  // the match needs), the "hits" digits right-aligned at 502.
  return Finish(c.image(), Key::Magenta);
}
Image WinBottom(const Art& a) {
  Canvas c(512, 32);
  ResultSlice(c, a, 32, false, true);
  std::string s = "ESC: BACK TO THE MENU";
  ColourText(c, a, s, CentredX(a, s, 256, 1), 9, 1, a.lavender);
  return Finish(c.image(), Key::Magenta);
}

}  // namespace

// The program's icon, size x size with a transparent surround: player 1's
// helmet (as on the frag board) over an indigo tile, a lit bomb at its side.
// Drawn on a 64-unit grid scaled to the size, outlines included, so every
// size is drawn afresh rather than resampled.
Image DrawIcon(const Art& a, int size) {
  Canvas c(size, size);
  // Pixels per grid unit: 1 at size 64, 0.5 at size 32. Coordinates go through P, so that no
  // position is tied to one size.
  const float k = float(size) / 64.f;
  auto P = [k](float v) { return v * k; };
  // Outlines scale too but never fall below one pixel. The limit takes over below size 40, where
  // 1.6 units would be less than a pixel.
  const float line = std::max(1.f, P(1.6f));
  // the tile
  c.Fill(RoundRect(P(2), P(4), P(60), P(58), P(12)), Col{0, 0, 0, 0.4f});
  c.Fill(RoundRect(P(2), P(2), P(60), P(58), P(12)), a.ink);
  // Inset by one line on all sides, with the corner radius reduced by the same amount so that the
  // border keeps an even width round the corners.
  c.Fill(RoundRect(P(2) + line, P(2) + line, P(60) - 2 * line, P(58) - 2 * line, P(12) - line),
         LinearV(Shade(a.panel, 1.25f), Shade(a.panel, 0.75f), P(2), P(60)));
  // the helmet, its antenna and visor
  const Col col = a.player[1];
  c.Fill(Capsule(P(26), P(14), P(34), P(7), P(2.2f)), a.ink);
  c.Fill(Circle(P(35), P(7), P(4)), a.ink);
  c.Fill(Circle(P(35), P(7), P(4) - line), a.amberTop);
  const Sdf head = Circle(P(26), P(31), P(19));
  c.Fill(Grow(head, line), a.ink);
  c.Fill(head, Radial(Shade(col, 1.35f), Shade(col, 0.55f), P(19), P(21), P(26)));
  const Sdf visor = RoundRect(P(12), P(25), P(28), P(14), P(6));
  c.Fill(Grow(visor, line), a.ink);
  c.Fill(visor, LinearV(Hex(0x2A2F4A), Hex(0x0A0C18), P(25), P(39)));
  c.Fill(RoundRect(P(17), P(28), P(4.5f), P(6.5f), P(1.5f)), a.white);
  c.Fill(RoundRect(P(29), P(28), P(4.5f), P(6.5f), P(1.5f)), a.white);
  c.Fill(Capsule(P(14), P(20), P(20), P(16), P(1.8f)), Col{1, 1, 1, 0.55f});
  // the bomb, its fuse and spark
  const float bx = P(46), by = P(46), br = P(12);
  c.Fill(Capsule(bx + P(5), by - P(9), bx + P(9), by - P(16), P(2.2f)), a.ink);
  // Drawn over the wider ink stroke to leave an outline. The lower limits here and on the spark
  // keep these small parts visible in small icons.
  c.Fill(Capsule(bx + P(5), by - P(9), bx + P(9), by - P(16), std::max(0.5f, P(1.1f))), Hex(0xD8C8A0));
  c.Fill(Circle(bx, by, br + line), a.ink);
  c.Fill(Circle(bx, by, br), Radial(Hex(0x6A70A0), Hex(0x181A30), bx - P(4), by - P(4), br * 1.5f));
  c.Fill(Ellipse(bx - P(4), by - P(4.5f), P(3.2f), P(2.2f)), Col{1, 1, 1, 0.75f});
  const float sx = bx + P(9.5f), sy = by - P(17);
  c.Glow(Circle(sx, sy, P(3)), Hex(0xFFB030, 0.9f), std::max(2.f, P(5)));
  c.Fill(Circle(sx, sy, std::max(1.f, P(2.2f))), Hex(0xFFF6C0));
  Image img = c.image();
  // The picture does not go through Finish and its colour key. Its own alpha carries the soft
  // edges and the shadow under the tile, and this flag marks it as present.
  img.hasAlpha = true;
  return img;
}

void DrawPlayPictures(AssetWriter& out, const Art& a) {
  // The two sizes after the key are the frame size of a sheet and must equal the cell size passed
  // to its builder; single pictures pass 0, 0.
  out.Picture("big_digits", DigitSheet(a, 16, 24, 2, 3, a.amberTop, a.amberBottom), Key::Magenta, 16, 24, kStagePacks);
  out.Picture("little_digits", DigitSheet(a, 8, 16, 1, 1, a.white, a.lavender), Key::Magenta, 8, 16, kStagePacks);
  // Ten frames only: this sheet leaves out the "/".
  out.Picture("stage_digits", DigitSheet(a, 32, 32, 4, 4, a.amberTop, a.amberBottom, 10), Key::Magenta, 32, 32,
              kStagePacks);
  out.Picture("stage_passw_symbols", LetterSheet(a, a.teal), Key::Magenta, 8, 16, kStagePacks);
  out.Picture("scoreboard", ScoreBoard(a), Key::Magenta, 0, 0, kStagePacks);
  out.Picture("livesboard", LivesBoard(a), Key::Magenta, 0, 0, kStagePacks);
  out.Picture("timeboard", TimeBoard(a), Key::Magenta, 0, 0, kStagePacks);
  out.Picture("stageboard", StageBoard(a), Key::Magenta, 0, 0, kStagePacks);
  out.Picture("fragboard", FragBoard(a), Key::Magenta, 0, 0, kStagePacks);
  // The names end in the player's number, frag1 to frag4, as win1 to win4 do further down.
  for (int p = 1; p <= 4; ++p) out.Picture("frag" + std::to_string(p), FragFace(a, p), Key::Magenta, 0, 0, kStagePacks);
  out.Picture("little_bonuses_ramka", PanelFrame(a), Key::Magenta, 0, 0, kStagePacks);
  out.Picture("little_bonuses", LittleBonuses(a), Key::Magenta, 16, 16, kStagePacks);
  out.Picture("pause", Badge(a, 128, 48, "PAUSE", 3, 4), Key::Magenta, 0, 0, kStagePacks);
  out.Picture("stage", StageBanner(a), Key::Magenta, 0, 0, kStagePacks);
  out.Picture("game_over", GameOver(a), Key::Magenta, 0, 0, kStagePacks);
  out.Picture("game_exit", GameExit(a), Key::Magenta, 0, 0, kStagePacks);
  {
    // Drawn in place because no other picture shares its form: bare text without a panel, centred
    // on half the canvas width.
    Canvas c(296, 24);
    std::string s = "PRESS DETONATE";
    c.Text(a.font, s, CentredX(a, s, 148, 2), 4, 2, LinearV(Shade(a.teal, 1.4f), a.teal, 0, 14), a.ink, 2,
           Col{0, 0, 0, 0.6f}, 1);
    out.Picture("press_fire2_big", Finish(c.image(), Key::Magenta), Key::Magenta, 0, 0, kStagePacks);
  }
  out.Picture("win_header", WinHeader(a), Key::Magenta, 0, 0, kStagePacks);
  for (int p = 1; p <= 4; ++p) out.Picture("win" + std::to_string(p), WinRow(a, p), Key::Magenta, 0, 0, kStagePacks);
  out.Picture("win_bottom", WinBottom(a), Key::Magenta, 0, 0, kStagePacks);
  out.Picture("kubok", Kubok(a), Key::Magenta, 0, 0, kStagePacks);
  out.Picture("kubok_place", KubokPlace(a), Key::Magenta, 0, 0, kStagePacks);
}

}  // namespace zmx::gen
