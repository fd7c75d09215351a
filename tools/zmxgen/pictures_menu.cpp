// The main menu and its pages, the password entry, the control set-up, the
// glyph sheets they share, and the dim grid drawn behind dialogs.
#include <cmath>
#include <string>

#include "assets.h"
#include "style.h"

namespace zmx::gen {

namespace {

constexpr float kPi = 3.14159265f;

// Item rows of every menu page are centred 36 pixels apart from y 248.
int ItemY(int item, int pitch = 36) { return 248 + pitch * (item - 1); }

// The top page lists seven items, closer together than the other pages' so
// that all fit in the item panel (the game's pointer uses the same pitch).
constexpr int kTopPagePitch = 32;

// The night sky, the title, the fortress wall with its flag poles, the floor
// and the item panel: everything of the menu screens that never changes. The
// options page, with seven rows 36 pixels apart, has a taller panel.
Canvas MenuBackdrop(const Art& a, float panelHeight = 246) {
  Canvas c(640, 480, Hex(0x000000));
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      float t = float(y) / 480.f;
      Col sky = Mix(Hex(0x070616), Hex(0x2B1655), std::min(1.f, t * 1.5f));
      float n = Fbm(x / 90.f, y / 60.f, 7, 5);
      float m = Fbm(x / 140.f + 3, y / 110.f, 19, 4);
      sky = Mix(sky, Hex(0x5B2E8E), std::max(0.f, n - 0.5f) * 0.9f);
      sky = Mix(sky, Hex(0x1D6F7A), std::max(0.f, m - 0.58f) * 0.8f);
      uint32_t h = Hash(uint32_t(x), uint32_t(y), 99);
      if ((h & 1023) < 3 && y < 330) sky = Mix(sky, a.white, 0.35f + float((h >> 10) & 63) / 100.f);
      c.image().at(x, y) = ToArgb(sky);
    }
  }
  // A few bright stars with a soft cross.
  for (int i = 0; i < 14; ++i) {
    float sx = float(Hash(i, 1, 5) % 640), sy = float(Hash(i, 2, 5) % 200);
    c.Fill(Circle(sx, sy, 1.2f), Col{1, 1, 1, 0.9f});
    c.Fill(Capsule(sx - 4, sy, sx + 4, sy, 0.35f), Col{0.8f, 0.85f, 1, 0.5f});
    c.Fill(Capsule(sx, sy - 4, sx, sy + 4, 0.35f), Col{0.8f, 0.85f, 1, 0.5f});
  }
  // Floor: a maze grid in perspective below the horizon.
  const float horizon = 196;
  for (int y = int(horizon); y < 480; ++y) {
    float depth = (float(y) - horizon + 8) / (480 - horizon + 8);
    for (int x = 0; x < 640; ++x) {
      float wx = (float(x) - 320) / depth / 64.f, wz = 1.f / depth * 4.f;
      float gx = std::fabs(wx - std::round(wx)), gz = std::fabs(wz - std::round(wz));
      float line = std::max(0.f, 1 - std::min(gx, gz) * 26 * depth);
      Col base = Mix(Hex(0x130E2C), Hex(0x231A4A), depth);
      base = Mix(base, a.teal, line * 0.35f * depth);
      c.image().at(x, y) = ToArgb(base);
    }
  }
  c.Grain(0, int(horizon), 640, 480 - int(horizon), 0.03f, 31, 3);
  // Title.
  const int ts = 10;
  std::string title = "ZUMBRIX";
  int tx = CentredX(a, title, 320, ts);
  c.Glow(RoundRect(float(tx - 10), 24, float(a.font.Width(title, ts) + 20), 66, 20), Hex(0xFF9A3A, 0.35f), 18);
  TitleText(c, a, title, tx, 22, ts);
  // Fortress wall: bevelled maze blocks with battlements.
  for (int bx = 156; bx < 484; bx += 16) {
    bool merlon = ((bx - 156) / 16) % 2 == 0;
    for (int by = merlon ? 150 : 158; by < 196; by += 16) {
      int h = std::min(16, 196 - by);
      Col body = Mix(Hex(0x4A3F8A), Hex(0x342B6A), float(Hash(bx, by, 3) % 100) / 100.f);
      c.FillRect(bx, by, 16, h, a.ink);
      c.FillRect(bx + 1, by + 1, 14, h - 2, LinearV(Shade(body, 1.25f), Shade(body, 0.8f), float(by), float(by + h)));
      c.FillRect(bx + 1, by + 1, 14, 1, Shade(body, 1.5f));
    }
  }
  c.Grain(156, 150, 328, 46, 0.05f, 41, 2);
  // Flag poles under the four flags (the flags are sprites centred on their
  // positions, 32 x 24 each, with the cloth starting 3 pixels from the left).
  const int flagX[4] = {237, 308, 370, 441}, flagY[4] = {126, 128, 126, 129};
  for (int i = 0; i < 4; ++i) {
    float px = float(flagX[i] - 16) + 1.5f, top = float(flagY[i] - 12) - 3;
    c.Fill(Capsule(px, top, px, 152, 1.6f), a.ink);
    c.Fill(Capsule(px, top, px, 152, 0.8f), LinearH(Hex(0xE8E0FF), Hex(0x8A80B0), px - 1, px + 1));
    c.Fill(Circle(px, top - 1, 2.6f), a.ink);
    c.Fill(Circle(px, top - 1, 1.7f), a.amberTop);
  }
  // The item panel (none when its height is 0).
  if (panelHeight <= 0) return c;
  const float h = panelHeight, bottom = 214 + h - 2;
  c.Fill(RoundRect(124, 218, 400, h, 14), Col{0, 0, 0, 0.4f});
  c.Fill(RoundRect(120, 214, 400, h, 14), Col{a.ink.r, a.ink.g, a.ink.b, 0.9f});
  c.Fill(RoundRect(122, 216, 396, h - 4, 12), LinearV(Col{0.19f, 0.16f, 0.40f, 0.92f}, Col{0.10f, 0.08f, 0.24f, 0.92f}, 216, bottom));
  c.Fill(Ring(RoundRect(123.5f, 217.5f, 393, h - 7, 11), 0.6f), LinearV(a.rim, Col{a.rim.r, a.rim.g, a.rim.b, 0.1f}, 216, bottom));
  return c;
}

