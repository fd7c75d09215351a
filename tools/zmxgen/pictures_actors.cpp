// The players, their shadow and shield, bombs, the blast cross, the fire on a
// burning extra and the hint pointers.
#include <algorithm>
#include <cmath>
#include <string>

#include "assets.h"
#include "style.h"

namespace zmx::gen {

namespace {

constexpr float kPi = 3.14159265f;

const std::initializer_list<std::string> kStagePackList = {"pack_stage1", "pack_stage2", "pack_stage3", "pack_stage4",
                                                           "pack_stage5", "pack_stage6", "pack_stage7", "pack_stage8"};

enum class Dir { Up, Down, Left, Right };

// A frame strip: n frames of w x h side by side, each drawn on its own canvas.
template <typename F>
Image Strip(int n, int w, int h, F&& draw) {
  Canvas sheet(w * n, h);
  for (int f = 0; f < n; ++f) {
    Canvas c(w, h);
    draw(c, f);
    sheet.Paste(c.image(), w * f, 0);
  }
  return Finish(sheet.image(), Key::Magenta);
}

// ---- players --------------------------------------------------------------

struct Pose {
  Dir dir = Dir::Down;
  float phase = 0;  // walking cycle, 0 to 1
  float dy = 0;     // the whole figure lowered by this much
  float squash = 1; // height factor of the figure (dying)
  bool charred = false;
  bool fireproof = false;
};

// The figure of player p: a little diver in a round helmet with a visor (as on
// the panels' faces), in the player's colour. In its 64 x 64 frame the
// figure stands on the cell whose centre is at (26, 30); its feet reach row 45
// and its shoulders end above row 36, so the top 36 rows read on their own.
void DrawFigure(Canvas& c, const Art& a, int p, const Pose& s) {
  const float cx = 26;
  const float base = 45 + s.dy;  // feet
  auto Y = [&](float v) { return base - (45 - v) * s.squash; };
  Col col = s.charred ? Hex(0x3A3440) : a.player[p];
  Col dark = Shade(col, 0.55f), light = Shade(col, 1.35f);
  Col suit = s.charred ? Hex(0x2A2630) : Hex(0xE8E6F0);
  const float sw = std::sin(s.phase * 2 * kPi);
  const bool side = s.dir == Dir::Left || s.dir == Dir::Right;
  const float facing = s.dir == Dir::Left ? -1.f : 1.f;

  // legs and boots
  for (int k = 0; k < 2; ++k) {
    float sgn = k ? 1.f : -1.f;
    float lx, lift, fwd;
    if (side) {
      lx = cx + sgn * 1.5f;
      fwd = sgn * sw * 4.f;
      lift = std::max(0.f, sgn * std::cos(s.phase * 2 * kPi)) * 1.5f;
      lx += fwd * facing;
    } else {
      lx = cx + sgn * 4.5f;
      lift = std::max(0.f, sgn * sw) * 3.f;
    }
    c.Fill(Capsule(lx, Y(37), lx, Y(42) - lift, 3.2f), a.ink);
    c.Fill(Capsule(lx, Y(37), lx, Y(42) - lift, 2.2f), suit);
    Sdf boot = side ? RoundRect(lx - 3 + facing * 1.f, Y(41.5f) - lift, 6, 3.5f * s.squash + 0.5f, 1.5f)
                    : RoundRect(lx - 3, Y(41.5f) - lift, 6, 3.5f * s.squash + 0.5f, 1.5f);
    c.Fill(Grow(boot, 1.f), a.ink);
    c.Fill(boot, dark);
  }
  // arms (behind the body when seen from the side, the far one)
  auto arm = [&](float sx, float swing) {
    float ex = sx + (side ? swing * facing : 0.f), ey = Y(34) - (side ? 0.f : std::fabs(swing) * 0.5f);
    c.Fill(Capsule(sx, Y(28.5f), ex, ey, 2.9f), a.ink);
    c.Fill(Capsule(sx, Y(28.5f), ex, ey, 1.9f), suit);
    c.Fill(Circle(ex, ey + 0.5f, 2.4f), a.ink);
    c.Fill(Circle(ex, ey + 0.5f, 1.6f), col);
  };
  if (side) arm(cx - facing * 1.f, -sw * 4.f);
  // body: a suit with a coloured vest and belt
  Sdf body = RoundRect(cx - 7, Y(26), 14, 13 * s.squash, 5 * s.squash);
  c.Fill(Grow(body, 1.2f), a.ink);
  c.Fill(body, LinearH(suit, Shade(suit, 0.72f), cx - 7, cx + 7));
  c.Fill(RoundRect(cx - 6, Y(27), 12, 7 * s.squash, 3 * s.squash), LinearV(light, col, Y(27), Y(34)));
  c.FillRect(int(cx) - 7, int(Y(35)), 14, 2, a.ink);
  if (!side) {
    c.Fill(Circle(cx, Y(36), 1.3f), a.amberTop);
    arm(cx - 8, sw * 2.f);
    arm(cx + 8, -sw * 2.f);
  } else {
    arm(cx + facing * 1.f, sw * 4.f);
  }
  // the helmet
  const float hx = cx + (side ? facing * 1.f : 0.f), hy = Y(16) + (std::fabs(sw) * 0.8f);
  const float r = 10.5f;
  c.Fill(Capsule(hx - 2 * facing * (side ? 1.f : 0.f), hy - r + 1, hx + 4 * (side ? -facing : 1.f), hy - r - 4, 1.3f), a.ink);
  float tipx = hx + 4 * (side ? -facing : 1.f), tipy = hy - r - 4;
  c.Fill(Circle(tipx, tipy, 2.6f), a.ink);
  c.Fill(Circle(tipx, tipy, 1.7f), s.charred ? Hex(0x555055) : a.amberTop);
  Sdf head = Circle(hx, hy, r);
  c.Fill(Grow(head, 1.3f), a.ink);
  c.Fill(head, Radial(light, dark, hx - 4, hy - 5, r * 1.5f));
  if (s.dir == Dir::Down) {
    Sdf visor = RoundRect(hx - 7, hy - 2, 14, 8, 3.5f);
    c.Fill(Grow(visor, 1.f), a.ink);
    c.Fill(visor, LinearV(Hex(0x2A2F4A), Hex(0x0A0C18), hy - 2, hy + 6));
    if (s.charred) {
      for (float ex : {hx - 3.5f, hx + 3.5f}) {
        c.Fill(Capsule(ex - 1.5f, hy, ex + 1.5f, hy + 3, 0.5f), a.white);
        c.Fill(Capsule(ex + 1.5f, hy, ex - 1.5f, hy + 3, 0.5f), a.white);
      }
    } else {
      c.Fill(RoundRect(hx - 4.5f, hy, 2.5f, 3.5f, 1), a.white);
      c.Fill(RoundRect(hx + 2, hy, 2.5f, 3.5f, 1), a.white);
    }
  } else if (side) {
    Sdf visor = RoundRect(hx + facing * 3.5f - 4.5f, hy - 2, 9, 8, 3.5f);
    c.Fill(Grow(visor, 1.f), a.ink);
    c.Fill(visor, LinearV(Hex(0x2A2F4A), Hex(0x0A0C18), hy - 2, hy + 6));
    c.Fill(RoundRect(hx + facing * 5.f - 1.2f, hy, 2.5f, 3.5f, 1), a.white);
  } else {
    // the back: an air tank strap and a vent
    c.Fill(RoundRect(hx - 5, hy + 1, 10, 4, 2), dark);
    for (int k = -1; k <= 1; ++k) c.FillRect(int(hx) + 3 * k - 1, int(hy) + 2, 2, 2, a.ink);
  }
  if (!s.charred) c.Fill(Capsule(hx - 6, hy - 5, hx - 2.5f, hy - 7.5f, 1.2f), Col{1, 1, 1, 0.6f});
}

void DrawPlayer(Canvas& c, const Art& a, int p, const Pose& s) {
  if (s.fireproof) {
    // fireproof: a cool blue glow around the figure, and the suit's sheen
    Canvas fig(64, 64);
    DrawFigure(fig, a, p, s);
    const Image& img = fig.image();
    Sdf shape = [&img](float x, float y) {
      int xi = int(x), yi = int(y);
      if (xi < 0 || yi < 0 || xi >= img.width || yi >= img.height) return 1.f;
      return tools::ChA(img.at(xi, yi)) > 100 ? -1.f : 1.f;
    };
    c.Glow(shape, Col{0.35f, 0.85f, 1.f, 1.f}, 6);
    c.Fill(Grow(shape, 0.5f), Hex(0xBFF4FF));
    c.Paste(img, 0, 0);
  } else {
    DrawFigure(c, a, p, s);
  }
}

Image PlayerWalk(const Art& a, int p, Dir d, bool fireproof) {
  return Strip(4, 64, 64, [&](Canvas& c, int f) {
    Pose s;
    s.dir = d;
    s.phase = float(f) / 4.f;
    s.fireproof = fireproof;
    DrawPlayer(c, a, p, s);
  });
}

Image PlayerDead(const Art& a, int p, bool fireproof) {
  return Strip(4, 64, 64, [&](Canvas& c, int f) {
    Pose s;
    s.fireproof = fireproof && f == 0;
    if (f == 0) {  // struck: a white flash around the figure
      c.Fill(Circle(26, 28, 20), Col{1, 0.95f, 0.7f, 0.9f});
      DrawPlayer(c, a, p, s);
    } else if (f == 1) {
      s.charred = true;
      DrawFigure(c, a, p, s);
      c.Fill(Circle(22, 12, 3), Col{0.4f, 0.4f, 0.45f, 0.8f});
    } else if (f == 2) {
      s.charred = true;
      s.squash = 0.6f;
      DrawFigure(c, a, p, s);
      for (int k = 0; k < 4; ++k) c.Fill(Circle(16 + 7 * float(k), 22 - 3 * float(k % 2), 4.5f), Col{0.45f, 0.42f, 0.5f, 0.85f});
    } else {
      // a puff of smoke and the helmet left on the ground
      for (int k = 0; k < 5; ++k) c.Fill(Circle(14 + 6 * float(k), 16 + 4 * float(k % 2), 5.5f), Col{0.55f, 0.52f, 0.6f, 0.7f});
      c.Fill(Ellipse(26, 42, 12, 3.5f), Col{0.1f, 0.1f, 0.12f, 0.9f});
      Sdf helm = Circle(26, 39, 6);
      c.Fill(Grow(helm, 1), a.ink);
      c.Fill(helm, Hex(0x3A3440));
    }
  });
}

Image PlayerOut(const Art& a, int p, bool fireproof) {
  // sinking into the exit: the figure goes down behind the hole's rim
  return Strip(6, 64, 64, [&](Canvas& c, int f) {
    Canvas fig(64, 64);
    Pose s;
    s.dy = float(f) * 7.f;
    s.fireproof = fireproof;
    s.phase = float(f % 2) * 0.25f;
    DrawPlayer(fig, a, p, s);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        if (y > 44) continue;  // below the rim of the hole
        Col col = FromArgb(fig.image().at(x, y));
        col = Mix(col, Col{0.7f, 1.f, 0.95f, col.a}, float(f) * 0.1f);
        c.Blend(x, y, col);
      }
    }
    for (int k = 0; k < 3; ++k) {
      float ang = float(k) * 2.1f + float(f) * 0.9f;
      c.Fill(Circle(26 + 13 * std::cos(ang), 36 - float(f) * 3 + 4 * std::sin(ang), 1.4f), Hex(0xFFF6C0));
    }
  });
}

