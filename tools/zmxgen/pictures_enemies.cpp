// The enemies 5001 to 5019: 32 x 64 frames, the walking frames first, then
// five death frames (flash, scorched, burst, smoke, last wisp). Walkers stand
// with their feet on row 47, the bottom of their cell; flyers hover higher so
// their shadow lies apart from the body.
#include <algorithm>
#include <cmath>
#include <string>

#include "assets.h"
#include "creatures.h"
#include "style.h"

namespace zmx::gen {

namespace {

constexpr float kPi = 3.14159265f;

// The pupil slides sideways by look * 0.35 of the radius. With look between -1 and 1 it stays on
// the white: at 1 its centre lies about 0.38 r off and its own radius is 0.55 r, together 0.93 r.
// Each disc covers part of the one before, so the order ink, white, pupil, highlight matters.
void Eye(Canvas& c, const Art& a, float x, float y, float r, bool angry, float look = 0) {
  c.Fill(Circle(x, y, r + 0.9f), a.ink);
  c.Fill(Circle(x, y, r), Hex(0xFFFFFF));
  c.Fill(Circle(x + look * r * 0.35f, y + r * 0.15f, r * 0.55f), a.ink);
  c.Fill(Circle(x + look * r * 0.35f - r * 0.2f, y - r * 0.1f, r * 0.18f), Hex(0xFFFFFF));
  if (angry) {
    c.Fill(Capsule(x - r - 0.5f, y - r - 0.8f, x + r + 0.5f, y - r * 0.3f, 1.f), a.ink);
  }
}
// The feet step in turn, since the sine is multiplied by the side and only its positive half
// lifts. At phase 0.25 the right foot is up 2.5 pixels and the left stays down, at 0.75 it is the
// other way round, and at 0 and 0.5 both stand. Callers draw the feet before the body so that the
// body hides their tops.
void Feet(Canvas& c, const Art& a, float cx, float y, float phase, Col col, float spread = 5) {
  float s = std::sin(phase * 2 * kPi);
  for (int k = 0; k < 2; ++k) {
    float sg = k ? 1.f : -1.f;
    float lift = std::max(0.f, sg * s) * 2.5f;
    Sdf f = Ellipse(cx + sg * spread, y - 1.5f - lift, 3.6f, 2.2f);
    c.Fill(Grow(f, 1.f), a.ink);
    c.Fill(f, col);
  }
}
// The outline is the same shape grown by 1.3 and laid underneath, so anything that belongs behind
// the body must be drawn before this call and the face after it. y0 and y1 only place the colour
// gradient; they don't clip the shape.
void Blob(Canvas& c, const Art& a, Sdf s, Col top, Col bottom, float y0, float y1) {
  c.Fill(Grow(s, 1.3f), a.ink);
  c.Fill(s, LinearV(top, bottom, y0, y1));
}
// x, y is the root at the body, and dir (-1 or 1) mirrors the wing. flap runs from 0, tip 8 above
// the root, to 1, tip 2 below it. span scales the widths only, so a narrower wing beats just as
// high.
void Wing(Canvas& c, const Art& a, float x, float y, float dir, float flap, Col col, float span = 12) {
  float tip = y - 8 + flap * 10, k = span / 12.f;
  Sdf w = Polygon({{x, y - 2}, {x + dir * 12 * k, tip}, {x + dir * 10 * k, tip + 5}, {x + dir * 6 * k, y + 2}, {x + dir * 3 * k, y + 5}});
  c.Fill(Grow(w, 1.f), a.ink);
  c.Fill(w, col);
}

void DrawEnemy(Canvas& c, const Art& a, int kind, int f, int frames) {
  // The phase stops short of 1: four frames give 0, 0.25, 0.5 and 0.75, and the next would equal
  // frame 0, so the loop closes without a doubled frame. frames must not be 0. With four frames s
  // is about 0, 1, 0, -1, so fabs(s) lifts a body twice a cycle, once for each step.
  const float ph = float(f) / float(frames);
  const float s = std::sin(ph * 2 * kPi), co = std::cos(ph * 2 * kPi);
  const float cx = 16, g = 47;  // centre column, ground row
  switch (kind) {
    case 5001: {  // green slime, squashing as it plods
      // Height and half width move against each other, so the slime seems to keep its volume: 19
      // high by 10.8 at s = 1, 15 by 13.2 at s = -1. All of it is measured up from g, which keeps
      // the base on the ground while the top moves.
      float h = 17 + 2 * s, w = 12 - 1.2f * s;
      Sdf b = Union(Ellipse(cx, g - h * 0.5f, w, h * 0.5f), RoundRect(cx - w, g - h * 0.45f, 2 * w, h * 0.45f, 3));
      Blob(c, a, b, Hex(0x9AF07A), Hex(0x2A9A3A), g - h, g);
      c.Fill(Ellipse(cx - 5, g - h + 4, 2.5f, 1.5f), Col{1, 1, 1, 0.7f});
      Eye(c, a, cx - 4, g - h * 0.55f, 2.6f, false);
      Eye(c, a, cx + 4, g - h * 0.55f, 2.6f, false);
      break;
    }
    case 5002: {  // orange ball on two feet
      // The body is highest just when one of the feet is lifted, as both follow the same phase.
      float y = g - 13 + std::fabs(s) * -1.5f;
      Feet(c, a, cx, g, ph, Hex(0xC85A20));
      Blob(c, a, Circle(cx, y, 10), Hex(0xFFC070), Hex(0xE06A1A), y - 10, y + 10);
      Eye(c, a, cx - 3.5f, y - 2, 2.8f, false, 0.5f);
      Eye(c, a, cx + 3.5f, y - 2, 2.8f, false, 0.5f);
      c.Fill(Ellipse(cx, y + 5, 2.5f, 1.3f), a.ink);
      break;
    }
    case 5003: {  // purple urchin rolling, 8 frames
      float y = g - 11;
      // A full turn in eight frames is 45 degrees a frame. The ten spikes stand 36 degrees apart,
      // so the eye sees them advance by only 9 degrees, a slow steady roll. Check this again when
      // changing either the number of spikes or of frames.
      float rot = ph * 2 * kPi;
      std::vector<std::pair<float, float>> pts;
      for (int k = 0; k < 20; ++k) {
        // Odd points lie on the inner radius and even ones on the outer, so the 20 points make ten
        // spikes. The eyes below take no part in the rotation and stay upright.
        float ang = float(k) * kPi / 10 + rot, r = k % 2 ? 7.5f : 11.5f;
        pts.push_back({cx + r * std::cos(ang), y + r * std::sin(ang)});
      }
      Blob(c, a, Polygon(pts), Hex(0xE09AFF), Hex(0x6A2AA0), y - 11, y + 11);
      Eye(c, a, cx - 3, y - 1, 2.6f, true);
      Eye(c, a, cx + 3, y - 1, 2.6f, true);
      break;
    }
    case 5004: {  // rock golem, heavy and slow
      float bob = std::fabs(s) * 1.5f;
      Feet(c, a, cx, g, ph, Hex(0x5A4A3A), 6);
      // Each corner carries the same bob, and so do the crack, the moss and the eyes further down.
      // A new detail on the rock needs it too, or it would slide over the body as the golem walks.
      Sdf b = Polygon({{cx - 12, g - 4 - bob}, {cx - 13, g - 16 - bob}, {cx - 8, g - 25 - bob}, {cx + 6, g - 26 - bob}, {cx + 13, g - 17 - bob}, {cx + 12, g - 4 - bob}});
      Blob(c, a, b, Hex(0xB0A088), Hex(0x5A4A3A), g - 26, g);
      c.Fill(Capsule(cx - 8, g - 12 - bob, cx - 3, g - 9 - bob, 0.5f), Shade(Hex(0x5A4A3A), 0.7f));
      c.Fill(Ellipse(cx + 7, g - 10 - bob, 2, 1.5f), Hex(0x6AA040));
      c.Fill(RoundRect(cx - 8, g - 20 - bob, 16, 5, 2), a.ink);
      c.Fill(Circle(cx - 4, g - 17.5f - bob, 1.5f), Hex(0xFFB030));
      c.Fill(Circle(cx + 4, g - 17.5f - bob, 1.5f), Hex(0xFFB030));
      break;
    }
    case 5005: {  // red horned chaser, angry
      float y = g - 13 - std::fabs(s) * 2;
      Feet(c, a, cx, g, ph, Hex(0x7A1010));
      // Dark horns first, then smaller pale ones inside them, then the body, which covers the
      // roots of both.
      c.Fill(Polygon({{cx - 9, y - 6}, {cx - 12, y - 16}, {cx - 5, y - 9}}), a.ink);
      c.Fill(Polygon({{cx + 9, y - 6}, {cx + 12, y - 16}, {cx + 5, y - 9}}), a.ink);
      c.Fill(Polygon({{cx - 8.5f, y - 7}, {cx - 11, y - 14}, {cx - 6, y - 9}}), Hex(0xF0E0C0));
      c.Fill(Polygon({{cx + 8.5f, y - 7}, {cx + 11, y - 14}, {cx + 6, y - 9}}), Hex(0xF0E0C0));
      Blob(c, a, Ellipse(cx, y, 11, 10), Hex(0xFF7A6A), Hex(0xA01A1A), y - 10, y + 10);
      Eye(c, a, cx - 4, y - 1, 2.8f, true);
      Eye(c, a, cx + 4, y - 1, 2.8f, true);
      c.Fill(Polygon({{cx - 5, y + 4}, {cx + 5, y + 4}, {cx + 3, y + 7}, {cx - 3, y + 7}}), a.ink);
      c.Fill(Polygon({{cx - 3, y + 4}, {cx - 2, y + 6}, {cx - 1, y + 4}}), Hex(0xFFFFFF));
      c.Fill(Polygon({{cx + 1, y + 4}, {cx + 2, y + 6}, {cx + 3, y + 4}}), Hex(0xFFFFFF));
      break;
    }
    case 5006: {  // bat, flying over bricks
      float y = 24 + 2 * s;
      // A span of 10 keeps the tips in the 32 pixel cell: 16 - 5 - 10 = 1, less one pixel of
      // outline. The default 12 would reach -1. (s + 1) * 0.5 brings the sine into the 0 to 1 that
      // flap expects, and both wings get the same value so they beat together.
      Wing(c, a, cx - 5, y, -1, (s + 1) * 0.5f, Hex(0x5A3A8A), 10);
      Wing(c, a, cx + 5, y, 1, (s + 1) * 0.5f, Hex(0x5A3A8A), 10);
      Blob(c, a, Ellipse(cx, y, 7, 8), Hex(0x8A6AC8), Hex(0x3A2260), y - 8, y + 8);
      c.Fill(Polygon({{cx - 6, y - 5}, {cx - 4, y - 12}, {cx - 2, y - 6}}), a.ink);
      c.Fill(Polygon({{cx + 6, y - 5}, {cx + 4, y - 12}, {cx + 2, y - 6}}), a.ink);
      c.Fill(Circle(cx - 3, y - 1, 1.8f), Hex(0xFFE040));
      c.Fill(Circle(cx + 3, y - 1, 1.8f), Hex(0xFFE040));
      c.Fill(Polygon({{cx - 2, y + 3}, {cx - 1, y + 5}, {cx, y + 3}, {cx + 1, y + 5}, {cx + 2, y + 3}}), Hex(0xFFFFFF));
      break;
    }
    case 5007: {  // jelly ghost drifting diagonally, 2 frames
      // The frame number drives this one and not the sine: with two frames the phases are 0 and
      // 0.5, where the sine is 0 both times and nothing would move.
      float y = 22 + (f ? 2.f : 0.f);
      std::vector<std::pair<float, float>> pts = {{cx - 10, y}, {cx - 10, y - 5}};
      // The points must follow the outline in order. They go up the left side, over the dome from
      // angle pi to 2 pi (the upper half, as y grows downwards), then down the right side and back
      // along the hem.
      for (int k = 0; k <= 8; ++k) {
        float ang = kPi + float(k) * kPi / 8;
        pts.push_back({cx + 10 * std::cos(ang), y - 5 + 10 * std::sin(ang)});
      }
      pts.push_back({cx + 10, y});
      for (int k = 0; k < 5; ++k) {
        float x = cx + 10 - float(k) * 5;
        // Every second tip of the hem hangs 3 pixels lower, and adding f swaps long and short ones
        // between the two frames, which makes the hem ripple.
        pts.push_back({x - 2.5f, y + 9 + ((k + f) % 2 ? 3.f : 0.f)});
        pts.push_back({x - 5, y + 4});
      }
      Blob(c, a, Polygon(pts), Hex(0xC8FFF4), Hex(0x5AC8D8), y - 15, y + 12);
      c.Fill(Ellipse(cx - 4, y - 4, 2, 3), a.ink);
      c.Fill(Ellipse(cx + 4, y - 4, 2, 3), a.ink);
      c.Fill(Ellipse(cx, y + 2, 2, 2.5f), a.ink);
      break;
    }
    case 5008: {  // cyan jelly cube, walking straight
      // Only the height changes, from 14.5 to 17.5. Eyes and highlight are measured from the top
      // edge g - h and ride up and down with it, while the small glint near the ground stays put.
      float h = 16 + 1.5f * s;
      Sdf b = RoundRect(cx - 10, g - h, 20, h, 4);
      c.Fill(Grow(b, 1.3f), a.ink);
      c.Fill(b, LinearV(Hex(0xA8F4FF, 1.f), Hex(0x1A8AB0), g - h, g));
      c.Fill(RoundRect(cx - 8, g - h + 2, 6, 3, 1.5f), Col{1, 1, 1, 0.7f});
      Eye(c, a, cx - 4, g - h + 8, 2.4f, false);
      Eye(c, a, cx + 4, g - h + 8, 2.4f, false);
      c.Fill(Circle(cx + 5, g - 4, 1.5f), Col{1, 1, 1, 0.5f});
      break;
    }
    case 5009: {  // walking mushroom
      Feet(c, a, cx, g, ph, Hex(0xE8D8B0), 4);
      float y = g - 8 - std::fabs(s);
      Blob(c, a, RoundRect(cx - 6, y - 8, 12, 10, 3), Hex(0xFFF4D8), Hex(0xD8C098), y - 8, y + 2);
      Eye(c, a, cx - 2.5f, y - 3, 1.8f, false);
      Eye(c, a, cx + 2.5f, y - 3, 1.8f, false);
      // The rectangle ends at y - 8, the middle row of the ellipse, so just the upper half remains
      // and the cap gets a flat underside. It is drawn after the stem and covers its top edge.
      Sdf cap = Intersect(Ellipse(cx, y - 8, 13, 10), RoundRect(cx - 14, y - 20, 28, 12, 0));
      Blob(c, a, cap, Hex(0xFF7AA8), Hex(0xC02A5A), y - 18, y - 8);
      // Only the first entry spells out std::pair; the list takes its element type from that one,
      // and the bare braces after it are converted.
      for (auto [dx, dy] : {std::pair{-6.f, -12.f}, {3.f, -15.f}, {8.f, -10.f}}) c.Fill(Circle(cx + dx, y + dy, 1.8f), Hex(0xFFFFFF));
      break;
    }
    case 5010: {  // yellow chick
      Feet(c, a, cx, g, ph, Hex(0xFF9A20), 4);
      float y = g - 12 - std::fabs(s);
      Blob(c, a, Ellipse(cx, y, 10, 10), Hex(0xFFF4A0), Hex(0xF0B020), y - 10, y + 10);
      // Unlike the bat's wings this one is drawn after the body, so it lies on the chick's side.
      // flap keeps to 0.1 to 0.7, a small flutter and not a full beat.
      Wing(c, a, cx + 8, y + 1, 1, 0.4f + 0.3f * s, Hex(0xF0C040));
      Eye(c, a, cx - 3, y - 3, 2.3f, false, 0.4f);
      Eye(c, a, cx + 3, y - 3, 2.3f, false, 0.4f);
      c.Fill(Polygon({{cx - 2.5f, y + 1}, {cx + 2.5f, y + 1}, {cx, y + 4}}), Hex(0xFF7A20));
      c.Fill(Capsule(cx, y - 10, cx + 2, y - 13, 0.8f), a.ink);
      break;
    }
    case 5011: {  // snail, very slow
      float stretch = 1.5f * s;
      // The left edge moves by stretch and the width by twice that, so the foot grows at both ends
      // around a fixed middle, 23 to 29 pixels wide. The shell doesn't move; the eye stalk uses
      // the same stretch and stays on the front end.
      Sdf foot = RoundRect(cx - 13 - stretch, g - 6, 26 + 2 * stretch, 6, 3);
      Blob(c, a, foot, Hex(0xC8E0A0), Hex(0x7AA050), g - 6, g);
      Sdf shell = Circle(cx + 2, g - 13, 9);
      Blob(c, a, shell, Hex(0xE8A060), Hex(0x8A4A20), g - 22, g - 4);
      c.Fill(Ring(Circle(cx + 2, g - 13, 5), 0.8f), Hex(0x6A3010));
      c.Fill(Ring(Circle(cx + 3, g - 13, 2), 0.7f), Hex(0x6A3010));
      c.Fill(Capsule(cx - 10 - stretch, g - 6, cx - 11 - stretch, g - 15, 1.2f), Hex(0xC8E0A0));
      c.Fill(Circle(cx - 11 - stretch, g - 16, 2.2f), a.ink);
      c.Fill(Circle(cx - 11 - stretch, g - 16, 1.3f), Hex(0xFFFFFF));
      break;
    }
    case 5012: {  // wind-up toy robot, busy (fast animation)
      Feet(c, a, cx, g, ph, Hex(0x5A6070), 4);
      float y = g - 5 - std::fabs(s) * 1.2f;
      Blob(c, a, RoundRect(cx - 8, y - 16, 16, 14, 3), Hex(0xD8E0F0), Hex(0x7A8498), y - 16, y - 2);
      c.Fill(RoundRect(cx - 6, y - 13, 12, 5, 2), a.ink);
      c.Fill(Circle(cx - 3, y - 10.5f, 1.5f), Hex(0xFF4040));
      c.Fill(Circle(cx + 3, y - 10.5f, 1.5f), Hex(0xFF4040));
      c.Fill(RoundRect(cx - 4, y - 6, 8, 2, 1), Hex(0x5A6070));
      float ang = ph * 2 * kPi;  // the turning key
      c.Fill(Capsule(cx, y - 16, cx, y - 20, 1), a.ink);
      // The bar's half length is 4 * cos, so over four frames it goes wide, a dot, wide, a dot, as
      // a flat key does when it turns about an upright axis. At the dot the capsule's radius is
      // all that is left. The key keeps its place on the body because it too is measured from y.
      c.Fill(Capsule(cx - 4 * std::cos(ang), y - 21, cx + 4 * std::cos(ang), y - 21, 1.6f), Hex(0xF0C040));
      break;
    }
    case 5013: {  // tall one-eyed cyclops
      Feet(c, a, cx, g, ph, Hex(0x2A5A4A), 4);
      float y = g - 4 - std::fabs(s);
      Blob(c, a, RoundRect(cx - 8, y - 26, 16, 26, 7), Hex(0x7AE0B0), Hex(0x1A7A5A), y - 26, y);
      Eye(c, a, cx, y - 18, 4.5f, true, 0.3f * s);
      c.Fill(Capsule(cx - 4, y - 8, cx + 4, y - 8, 1.f), a.ink);
      // The hands get s with opposite signs, so one goes down as the other comes up.
      c.Fill(Capsule(cx - 8, y - 14, cx - 12, y - 8 + s * 2, 1.8f), Hex(0x3A9A7A));
      c.Fill(Capsule(cx + 8, y - 14, cx + 12, y - 8 - s * 2, 1.8f), Hex(0x3A9A7A));
      break;
    }
    case 5014: {  // teal frog, hopping
      // The negative half of the sine is cut off, so the frog sits for most of the cycle: over
      // four frames hop is 0, 5, 0, 0.
      float hop = std::max(0.f, s) * 5;
      float y = g - 8 - hop;
      // Phase 0 keeps the two feet level, since a frog jumps with both at once. They rise by only
      // 0.3 of the hop, 1.5 pixels against the body's 5, so the body seems to stretch away from
      // them.
      Feet(c, a, cx, g - hop * 0.3f, 0, Hex(0x1A7A6A), 8);
      Blob(c, a, Ellipse(cx, y, 12, 8), Hex(0x6AF0D0), Hex(0x1A8A70), y - 8, y + 8);
      Eye(c, a, cx - 6, y - 7, 3.2f, false);
      Eye(c, a, cx + 6, y - 7, 3.2f, false);
      // Any function of x and y can serve as a shape, with values below zero inside. This one is
      // negative below row y - 1, so it keeps the lower half of the ring: a wide smile.
      c.Fill(Intersect(Ring(Ellipse(cx, y - 1, 6, 3.5f), 0.6f), [y](float, float py) { return y - 1 - py; }), a.ink);
      break;
    }
    case 5015: {  // skull ghoul on thin legs
      float y = g - 14 - std::fabs(s);
      for (int k = 0; k < 2; ++k) {
        float sg = k ? 1.f : -1.f;
        // sg * s moves the feet outwards together and inwards together. The wide dark stroke goes
        // under the thin pale one and shows as its outline.
        c.Fill(Capsule(cx + sg * 4, y + 6, cx + sg * 5 + sg * s * 2, g - 2, 1.6f), a.ink);
        c.Fill(Capsule(cx + sg * 4, y + 6, cx + sg * 5 + sg * s * 2, g - 2, 0.8f), Hex(0xE0DCD0));
      }
      Blob(c, a, Union(Circle(cx, y, 9), RoundRect(cx - 5, y + 3, 10, 6, 2)), Hex(0xFFFFF4), Hex(0xB8B0A0), y - 9, y + 9);
      c.Fill(Ellipse(cx - 3.5f, y, 2.6f, 3), a.ink);
      c.Fill(Ellipse(cx + 3.5f, y, 2.6f, 3), a.ink);
      c.Fill(Circle(cx - 3.5f, y + 0.5f, 1), Hex(0x7AF0FF));
      c.Fill(Circle(cx + 3.5f, y + 0.5f, 1), Hex(0x7AF0FF));
      for (int k = -1; k <= 1; ++k) c.FillRect(int(cx) + 2 * k, int(y) + 6, 1, 3, a.ink);
      break;
    }
    case 5016: {  // walking candle flame
      Feet(c, a, cx, g, ph, Hex(0x8A4A20), 4);
      float y = g - 5;
      Blob(c, a, RoundRect(cx - 6, y - 14, 12, 14, 2), Hex(0xFFF4E0), Hex(0xD8C8A8), y - 14, y);
      Eye(c, a, cx - 2.5f, y - 8, 1.8f, false);
      Eye(c, a, cx + 2.5f, y - 8, 1.8f, false);
      float sway = 1.5f * s;
      Sdf fl = Union(Circle(cx, y - 18, 3.5f), Polygon({{cx - 3.5f, y - 18}, {cx + sway, y - 28}, {cx + 3.5f, y - 18}}));
      // The glow comes before the flame, so the halo lies around it and doesn't wash over its
      // colours. Only the tip sways; the two lower corners stay fixed on the wick end of the
      // candle.
      c.Glow(fl, Hex(0xFFA030, 0.6f), 5);
      c.Fill(fl, LinearV(Hex(0xFFF0A0), Hex(0xFF6A20), y - 28, y - 14));
      break;
    }
    case 5017: {  // shadow cat, chasing
      float y = g - 11 - std::fabs(s) * 1.5f;
      for (int k = 0; k < 4; ++k) {
        // Neighbouring legs take opposite signs and so swing against each other. The legs come
        // before the body, which hides where they join it.
        float lx = cx - 7 + 4.5f * float(k), sw = (k % 2 ? s : -s) * 2;
        c.Fill(Capsule(lx, y + 3, lx + sw, g - 1, 1.8f), Hex(0x1A1628));
      }
      Blob(c, a, Ellipse(cx, y, 11, 7), Hex(0x4A4060), Hex(0x1A1628), y - 7, y + 7);
      c.Fill(Polygon({{cx - 9, y - 4}, {cx - 8, y - 13}, {cx - 3, y - 6}}), Hex(0x2A2438));
      c.Fill(Polygon({{cx + 9, y - 4}, {cx + 8, y - 13}, {cx + 3, y - 6}}), Hex(0x2A2438));
      c.Fill(Capsule(cx + 10, y, cx + 14, y - 10 + s * 2, 1.5f), Hex(0x2A2438));
      c.Glow(Union(Circle(cx - 4, y - 1, 2), Circle(cx + 4, y - 1, 2)), Hex(0xFF3030, 0.8f), 4);
      c.Fill(Ellipse(cx - 4, y - 1, 2.4f, 1.5f), Hex(0xFF5A3A));
      c.Fill(Ellipse(cx + 4, y - 1, 2.4f, 1.5f), Hex(0xFF5A3A));
      break;
    }
    case 5018: {  // electric spark ball
      float y = g - 13 - std::fabs(s) * 3;
      std::vector<std::pair<float, float>> pts;
      for (int k = 0; k < 16; ++k) {
        // The extra 1.5 belongs to the even points only, so eight spikes alternate between 13 and
        // 11.5 with valleys at 8. The pattern repeats after a quarter turn, 1.571 radians; four
        // frames of 0.4 make 1.6, so the jump back to frame 0 is hardly seen. Another frame count
        // needs another step.
        float ang = float(k) * kPi / 8 + float(f) * 0.4f, r = k % 2 ? 8.f : 11.5f + (k % 4 == 0 ? 1.5f : 0.f);
        pts.push_back({cx + r * std::cos(ang), y + r * std::sin(ang)});
      }
      c.Glow(Circle(cx, y, 10), Hex(0x7AE0FF, 0.7f), 5);
      Blob(c, a, Polygon(pts), Hex(0xFFFFA0), Hex(0x40A0FF), y - 11, y + 11);
      Eye(c, a, cx - 3, y - 1, 2.4f, true);
      Eye(c, a, cx + 3, y - 1, 2.4f, true);
      break;
    }
    default: {  // 5019: the winged eye that comes when time is up
      float y = 22 + 2 * s;
      // Twice the body's frequency: over eight frames the wings beat twice while the eye bobs
      // once.
      float flap = (std::sin(ph * 4 * kPi) + 1) * 0.5f;
      Wing(c, a, cx - 6, y, -1, flap, Hex(0xA01A2A), 9);
      Wing(c, a, cx + 6, y, 1, flap, Hex(0xA01A2A), 9);
      Blob(c, a, Circle(cx, y, 9), Hex(0xFFE0E0), Hex(0xC04A5A), y - 9, y + 9);
      // The cosine runs a quarter cycle apart from the bob, so the gaze is furthest to a side when
      // the body passes its middle height. Iris, pupil and glint need the same shift.
      c.Fill(Circle(cx + 1.5f * co, y, 5.5f), Hex(0xFF2A2A));
      c.Fill(Circle(cx + 1.5f * co, y, 2.8f), a.ink);
      c.Fill(Circle(cx + 1.5f * co - 1.5f, y - 1.5f, 1), Hex(0xFFFFFF));
      c.Fill(Capsule(cx - 8, y - 8, cx + 8, y - 5, 1.3f), a.ink);
      break;
    }
  }
}

// A creature's walking frames then its five death frames, in one row.
Image EnemySheet(const Art& a, int kind, int frames) {
  // The walk callback binds kind and frames, so CreatureSheet can build the sheet without knowing
  // which creature it draws.
  return CreatureSheet(a, 32, 64, frames, [&](Canvas& c, int f) { DrawEnemy(c, a, kind, f, frames); });
}

}  // namespace

// walk must draw the same picture each time it gets the same frame number: frame 0 is drawn once
// here as the source of the death frames and again in the loop for the sheet. body refers into
// first, which therefore has to live until the end.
Image CreatureSheet(const Art&, int w, int h, int frames, const std::function<void(Canvas&, int)>& walk) {
  Canvas sheet(w * (frames + 5), h);
  Canvas first(w, h);
  walk(first, 0);
  const Image& body = first.image();
  // the creature's extent, for the death frames
  float cx = 0, cy = 0, n = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The mean place of the solid pixels becomes the centre of the death effects, so they sit on
      // a hovering flyer as well as on a walker. If frame 0 is empty, n stays 0, the division is
      // skipped and the centre is the corner 0, 0.
      if (tools::ChA(body.at(x, y)) > 128) cx += float(x), cy += float(y), n += 1;
    }
  }
  if (n > 0) cx /= n, cy /= n;
  // The effect sizes below are meant for a cell 32 pixels on its shorter side: 32 x 64 gives 1, 48
  // x 64 would give 1.5.
  const float scale = float(std::min(w, h)) / 32.f;
  for (int f = 0; f < frames + 5; ++f) {
    Canvas c(w, h);
    if (f < frames) {
      walk(c, f);
    } else {
      const int k = f - frames;
      if (k <= 1) {
        // 0: a white flash of the body; 1: scorched and squashed
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            // It goes from the target row back to the source row, so squashing leaves no gaps.
            // With cy = 40 and scale 1, row 50 reads int(53.5) + 2 = 55 and row 30 reads int(26.5)
            // + 2 = 28. Rows that fall outside the cell are left empty.
            int sy = k == 1 ? int(cy + (float(y) - cy) * 1.35f) + int(2 * scale) : y;
            if (sy < 0 || sy >= h) continue;
            Col col = FromArgb(body.at(x, sy));
            if (col.a < 0.5f) continue;
            col = k == 0 ? Mix(col, Hex(0xFFFFFF), 0.75f) : Mix(Shade(col, 0.35f), Hex(0x301010), 0.3f);
            c.Blend(x, y, col);
          }
        }
        if (k == 1) c.Fill(Circle(cx, cy - 8 * scale, 3 * scale), Col{0.5f, 0.5f, 0.55f, 0.8f});
      } else if (k == 2) {  // bursting into stars
        c.Fill(Circle(cx, cy, 5 * scale), Hex(0xFFF0A0));
        for (int i = 0; i < 8; ++i) {
          // Eight diamonds 45 degrees apart, 9 from the centre and reaching 2.5 further.
          float ang = float(i) * kPi / 4;
          float px = cx + 9 * scale * std::cos(ang), py = cy + 9 * scale * std::sin(ang);
          c.Fill(Polygon({{px - 2.5f * scale, py}, {px, py - 2.5f * scale}, {px + 2.5f * scale, py}, {px, py + 2.5f * scale}}), Hex(0xFFD040));
        }
      } else {  // smoke rising and thinning
        // t is 0, then 1: the puffs rise by 5, shrink from radius 4.5 to 3 and fade from 0.8 to
        // 0.55. Odd puffs start 3 higher so that they don't form a straight row.
        float t = float(k - 3);
        for (int i = 0; i < 4; ++i) {
          float px = cx + (float(i) - 1.5f) * 5 * scale, py = cy - t * 5 * scale - float(i % 2) * 3 * scale;
          c.Fill(Circle(px, py, (4.5f - t * 1.5f) * scale), Col{0.6f, 0.58f, 0.66f, 0.8f - 0.25f * t});
        }
      }
    }
    sheet.Paste(c.image(), w * f, 0);
  }
  return Finish(sheet.image(), Key::Magenta);
}

// The larger of two distances is below zero only where both are, which is inside both shapes. The
// lambda holds copies of p and q, so the result may outlive the arguments.
Sdf Intersect(Sdf p, Sdf q) {
  return [=](float x, float y) { return std::max(p(x, y), q(x, y)); };
}

void DrawEnemyPictures(AssetWriter& out, const Art& a) {
  for (int kind = 5001; kind <= 5019; ++kind) {
    // The drawings depend on these counts: 5007 tells its two frames apart by number, and the roll
    // of 5003 and the double wing beat of 5019 are laid out for eight. With the five death frames
    // a sheet is 288 pixels wide for four frames, 416 for eight and 224 for two.
    const int frames = (kind == 5003 || kind == 5019) ? 8 : (kind == 5007 ? 2 : 4);
    out.Picture(std::to_string(kind), EnemySheet(a, kind, frames), Key::Magenta, 32, 64,
                {"pack_stage1", "pack_stage2", "pack_stage3", "pack_stage4", "pack_stage5", "pack_stage6",
                 "pack_stage7", "pack_stage8", "pack_help"});
  }
}

}  // namespace zmx::gen