// An opaque piece of the backdrop with item labels on it, drawn at (x0, y0).
Image PagePicture(const Art& a, const Canvas& backdrop, int x0, int y0, int w, int h,
                  const std::vector<std::string>& labels, int labelX, int firstItem = 1, int pitch = 36) {
  Canvas c(w, h);
  c.Paste(backdrop.Crop(x0, y0, w, h), 0, 0);
  for (size_t i = 0; i < labels.size(); ++i) {
    if (labels[i].empty()) continue;
    LabelText(c, a, labels[i], labelX - x0, CapTop(ItemY(firstItem + int(i), pitch), 3) - y0, 3);
  }
  return Finish(c.image(), Key::Opaque);
}

void Glyph16x32(Canvas& c, const Art& a, int fx, int fy, char ch, Col col) {
  // Capitals 2 x 3 pixels a font pixel: 10 x 21, centred in the 32-pixel cell.
  c.Text(a.font, std::string(1, ch), fx + 3, fy + 6, 2, LinearV(Shade(col, 1.3f), Shade(col, 0.72f), 0, 20), a.ink, 1,
         Col{0, 0, 0, 0}, 0, 3);
}

// Arrows and the clear sign of the key captions, drawn as shapes.
void ShapeGlyph(Canvas& c, const Art& a, int fx, int fy, int which, Col col) {
  float cx = float(fx) + 8, cy = float(fy) + 20;
  std::vector<std::pair<float, float>> pts;
  auto rot = [&](float x, float y, int dir) -> std::pair<float, float> {
    switch (dir) {
      case 0: return {cx - x, cy + y};   // left
      case 1: return {cx + x, cy + y};   // right
      case 2: return {cx + y, cy - x};   // up
      default: return {cx + y, cy + x};  // down
    }
  };
  if (which <= 3) {
    for (auto [x, y] : std::vector<std::pair<float, float>>{{-6.5f, -2.5f}, {-0.5f, -2.5f}, {-0.5f, -6.8f}, {7, 0}, {-0.5f, 6.8f}, {-0.5f, 2.5f}, {-6.5f, 2.5f}}) {
      pts.push_back(rot(x, y, which));
    }
    Sdf s = Polygon(pts);
    c.Fill(Grow(s, 1.2f), a.ink);
    c.Fill(s, LinearV(Shade(col, 1.3f), Shade(col, 0.72f), cy - 8, cy + 8));
  } else {
    Sdf box = RoundRect(cx - 6.5f, cy - 6.5f, 13, 13, 2);
    c.Fill(Grow(box, 1.2f), a.ink);
    c.Fill(Subtract(box, RoundRect(cx - 4.5f, cy - 4.5f, 9, 9, 1)), col);
    c.Fill(Capsule(cx - 3, cy - 3, cx + 3, cy + 3, 0.9f), col);
    c.Fill(Capsule(cx - 3, cy + 3, cx + 3, cy - 3, 0.9f), col);
  }
}

