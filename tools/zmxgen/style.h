#pragma once
// The house style of the generated pictures: one palette, one pixel font,
// a handful of text and panel treatments used by every screen.
#include <string_view>

#include "canvas.h"

namespace zmx::gen {

struct Art {
  PixelFont font;
  // Palette: deep indigo panels with lavender rims, dark ink outlines, amber
  // titles, teal highlights, and one colour per player.
  Col ink = Hex(0x100C22);
  Col panel = Hex(0x2C2560);
  Col rim = Hex(0xB4A8FF);
  Col amberTop = Hex(0xFFE98A);
  Col amberBottom = Hex(0xFF8A1E);
  Col teal = Hex(0x46E8D6);
  Col tealDark = Hex(0x127A74);
  Col white = Hex(0xF7F3FF);
  Col lavender = Hex(0xC9BEFF);
  Col red = Hex(0xFF5263);
  Col player[5] = {Hex(0xFFFFFF), Hex(0x5AA8FF), Hex(0xFF5A5A), Hex(0x5AE07A), Hex(0xFFD24A)};
};

// Amber title text with a dark outline and a drop shadow.
inline int TitleText(Canvas& c, const Art& a, std::string_view s, int x, int y, int scale) {
  float h = float(a.font.cellH * scale);
  return c.Text(a.font, s, x, y, scale, LinearV(a.amberTop, a.amberBottom, 0, h * 0.75f), a.ink, std::max(1, scale / 2 + 1),
                Col{0, 0, 0, 0.55f}, std::max(1, scale / 2));
}
// Light menu text (white to lavender) with a dark outline.
inline int LabelText(Canvas& c, const Art& a, std::string_view s, int x, int y, int scale) {
  float h = float(a.font.cellH * scale);
  return c.Text(a.font, s, x, y, scale, LinearV(a.white, a.lavender, 0, h * 0.75f), a.ink, std::max(1, scale / 2),
                Col{0, 0, 0, 0.5f}, std::max(1, scale / 2));
}
inline int ColourText(Canvas& c, const Art& a, std::string_view s, int x, int y, int scale, Col col, int outline = 1) {
  float h = float(a.font.cellH * scale);
  return c.Text(a.font, s, x, y, scale, LinearV(Shade(col, 1.35f), Shade(col, 0.8f), 0, h * 0.75f), a.ink, outline);
}
// Text centred on x, with its capitals (7 font rows) centred on cy.
inline int CentredX(const Art& a, std::string_view s, int cx, int scale) { return cx - a.font.Width(s, scale) / 2; }
inline int CapTop(int cy, int scale) { return cy - (7 * scale) / 2; }

// The standard dialog panel.
inline void DialogPanel(Canvas& c, const Art& a, float x, float y, float w, float h) {
  c.Fill(RoundRect(x + 3, y + 4, w - 2, h - 2, 9), Col{0, 0, 0, 0.45f});
  c.Panel(x, y, w - 3, h - 3, 8, a.panel, a.rim, a.ink);
}

}  // namespace zmx::gen