Image PlayerShadow() {
  Canvas c(28, 12);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 28; ++x) {
      float u = (x + .5f - 14) / 11.f, v = (y + .5f - 6) / 4.5f;
      if (u * u + v * v <= 1 && (x + y) % 2 == 0) c.Blend(x, y, Hex(0x0A0814));
    }
  }
  return Finish(c.image(), Key::Magenta);
}

// The shield around a player or a boss: a bubble ring with sparks running
// round; the warning state is red and hot. Its centre sits at (50, 54) of
// the 128 x 128 frame, where the figure stands in the shield's box.
Image Pole(const Art& a, bool warning) {
  return Strip(4, 128, 128, [&](Canvas& c, int f) {
    Col ring = warning ? Hex(0xFF5A3A) : a.teal, inner = warning ? Hex(0xFFD060) : Hex(0xC8FFF8);
    const float cx = 50, cy = 54;
    float r = 27 + (f % 2 ? 1.f : 0.f);
    c.Fill(Ring(Circle(cx, cy, r), 2.2f), ring);
    c.Fill(Ring(Circle(cx, cy, r - 2.6f), 0.6f), inner);
    for (int k = 0; k < 6; ++k) {
      float ang = float(k) * kPi / 3 + float(f) * kPi / 12;
      float px = cx + r * std::cos(ang), py = cy + r * std::sin(ang);
      c.Fill(Polygon({{px - 4, py}, {px, py - 1.2f}, {px + 4, py}, {px, py + 1.2f}}), a.white);
      c.Fill(Polygon({{px, py - 4}, {px + 1.2f, py}, {px, py + 4}, {px - 1.2f, py}}), a.white);
    }
    c.Fill(Capsule(cx - 17, cy - 14, cx - 9, cy - 21, 1.4f), inner);
  });
}