Image PasswSymbols(const Art& a) {
  // 0-25 A-Z, 26-35 0-9, 36-49 the signs of the key captions, 50-53 arrows
  // (left, right, up, down), 54 clear, 55-60 spare signs. Glyphs from 50 on
  // sit 4 pixels lower in their cell, as the control screen lifts them by 4.
  const std::string signs = "[\\]';=,-./`*/";  // 36 to 48
  const std::string spare = "!?:+#@";          // 55 to 60
  Canvas c(256, 128);
  Col col = a.amberTop;
  for (int g = 0; g < 64; ++g) {
    int fx = (g % 16) * 16, fy = (g / 16) * 32;
    char ch = 0;
    if (g < 26) ch = char('A' + g);
    else if (g < 36) ch = char('0' + g - 26);
    else if (g < 49) ch = signs[size_t(g - 36)];
    if (ch) {
      Glyph16x32(c, a, fx, fy, ch, col);
    } else if (g == 49) {  // the keypad mark: a small square dot
      c.Fill(Grow(RoundRect(float(fx) + 5, float(fy) + 21, 5, 5, 1), 1.f), a.ink);
      c.Fill(RoundRect(float(fx) + 5, float(fy) + 21, 5, 5, 1), col);
    } else if (g >= 50 && g <= 54) {
      ShapeGlyph(c, a, fx, fy, g - 50, col);
    } else if (g >= 55 && g <= 60) {
      Glyph16x32(c, a, fx, fy + 4, spare[size_t(g - 55)], col);
    }
  }
  return Finish(c.image(), Key::Magenta);
}

Image GameOverPasswSymbols(const Art& a) {
  Canvas c(208, 48);
  for (int g = 0; g < 26; ++g) {
    int fx = (g % 13) * 16, fy = (g / 13) * 24;
    c.Text(a.font, std::string(1, char('A' + g)), fx + 3, fy + 3, 2,
           LinearV(Shade(a.teal, 1.4f), Shade(a.teal, 0.8f), 0, 12), a.ink, 1);
  }
  return Finish(c.image(), Key::Magenta);
}

Image Flag(const Art& a, int player) {
  Canvas c(128, 24);
  Col cloth = a.player[player];
  for (int f = 0; f < 4; ++f) {
    float phase = float(f) * kPi / 2;
    float ox = float(f * 32) + 3;
    auto wave = [&](float x) { return 2.2f * std::sin(phase + x * 0.33f) * (x / 26.f); };
    std::vector<std::pair<float, float>> pts;
    for (int x = 0; x <= 26; x += 2) pts.push_back({ox + float(x), 3 + wave(float(x))});
    for (int x = 26; x >= 0; x -= 2) pts.push_back({ox + float(x), 19 + wave(float(x))});
    Sdf s = Polygon(pts);
    c.Fill(Grow(s, 1.f), a.ink);
    c.Fill(s, [&](float x, float y) {
      float lx = x - ox;
      float shade = 0.85f + 0.25f * std::cos(phase + lx * 0.33f);
      Col base = (y - wave(lx) > 9 && y - wave(lx) < 13) ? Shade(cloth, 0.6f) : cloth;
      return Shade(base, shade);
    });
    // Emblem: a small bomb-like disc.
    float ex = ox + 12, ey = 11 + wave(12);
    c.Fill(Circle(ex, ey, 3.6f), a.ink);
    c.Fill(Circle(ex, ey, 2.6f), a.white);
  }
  return Finish(c.image(), Key::Magenta);
}

