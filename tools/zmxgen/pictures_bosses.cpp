// The bosses: the worm (head, body segments, tail, death), the hatchery
// queen with her eggs and hatchlings, the four-phase beetle with direction
// pictures, the two-phase golem and the shielded sentinel. Each later phase
// is more battered and angrier than the one before.
#include <algorithm>
#include <cmath>
#include <string>

#include "assets.h"
#include "creatures.h"
#include "style.h"

namespace zmx::gen {

namespace {

constexpr float kPi = 3.14159265f;
// One list shared by the pictures registered below. At namespace scope the array behind an
// initializer_list lives as long as the list itself, so it can be passed around without copying it
// first.
const std::initializer_list<std::string> kPacks = {"pack_stage1", "pack_stage2", "pack_stage3", "pack_stage4",
                                                   "pack_stage5", "pack_stage6", "pack_stage7", "pack_stage8",
                                                   "pack_help"};

// The order must match kDirName: DrawBossPictures counts d from 0 to 3 and uses it both as Dir(d)
// and as the index of the name, so reordering one alone would file a picture under the wrong
// direction.
enum class Dir { Left, Right, Up, Down };
const char* kDirName[4] = {"left", "right", "up", "down"};

// Draws n frames by calling draw(canvas, f) with f from 0 to n - 1 and lays them out from left to
// right. Because a frame gets a fresh w x h canvas, a figure that reaches past its frame cannot
// mark its neighbour, and the draw functions can work in coordinates local to the frame.
template <typename F>
Image Strip(int n, int w, int h, F&& draw) {
  Canvas sheet(w * n, h);
  for (int f = 0; f < n; ++f) {
    Canvas c(w, h);
    draw(c, f);
    sheet.Paste(c.image(), w * f, 0);
  }
  // Finishing happens once on the assembled sheet, with the same key that the Picture calls below
  // pass along.
  return Finish(sheet.image(), Key::Magenta);
}

// The grown ink shape goes down first, so after the fill only a rim of 1.4 pixels is left as the
// outline. Callers must leave that margin inside the frame. y0 and y1 are the rows between which
// the gradient runs, usually the top and bottom of the shape.
void Body(Canvas& c, const Art& a, Sdf s, Col top, Col bottom, float y0, float y1) {
  c.Fill(Grow(s, 1.4f), a.ink);
  c.Fill(s, LinearV(top, bottom, y0, y1));
}
// Discs are stacked from the largest to the smallest: ink rim, white, iris, pupil. The iris and
// pupil sit a tenth of the radius low. An anger of 0 leaves the eye wide open; above 0 a lid is
// laid over its upper part.
void AngryEye(Canvas& c, const Art& a, float x, float y, float r, Col iris, float anger) {
  c.Fill(Circle(x, y, r + 1), a.ink);
  c.Fill(Circle(x, y, r), Hex(0xFFF4E0));
  c.Fill(Circle(x, y + r * 0.1f, r * 0.55f), iris);
  c.Fill(Circle(x, y + r * 0.1f, r * 0.25f), a.ink);
  if (anger > 0) {
    // Anger tilts only the top edge of the lid, by 3 pixels at 1; the lower edge stays level at y
    // - 0.4 r. An eye left of column 32 has the right end lowered, others the left end, so a pair
    // set around x = 32 slants down to the middle. The two edges do not cross while 0.6 r + 2 is
    // more than 3 * anger: with r = 3 and anger 1 that is 3.8 against 3.
    float dx = x < 32 ? 1.f : -1.f;
    c.Fill(Polygon({{x - r - 1, y - r - 2 + (dx < 0 ? anger * 3 : 0)}, {x + r + 1, y - r - 2 + (dx > 0 ? anger * 3 : 0)},
                    {x + r + 1, y - r * 0.4f}, {x - r - 1, y - r * 0.4f}}),
           a.ink);
  }
}
// Cracks over whatever is drawn, more with more damage.
void Cracks(Canvas& c, const Art& a, float cx, float cy, float r, int count, uint32_t seed) {
  for (int k = 0; k < count; ++k) {
    // The angle comes from a hash of the crack's number and the seed, 0 to 6.27 radians, so a full
    // turn. The same seed gives the same cracks in each frame of an animation; a seed that changed
    // with the frame would make them jump about.
    float ang = float(Hash(uint32_t(k), seed) % 628) / 100.f;
    // A crack is two strokes through points at 0.2, 0.65 and 0.95 of r. Bending the angle by +0.3
    // and then -0.1 gives the kink, and ending at 0.95 keeps the points inside the radius.
    float x0 = cx + r * 0.2f * std::cos(ang), y0 = cy + r * 0.2f * std::sin(ang);
    float x1 = cx + r * 0.65f * std::cos(ang + 0.3f), y1 = cy + r * 0.65f * std::sin(ang + 0.3f);
    float x2 = cx + r * 0.95f * std::cos(ang - 0.1f), y2 = cy + r * 0.95f * std::sin(ang - 0.1f);
    c.Fill(Capsule(x0, y0, x1, y1, 0.7f), a.ink);
    c.Fill(Capsule(x1, y1, x2, y2, 0.6f), a.ink);
  }
}

// ---- worm -----------------------------------------------------------------

void WormHead(Canvas& c, const Art& a, Dir d, float open, bool dead) {
  // The head is built round (24, 26) of its 48 x 48 frame. The mandibles come before the skull,
  // which then hides their roots: these lie 10 forward and 7 aside, about 12.2 from the centre and
  // so inside the radius of 15.
  const float cx = 24, cy = 26;
  Col skin = dead ? Hex(0x5A4A40) : Hex(0xC86A2A);
  // (fx, fy) is the unit vector of the facing direction. Rows grow downwards, so Up is -1. The
  // positions below are built from it, which saves a separate case for each direction.
  float fx = d == Dir::Left ? -1.f : (d == Dir::Right ? 1.f : 0.f), fy = d == Dir::Up ? -1.f : (d == Dir::Down ? 1.f : 0.f);
  // mandibles toward the front
  for (int k = -1; k <= 1; k += 2) {
    float px = -fy, py = fx;  // perpendicular
    float bx = cx + fx * 10 + px * 7 * float(k), by = cy + fy * 10 + py * 7 * float(k);
    // The tip lies 7 pixels ahead of the root and is moved inwards by 3 - 4 * open: 3 pixels when
    // open is 0, 1 pixel at 0.5, and 1 pixel outwards at 1.
    float tx = bx + fx * 7 - px * float(k) * (3 - 4 * open), ty = by + fy * 7 - py * float(k) * (3 - 4 * open);
    c.Fill(Capsule(bx, by, tx, ty, 3.2f), a.ink);
    c.Fill(Capsule(bx, by, tx, ty, 2.0f), Hex(0xF0E0C0));
  }
  Body(c, a, Circle(cx, cy, 15), Shade(skin, 1.35f), Shade(skin, 0.6f), cy - 15, cy + 15);
  for (int k = 0; k < 3; ++k) c.Fill(Ring(Circle(cx - fx * 6, cy - fy * 6, 6 + 4 * float(k)), 0.5f), Col{0, 0, 0, 0.18f});
  // Seen from behind there is no face, so Up gets spikes in place of the eyes.
  if (d != Dir::Up) {
    float ex = cx + fx * 6, ey = cy + fy * 4 - 3;
    float px = d == Dir::Down ? 6.f : 0.f;
    if (dead) {
      for (float sg : {-1.f, 1.f}) {
        // px is 0 in profile, where a living head shows a single eye; the fallback of 4 keeps the
        // two crosses of a dead head from landing on each other.
        float x = ex + sg * (px ? px : 4), y = ey;
        c.Fill(Capsule(x - 2, y - 2, x + 2, y + 2, 0.8f), a.ink);
        c.Fill(Capsule(x + 2, y - 2, x - 2, y + 2, 0.8f), a.ink);
      }
    } else if (d == Dir::Down) {
      AngryEye(c, a, ex - px, ey, 4, Hex(0xFFD020), 1);
      AngryEye(c, a, ex + px, ey, 4, Hex(0xFFD020), 1);
    } else {
      AngryEye(c, a, ex, ey - 2, 4.5f, Hex(0xFFD020), 1);
    }
  } else {
    for (int k = 0; k < 3; ++k) c.Fill(Polygon({{cx - 8 + 8 * float(k), cy - 6}, {cx - 5 + 8 * float(k), cy - 14}, {cx - 2 + 8 * float(k), cy - 6}}), Hex(0x7A3A1A));
  }
  c.Fill(Ellipse(cx - 6, cy - 8, 4, 2.5f), Col{1, 1, 1, 0.45f});
}

// Draws either a body segment or the tail round (20, 22) of a 40 x 40 frame. The segment depends
// only on whether f is odd, so two frames complete its cycle; the tail's swing needs four.
void WormSegment(Canvas& c, const Art& a, Dir d, int f, bool tail) {
  const float cx = 20, cy = 22;
  float pulse = (f % 2) ? 1.f : 0.f;
  bool vert = d == Dir::Up || d == Dir::Down;
  float back = d == Dir::Left || d == Dir::Up ? 1.f : -1.f;  // the side away from the head
  if (tail) {
    // Over frames 0 to 3 the sine gives 0, 4, 0, -4, so the tail swings to both sides and joins up
    // again at frame 0. The swing is applied across the direction of travel, the length of 12
    // along it.
    float wig = std::sin(float(f) * kPi / 2) * 4;
    float tx = vert ? cx + wig : cx + back * 12, ty = vert ? cy + back * 12 : cy + wig;
    c.Fill(Capsule(cx, cy, tx, ty, 5), a.ink);
    c.Fill(Capsule(cx, cy, tx, ty, 3.8f), Hex(0xB05A20));
    c.Fill(Polygon({{tx - 4, ty - 4}, {tx + 4, ty - 4}, {tx + (vert ? 0 : back * 6), ty + (vert ? back * 6 : 0)}, {tx + 4, ty + 4}, {tx - 4, ty + 4}}),
           Hex(0xF0C040));
    // Drawn after the tapering part, so the disc covers the joint where that part begins.
    Body(c, a, Ellipse(cx, cy, 10, 10), Hex(0xF0A060), Hex(0x8A3A10), cy - 10, cy + 10);
  } else {
    float r = 13 + pulse;
    // The ellipse is 2 pixels shorter in radius along the direction of travel than across it. The
    // pulse swells it from 13 to 14 in odd frames.
    Body(c, a, vert ? Ellipse(cx, cy, r, r - 2) : Ellipse(cx, cy, r - 2, r), Hex(0xF09A50), Hex(0x8A3A10), cy - r, cy + r);
    for (int k = 0; k < 5; ++k) {
      float ang = float(k) * 2 * kPi / 5 + pulse * 0.3f;
      c.Fill(Circle(cx + 6 * std::cos(ang), cy + 6 * std::sin(ang), 2), Hex(0xFFD070));
    }
    c.Fill(Ellipse(cx - 4, cy - 6, 4, 2), Col{1, 1, 1, 0.4f});
    // legs
    for (float sg : {-1.f, 1.f}) {
      float lx = vert ? cx + sg * 13 : cx, ly = vert ? cy : cy + sg * 13;
      // In a vertical segment the feet point sideways and swing along y; in a horizontal one the
      // axes change places. The swing turns from -2 to 2 with the pulse.
      c.Fill(Capsule(lx, ly, lx + (vert ? sg * 3 : (pulse ? 2.f : -2.f)), ly + (vert ? (pulse ? 2.f : -2.f) : sg * 3), 1.5f), a.ink);
    }
  }
}

// ---- hatchery queen -------------------------------------------------------

void Queen(Canvas& c, const Art& a, int phase, int f) {
  // g is the floor row that the other heights are measured from. Parts are painted from back to
  // front: legs, egg sac, head, then damage, so moving a block changes what covers what.
  const float cx = 32, g = 50;
  float pulse = std::sin(float(f) * kPi / 2);
  // Phases run from 1 to 3. The last branch also takes whatever is neither 1 nor 2, here and for
  // the lower colour.
  Col top = phase == 1 ? Hex(0xF0A0E0) : (phase == 2 ? Hex(0xFF7AB0) : Hex(0xFF5A5A));
  Col bot = phase == 1 ? Hex(0x8A2A8A) : (phase == 2 ? Hex(0x8A1A50) : Hex(0x6A1010));
  // legs
  for (int k = 0; k < 3; ++k) {
    for (float sg : {-1.f, 1.f}) {
      // Neighbouring legs of a side differ in k by one, so the parity of k + f puts them in
      // opposite positions, and they swap in the next frame. The foot ends at g or at g - 2.
      float lx = cx + sg * (10 + 6 * float(k)), sw = ((k + f) % 2 ? 2.f : -2.f);
      c.Fill(Capsule(lx, g - 16, lx + sg * 6, g - 1 + sw * 0.5f, 2.4f), a.ink);
      c.Fill(Capsule(lx, g - 16, lx + sg * 6, g - 1 + sw * 0.5f, 1.4f), Shade(bot, 0.8f));
    }
  }
  // egg sac behind, swelling
  Body(c, a, Ellipse(cx, g - 30, 20 + pulse, 16 + pulse), Shade(top, 1.1f), bot, g - 46, g - 14);
  for (int k = 0; k < 4; ++k) c.Fill(Circle(cx - 10 + 7 * float(k), g - 34 + 4 * float(k % 2), 3.2f), Col{1, 1, 0.85f, 0.45f});
  // head
  Body(c, a, Ellipse(cx, g - 16, 14, 10), Shade(top, 1.2f), Shade(bot, 1.1f), g - 26, g - 6);
  // Gives 0, 0.5 and 1 for the three phases, so in phase 1 AngryEye draws no lid.
  float anger = float(phase - 1) * 0.5f;
  AngryEye(c, a, cx - 6, g - 18, 3.8f, phase == 3 ? Hex(0xFF2020) : Hex(0x40E080), anger);
  AngryEye(c, a, cx + 6, g - 18, 3.8f, phase == 3 ? Hex(0xFF2020) : Hex(0x40E080), anger);
  c.Fill(Ellipse(cx, g - 10, 5, 1.5f + float(phase) * 0.6f), a.ink);
  c.Fill(Capsule(cx - 6, g - 25, cx - 12, g - 34 - pulse, 1.2f), a.ink);
  c.Fill(Capsule(cx + 6, g - 25, cx + 12, g - 34 - pulse, 1.2f), a.ink);
  c.Fill(Circle(cx - 12, g - 35 - pulse, 2.2f), Hex(0xFFE060));
  c.Fill(Circle(cx + 12, g - 35 - pulse, 2.2f), Hex(0xFFE060));
  // Three cracks in phase 2 and six in phase 3. The seed depends on the phase but not on f, so the
  // cracks hold still through the animation yet differ between phases.
  if (phase >= 2) Cracks(c, a, cx, g - 30, 18, phase == 2 ? 3 : 6, 5u + uint32_t(phase));
  if (phase == 3) {
    c.Fill(Circle(cx + 12, g - 36, 3.5f), Hex(0x3A0A0A));
    c.Glow(Circle(cx - 14, g - 40, 2), Hex(0xFF6A20, 0.6f), 4);
  }
}

// The stages add up: 1 is a whole egg, 2 adds a cracked line, and 3 keeps that line and opens a
// hole at the top with two eyes in it.
void Egg(Canvas& c, const Art& a, int stage, int f) {
  const float cx = 16, g = 42;
  // The rocking grows with the stage: 0.6, 1.2 and 1.8 pixels, to the left in frame 0 and to the
  // right in frame 1. The spots, cracks and eyes add the same offset, otherwise they would slide
  // over the shell.
  float wob = (f ? 1.f : -1.f) * float(stage) * 0.6f;
  Sdf egg = Ellipse(cx + wob, g - 11, 8.5f, 11);
  Body(c, a, egg, Hex(0xFFF4E8), Hex(0xD8B8C8), g - 22, g);
  // Only the first entry names std::pair; the type of the list is deduced from it and the other
  // braces are converted to match.
  for (auto [dx, dy] : {std::pair{-3.f, -15.f}, {4.f, -10.f}, {-2.f, -6.f}}) c.Fill(Circle(cx + wob + dx, g + dy, 1.8f), Hex(0xC87AC0));
  if (stage >= 2) {
    c.Fill(Capsule(cx + wob - 6, g - 13, cx + wob - 2, g - 10, 0.6f), a.ink);
    c.Fill(Capsule(cx + wob - 2, g - 10, cx + wob + 2, g - 14, 0.6f), a.ink);
    c.Fill(Capsule(cx + wob + 2, g - 14, cx + wob + 6, g - 11, 0.6f), a.ink);
  }
  if (stage >= 3) {
    c.Fill(Polygon({{cx + wob - 5, g - 18}, {cx + wob + 5, g - 18}, {cx + wob + 3, g - 22}, {cx + wob - 3, g - 22}}), a.ink);
    c.Fill(Circle(cx + wob - 2, g - 19.5f, 1), Hex(0x40E080));
    c.Fill(Circle(cx + wob + 2, g - 19.5f, 1), Hex(0x40E080));
  }
}

void Hatchling(Canvas& c, const Art& a, int f) {
  const float cx = 16, g = 47;
  // The hop lifts the body, eyes, feelers and the upper ends of the legs, but not the feet, so in
  // frame 1 the legs stretch while the hatchling stays on the floor.
  float hop = f ? 2.f : 0.f;
  for (int k = 0; k < 3; ++k) {
    for (float sg : {-1.f, 1.f}) {
      float lx = cx + sg * (3 + 3 * float(k));
      c.Fill(Capsule(lx, g - 8 - hop, lx + sg * 3, g - 1 + ((k + f) % 2 ? -1.f : 0.f), 1.3f), a.ink);
    }
  }
  Body(c, a, Ellipse(cx, g - 10 - hop, 10, 7), Hex(0xF0B0F0), Hex(0x8A2A8A), g - 17, g - 3);
  AngryEye(c, a, cx - 4, g - 12 - hop, 2.4f, Hex(0x40E080), 0.5f);
  AngryEye(c, a, cx + 4, g - 12 - hop, 2.4f, Hex(0x40E080), 0.5f);
  c.Fill(Capsule(cx - 2, g - 17 - hop, cx - 5, g - 22 - hop, 0.8f), a.ink);
  c.Fill(Capsule(cx + 2, g - 17 - hop, cx + 5, g - 22 - hop, 0.8f), a.ink);
}

// ---- four-phase beetle ----------------------------------------------------

void Beetle(Canvas& c, const Art& a, int phase, Dir d, int f) {
  // Phases run from 1 to 4, and damage is laid over the same body: cracks from phase 2, holes from
  // phase 3, a glow in phase 4. The armour plates disappear after phase 2.
  const float cx = 32, g = 50;
  float step = std::sin(float(f) * kPi / 2);
  // step runs 0, 1, 0, -1 over the four frames. Its absolute value lifts the body twice per cycle,
  // once for each stride, while the signed value swings the legs.
  float bob = std::fabs(step) * 1.5f;
  Col shell = phase == 1 ? Hex(0x5A8AD8) : phase == 2 ? Hex(0x6A78B8) : phase == 3 ? Hex(0x8A5A8A) : Hex(0xC03A3A);
  Col under = phase == 4 ? Hex(0x5A1010) : Hex(0x1E2A50);
  bool side = d == Dir::Left || d == Dir::Right;
  // Up and Down also get 1 here; fx is used only where side is true.
  float fx = d == Dir::Left ? -1.f : 1.f;
  // legs
  for (int k = 0; k < 3; ++k) {
    for (float sg : {-1.f, 1.f}) {
      float lx = side ? cx - 12 + 12 * float(k) : cx + sg * 18, ly = side ? g - 10 : g - 22 + 8 * float(k);
      // The middle legs swing against the front and rear ones.
      float sw = ((k % 2) ? step : -step) * 3;
      float ex = side ? lx + sw * fx : lx + sg * 6, ey = side ? g - 1 : ly + 6 + sw;
      // In profile the leg's position does not depend on sg, so the second pass would only paint
      // the same leg again.
      if (side && sg > 0) continue;
      c.Fill(Capsule(lx, ly - bob, ex, ey, 2.6f), a.ink);
      c.Fill(Capsule(lx, ly - bob, ex, ey, 1.5f), Shade(under, 1.6f));
    }
  }
  float y = g - 26 - bob;
  Sdf body = side ? Ellipse(cx - fx * 2, y, 22, 16) : Ellipse(cx, y, 19, 21);
  Body(c, a, body, Shade(shell, 1.4f), Shade(shell, 0.55f), y - 20, y + 20);
  if (phase <= 2) {  // armour plates
    Sdf plate = side ? Ellipse(cx - fx * 4, y - 3, 17, 11) : Ellipse(cx, y - 2, 15, 16);
    c.Fill(Ring(plate, 0.6f), Shade(shell, 1.6f));
    if (!side) c.Fill(Capsule(cx, y - 18, cx, y + 14, 0.7f), a.ink);
  }
  // Four, six and eight cracks in phases 2, 3 and 4, again seeded by phase so that they do not
  // move between frames.
  if (phase >= 2) Cracks(c, a, cx, y, 20, phase * 2, 17u + uint32_t(phase));
  if (phase >= 3) {  // pieces missing, the core showing
    c.Fill(Ellipse(cx + (side ? -fx * 10 : 8), y - 6, 5, 4), a.ink);
    c.Fill(Ellipse(cx + (side ? -fx * 10 : 8), y - 6, 3.5f, 2.5f), Hex(0xFF8A2A));
  }
  if (phase == 4) c.Glow(Ellipse(cx, y, 14, 12), Hex(0xFF5020, 0.35f), 6);
  // head and horn
  if (d != Dir::Up) {
    float hx = side ? cx + fx * 18 : cx, hy = side ? y + 4 : y + 14;
    Body(c, a, Ellipse(hx, hy, 9, 7), Shade(under, 1.8f), under, hy - 7, hy + 7);
    float hornLen = phase == 4 ? 6.f : 12.f;  // broken in the last phase
    float tx = side ? hx + fx * hornLen : hx, ty = side ? hy - 8 : hy - hornLen - 6;
    if (!side) ty = y - 8;
    c.Fill(Capsule(hx, hy - 2, tx, ty, 3), a.ink);
    c.Fill(Capsule(hx, hy - 2, tx, ty, 1.8f), Hex(0xE8E0D0));
    // Rises in thirds from 0 in phase 1 to 1 in phase 4.
    float anger = float(phase - 1) / 3.f;
    Col iris = phase == 4 ? Hex(0xFF2020) : Hex(0xFFD020);
    if (side) {
      AngryEye(c, a, hx + fx * 2, hy, 3, iris, anger);
    } else {
      AngryEye(c, a, hx - 5, hy + 1, 3, iris, anger);
      AngryEye(c, a, hx + 5, hy + 1, 3, iris, anger);
    }
  } else {
    c.Fill(Capsule(cx, y - 20, cx, y - 25, 3), a.ink);  // horn tip seen from behind
  }
  c.Fill(Ellipse(cx - 8, y - 12, 6, 3), Col{1, 1, 1, phase == 4 ? 0.15f : 0.4f});
}

// ---- two-phase golem ------------------------------------------------------

void Golem(Canvas& c, const Art& a, int phase, int f) {
  const float cx = 32, g = 54;
  float step = std::sin(float(f) * kPi / 2);
  Col stone = phase == 1 ? Hex(0x8A9A7A) : Hex(0x7A5A4A);
  for (float sg : {-1.f, 1.f}) {
    // Only the leg whose side has the sign of step is raised: the right one in the picture in
    // frame 1, the left one in frame 3. In frames 0 and 2 both stand on the floor.
    float lift = std::max(0.f, sg * step) * 3;
    c.Fill(RoundRect(cx + sg * 9 - 5, g - 14 - lift, 10, 14, 3), a.ink);
    c.Fill(RoundRect(cx + sg * 9 - 4, g - 13 - lift, 8, 12, 2), Shade(stone, 0.8f));
  }
  float y = g - 32 - std::fabs(step);
  // Painted after the legs, so it covers the top of a raised one. The body rises by only 1 pixel
  // while the leg rises by 3.
  Body(c, a, RoundRect(cx - 18, y - 16, 36, 34, 8), Shade(stone, 1.3f), Shade(stone, 0.55f), y - 16, y + 18);
  for (float sg : {-1.f, 1.f}) {  // fists
    // The fist sinks by 3 pixels on the side whose leg is raised and rises by as much on the
    // other.
    float ay = y + 6 + sg * step * 3;
    Body(c, a, Circle(cx + sg * 22, ay, 7), Shade(stone, 1.2f), Shade(stone, 0.6f), ay - 7, ay + 7);
  }
  c.Fill(RoundRect(cx - 12, y - 8, 24, 8, 3), a.ink);
  Col glow = phase == 1 ? Hex(0x7AF0FF) : Hex(0xFF5A20);
  // The union makes one glow for both eyes. It comes before the discs so that they stay crisp on
  // top of it.
  c.Glow(Union(Circle(cx - 6, y - 4, 2.5f), Circle(cx + 6, y - 4, 2.5f)), Col{glow.r, glow.g, glow.b, 0.8f}, 5);
  c.Fill(Circle(cx - 6, y - 4, 2.5f), glow);
  c.Fill(Circle(cx + 6, y - 4, 2.5f), glow);
  c.Fill(Capsule(cx - 8, y + 6, cx + 8, y + 6, 1.4f), a.ink);
  if (phase == 1) {
    for (int k = 0; k < 3; ++k) c.Fill(Ellipse(cx - 10 + 10 * float(k), y - 15, 4, 2), Hex(0x6AC048));  // moss
  } else {
    Cracks(c, a, cx, y, 18, 6, 31);
    for (int k = 0; k < 3; ++k) {  // fire on its head
      // The height varies between 5 and 11 pixels. Adding k to the frame number puts the three
      // flames at different points of the wave, so they do not rise together.
      float fx = cx - 8 + 8 * float(k), h = 8 + 3 * std::sin(float(f + k) * 1.7f);
      c.Fill(Polygon({{fx - 4, y - 15}, {fx, y - 15 - h}, {fx + 4, y - 15}}), LinearV(Hex(0xFFF0A0), Hex(0xFF5A20), y - 15 - h, y - 15));
    }
  }
}

// ---- shielded sentinel ----------------------------------------------------

void Sentinel(Canvas& c, const Art& a, int phase, int f) {
  // The arms are drawn from the centre outwards and the round body afterwards, which hides their
  // inner ends. The eye and the damage then go on top of the body.
  const float cx = 32, cy = 28;
  float spin = float(f) * kPi / 8;
  Col metal = phase <= 2 ? Hex(0x9AA8C8) : Hex(0x7A7A8A);
  // three hovering arms with emitters, fewer as it breaks
  int arms = phase <= 2 ? 3 : (phase == 3 ? 2 : 1);
  for (int k = 0; k < arms; ++k) {
    // The spacing stays a third of a turn however many arms remain, so a lost arm leaves a gap
    // instead of the others closing up. The first arm starts pointing straight up, and the ring
    // turns 22.5 degrees per frame.
    float ang = float(k) * 2 * kPi / 3 + spin - kPi / 2;
    // The path is 22 wide but only 18 high, which makes the ring of arms look tilted.
    float ex = cx + 22 * std::cos(ang), ey = cy + 18 * std::sin(ang);
    c.Fill(Capsule(cx, cy, ex, ey, 3), a.ink);
    c.Fill(Capsule(cx, cy, ex, ey, 1.8f), Shade(metal, 0.8f));
    c.Fill(Circle(ex, ey, 4.5f), a.ink);
    c.Fill(Circle(ex, ey, 3.2f), a.teal);
  }
  Body(c, a, Circle(cx, cy, 16), Shade(metal, 1.35f), Shade(metal, 0.5f), cy - 16, cy + 16);
  c.Fill(Ring(Circle(cx, cy, 12), 0.7f), Shade(metal, 0.6f));
  Col eye = phase == 1 ? Hex(0x40E0FF) : phase == 2 ? Hex(0xFFD020) : phase == 3 ? Hex(0xFF8A20) : Hex(0xFF2020);
  c.Glow(Circle(cx, cy, 6), Col{eye.r, eye.g, eye.b, 0.7f}, 6);
  c.Fill(Circle(cx, cy, 7), a.ink);
  c.Fill(Circle(cx, cy, 5.5f), Radial(Hex(0xFFFFFF), eye, cx - 1.5f, cy - 1.5f, 6));
  c.Fill(Circle(cx, cy, 2), a.ink);
  if (phase >= 2) {
    // The lid's lower edge drops one row per phase. The eye's ink ring begins at cy - 7, so in
    // phase 2 the lid just touches it, and in phase 4 it covers the top 2 pixels.
    c.Fill(Polygon({{cx - 10, cy - 13}, {cx + 10, cy - 13}, {cx + 8, cy - 9 + float(phase)}, {cx - 8, cy - 9 + float(phase)}}), a.ink);
    Cracks(c, a, cx, cy, 16, phase * 2 - 1, 41u + uint32_t(phase));
  }
  // Drawn in even frames only, which makes the sparks flicker.
  if (phase >= 3 && f % 2 == 0) {  // sparks
    for (int k = 0; k < 3; ++k) {
      float px = cx - 12 + 12 * float(k), py = cy + 10 - 6 * float(k % 2);
      c.Fill(Capsule(px, py, px + 3, py - 4, 0.7f), Hex(0xFFF080));
    }
  }
  // its hover glow on the floor
  c.Fill(Ellipse(cx, 52, 12, 2.5f), Col{a.teal.r, a.teal.g, a.teal.b, 0.6f});
}

}  // namespace

// Draws the sheets and hands them to the writer under their picture names. The frame size given to
// Picture repeats the one the sheet was drawn with, so the two must be changed together.
void DrawBossPictures(AssetWriter& out, const Art& a) {
  for (int d = 0; d < 4; ++d) {
    Dir dir = Dir(d);
    std::string n = kDirName[d];
    out.Picture("boss1_" + n, Strip(1, 48, 48, [&](Canvas& c, int) { WormHead(c, a, dir, 0.5f, false); }), Key::Magenta, 48, 48, kPacks);
    out.Picture("boss1_seg_" + n, Strip(2, 40, 40, [&](Canvas& c, int f) { WormSegment(c, a, dir, f, false); }), Key::Magenta, 40, 40, kPacks);
    // The tail has four frames against two for the body segment because its swing takes four steps
    // to return to the start.
    out.Picture("boss1_hvost_" + n, Strip(4, 40, 40, [&](Canvas& c, int f) { WormSegment(c, a, dir, f, true); }), Key::Magenta, 40, 40, kPacks);
  }
  out.Picture("boss1_dead", CreatureSheet(a, 48, 48, 1, [&](Canvas& c, int) { WormHead(c, a, Dir::Down, 1.f, true); }),
              Key::Magenta, 48, 48, kPacks);
  for (int ph = 1; ph <= 3; ++ph) {
    out.Picture(std::to_string(5200 + ph), CreatureSheet(a, 64, 64, 4, [&](Canvas& c, int f) { Queen(c, a, ph, f); }),
                Key::Magenta, 64, 64, kPacks);
  }
  for (int st = 1; st <= 3; ++st) {
    // The three egg stages become 5204 to 5206, following directly on the queen's 5201 to 5203;
    // the hatchling then takes 5207. Another phase or stage would run into the next number.
    out.Picture(std::to_string(5203 + st), Strip(2, 32, 48, [&](Canvas& c, int f) { Egg(c, a, st, f); }), Key::Magenta, 32, 48, kPacks);
  }
  out.Picture("5207", CreatureSheet(a, 32, 64, 2, [&](Canvas& c, int f) { Hatchling(c, a, f); }), Key::Magenta, 32, 64, kPacks);
  for (int ph = 1; ph <= 4; ++ph) {
    for (int d = 0; d < 4; ++d) {
      Dir dir = Dir(d);
      std::string name = "boss3_" + std::to_string(ph) + "_" + kDirName[d];
      // One lambda serves both sheet builders below, so the walking frames are drawn the same way
      // whichever is chosen.
      auto walk = [&](Canvas& c, int f) { Beetle(c, a, ph, dir, f); };
      // the last phase facing down also carries the death frames
      Image img = (ph == 4 && dir == Dir::Down) ? CreatureSheet(a, 64, 64, 4, walk) : Strip(4, 64, 64, walk);
      out.Picture(name, img, Key::Magenta, 64, 64, kPacks);
    }
  }
  for (int ph = 1; ph <= 2; ++ph) {
    // The golem's two phases become 5305 and 5306.
    out.Picture(std::to_string(5304 + ph), CreatureSheet(a, 64, 64, 4, [&](Canvas& c, int f) { Golem(c, a, ph, f); }),
                Key::Magenta, 64, 64, kPacks);
  }
  for (int ph = 1; ph <= 4; ++ph) {
    out.Picture(std::to_string(5400 + ph), CreatureSheet(a, 64, 64, 4, [&](Canvas& c, int f) { Sentinel(c, a, ph, f); }),
                Key::Magenta, 64, 64, kPacks);
  }
}

}  // namespace zmx::gen