// ---- bombs and fire -------------------------------------------------------

// The bomb, 32 x 48: a round bomb resting on the lower 32 rows (its cell),
// the fuse burning down with a spark above; it swells a little in time.
Image BombSheet(const Art& a) {
  return Strip(4, 32, 48, [&](Canvas& c, int f) {
    float pulse = (f % 2) ? 0.8f : 0.f, cx = 15.5f, cy = 31.5f, r = 11.f + pulse;
    c.Fill(Capsule(cx + 5, cy - 10, cx + 9, cy - 17, 1.6f), a.ink);
    c.Fill(Capsule(cx + 5, cy - 10, cx + 9, cy - 17, 0.8f), Hex(0xD8C8A0));
    c.Fill(RoundRect(cx + 1.5f, cy - r - 2.5f, 7, 5, 1), a.ink);
    c.Fill(RoundRect(cx + 2.5f, cy - r - 1.5f, 5, 3, 0.5f), Hex(0x8088A0));
    c.Fill(Circle(cx, cy, r + 1.2f), a.ink);
    c.Fill(Circle(cx, cy, r), Radial(Hex(0x7E86BC), Hex(0x1E2240), cx - 4, cy - 4, r * 1.5f));
    // a cool rim light on the lower right, so the bomb stands out of dark floors
    const Sdf rim = Ring(Circle(cx, cy, r - 1.1f), 0.8f), lowerRight = Circle(cx + 6, cy + 6, r);
    c.Fill([=](float x, float y) { return std::max(rim(x, y), lowerRight(x, y)); }, Hex(0xA8B4F0, 0.85f));
    c.Fill(Ellipse(cx - 4, cy - 5, 3.2f, 2.2f), Col{1, 1, 1, 0.75f});
    c.Fill(Ring(Circle(cx, cy, r - 3), 0.4f), Col{1, 0.4f, 0.4f, 0.25f + 0.3f * pulse});
    // spark
    float sx = cx + 9.5f, sy = cy - 18.f;
    c.Glow(Circle(sx, sy, 2.5f), Hex(0xFFB030, 0.9f), 4);
    for (int k = 0; k < 4; ++k) {
      float ang = float(k) * kPi / 2 + float(f) * 0.4f;
      c.Fill(Capsule(sx, sy, sx + 4.5f * std::cos(ang), sy + 4.5f * std::sin(ang), 0.7f), Hex(0xFFF0A0));
    }
    c.Fill(Circle(sx, sy, 1.8f), Hex(0xFFFFFF));
  });
}