Image MenuPointer(const Art& a) {
  Canvas c(32, 32);
  Sdf arrow = Polygon({{3, 11}, {15, 11}, {15, 5}, {29, 16}, {15, 27}, {15, 21}, {3, 21}});
  c.Glow(arrow, Hex(0xFFB040, 0.5f), 4);
  c.Fill(Grow(arrow, 1.5f), a.ink);
  c.Fill(arrow, LinearV(a.amberTop, a.amberBottom, 7, 26));
  c.Fill(Polygon({{5, 12.5f}, {16, 12.5f}, {16, 8}, {24, 14.5f}, {5, 14.5f}}), Col{1, 1, 1, 0.45f});
  return Finish(c.image(), Key::Magenta);
}

// A volume meter of 16 segments; frame v lights v of them.
Image VolumeBar(const Art& a, Col lit) {
  Canvas c(112, 32 * 17);
  for (int v = 0; v <= 16; ++v) {
    float y0 = float(v * 32);
    c.Fill(RoundRect(1, y0 + 7, 110, 18, 5), a.ink);
    c.Fill(RoundRect(2, y0 + 8, 108, 16, 4), Hex(0x0B0920));
    for (int s = 0; s < 16; ++s) {
      float x = 5 + float(s) * 6.4f;
      float h = 4 + float(s) * 0.55f;
      bool on = s < v;
      Col col = on ? Mix(lit, a.amberTop, float(s) / 30.f) : Hex(0x2E2A52);
      c.Fill(RoundRect(x, y0 + 22 - h, 4.6f, h, 1), LinearV(Shade(col, 1.3f), Shade(col, 0.8f), y0 + 22 - h, y0 + 22));
    }
  }
  return Finish(c.image(), Key::Magenta);
}

Image TextStrip(const Art& a, const std::string& s, int w, int h, int scale, Col col) {
  Canvas c(w, h);
  ColourText(c, a, s, (w - a.font.Width(s, scale)) / 2, (h - 7 * scale) / 2, scale, col, 1);
  return Finish(c.image(), Key::Magenta);
}

Image KeyError(const Art& a) {
  Canvas c(304, 112);
  c.Fill(RoundRect(3, 4, 301, 108, 9), Col{0, 0, 0, 0.45f});
  c.Panel(0, 0, 301, 108, 8, Hex(0x5A1E3A), Hex(0xFF9AA8), a.ink);
  auto centre = [&](const std::string& s, int y, int scale, Col col) {
    ColourText(c, a, s, CentredX(a, s, 150, scale), y, scale, col);
  };
  centre("KEY MISSING", 11, 3, a.amberTop);
  centre("A PLAYER NEEDS A KEY", 46, 2, a.white);
  centre("FOR EVERY CONTROL.", 64, 2, a.white);
  centre("PRESS ESC, THEN SET THE KEYS IN OPTIONS", 88, 1, a.lavender);
  return Finish(c.image(), Key::Magenta);
}

Image PasswordBox(const Art& a) {
  // Letters go at screen x 270 + 20 (i - 1), y 251 (box at 158, 240).
  Canvas c(336, 64);
  DialogPanel(c, a, 0, 0, 324, 56);
  TitleText(c, a, "CODE", 12, 17, 3);
  c.Fill(RoundRect(106, 7, 208, 40, 6), a.ink);
  c.Fill(RoundRect(108, 9, 204, 36, 5), LinearV(Hex(0x07061A), Hex(0x1A1540), 9, 45));
  for (int i = 0; i < 10; ++i) c.FillRect(113 + 20 * i, 40, 12, 2, Col{a.lavender.r, a.lavender.g, a.lavender.b, 0.35f});
  return Finish(c.image(), Key::Magenta);
}

// Under the code box after a code was refused (drawn at 158, 300).
Image PasswordRefused(const Art& a) {
  Canvas c(324, 44);
  c.Fill(RoundRect(3, 4, 321, 40, 9), Col{0, 0, 0, 0.45f});
  c.Panel(0, 0, 321, 40, 8, Hex(0x5A1E3A), Hex(0xFF9AA8), a.ink);
  const std::string s = "NOT A VALID PASSWORD";
  ColourText(c, a, s, CentredX(a, s, 160, 2), 12, 2, a.white);
  return Finish(c.image(), Key::Magenta);
}

Image Cursor8x32(const Art& a) {
  Canvas c(8, 32);
  c.Fill(RoundRect(1.5f, 7, 5, 22, 1.5f), a.ink);
  c.Fill(RoundRect(2.5f, 8, 3, 20, 1), LinearV(a.amberTop, a.amberBottom, 8, 28));
  return Finish(c.image(), Key::Magenta);
}

