// The help screen's fonts, backdrop tile and frame bars; the ending screen
// with its helicopter; the farewell pictures.
#include <cmath>
#include <string>

#include "assets.h"
#include "style.h"

namespace zmx::gen {

namespace {

// 94 glyphs for the character codes 33 to 126, 8 x 16 cells (the text
// advances 12 pixels a line; the rest of a cell is transparent), 16 a row.
Image HelpFont(const Art& a, Col col) {
  // 94 glyphs at 16 a row need six rows, 6 x 16 = 96 pixels high; the last two cells stay empty.
  Canvas c(128, 96);
  for (int code = 33; code <= 126; ++code) {
    // For example 'A', code 65, has i = 32 and lands at x 0, y 32, the start of the third row.
    int i = code - 33, x = (i % 16) * 8, y = (i / 16) * 16;
    c.Text(a.font, std::string(1, char(code)), x + 1, y + 1, 1, LinearV(Shade(col, 1.25f), Shade(col, 0.85f), 0, 7),
           Hex(0x05040E), 1);
  }
  return Finish(c.image(), Key::Magenta);
}

// Value noise that repeats every `period` lattice cells, for seamless tiles.
float PeriodicNoise(float x, float y, int period, uint32_t seed) {
  // Floor rather than a plain cast, so that negative coordinates also give fractions from 0 up to
  // 1.
  int xi = int(std::floor(x)), yi = int(std::floor(y));
  float fx = x - float(xi), fy = y - float(yi);
  // The double modulo wraps negative indices too: with period 8, index 8 reads cell 0 and index -1
  // reads cell 7. That wrap is what makes opposite edges meet. The low 16 bits of the hash are
  // scaled to 0..1.
  auto v = [&](int a, int b) {
    return float(Hash(uint32_t(((a % period) + period) % period), uint32_t(((b % period) + period) % period), seed) & 0xFFFF) /
           65535.f;
  };
  // Smoothstep weights have zero slope at the lattice points, so no creases show along the cell
  // borders.
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float top = v(xi, yi) + (v(xi + 1, yi) - v(xi, yi)) * sx;
  float bot = v(xi, yi + 1) + (v(xi + 1, yi + 1) - v(xi, yi + 1)) * sx;
  return top + (bot - top) * sy;
}

// The tile repeats without a seam only while each period equals 80 divided by its cell size: 80 /
// 10 = 8, 80 / 5 = 16, 80 / 2.5 = 32. Change the tile size or a divisor and the periods must
// follow.
Image FonOut(const Art& a) {
  Canvas c(80, 80);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 80; ++x) {
      // The three weights add up to 1, so n stays within 0..1 as the mixing factor.
      float n = 0.55f * PeriodicNoise(x / 10.f, y / 10.f, 8, 3) + 0.3f * PeriodicNoise(x / 5.f, y / 5.f, 16, 4) +
                0.15f * PeriodicNoise(x / 2.5f, y / 2.5f, 32, 5);
      Col base = Mix(Hex(0x0E0B24), Hex(0x1C1640), n);
      // Faint bevelled blocks, 40 pixels, offset so the tile edges do not show.
      int bx = (x + 20) % 40, by = (y + 20) % 40;
      // Grooves fall at 20 and 60, with the light edge at 21 and 61. The groove is tested first,
      // so it stays unbroken where a light edge crosses it.
      if (bx == 0 || by == 0) base = Shade(base, 0.7f);
      else if (bx == 1 || by == 1) base = Mix(base, a.panel, 0.5f);
      c.image().at(x, y) = ToArgb(base);
    }
  }
  return Finish(c.image(), Key::Opaque);
}