// Shadows under bombs and enemies, 32 x 9, shrinking while an enemy dies.
Image GroundShadow(float scale) {
  Canvas c(32, 9);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 32; ++x) {
      float u = (x + .5f - 16) / (12.f * scale), v = (y + .5f - 3.5f) / (3.5f * scale);
      if (u * u + v * v <= 1 && (x + y) % 2 == 0) c.Blend(x, y, Hex(0x0A0814));
    }
  }
  return Finish(c.image(), Key::Magenta);
}

// Fire colours from the core outwards.
Col FireColour(float t) {
  if (t > 0.75f) return Mix(Hex(0xFFF6C8), Hex(0xFFFFFF), (t - 0.75f) * 4);
  if (t > 0.45f) return Mix(Hex(0xFFC830), Hex(0xFFF6C8), (t - 0.45f) / 0.3f);
  if (t > 0.2f) return Mix(Hex(0xFF6A18), Hex(0xFFC830), (t - 0.2f) / 0.25f);
  return Mix(Hex(0xB0201A), Hex(0xFF6A18), t / 0.2f);
}

// One blast cell. The cross is an arm band of half-width w through the cell
// centre along each direction that the piece reaches out to: the middle
// pieces run edge to edge, the tips end in a rounded point, the centre has
// all four stubs, so neighbouring cells meet at the same width.
enum class Blast { Centre, Up, Down, Left, Right, UpMid, DownMid, LeftMid, RightMid };
Image BlastPiece(Blast kind) {
  static const float kWidth[6] = {9, 13, 14, 12.5f, 9, 5};
  return Strip(6, 32, 32, [&](Canvas& c, int f) {
    float w = kWidth[f];
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        float px = x + .5f - 16, py = y + .5f - 16;  // from the cell centre
        auto along = [&](float u, float v, bool mid, bool towardPlus) {
          // distance from a band along u; the tip ends before the far edge
          float d = std::fabs(v);
          if (!mid) {
            float end = 16 - 3.f;
            float uu = towardPlus ? u : -u;  // reaching back toward the bomb
            if (uu > 16) return 1e9f;
            if (-uu > end - w * 0.3f) {
              float over = -uu - (end - w * 0.3f);
              d = std::hypot(d, over * 1.6f);
            }
          }
          return d;
        };
        float d = 1e9f;
        switch (kind) {
          case Blast::Centre:
            d = std::min(std::hypot(px, py) - 2.f, std::min(std::fabs(px), std::fabs(py)));
            break;
          case Blast::Up: d = along(py, px, false, true); break;     // reaches down to the bomb
          case Blast::Down: d = along(py, px, false, false); break;
          case Blast::Left: d = along(px, py, false, true); break;
          case Blast::Right: d = along(px, py, false, false); break;
          case Blast::UpMid:
          case Blast::DownMid: d = std::fabs(px); break;
          case Blast::LeftMid:
          case Blast::RightMid: d = std::fabs(py); break;
        }
        bool vertical = kind == Blast::Up || kind == Blast::Down || kind == Blast::UpMid || kind == Blast::DownMid;
        float lu = vertical ? py : px, lv = vertical ? px : py;
        float n = Noise((lu + 64) / 5.f + float(f) * 1.7f, lv / 5.f, 77u) * 2.5f - 1.25f;
        if (kind == Blast::Centre) n = Noise(px / 5.f + float(f), py / 5.f, 78u) * 2.5f - 1.25f;
        float t = 1.f - (d + n) / w;
        if (t <= 0) continue;
        float fade = f >= 4 ? 0.8f : 1.f;
        c.Blend(x, y, FireColour(std::min(1.f, t * 1.15f) * fade), std::clamp(t * w, 0.f, 1.f));
      }
    }
  });
}