// Columns of the control table are centred at 110 p + 74, rows at 37 a + 126.
Image DefControls(const Art& a) {
  const int ox = 61, oy = 100;
  Canvas c(528, 304);
  DialogPanel(c, a, 0, 0, 520, 300);
  // The labels stand in the 64 pixels left of the first key column: one
  // pixel wide and two high per font pixel, so that "DETONATE" fits.
  const char* rows[6] = {"UP", "DOWN", "LEFT", "RIGHT", "BOMB", "DETONATE"};
  for (int r = 1; r <= 6; ++r) {
    int cy = 37 * r + 126 - oy;
    c.FillRect(8, cy - 17, 504, 34, Col{1, 1, 1, r % 2 ? 0.04f : 0.0f});
    c.Text(a.font, rows[r - 1], 10, CapTop(cy, 2), 1, LinearV(a.white, a.lavender, 0, float(a.font.cellH) * 1.5f), a.ink,
           1, Col{0, 0, 0, 0.5f}, 1, 2);
    for (int p = 1; p <= 4; ++p) {
      int cx = 110 * p + 74 - ox;
      c.Fill(RoundRect(float(cx - 48), float(cy - 15), 96, 30, 5), Col{0, 0, 0, 0.35f});
    }
  }
  std::string hint = "ARROWS CHOOSE   ENTER SETS A KEY   ESC SAVES";
  ColourText(c, a, hint, CentredX(a, hint, 260, 1), 278, 1, a.lavender);
  return Finish(c.image(), Key::Magenta);
}

Image KeybCursor(const Art& a) {
  Canvas c(192, 48);
  for (int f = 0; f < 2; ++f) {
    float x = float(f * 96);
    Col col = f == 0 ? a.amberTop : Shade(a.amberBottom, 0.7f);
    c.Fill(Ring(RoundRect(x + 2, 6, 92, 38, 7), 2.4f), a.ink);
    c.Fill(Ring(RoundRect(x + 2, 6, 92, 38, 7), 1.3f), col);
  }
  return Finish(c.image(), Key::Magenta);
}

// Player headers over the control table; the chosen column is lit.
Image Hat(const Art& a, int chosen) {
  Canvas c(480, 32);
  for (int p = 1; p <= 4; ++p) {
    int cx = 110 * p + 74 - 82;
    std::string s = "PLAYER " + std::to_string(p);
    if (p == chosen) {
      c.Fill(RoundRect(float(cx - 50), 4, 100, 24, 6), a.ink);
      c.Fill(RoundRect(float(cx - 49), 5, 98, 22, 5), LinearV(Shade(a.player[p], 0.9f), Shade(a.player[p], 0.45f), 5, 27));
      LabelText(c, a, s, CentredX(a, s, cx, 2), 9, 2);
    } else {
      ColourText(c, a, s, CentredX(a, s, cx, 2), 9, 2, Shade(a.lavender, 0.6f));
    }
  }
  return Finish(c.image(), Key::Magenta);
}

Image Setka() {
  Canvas c(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      if ((x + y) % 2 == 0) c.image().at(x, y) = ToArgb(Hex(0x07051A));
    }
  }
  return Finish(c.image(), Key::Magenta);
}

Image Setka3d() {
  Canvas c(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      float d = std::hypot(float(x) - 31.5f, float(y) - 31.5f) / 45.f;
      c.image().at(x, y) = ToArgb(Col{0.03f, 0.02f, 0.10f, 0.5f + 0.2f * d});
    }
  }
  Image img = c.image();
  img.hasAlpha = true;
  return img;
}

}  // namespace