// The bar's shape runs 12 pixels past the canvas on the screen-edge side, which cuts its rounded
// corners off there and leaves only the inner ones. With h = 32 the top bar spans y -12 to 25 and
// the bottom one 3 to 44.
Image Bar(const Art& a, int h, bool top, const std::string& text, const std::string& right) {
  Canvas c(640, h);
  // The top bar ends above y 30, where the help text starts.
  float y0 = top ? -12.f : 3.f, y1 = top ? float(h) - 7 : float(h) + 12;
  // The shadow is shifted towards the help text: down for the top bar, where it ends at y 28, and
  // up for the bottom bar.
  c.Fill(RoundRect(0, y0 + (top ? 3 : -3), 640, y1 - y0, 8), Col{0, 0, 0, 0.5f});
  c.Fill(RoundRect(0, y0, 640, y1 - y0, 8), a.ink);
  c.Fill(RoundRect(1, y0 + 2, 638, y1 - y0 - 4, 7), LinearV(Shade(a.panel, 1.2f), Shade(a.panel, 0.7f), y0, y1));
  c.Fill(Ring(RoundRect(1.5f, y0 + 2.5f, 637, y1 - y0 - 5, 7), 0.55f), Col{a.rim.r, a.rim.g, a.rim.b, 0.5f});
  // Centres the 14-pixel title (7 font pixels at scale 2) in the visible part of the bar: for h =
  // 32, ty is 5 at the top and 10 at the bottom.
  int ty = top ? (h - 7 - 14) / 2 : 3 + (h - 3 - 14) / 2;
  TitleText(c, a, text, 12, ty, 2);
  // Right-aligned to x 628, the same 12-pixel margin as the title has on the left.
  ColourText(c, a, right, 628 - a.font.Width(right, 1), ty + 4, 1, a.lavender);
  return Finish(c.image(), Key::Magenta);
}

// Painted from back to front, so the order of the steps decides what covers what. The result is an
// unfinished canvas; the caller passes it through Finish.
Canvas EndingBackdrop(const Art& a) {
  Canvas c(640, 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      float t = float(y) / 420.f;
      // Two gradients joined at t = 0.55, which is y 231; both give the same pink there, so no
      // band shows.
      Col sky = t < 0.55f ? Mix(Hex(0x2A1A5E), Hex(0xD8567A), t / 0.55f) : Mix(Hex(0xD8567A), Hex(0xFFB45A), (t - 0.55f) / 0.45f);
      // Dividing x by 120 but y by 28 stretches the noise into flat streaks. Only values above 0.6
      // tint the sky: 0.8 gives a mix of 0.24.
      float cl = Fbm(x / 120.f, y / 28.f, 61, 4);
      sky = Mix(sky, Hex(0xFFD8B0), std::max(0.f, cl - 0.6f) * 1.2f);
      c.image().at(x, y) = ToArgb(sky);
    }
  }
  c.Glow(Circle(470, 330, 46), Hex(0xFFE7A0, 0.8f), 30);
  // The gradient's range is the disc's own extent, 330 - 44 to 330 + 44.
  c.Fill(Circle(470, 330, 44), LinearV(Hex(0xFFF3C8), Hex(0xFFC15A), 286, 374));
  // Hills in three layers.
  auto hills = [&](float base, float amp, float freq, uint32_t seed, Col top, Col bottom) {
    for (int x = 0; x < 640; ++x) {
      float h = base - amp * Fbm(x * freq, 0.5f, seed, 3);
      // int(h) can lie just above h, making the factor slightly negative, hence the clamp. Each
      // column is filled to the bottom of the picture, so a later layer hides the lower part of an
      // earlier one.
      for (int y = int(h); y < 480; ++y) c.Blend(x, y, Mix(top, bottom, std::clamp((float(y) - h) / 120.f, 0.f, 1.f)));
    }
  };
  // The far ridge goes first; the nearer, darker one is then drawn over it.
  hills(400, 110, 0.006f, 71, Hex(0x6A3A7A), Hex(0x3A2260));
  hills(430, 70, 0.01f, 72, Hex(0x3E2A66), Hex(0x231846));
  // Ground where the players stand (their feet at y 464).
  c.FillRect(0, 446, 640, 34, LinearV(Hex(0x2B5A3A), Hex(0x15301E), 446, 480));
  c.FillRect(0, 446, 640, 2, Hex(0x4E8A58));
  c.Grain(0, 446, 640, 34, 0.05f, 73, 2);
  TitleText(c, a, "CONGRATULATIONS!", CentredX(a, "CONGRATULATIONS!", 320, 6), 26, 6);
  std::string sub = "ALL 64 STAGES CLEARED - THE MAZE IS YOURS";
  LabelText(c, a, sub, CentredX(a, sub, 320, 2), 96, 2);
  std::string esc = "ESC: BACK TO THE MENU";
  ColourText(c, a, esc, 632 - a.font.Width(esc, 1), 468, 1, a.lavender);
  return c;
}

