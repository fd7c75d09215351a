// The extras lying on the field, 32 x 32: frames 0 and 1 the idle blink,
// frame 2 burning. Good ones sit on a teal tile, the bad ones (slow, bombs by
// themselves, no bombs) on a purple tile with warning stripes and a grin.
#include <algorithm>
#include <cmath>
#include <string>

#include "assets.h"
#include "style.h"

namespace zmx::gen {

namespace {

constexpr float kPi = 3.14159265f;

// Shapes are distance functions, negative inside, so the maximum keeps what lies in both. A plain
// half-plane lambda can be passed as one of them to cut a shape, as the grin and the circling
// arrow do.
Sdf Intersect2(Sdf p, Sdf q) {
  return [=](float x, float y) { return std::max(p(x, y), q(x, y)); };
}

// Nearly all sizes follow r, so the icons can ask for a smaller bomb and keep its look. With r =
// 7.5 at 14, 18 the spark lands at 21.5, 8.25. The fuse starts inside the body's radius and is
// drawn first, so the body covers its root.
void BombIcon(Canvas& c, const Art& a, float cx, float cy, float r, Col body = Hex(0x2A2E50)) {
  c.Fill(Capsule(cx + r * 0.5f, cy - r * 0.6f, cx + r * 0.95f, cy - r * 1.2f, 1.3f), a.ink);
  c.Fill(Circle(cx + r * 1.0f, cy - r * 1.3f, 1.7f), a.amberTop);
  c.Fill(Circle(cx, cy, r + 1.2f), a.ink);
  c.Fill(Circle(cx, cy, r), Radial(Shade(body, 1.8f), body, cx - r * 0.4f, cy - r * 0.4f, r * 1.3f));
}
// A round base joined to two uneven points. It reaches 9 * s above cy and 8.5 * s below; at s =
// 1.15 and cy = 17 that is about row 6.7 to 26.8, still within the tile.
void Flame(Canvas& c, const Art& a, float cx, float cy, float s) {
  Sdf outer = Union(Circle(cx, cy + 3 * s, 5.5f * s),
                    Polygon({{cx - 5.4f * s, cy + 3 * s}, {cx - 2 * s, cy - 7 * s}, {cx, cy - 3 * s}, {cx + 2.5f * s, cy - 9 * s}, {cx + 5.4f * s, cy + 3 * s}}));
  c.Fill(Grow(outer, 1.2f), a.ink);
  c.Fill(outer, LinearV(Hex(0xFFE040), Hex(0xFF4A14), cy - 8 * s, cy + 8 * s));
  c.Fill(Circle(cx, cy + 4 * s, 2.6f * s), Hex(0xFFF6C0));
}
void Plus(Canvas& c, const Art& a, float cx, float cy) {
  // The bars are joined before growing. Outlined one by one, the second bar's ink would cut across
  // the first.
  Sdf p = Union(RoundRect(cx - 4, cy - 1.3f, 8, 2.6f, 0.8f), RoundRect(cx - 1.3f, cy - 4, 2.6f, 8, 0.8f));
  c.Fill(Grow(p, 1.f), a.ink);
  c.Fill(p, Hex(0xFFFFFF));
}
// x, y is the middle of the tail and not the centre. The arrow is 10 * s long, so from x = 5 with
// s = 1.6 its tip is at 21.
void ArrowRight(Canvas& c, const Art& a, float x, float y, float s, Col col) {
  Sdf p = Polygon({{x, y - 1.8f * s}, {x + 5 * s, y - 1.8f * s}, {x + 5 * s, y - 4 * s}, {x + 10 * s, y},
                   {x + 5 * s, y + 4 * s}, {x + 5 * s, y + 1.8f * s}, {x, y + 1.8f * s}});
  c.Fill(Grow(p, 1.f), a.ink);
  c.Fill(p, col);
}
void Chevrons(Canvas& c, const Art& a, float cx, float cy, bool left, Col col) {
  for (int k = 0; k < 2; ++k) {
    float o = cx - 6 + 7 * float(k);
    // d mirrors each offset from o, so one list of points serves for both directions.
    float d = left ? -1.f : 1.f;
    Sdf p = Polygon({{o - 3 * d, cy - 7}, {o + 3 * d, cy}, {o - 3 * d, cy + 7}, {o - 0 * d, cy + 7}, {o + 6 * d, cy}, {o - 0 * d, cy - 7}});
    c.Fill(Grow(p, 1.f), a.ink);
    c.Fill(p, col);
  }
}
void Bricks(Canvas& c, const Art& a, float x, float y) {
  c.Fill(RoundRect(x, y, 14, 14, 1.5f), a.ink);
  for (int r = 0; r < 3; ++r) {
    // Bricks are 5 wide at a step of 6, and the dark panel showing between them is the mortar. k
    // starts at -1 because odd rows are shifted by 3 and need a cut brick on the left: there bx is
    // x - 2, clipped to x + 1 and x + 3, so 2 pixels remain. Pieces of width 1 or less, also the
    // negative widths past the right edge, are dropped.
    for (int k = -1; k < 3; ++k) {
      float bx = x + 1 + float(k) * 6 + (r % 2 ? 3.f : 0.f);
      float x0 = std::max(bx, x + 1), x1 = std::min(bx + 5, x + 13);
      if (x1 - x0 > 1) c.FillRect(int(x0), int(y + 1 + 4.3f * float(r)), int(x1 - x0), 3, Hex(0xD0703E));
    }
  }
}

// The tile under the icon; blink 1 is brighter with a sparkle.
void Tile(Canvas& c, const Art& a, bool bad, bool blink, bool special) {
  // bad wins over special. The blink changes only the upper shade and adds the sparkle, so the
  // icon itself holds still between frames 0 and 1.
  Col base = bad ? Hex(0x5A2A7A) : (special ? Hex(0x8A6A1A) : Hex(0x1A6A78));
  c.Fill(RoundRect(1, 1, 30, 30, 6), a.ink);
  c.Fill(RoundRect(2, 2, 28, 28, 5), LinearV(Shade(base, blink ? 1.45f : 1.25f), Shade(base, 0.7f), 2, 30));
  if (bad) {
    // Slanted stripes 4 wide, one every 8 pixels, leaning 8 to the right over the band's 8 rows.
    // They start left of the tile so that the lean leaves no bare corner, and the intersection
    // trims them to the band with its rounded corners.
    for (int k = -2; k < 5; ++k) {
      float x = float(k) * 8;
      c.Fill(Intersect2(Polygon({{x, 30}, {x + 4, 30}, {x + 12, 22}, {x + 8, 22}}), RoundRect(2, 22, 28, 8, 5)),
             Col{1.f, 0.85f, 0.2f, 0.55f});
    }
  }
  c.Fill(Ring(RoundRect(2.5f, 2.5f, 27, 27, 4.5f), 0.6f),
         bad ? Col{1, 0.5f, 0.9f, 0.7f} : (special ? Col{1, 0.9f, 0.5f, 0.8f} : Col{0.6f, 1, 0.95f, 0.7f}));
  if (blink) {
    c.Fill(Polygon({{25, 3}, {26, 6}, {29, 7}, {26, 8}, {25, 11}, {24, 8}, {21, 7}, {24, 6}}), Hex(0xFFFFFF));
  }
}

// Runs after Tile and draws straight over it. A code without a case leaves the tile bare and
// raises no error.
void Icon(Canvas& c, const Art& a, int code) {
  switch (code) {
    case 6001:  // one more bomb
      BombIcon(c, a, 14, 18, 7.5f);
      Plus(c, a, 23, 9);
      break;
    case 6002:  // longer flame
      Flame(c, a, 16, 17, 1.15f);
      break;
    case 6003:  // walk through bombs: a bomb and an arrow going through it
      BombIcon(c, a, 14, 18, 7, Hex(0x3A3E6A));
      // Drawn after the bomb, so the arrow passes in front of it.
      ArrowRight(c, a, 5, 18, 1.6f, Hex(0x6CF0B0));
      break;
    case 6004:  // walk through bricks
      Bricks(c, a, 9, 9);
      ArrowRight(c, a, 5, 16, 1.6f, Hex(0x6CF0B0));
      break;
    case 6005:  // fast
      Chevrons(c, a, 16, 16, false, Hex(0x7CF08A));
      break;
    case 6006:  // remote bombs: a bomb with an aerial
      BombIcon(c, a, 13, 19, 7, Hex(0x7A2030));
      c.Fill(Capsule(23, 20, 23, 7, 1.6f), a.ink);
      c.Fill(Capsule(23, 20, 23, 7, 0.7f), Hex(0xE0E0E8));
      c.Fill(Circle(23, 6, 2.4f), a.ink);
      c.Fill(Circle(23, 6, 1.6f), Hex(0xFF4050));
      c.Fill(Ring(Circle(23, 6, 5), 0.5f), Col{1, 1, 1, 0.7f});
      break;
    case 6007: {  // one more life: a heart
      // The lobes and the point become one shape first, so the outline and the radial shading run
      // over the whole heart without seams.
      Sdf heart = Union(Union(Circle(12, 13, 5.2f), Circle(20, 13, 5.2f)), Polygon({{7.2f, 15}, {16, 26}, {24.8f, 15}, {16, 12}}));
      c.Fill(Grow(heart, 1.2f), a.ink);
      c.Fill(heart, Radial(Hex(0xFFA0B0), Hex(0xD01A3A), 11, 11, 14));
      c.Fill(Circle(11, 11.5f, 1.6f), Col{1, 1, 1, 0.8f});
      break;
    }
    case 6008: {  // fireproof: a shield with a flame on it
      Sdf sh = Polygon({{7, 6}, {25, 6}, {25, 15}, {16, 27}, {7, 15}});
      c.Fill(Grow(sh, 1.2f), a.ink);
      c.Fill(sh, LinearV(Hex(0x9AC8FF), Hex(0x2A5AD0), 6, 27));
      Flame(c, a, 16, 16, 0.7f);
      break;
    }
    case 6009: {  // surprise
      c.Text(a.font, "?", 11, 6, 2, LinearV(Hex(0xFFF6A0), Hex(0xFF9A20), 0, 14), a.ink, 1);
      break;
    }
    case 6010:  // slow (bad)
      Chevrons(c, a, 16, 16, true, Hex(0xFF7A6A));
      break;
    case 6011:  // lays bombs by itself (bad): a bomb in a circling arrow
      BombIcon(c, a, 16, 17, 6.5f, Hex(0x2A2E50));
      // The half-plane opens the ring on its left side: at 5, 16 it gives 8, outside, and at 27,
      // 16 it gives -14, inside.
      c.Fill(Intersect2(Ring(Circle(16, 16, 11), 1.4f), [](float x, float y) { return -(x - 16) - (y - 16) * 0.2f - 3; }), a.amberTop);
      c.Fill(Polygon({{3, 14}, {9, 14}, {6, 19}}), a.amberTop);
      break;
    case 6012:  // no bombs (bad)
      BombIcon(c, a, 15, 18, 7.5f);
      c.Fill(Capsule(6, 26, 26, 6, 2.4f), a.ink);
      c.Fill(Capsule(6, 26, 26, 6, 1.4f), Hex(0xFF3A4A));
      break;
    case 6013:  // shield
      // The disc is translucent and lets the tile show through; the teal ring is thinner than the
      // dark one under it, which leaves a dark rim on both sides.
      c.Fill(Circle(16, 16, 10), Col{0.3f, 0.95f, 0.85f, 0.35f});
      c.Fill(Ring(Circle(16, 16, 10), 1.6f), a.ink);
      c.Fill(Ring(Circle(16, 16, 10), 1.0f), a.teal);
      c.Fill(Capsule(11, 11, 14, 9, 1.1f), Hex(0xFFFFFF));
      break;
    case 6014: {  // skip the stage: a door and double arrow
      c.Fill(RoundRect(6, 6, 12, 20, 2), a.ink);
      c.Fill(RoundRect(7, 7, 10, 18, 1.5f), LinearV(Hex(0x9A6A3A), Hex(0x5A3A1A), 7, 25));
      c.Fill(Circle(15, 16, 1), a.amberTop);
      Chevrons(c, a, 22, 16, false, a.amberTop);
      break;
    }
    case 6015: {  // freeze: a snowflake
      // The ink of all three strokes goes down before any pale stroke. In a single loop the ink of
      // a later stroke would cut through the earlier ones at the centre. Three full strokes 60
      // degrees apart give the six arms.
      for (int k = 0; k < 3; ++k) {
        float ang = float(k) * kPi / 3;
        float dx = 10 * std::cos(ang), dy = 10 * std::sin(ang);
        c.Fill(Capsule(16 - dx, 16 - dy, 16 + dx, 16 + dy, 2.2f), a.ink);
      }
      for (int k = 0; k < 3; ++k) {
        float ang = float(k) * kPi / 3;
        float dx = 10 * std::cos(ang), dy = 10 * std::sin(ang);
        c.Fill(Capsule(16 - dx, 16 - dy, 16 + dx, 16 + dy, 1.1f), Hex(0xD8F6FF));
        for (float sgn : {-1.f, 1.f}) {
          float px = 16 + sgn * dx * 0.6f, py = 16 + sgn * dy * 0.6f;
          c.Fill(Circle(px, py, 1.5f), Hex(0xFFFFFF));
        }
      }
      c.Fill(Circle(16, 16, 2.5f), Hex(0x7AD8FF));
      break;
    }
    case 6016: {  // every enemy dies: a skull
      Sdf skull = Union(Circle(16, 14, 8.5f), RoundRect(11, 18, 10, 8, 2));
      c.Fill(Grow(skull, 1.2f), a.ink);
      c.Fill(skull, LinearV(Hex(0xFFFFFF), Hex(0xC8C0D8), 6, 26));
      c.Fill(Circle(12.5f, 14, 2.6f), a.ink);
      c.Fill(Circle(19.5f, 14, 2.6f), a.ink);
      c.Fill(Polygon({{16, 17}, {17.5f, 20}, {14.5f, 20}}), a.ink);
      for (int k = 0; k < 3; ++k) c.FillRect(13 + 2 * k + k, 23, 1, 3, a.ink);
      break;
    }
    case 6017: {  // treasure: a big gem
      Sdf gem = Polygon({{9, 11}, {13, 6}, {19, 6}, {23, 11}, {16, 26}});
      c.Fill(Grow(gem, 1.2f), a.ink);
      c.Fill(gem, LinearH(Hex(0xA0FFB8), Hex(0x18A058), 9, 23));
      // Translucent facets over the finished gradient, a dark one below the girdle and a light one
      // on the crown, so the gem's colour is set in one place.
      c.Fill(Polygon({{9, 11}, {23, 11}, {16, 26}}), Col{0, 0.3f, 0.1f, 0.3f});
      c.Fill(Polygon({{13, 6}, {16, 11}, {19, 6}}), Col{1, 1, 1, 0.5f});
      c.Fill(Capsule(12, 10, 14, 8, 0.8f), Hex(0xFFFFFF));
      break;
    }
    case 6018: {  // piercing flames: a flame running through bricks
      Bricks(c, a, 13, 9);
      Sdf jet = Polygon({{3, 14}, {22, 13}, {29, 16}, {22, 19}, {3, 18}});
      c.Fill(Grow(jet, 1.f), a.ink);
      c.Fill(jet, LinearH(Hex(0xFF4A14), Hex(0xFFF0A0), 3, 29));
      break;
    }
    default:
      break;
  }
}

Image Extra(const Art& a, int code) {
  // These lists choose the tile and the grin, while Icon chooses the picture by the same codes. A
  // new extra needs its case there, its place here if it is bad or special, and a wider loop in
  // DrawExtraPictures.
  const bool bad = code == 6010 || code == 6011 || code == 6012;
  const bool special = code == 6014 || code == 6016 || code == 6017 || code == 6009;
  Canvas sheet(96, 32);
  for (int f = 0; f < 3; ++f) {
    Canvas c(32, 32);
    Tile(c, a, bad, f == 1, special);
    Icon(c, a, code);
    if (bad) {  // a sly grin under the icon
      // 24 - y is negative below row 24, so of the ring around 16, 19 only the lowest arc remains,
      // about two rows deep.
      c.Fill(Intersect2(Ring(Circle(16, 19, 7), 0.7f), [](float, float y) { return 24.f - y; }), Col{1, 0.9f, 0.3f, 0.9f});
    }
    if (f == 2) {
      // burning: scorched, darkened, edges eaten
      Image& img = c.image();
      for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
          Col col = FromArgb(img.at(x, y));
          if (col.a < 0.5f) continue;
          float n = Fbm(float(x) / 4.f, float(y) / 4.f, uint32_t(code), 3);
          float edge = std::min({float(x), float(y), float(31 - x), float(31 - y)});
          // The closer to the border, the less noise it takes to eat a pixel: 1 pixel in, n above
          // 0.5 is enough, 2 in it takes 0.67, 3 in 0.83. At 4 it would take more than 1, so the
          // middle survives as long as the noise stays within 1.
          if (n * 6 > edge + 2.f) {
            img.at(x, y) = 0;
            continue;
          }
          col = Mix(Shade(col, 0.45f), Hex(0x401808), 0.35f);
          // Embers replace the charred colour instead of mixing with it. Where n is above 0.7,
          // pixels up to 2 from the border are already gone, so embers start 3 pixels in.
          if (n > 0.7f) col = Hex(0xFF8A2A);
          img.at(x, y) = ToArgb(col);
        }
      }
    }
    sheet.Paste(c.image(), 32 * f, 0);
  }
  return Finish(sheet.image(), Key::Magenta);
}

}  // namespace

void DrawExtraPictures(AssetWriter& out, const Art& a) {
  for (int code = 6001; code <= 6018; ++code) {
    out.Picture(std::to_string(code), Extra(a, code), Key::Magenta, 32, 32,
                {"pack_stage1", "pack_stage2", "pack_stage3", "pack_stage4", "pack_stage5", "pack_stage6",
                 "pack_stage7", "pack_stage8", "pack_help"});
  }
}

}  // namespace zmx::gen