void DrawMenuPictures(AssetWriter& out, const Art& a) {
  Canvas back = MenuBackdrop(a);
  const std::initializer_list<std::string> menuScreens = {"pack_menu", "pack_password", "pack_keyboard"};
  out.Picture("zast_mainmenu", Finish(back.image(), Key::Opaque), Key::Opaque, 0, 0, menuScreens);
  // The control set-up screen's backdrop: its table is taller than the
  // item panel and narrower below, so the panel would show under it.
  out.Picture("zast_setup", Finish(MenuBackdrop(a, 0).image(), Key::Opaque), Key::Opaque, 0, 0, {"pack_keyboard"});
  // The item list of each page (drawn opaque at (0, 192)) and the page
  // pictures drawn over it carry the same labels on the same backdrop, so
  // either one alone reads right.
  const std::vector<std::string> top = {"NEW GAME", "BATTLE", "OPTIONS", "PASSWORD", "HELP", "NETWORK GAME", "EXIT"};
  const std::vector<std::string> story = {"1 PLAYER", "2 PLAYERS", "3 PLAYERS", "4 PLAYERS", "SKILL", "BACK"};
  const std::vector<std::string> battle = {"2 PLAYERS", "3 PLAYERS", "4 PLAYERS", "VICTORIES", "BACK"};
  const std::vector<std::string> options = {"MUSIC", "SOUND", "CONTROLS", "3D VIEW", "FULL SCREEN", "MARKS", "BACK"};
  out.Picture("menu_items_main", PagePicture(a, back, 0, 192, 640, 288, top, 240, 1, kTopPagePitch), Key::Opaque, 0, 0,
              menuScreens);
  out.Picture("menu_items_story", PagePicture(a, back, 0, 192, 640, 288, story, 240), Key::Opaque, 0, 0, {"pack_menu"});
  out.Picture("menu_items_battle", PagePicture(a, back, 0, 192, 640, 288, battle, 240), Key::Opaque, 0, 0, {"pack_menu"});
  const Canvas optionsBack = MenuBackdrop(a, 263);
  out.Picture("menu_items_options", PagePicture(a, optionsBack, 0, 192, 640, 288, options, 168), Key::Opaque, 0, 0,
              {"pack_menu"});
  out.Picture("num_players", PagePicture(a, back, 213, 229, 240, 224, story, 240), Key::Opaque, 0, 0, {"pack_menu"});
  out.Picture("num_players_battle", PagePicture(a, back, 213, 229, 240, 224, battle, 240), Key::Opaque, 0, 0,
              {"pack_menu"});
  out.Picture("setup", PagePicture(a, optionsBack, 136, 207, 336, 273, options, 168), Key::Opaque, 0, 0, {"pack_menu"});
  for (int p = 1; p <= 4; ++p) {
    out.Picture("flag" + std::to_string(p), Flag(a, p), Key::Magenta, 32, 24, {"pack_menu", "pack_password"});
  }
  out.Picture("menu_pointer", MenuPointer(a), Key::Magenta, 0, 0, {"pack_static"});
  out.Picture("dvig1", VolumeBar(a, Hex(0xFF9A2E)), Key::Magenta, 112, 32, {"pack_menu"});
  out.Picture("dvig2", VolumeBar(a, a.teal), Key::Magenta, 112, 32, {"pack_menu"});
  out.Picture("note_for_3d", TextStrip(a, "TAKES EFFECT AFTER A RESTART", 352, 32, 2, a.teal), Key::Magenta, 0, 0,
              {"pack_menu"});
  out.Picture("keyb_error", KeyError(a), Key::Magenta, 0, 0, {"pack_menu"});
  out.Picture("passw_symbols", PasswSymbols(a), Key::Magenta, 16, 32, {"pack_static"});
  out.Picture("game_over_passw_symbols", GameOverPasswSymbols(a), Key::Magenta, 16, 24, {"pack_static"});
  out.Picture("password", PasswordBox(a), Key::Magenta, 0, 0, {"pack_password"});
  out.Picture("passw_refused", PasswordRefused(a), Key::Magenta, 0, 0, {"pack_password"});
  out.Picture("passw_cursor", Cursor8x32(a), Key::Magenta, 0, 0, {"pack_password", "pack_keyboard"});
  out.Picture("def_controls", DefControls(a), Key::Magenta, 0, 0, {"pack_keyboard"});
  out.Picture("keyb_cursor", KeybCursor(a), Key::Magenta, 96, 48, {"pack_keyboard"});
  for (int p = 1; p <= 4; ++p) out.Picture("hat" + std::to_string(p), Hat(a, p), Key::Magenta, 0, 0, {"pack_keyboard"});
  out.Picture("setka", Setka(), Key::Magenta, 0, 0, {"pack_static"});
  out.Picture("setka_3d", Setka3d(), Key::Magenta, 0, 0, {"pack_static"});
}

}  // namespace zmx::gen