// The helicopter: rotor mast under the rotor pictures at (65, 27) of 160 x 16.
Image Helicopter(const Art& a) {
  Canvas c(240, 120);
  Col body = Hex(0x2FB8A8), stripe = a.amberBottom;
  Sdf tail = Polygon({{14, 58}, {112, 56}, {112, 70}, {14, 64}});
  Sdf fin = Polygon({{6, 40}, {20, 40}, {26, 62}, {12, 64}});
  Sdf cabin = RoundRect(100, 40, 100, 58, 26);
  Sdf nose = Ellipse(190, 74, 30, 24);
  // The parts are joined before growing, so the ink outline runs around the whole hull and not
  // across the joints.
  Sdf hull = Union(Union(tail, fin), Union(cabin, nose));
  // skids
  Sdf skids = Union(Capsule(112, 110, 214, 110, 2.4f), Union(Capsule(132, 96, 128, 110, 1.8f), Capsule(192, 96, 196, 110, 1.8f)));
  // Ink under a grown copy of the shape, then the shape itself: what sticks out is the outline.
  // The other parts repeat this order.
  c.Fill(Grow(skids, 1.2f), a.ink);
  c.Fill(skids, Hex(0x9A94B8));
  c.Fill(Grow(hull, 1.6f), a.ink);
  c.Fill(hull, LinearV(Shade(body, 1.35f), Shade(body, 0.55f), 40, 100));
  c.Fill(Polygon({{14, 60}, {210, 60}, {210, 66}, {14, 63}}), Col{stripe.r, stripe.g, stripe.b, 0.9f});
  // window
  Sdf window = Subtract(Ellipse(190, 66, 24, 18), Polygon({{150, 0}, {240, 0}, {240, 62}, {150, 78}}));
  Sdf glass = Union(Ellipse(192, 62, 22, 16), RoundRect(140, 48, 34, 18, 6));
  (void)window;
  c.Fill(Grow(glass, 1.2f), a.ink);
  c.Fill(glass, LinearV(Hex(0xBFEFFF), Hex(0x3A78B0), 46, 78));
  c.Fill(Capsule(182, 52, 198, 50, 1.6f), Col{1, 1, 1, 0.7f});
  // mast and tail rotor
  c.Fill(RoundRect(139, 32, 12, 10, 2), a.ink);
  // Centred on x 145, which is the rotor picture's left edge 65 plus half its width, 80. Move one
  // and the other must follow.
  c.Fill(RoundRect(141, 33, 8, 8, 1), Hex(0x5A5478));
  c.Fill(Ring(Circle(13, 52, 10), 1.4f), Col{0.1f, 0.08f, 0.2f, 0.8f});
  c.Fill(Capsule(5, 52, 21, 52, 1.5f), a.ink);
  c.Fill(Circle(13, 52, 2.4f), a.amberTop);
  return Finish(c.image(), Key::Magenta);
}