// The fire on a burning extra: flickering tongues, looping.
Image ExtraFire() {
  return Strip(4, 32, 32, [&](Canvas& c, int f) {
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        float px = x + .5f - 16, py = y + .5f;
        float h = 28.f * (0.55f + 0.45f * Noise(px / 4.f + float(f) * 2.3f, 0.5f, 91u));
        float width = 12.f * std::sqrt(std::max(0.f, (py - (30 - h)) / h));
        float n = Noise(px / 3.f, py / 4.f + float(f) * 1.9f, 92u) * 3.f - 1.5f;
        float t = 1.f - (std::fabs(px) + n) / std::max(0.5f, width);
        if (py > 30 || t <= 0) continue;
        t *= std::clamp((py - (30 - h)) / 8.f, 0.f, 1.f);
        c.Blend(x, y, FireColour(std::min(1.f, t * 1.1f)), std::clamp(t * 6, 0.f, 1.f));
      }
    }
  });
}

// A bobbing arrow over a hidden extra (amber) or the hidden exit (teal).
Image Pointer(const Art& a, Col col) {
  return Strip(2, 32, 32, [&](Canvas& c, int f) {
    float o = f ? 3.f : 0.f;
    Sdf arrow = Polygon({{10, 3 + o}, {22, 3 + o}, {22, 13 + o}, {28, 13 + o}, {16, 26 + o}, {4, 13 + o}, {10, 13 + o}});
    c.Fill(Grow(arrow, 1.4f), a.ink);
    c.Fill(arrow, LinearV(Shade(col, 1.5f), Shade(col, 0.75f), 3 + o, 26 + o));
    c.Fill(Capsule(12, 5 + o, 12, 12 + o, 1), Col{1, 1, 1, 0.6f});
  });
}

}  // namespace