// Two rotor positions: the blades seen along the body and across it.
Image Rotor(const Art& a, bool along) {
  Canvas c(160, 16);
  // dithered blur disc
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 160; ++x) {
      float d = std::hypot((x - 80.f) / 78.f, (y - 8.f) / 6.f);
      // A checkerboard stands in for half transparency. Its phase flips between the two pictures,
      // so alternating them covers both halves of the disc.
      if (d < 1 && (x + y + (along ? 0 : 1)) % 2 == 0) c.image().at(x, y) = ToArgb(Hex(0x3A3458));
    }
  }
  // Blades reach from x 4 to 156 along the body, but only from 58 to 102 across it, as they are
  // seen foreshortened.
  float half = along ? 76.f : 22.f;
  c.Fill(Capsule(80 - half, 8, 80 + half, 8, 2.4f), a.ink);
  c.Fill(Capsule(80 - half, 8, 80 + half, 8, 1.3f), Hex(0xB8B0D8));
  c.Fill(Circle(80, 8, 4.5f), a.ink);
  c.Fill(Circle(80, 8, 3), a.amberTop);
  return Finish(c.image(), Key::Magenta);
}

Image Farewell(const Art& a) {
  Canvas c(320, 80);
  DialogPanel(c, a, 0, 0, 320, 80);
  TitleText(c, a, "SEE YOU SOON!", CentredX(a, "SEE YOU SOON!", 158, 3), 26, 3);
  return Finish(c.image(), Key::Magenta);
}

Image ScreenFrame(const Art& a) {
  Canvas c(640, 480);
  Sdf outer = RoundRect(0, 0, 640, 480, 0), inner = RoundRect(8, 8, 624, 464, 10);
  // Only the 8-pixel border is filled; the middle is left unpainted for the colour key.
  c.Fill(Subtract(outer, inner), LinearV(Shade(a.panel, 1.2f), Shade(a.panel, 0.6f), 0, 480));
  c.Fill(Ring(inner, 1.2f), a.ink);
  c.Fill(Ring(RoundRect(2, 2, 636, 476, 2), 0.6f), Col{a.rim.r, a.rim.g, a.rim.b, 0.6f});
  return Finish(c.image(), Key::Magenta);
}

}  // namespace

// The key given to each Picture call matches the one its drawing function passed to Finish; change
// both together.
void DrawHelpAndEndingPictures(AssetWriter& out, const Art& a) {
  const struct {
    const char* name;
    uint32_t rgb;
  } fonts[] = {{"help_symbols_green", 0x7CF08A}, {"help_symbols_red", 0xFF6A6A}, {"help_symbols_cyan", 0x5AE6F0},
               {"help_symbols_yellow", 0xFFE06A}, {"help_symbols_white", 0xF4F0FF}};
  // The five sheets share one layout and differ only in colour, so a character has the same cell
  // in each.
  for (const auto& f : fonts) out.Picture(f.name, HelpFont(a, Hex(f.rgb)), Key::Magenta, 8, 16, {"pack_help"});
  out.Picture("fon_out", FonOut(a), Key::Opaque, 0, 0, {"pack_help"});
  out.Picture("help_top", Bar(a, 32, true, "ZUMBRIX - HOW TO PLAY", "UP, DOWN, PAGE UP, PAGE DOWN: SCROLL"), Key::Magenta,
              0, 0, {"pack_help"});
  out.Picture("help_bottom", Bar(a, 32, false, "ESC: BACK TO THE MENU", ""), Key::Magenta, 0, 0, {"pack_help"});
  out.Picture("congr_fon", Finish(EndingBackdrop(a).image(), Key::Opaque), Key::Opaque, 0, 0, {"pack_congratulations"});
  out.Picture("vertolet", Helicopter(a), Key::Magenta, 0, 0, {"pack_congratulations"});
  out.Picture("vint2", Rotor(a, true), Key::Magenta, 0, 0, {"pack_congratulations"});
  out.Picture("vint3", Rotor(a, false), Key::Magenta, 0, 0, {"pack_congratulations"});
  out.Picture("exit", Farewell(a), Key::Magenta, 0, 0, {"pack_goodby"});
  out.Picture("screen_ramka", ScreenFrame(a), Key::Magenta, 0, 0, {"pack_goodby"});
}

}  // namespace zmx::gen