void DrawActorPictures(AssetWriter& out, const Art& a) {
  const auto& all = kStagePackList;
  for (int p = 1; p <= 4; ++p) {
    const std::string n = "player" + std::to_string(p);
    for (int v = 0; v < 2; ++v) {
      const bool fp = v == 1;
      const std::string sfx = fp ? "P" : "";
      out.Picture(n + "_up" + sfx, PlayerWalk(a, p, Dir::Up, fp), Key::Magenta, 64, 64, all);
      out.Picture(n + "_down" + sfx, PlayerWalk(a, p, Dir::Down, fp), Key::Magenta, 64, 64, all);
      out.Picture(n + "_left" + sfx, PlayerWalk(a, p, Dir::Left, fp), Key::Magenta, 64, 64, all);
      out.Picture(n + "_right" + sfx, PlayerWalk(a, p, Dir::Right, fp), Key::Magenta, 64, 64, all);
      out.Picture(n + "_dead" + sfx, PlayerDead(a, p, fp), Key::Magenta, 64, 64, all);
      out.Picture(n + "_out" + sfx, PlayerOut(a, p, fp), Key::Magenta, 64, 64, all);
    }
    out.AddToPacks(n + "_down", {"pack_congratulations"});
  }
  out.Picture("shadow_player", PlayerShadow(), Key::Magenta, 0, 0, all);
  out.AddToPacks("shadow_player", {"pack_congratulations"});
  out.Picture("pole1", Pole(a, false), Key::Magenta, 128, 128, all);
  out.AddToPacks("pole1", {"pack_help"});
  out.Picture("pole2", Pole(a, true), Key::Magenta, 128, 128, all);
  out.Picture("bomb", BombSheet(a), Key::Magenta, 32, 48, all);
  out.Picture("shadow1", GroundShadow(1.f), Key::Magenta, 0, 0, all);
  out.AddToPacks("shadow1", {"pack_help"});
  out.Picture("shadow2", GroundShadow(0.7f), Key::Magenta, 0, 0, all);
  out.Picture("shadow3", GroundShadow(0.4f), Key::Magenta, 0, 0, all);
  out.Picture("explos_0", BlastPiece(Blast::Centre), Key::Magenta, 32, 32, all);
  out.Picture("explos_u", BlastPiece(Blast::Up), Key::Magenta, 32, 32, all);
  out.Picture("explos_d", BlastPiece(Blast::Down), Key::Magenta, 32, 32, all);
  out.Picture("explos_l", BlastPiece(Blast::Left), Key::Magenta, 32, 32, all);
  out.Picture("explos_r", BlastPiece(Blast::Right), Key::Magenta, 32, 32, all);
  out.Picture("explos_up", BlastPiece(Blast::UpMid), Key::Magenta, 32, 32, all);
  out.Picture("explos_dp", BlastPiece(Blast::DownMid), Key::Magenta, 32, 32, all);
  out.Picture("explos_lp", BlastPiece(Blast::LeftMid), Key::Magenta, 32, 32, all);
  out.Picture("explos_rp", BlastPiece(Blast::RightMid), Key::Magenta, 32, 32, all);
  out.Picture("flame", ExtraFire(), Key::Magenta, 32, 32, all);
  out.Picture("pointer", Pointer(a, a.amberBottom), Key::Magenta, 32, 32, all);
  out.Picture("pointer_door", Pointer(a, a.teal), Key::Magenta, 32, 32, all);
}

}  // namespace zmx::gen
