// The eight worlds of the playfield: floor tile with its pillar, the frame
// around the field, bricks with their crumbling frames, a solid block, the
// shadow a block casts, the help's brick and pillar, and the stage exit.
#include <algorithm>
#include <cmath>
#include <string>

#include "assets.h"
#include "style.h"

namespace zmx::gen {

namespace {

// Paints the scenery of eight worlds from one set of routines steered by a table.
// DrawWorldPictures asks WorldLook for the colours and kinds of world d, passes that World to the
// routines for floor, pillar, brick, block, shadow and frame, and files the pictures in the pack
// of that world. Variation comes from hashes of positions and fixed seeds, not from a running
// generator, so one picture can be changed without disturbing the others. Some pieces build on
// earlier ones: the pillar is painted over a finished floor, the crumbling frames are cut from the
// intact brick, and the frame strips are cropped from one full screen. The stage exit does not
// depend on the world and is drawn once.
constexpr float kPi = 3.14159265f;

// Floor, pillar, brick and frame looks of a world.
enum class Floor { Grass, Rock, Water, Moss, Marble, Plates, Ice, Flags };
// Besides the pillar itself this also picks the emblem in SolidBlock. A new kind needs a case in
// DrawPillar, which has no default, and another in SolidBlock, where it would otherwise get the
// shield.
enum class Pillar { Stone, Crystal, Post, Stump, Column, Steel, IceBlock, Obsidian };
// The numeric value enters the grain of the clay, sandstone and red stone bricks, so reordering
// the kinds changes their speckle.
enum class Brick { Clay, Sandstone, Crate, Logs, Planter, RustCrate, Snow, RedStone };

// WorldLook fills this by position. Fifteen colours of the same type follow one another, so a
// field added or moved in the middle shifts the rest without a compile error unless the table is
// changed with it.
struct World {
  Floor floor;
  Pillar pillar;
  Brick brick;
  // The floor noise mixes between floorB, at its low end, and floorA. The detail colour serves for
  // flowers, crystals, wave crests, leaves, marble joints or frost, depending on the kind of
  // floor.
  Col floorA, floorB, floorDetail;
  Col pillarTop, pillarSide;
  Col brickA, brickB, mortar;
  Col blockA, blockB;
  // The rim colour is used beyond the frame's edge: it also lights the torches and crystals on the
  // wall and tints the emblem of the solid block.
  Col wallA, wallB, wallJoint, rim;
  // Shared by the shadow picture of a block and the dithered shadow of the frame on the floor, so
  // that both look alike in one world.
  Col shadow;
  // Size in pixels of one wall block in the frame's courses; half the width is the shift of every
  // second course.
  float wallBlockW, wallBlockH;
};

// Worlds 1 to 7 have their own case; 8 and any other number get the citadel.
World WorldLook(int d) {
  switch (d) {
    case 1:  // meadow: grass, mossy grey stones, clay bricks, hedge-topped stone wall
      return {Floor::Grass, Pillar::Stone, Brick::Clay, Hex(0x4FA83A), Hex(0x2F7F2A), Hex(0xFFF08A),
              Hex(0xB8BCC4), Hex(0x6E7480), Hex(0xD9743E), Hex(0xA8482A), Hex(0xE8D0A8),
              Hex(0x8A8F99), Hex(0x4E535E), Hex(0x8C9098), Hex(0x5C6068), Hex(0x3A3E46), Hex(0x7BD04A),
              Hex(0x1E4A18), 32, 16};
    case 2:  // caves: purple-brown rock, crystal stalagmites, sandstone blocks
      return {Floor::Rock, Pillar::Crystal, Brick::Sandstone, Hex(0x5A4458), Hex(0x3A2A3C), Hex(0x7CF2FF),
              Hex(0x8A6E8C), Hex(0x4A3650), Hex(0xD8B070), Hex(0xA07840), Hex(0x5A4030),
              Hex(0x6A5A70), Hex(0x3A2E44), Hex(0x4E3C52), Hex(0x2E2234), Hex(0x1C1420), Hex(0x7CF2FF),
              Hex(0x1A1020), 24, 20};
    case 3:  // harbour: shallow water, wooden mooring posts, crates, stone quay with planks
      return {Floor::Water, Pillar::Post, Brick::Crate, Hex(0x3A9CD8), Hex(0x1E64A8), Hex(0xD8F4FF),
              Hex(0xB08A5A), Hex(0x6A4A2A), Hex(0xC89858), Hex(0x8A5E30), Hex(0x4A3018),
              Hex(0x8A96A0), Hex(0x505A66), Hex(0x9A8468), Hex(0x6A5640), Hex(0x3A2E22), Hex(0xE8D8B0),
              Hex(0x0E3A6A), 40, 16};
    // The wall blocks are 12 wide and 48 high, so the courses read as upright strips of bark
    // instead of masonry.
    case 4:  // forest: leaf litter on moss, tree stumps, log piles, bark wall
      return {Floor::Moss, Pillar::Stump, Brick::Logs, Hex(0x3E6A2A), Hex(0x24401C), Hex(0xE89A3A),
              Hex(0xC8A070), Hex(0x5A3A20), Hex(0x9A6A3A), Hex(0x6A4424), Hex(0x3A2414),
              Hex(0x707A58), Hex(0x3E4630), Hex(0x5A3E26), Hex(0x3A2616), Hex(0x1E140C), Hex(0x9AD060),
              Hex(0x142410), 12, 48};
    case 5:  // sky garden: pale marble tiles, white columns with gold, flower planters
      return {Floor::Marble, Pillar::Column, Brick::Planter, Hex(0xEDE8F6), Hex(0xC8C0DC), Hex(0xE8C050),
              Hex(0xFFFFFF), Hex(0xB8B0D0), Hex(0x7CC860), Hex(0x3E8A3A), Hex(0xB07A50),
              Hex(0xE8D8A8), Hex(0xA08A50), Hex(0xF6F2FF), Hex(0xC8BEE0), Hex(0x9A8EB8), Hex(0xF2C64A),
              Hex(0x8A80B0), 32, 32};
    case 6:  // foundry: riveted floor plates, steel pillars, rusty crates, hot pipes
      return {Floor::Plates, Pillar::Steel, Brick::RustCrate, Hex(0x5A5C62), Hex(0x3C3E44), Hex(0xFF8A2A),
              Hex(0x9AA0AA), Hex(0x4A4E58), Hex(0xB8643A), Hex(0x7A3A22), Hex(0x2A1A14),
              Hex(0x6A7078), Hex(0x2E3238), Hex(0x4A4E56), Hex(0x2A2C32), Hex(0x16171A), Hex(0xFFA030),
              Hex(0x16171C), 48, 24};
    case 7:  // glacier: cracked ice, ice blocks, snow blocks, ice wall
      return {Floor::Ice, Pillar::IceBlock, Brick::Snow, Hex(0xCDEBFA), Hex(0x9CCCEA), Hex(0xFFFFFF),
              Hex(0x8ED0F6), Hex(0x2E6EAE), Hex(0xF4FAFF), Hex(0xA8C2DC), Hex(0x6890B8),
              Hex(0x6AA8D8), Hex(0x2E6A9A), Hex(0xA8D8F2), Hex(0x6AAAD2), Hex(0x4A88B4), Hex(0xFFFFFF),
              Hex(0x4A7AA8), 32, 24};
    default:  // citadel: dark flagstones, obsidian pillars with red gems, red stone bricks,
              // bronze blocks
      return {Floor::Flags, Pillar::Obsidian, Brick::RedStone, Hex(0x4A4058), Hex(0x2C2638), Hex(0xFF4A5A),
              Hex(0x5A4E72), Hex(0x221C30), Hex(0xA8343C), Hex(0x6A1A24), Hex(0x1E1420),
              Hex(0x8A7458), Hex(0x443628), Hex(0x4A4060), Hex(0x2C2640), Hex(0x140F1E), Hex(0xFF5A4A),
              Hex(0x0E0A16), 32, 16};
  }
}

// Value noise that repeats every `per` lattice cells, so a tile made from it
// meets itself without a seam.
float PNoise(float x, float y, int perX, int perY, uint32_t seed) {
  // Rounds down rather than towards zero, so the cell and the fraction within it also fit for
  // negative coordinates.
  int xi = int(std::floor(x)), yi = int(std::floor(y));
  float fx = x - float(xi), fy = y - float(yi);
  // The second modulo brings negative cells into range, since % keeps the sign in C++: with a
  // period of 4, cell -1 becomes 3 and cell 4 becomes 0.
  auto wx = [perX](int v) { return uint32_t(((v % perX) + perX) % perX); };
  auto wy = [perY](int v) { return uint32_t(((v % perY) + perY) % perY); };
  // The low 16 bits of the hash scaled to 0 to 1. Wrapping the cell before hashing is what makes
  // the noise repeat.
  auto v = [&](int a, int b) { return float(Hash(wx(a), wy(b), seed) & 0xFFFF) / 65535.f; };
  // Smooth weights whose slope is zero at the lattice points, so that the cell borders do not show
  // as creases.
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float top = v(xi, yi) + (v(xi + 1, yi) - v(xi, yi)) * sx;
  float bot = v(xi, yi + 1) + (v(xi + 1, yi + 1) - v(xi, yi + 1)) * sx;
  return top + (bot - top) * sy;
}
// The same period both ways, for square lattices.
float PNoise(float x, float y, int per, uint32_t seed) { return PNoise(x, y, per, per, seed); }
// Fractal noise over a 64-pixel tile: `cells` lattice cells across at the
// coarsest octave.
float TileFbm(float x, float y, int cells, uint32_t seed, int octaves = 3) {
  float sum = 0, amp = 0.5f, norm = 0;
  int per = cells;
  for (int i = 0; i < octaves; ++i) {
    // Frequency and period grow together, so each octave spans exactly 64 pixels: with 4 cells the
    // first octave has cells of 16 pixels, the second 8 cells of 8 pixels.
    float s = float(per) / 64.f;
    // A different seed for each octave, so that the finer layers do not repeat the pattern of the
    // coarse one.
    sum += amp * PNoise(x * s, y * s, per, seed + uint32_t(i) * 977u);
    norm += amp;
    per *= 2;
    amp *= 0.5f;
  }
  // Dividing by the sum of the weights keeps the result within 0 to 1 for any number of octaves;
  // three of them add up to 0.875.
  return sum / norm;
}
// The larger distance is negative only where both are, which is the common area. The shapes are
// captured by value because the returned function outlives the parameters.
Sdf Intersect(Sdf p, Sdf q) {
  return [=](float x, float y) { return std::max(p(x, y), q(x, y)); };
}
// A repeatable number from 0 to 1, both ends included; the same arguments give the same result,
// and the third separates independent series.
float Rand(uint32_t a, uint32_t b, uint32_t c = 0) { return float(Hash(a, b, c) & 0xFFFF) / 65535.f; }

// Draws a shape on a 64-pixel tile and its copies one tile away, so that
// whatever crosses an edge comes back on the other side.
void FillWrapped(Canvas& c, const std::function<Sdf(float, float)>& at, const Paint& p) {
  // Nine copies in all. A shape at x 63 that reaches to 66 shows its last two pixels at 0 to 2
  // through the copy at -64. The paint itself is not shifted, so a gradient stays at the place it
  // was given.
  for (int oy = -64; oy <= 64; oy += 64) {
    for (int ox = -64; ox <= 64; ox += 64) c.Fill(at(float(ox), float(oy)), p);
  }
}

// ---- floor ----------------------------------------------------------------

void DrawFloor(Canvas& c, const World& w, int d) {
  // Gives every world its own noise; the routines below add small numbers to it for separate
  // layers.
  const uint32_t seed = uint32_t(d) * 7919u;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Samples at pixel centres.
      float fx = x + .5f, fy = y + .5f;
      float n = TileFbm(fx, fy, 4, seed, 4);
      // Stretches the contrast, because averaged noise gathers around the middle: values up to
      // about 0.19 give pure floorB, values from about 0.81 pure floorA.
      Col col = Mix(w.floorB, w.floorA, std::clamp(n * 1.6f - 0.3f, 0.f, 1.f));
      switch (w.floor) {
        case Floor::Grass: {
          float blades = PNoise(fx * 0.5f, fy * 0.125f, 32, 8, seed + 5);
          // Noise cells 2 pixels wide and 8 high look like upright blades. The periods 32 and 8
          // are 64 times the two factors, which the tile needs to close without a seam.
          col = Shade(col, 0.86f + 0.28f * blades);
          break;
        }
        case Floor::Rock: {
          // The distance of the noise from its middle value is near zero along thin winding lines.
          // Those become dark cracks, and the next narrow band beside them a lighter lip.
          float r = std::fabs(TileFbm(fx, fy, 2, seed + 9, 3) - 0.5f);
          if (r < 0.025f) col = Shade(col, 0.6f);
          else if (r < 0.045f) col = Shade(col, 1.12f);
          break;
        }
        case Floor::Water: {
          // Both waves run through whole periods over 64 pixels, 2 across and 1 down for the
          // first, 1 across and 4 down for the second, so they meet at the tile edges. The noise
          // in the phase bends them and wraps as well.
          float wv = std::sin((fx + fy * 0.5f) * 2 * kPi / 32.f + 6.f * TileFbm(fx, fy, 2, seed + 3, 2)) *
                     std::sin((fy - fx * 0.25f) * 2 * kPi / 16.f + 4.f * TileFbm(fx, fy, 4, seed + 4, 2));
          // Only crests above 0.55 take the foam colour, and never more than 0.55 of it.
          col = Mix(col, w.floorDetail, std::clamp((wv - 0.55f) * 1.4f, 0.f, 0.55f));
          col = Shade(col, 0.92f + 0.16f * float(wv));
          break;
        }
        case Floor::Moss:
          col = Shade(col, 0.85f + 0.3f * PNoise(fx * 0.25f, fy * 0.25f, 16, seed + 6));
          break;
        case Floor::Marble: {
          int tx = x / 32, ty = y / 32;
          // Each of the four slabs has its own seed offset, 0, 1, 3 or 4, so the veins break off
          // at the joints as they would between separate stones.
          float vein = std::fabs(std::sin((fx * 0.6f + fy * 0.8f) * 0.2f + 8 * TileFbm(fx, fy, 2, seed + tx * 3 + ty, 3)));
          // Alternating slabs get a darker base, and up to a quarter more of floorB is added along
          // the veins.
          col = Mix(w.floorA, w.floorB, ((tx + ty) % 2 ? 0.35f : 0.f) + 0.25f * (1 - vein));
          int gx = x % 32, gy = y % 32;
          // The joint is two pixels wide, light gold at 0 and darker gold at the previous slab's
          // 31. The same pair meets across the tile edge, where 63 lies beside 0.
          if (gx == 0 || gy == 0) col = w.floorDetail;
          else if (gx == 31 || gy == 31) col = Shade(w.floorDetail, 0.7f);
          else if (gx == 1 || gy == 1) col = Shade(col, 1.06f);
          break;
        }
        case Floor::Plates: {
          int gx = x % 32, gy = y % 32;
          // Cells 2 pixels wide and 16 high give a brushed look, with another seed for each plate
          // so that the streaks do not run on across the joints.
          col = Shade(col, 0.9f + 0.2f * PNoise(fx * 0.5f, fy * 0.0625f, 32, 4, seed + (x / 32) * 11 + (y / 32)));
          if (gx == 0 || gy == 0) col = Shade(w.floorB, 0.55f);
          else if (gx == 1 || gy == 1) col = Shade(col, 1.2f);
          else if (gx == 31 || gy == 31) col = Shade(col, 0.7f);
          // diamond tread
          int dx = (x + 2) % 8, dy = (y + ((x / 8) % 2) * 4) % 8;
          // Raised marks 2 wide and 4 high on a grid of 8, every other column moved down by 4. The
          // limits on gx and gy keep them off the plate's bevelled edges.
          if (dx >= 3 && dx <= 4 && dy >= 2 && dy <= 5 && gx > 2 && gy > 2 && gx < 30 && gy < 30) col = Shade(col, 1.18f);
          break;
        }
        case Floor::Ice: {
          // The same contour lines as in the rock, but narrower: a blue crack with a white edge.
          float r = std::fabs(TileFbm(fx, fy, 2, seed + 9, 3) - 0.5f);
          if (r < 0.02f) col = Mix(col, Hex(0x5A9AC8), 0.6f);
          else if (r < 0.04f) col = Mix(col, w.floorDetail, 0.7f);
          // Frost where another noise layer exceeds 0.62, rising to at most 0.8 so that the cracks
          // still show through.
          col = Mix(col, w.floorDetail, std::clamp((TileFbm(fx, fy, 4, seed + 2, 3) - 0.62f) * 3.f, 0.f, 0.8f));
          break;
        }
        case Floor::Flags: {
          // irregular flagstones: rows of 16, stones 24 or 40 wide, staggered
          int row = y / 16, gy = y % 16;
          // The four rows are shifted by 0, 24, 48 and 8 pixels, so that upright joints do not
          // line up from one row to the next.
          int off = (row * 24) % 64;
          // Wrapping after the shift lets a stone run over the tile edge. In row 1 the 24 wide
          // stone covers x 40 to 63 and the 40 wide one x 0 to 39.
          int xx = (x + off) % 64;
          int gx = xx < 24 ? xx : xx - 24;
          // One number for each stone, eight in all, so that every pixel of a stone gets the same
          // shade, including the part beyond the tile edge.
          int stone = row * 2 + (xx < 24 ? 0 : 1);
          col = Shade(col, 0.85f + 0.3f * Rand(uint32_t(stone), seed));
          if (gy == 0 || gx == 0) col = Shade(w.floorB, 0.45f);
          else if (gy == 1 || gx == 1) col = Shade(col, 1.15f);
          else if (gy == 15) col = Shade(col, 0.75f);
          break;
        }
      }
      c.Blend(x, y, col);
    }
  }
  // Small details, wrapped over the tile edges.
  for (int i = 0; i < 10; ++i) {
    // Separate series for x, y and the variation k, so that the three are unrelated. A place near
    // an edge is fine because the shapes below are drawn wrapped.
    float px = 64 * Rand(uint32_t(i), seed, 1), py = 64 * Rand(uint32_t(i), seed, 2);
    float k = Rand(uint32_t(i), seed, 3);
    switch (w.floor) {
      case Floor::Grass:
        // The first five places become flowers, alternately white and yellow, the other five tufts
        // of grass.
        if (i < 5) {
          Col petal = i % 2 ? w.floorDetail : Hex(0xFFFFFF);
          for (int p = 0; p < 5; ++p) {
            // Five petals 72 degrees apart, turned by k so that the flowers do not all face the
            // same way.
            float a = float(p) * 2 * kPi / 5 + k;
            FillWrapped(c, [=](float ox, float oy) { return Circle(px + ox + 1.6f * std::cos(a), py + oy + 1.6f * std::sin(a), 1.1f); }, Solid(petal));
          }
          FillWrapped(c, [=](float ox, float oy) { return Circle(px + ox, py + oy, 0.9f); }, Solid(Hex(0xF0A020)));
        } else {
          for (int b = 0; b < 3; ++b) {
            float bx = px + float(b) * 2 - 2;
            // The three blades share their base row and lean by -1.5, 0 and 1.5 pixels at the tip,
            // which makes them fan out.
            FillWrapped(c, [=](float ox, float oy) { return Capsule(bx + ox, py + oy, bx + ox + (b - 1) * 1.5f, py + oy - 4.5f, 0.5f); },
                        Solid(Shade(w.floorA, 1.25f)));
          }
        }
        break;
      case Floor::Rock:
        if (i < 4) {
          // The first four places are small crystals in the detail colour, the rest pebbles whose
          // size varies with k.
          FillWrapped(c, [=](float ox, float oy) { return Polygon({{px + ox, py + oy - 2.5f}, {px + ox + 1.5f, py + oy}, {px + ox, py + oy + 2.5f}, {px + ox - 1.5f, py + oy}}); },
                      Solid(w.floorDetail));
        } else {
          FillWrapped(c, [=](float ox, float oy) { return Ellipse(px + ox, py + oy, 2.5f + 2 * k, 1.8f + k); },
                      LinearV(Shade(w.floorA, 1.3f), Shade(w.floorB, 0.7f), py - 3, py + 3));
        }
        break;
      case Floor::Water:
        if (i < 4) FillWrapped(c, [=](float ox, float oy) { return Ring(Ellipse(px + ox, py + oy, 3.5f + 2 * k, 1.6f + k), 0.45f); },
                               Solid(Col{1, 1, 1, 0.7f}));
        break;
      case Floor::Moss: {
        // The same k sets the colour and the angle of a leaf, so both differ from leaf to leaf.
        Col leaf = Mix(w.floorDetail, Hex(0xB04A20), k);
        float a = k * 2 * kPi;
        float ca = std::cos(a), sa = std::sin(a);
        FillWrapped(c, [=](float ox, float oy) {
          return Sdf([=](float x, float y) {
            // Turns the point into the leaf's own axes, u along it and v across, after moving the
            // origin to its centre.
            float u = (x - px - ox) * ca + (y - py - oy) * sa, v = -(x - px - ox) * sa + (y - py - oy) * ca;
            // An ellipse with half axes 3.6 and 1.8 that can be tilted. The factor 1.8 brings the
            // value back to pixels; it is exact across the leaf and only approximate along it,
            // which is enough for a shape this small.
            return (std::hypot(u / 3.6f, v / 1.8f) - 1.f) * 1.8f;
          });
        }, Solid(leaf));
        FillWrapped(c, [=](float ox, float oy) { return Capsule(px + ox - 3 * ca, py + oy - 3 * sa, px + ox + 3 * ca, py + oy + 3 * sa, 0.3f); },
                    Solid(Shade(leaf, 0.6f)));
        break;
      }
      case Floor::Ice:
        if (i < 3) FillWrapped(c, [=](float ox, float oy) { return Circle(px + ox, py + oy, 0.8f); }, Solid(Hex(0xFFFFFF)));
        break;
      // Marble, plates and flagstones have no loose details; their pattern is complete after the
      // pixel loop.
      default:
        break;
    }
  }
}

// ---- pillar ---------------------------------------------------------------

// The pillar of a world drawn in the 32 x 32 cell at (x, y): a block seen from
// above and in front, the top face light, the front face dark.
void DrawPillar(Canvas& c, const World& w, const Art& a, float x, float y) {
  const Col top = w.pillarTop, side = w.pillarSide;
  // The common body for pillars with a flat top: an ink plate, then the front face, then the top
  // face. The top ends at y + 22 and covers the first row of the front, so that no ink shows
  // between the two.
  auto box = [&](float r) {
    c.Fill(RoundRect(x + 1, y + 1, 30, 30, r), a.ink);
    c.Fill(RoundRect(x + 2, y + 21, 28, 9, std::max(0.5f, r - 1)), LinearV(side, Shade(side, 0.7f), y + 21, y + 30));
    // The corner radius is one less than the ink plate's, to suit the one pixel border, but at
    // least 0.5.
    c.Fill(RoundRect(x + 2, y + 2, 28, 20, std::max(0.5f, r - 1)), LinearV(Shade(top, 1.1f), Shade(top, 0.85f), y + 2, y + 22));
    c.FillRect(int(x) + 3, int(y) + 2, 26, 1, Col{1, 1, 1, 0.35f});
  };
  switch (w.pillar) {
    case Pillar::Stone:
      box(4);
      c.Fill(Ring(RoundRect(x + 6, y + 5, 20, 13, 3), 0.6f), Shade(top, 0.75f));
      c.Fill(Ellipse(x + 8, y + 4.5f, 5, 2.5f), Hex(0x5AA838));   // moss
      c.Fill(Ellipse(x + 24, y + 28, 4, 1.8f), Hex(0x4A9030));
      c.Fill(Circle(x + 11, y + 5, 1.2f), Hex(0x8AD050));
      break;
    case Pillar::Crystal:
      box(5);
      for (int k = 0; k < 3; ++k) {
        // The middle crystal is 16 high and its neighbours 11, all standing on the same line at y
        // + 20.
        float cx = x + 9 + 7 * float(k), h = k == 1 ? 16.f : 11.f, cy = y + 20;
        Sdf cr = Polygon({{cx - 3.5f, cy}, {cx - 3.f, cy - h + 4}, {cx, cy - h}, {cx + 3.f, cy - h + 4}, {cx + 3.5f, cy}});
        c.Fill(Grow(cr, 1.f), a.ink);
        c.Fill(cr, LinearH(Hex(0xD8FCFF), Hex(0x2AA8C8), cx - 3, cx + 3));
        c.Fill(Capsule(cx - 1.2f, cy - 2, cx - 0.8f, cy - h + 4, 0.5f), Col{1, 1, 1, 0.7f});
      }
      break;
    case Pillar::Post: {
      // a wooden pile standing in the water, with a rope ring
      c.Fill(Ellipse(x + 16, y + 27, 14, 4.5f), Col{0.85f, 0.95f, 1.f, 0.8f});
      Sdf body = RoundRect(x + 5, y + 6, 22, 22, 3);
      c.Fill(Grow(body, 1.f), a.ink);
      c.Fill(body, LinearH(Shade(side, 1.3f), Shade(side, 0.7f), x + 5, x + 27));
      for (int k = 0; k < 3; ++k) c.FillRect(int(x) + 8 + 6 * k, int(y) + 12, 1, 15, Shade(side, 0.6f));
      c.Fill(RoundRect(x + 4, y + 15, 24, 5, 2), LinearV(Hex(0xE8D8A0), Hex(0xA89858), y + 15, y + 20));
      // The sawn end is drawn after the pile and the rope, because it covers the straight upper
      // edge of the body and makes it look round.
      Sdf cap = Ellipse(x + 16, y + 7, 11, 5);
      c.Fill(Grow(cap, 1.f), a.ink);
      c.Fill(cap, Radial(Shade(top, 1.2f), Shade(top, 0.8f), x + 14, y + 6, 10));
      c.Fill(Ring(Ellipse(x + 16, y + 7, 6, 2.6f), 0.5f), Shade(top, 0.65f));
      c.Fill(Ring(Ellipse(x + 16, y + 7, 2.5f, 1.2f), 0.5f), Shade(top, 0.65f));
      break;
    }
    case Pillar::Stump: {
      Sdf body = RoundRect(x + 3, y + 8, 26, 21, 4);
      c.Fill(Grow(body, 1.f), a.ink);
      c.Fill(body, LinearH(Shade(side, 1.3f), Shade(side, 0.6f), x + 3, x + 29));
      for (int k = 0; k < 4; ++k) c.FillRect(int(x) + 6 + 6 * k, int(y) + 15, 1, 13, Shade(side, 0.5f));
      c.Fill(Ellipse(x + 4, y + 28, 4, 2), Shade(side, 0.8f));  // roots
      c.Fill(Ellipse(x + 28, y + 28, 4, 2), Shade(side, 0.8f));
      Sdf cap = Ellipse(x + 16, y + 9, 13, 7);
      c.Fill(Grow(cap, 1.f), a.ink);
      c.Fill(cap, Solid(top));
      // Growth rings keep nearly the proportions of the 13 by 7 cut face, so they seem to lie in
      // the same plane.
      for (float r : {9.f, 6.f, 3.f}) c.Fill(Ring(Ellipse(x + 16, y + 9, r * 1.1f, r * 0.6f), 0.45f), Shade(top, 0.7f));
      c.Fill(Ellipse(x + 24, y + 13, 2.5f, 1.6f), Hex(0x7AB84A));
      break;
    }
    case Pillar::Column: {
      Sdf body = RoundRect(x + 6, y + 7, 20, 22, 2);
      c.Fill(Grow(body, 1.f), a.ink);
      c.Fill(body, LinearH(Shade(top, 1.0f), side, x + 6, x + 26));
      for (int k = 0; k < 3; ++k) c.FillRect(int(x) + 10 + 5 * k, int(y) + 10, 1, 17, Shade(side, 0.85f));
      c.Fill(RoundRect(x + 3, y + 26, 26, 5, 1.5f), a.ink);
      c.Fill(RoundRect(x + 4, y + 27, 24, 3, 1), LinearV(Hex(0xFFE890), Hex(0xC89020), y + 27, y + 30));
      // The capital comes last and overhangs the shaft by 3 pixels on each side, hiding the
      // shaft's square top.
      Sdf cap = RoundRect(x + 3, y + 2, 26, 8, 2);
      c.Fill(Grow(cap, 1.f), a.ink);
      c.Fill(cap, LinearV(Hex(0xFFF0A0), Hex(0xD8A030), y + 2, y + 10));
      c.Fill(Circle(x + 16, y + 6, 2), Hex(0x6AD0FF));
      break;
    }
    case Pillar::Steel:
      box(2);
      c.Fill(RoundRect(x + 5, y + 5, 22, 14, 1), LinearV(Shade(top, 0.8f), Shade(top, 1.05f), y + 5, y + 19));
      for (float px : {5.f, 26.f}) {
        for (float py : {4.5f, 19.f}) c.Fill(Circle(x + px, y + py, 1.4f), Shade(top, 1.35f));
      }
      for (int k = 0; k < 6; ++k) {  // hazard stripes on the front
        float sx = x + 2 + 5 * float(k);
        c.Fill(Polygon({{sx, y + 30}, {sx + 2.5f, y + 30}, {sx + 6.5f, y + 22}, {sx + 4, y + 22}}), Hex(0xF0C020));
      }
      break;
    case Pillar::IceBlock:
      box(3);
      c.Fill(Capsule(x + 7, y + 16, x + 14, y + 6, 1.2f), Col{1, 1, 1, 0.8f});
      c.Fill(Capsule(x + 12, y + 18, x + 16, y + 12, 0.8f), Col{1, 1, 1, 0.6f});
      c.Fill(Capsule(x + 20, y + 6, x + 24, y + 12, 0.4f), Shade(side, 0.9f));
      break;
    case Pillar::Obsidian:
      box(2);
      // An ink diamond with a smaller gem inside it; the gradient's centre lies up and left, under
      // the white glint.
      c.Fill(Polygon({{x + 16, y + 5}, {x + 23, y + 12}, {x + 16, y + 19}, {x + 9, y + 12}}), a.ink);
      c.Fill(Polygon({{x + 16, y + 6.5f}, {x + 21.5f, y + 12}, {x + 16, y + 17.5f}, {x + 10.5f, y + 12}}),
             Radial(Hex(0xFF9A9A), Hex(0xB01A2A), x + 14.5f, y + 10, 7));
      c.Fill(Circle(x + 14.5f, y + 10, 1), Col{1, 1, 1, 0.8f});
      break;
  }
}

// ---- bricks and blocks ----------------------------------------------------

// The intact brick of a world in a 32 x 32 cell: breakable things (clay
// bricks, sandstone, crates, logs, planters, snow) with visible joints.
void DrawBrick(Canvas& c, const World& w, const Art& a) {
  // The same picture serves as the standing brick and as the source of the crumbling frames, so
  // whatever is added here breaks up along with it.
  const Col A = w.brickA, B = w.brickB, M = w.mortar;
  Sdf body = RoundRect(1, 1, 30, 30, 3);
  c.Fill(body, a.ink);
  switch (w.brick) {
    case Brick::Clay:
    case Brick::Sandstone:
    case Brick::RedStone: {
      c.FillRect(2, 2, 28, 28, M);
      // Sandstone has 3 courses of 9 pixels, the others 4 of 7. Three courses fill 27 of the 28
      // rows, so one more row of mortar shows at the bottom.
      const int rows = w.brick == Brick::Sandstone ? 3 : 4, bh = 28 / rows;
      for (int r = 0; r < rows; ++r) {
        int bw = w.brick == Brick::Sandstone ? 14 : 10;
        // Every second course starts half a brick to the left.
        int off = (r % 2) ? -bw / 2 : 0;
        for (int k = -1; k < 4; ++k) {
          // Cut to the face from 2 to 30, with one pixel of mortar left at each brick's left side.
          // In a shifted clay course k = 0 would run from -2 to 7 and is drawn from 2 to 7.
          int x0 = std::max(2, 2 + off + k * bw + 1), x1 = std::min(30, 2 + off + (k + 1) * bw);
          // Drops bricks that fall outside the face and slivers narrower than 2 pixels, which
          // would look like specks in the mortar.
          if (x1 - x0 < 2) continue;
          int y0 = 2 + r * bh + 1, y1 = 2 + (r + 1) * bh;
          // Each brick gets its own tone between a quarter and three quarters of the way from A to
          // B. Adding 5 keeps the index positive for k = -1.
          Col cc = Mix(A, B, 0.25f + 0.5f * Rand(uint32_t(r), uint32_t(k + 5), 77));
          c.FillRect(x0, y0, x1 - x0, y1 - y0, LinearV(Shade(cc, 1.15f), Shade(cc, 0.85f), float(y0), float(y1)));
          c.FillRect(x0, y0, x1 - x0, 1, Shade(cc, 1.3f));
        }
      }
      c.Grain(2, 2, 28, 28, 0.06f, 41u + uint32_t(w.brick), 2);
      if (w.brick == Brick::Sandstone) c.Fill(Capsule(20, 5, 24, 12, 0.5f), Shade(B, 0.5f));
      break;
    }
    case Brick::Crate:
    case Brick::RustCrate: {
      c.Fill(RoundRect(2, 2, 28, 28, 2), LinearV(Shade(A, 1.1f), Shade(A, 0.8f), 2, 30));
      // Joints between planks 7 pixels apart; the frame and the diagonal brace are laid over them
      // next.
      for (int k = 0; k < 4; ++k) c.FillRect(2, 2 + 7 * k, 28, 1, Shade(B, 0.8f));
      c.Fill(Ring(RoundRect(4, 4, 24, 24, 1), 1.3f), B);
      c.Fill(Capsule(6, 26, 26, 6, 1.6f), B);
      if (w.brick == Brick::RustCrate) {
        for (float px : {4.5f, 27.5f}) {
          for (float py : {4.5f, 27.5f}) c.Fill(Circle(px, py, 1.3f), Hex(0xC8C8D0));
        }
        c.Grain(2, 2, 28, 28, 0.09f, 51, 1.5f);
        c.Fill(Ellipse(20, 14, 4, 3), Col{0.45f, 0.18f, 0.08f, 0.5f});
      } else {
        c.Grain(2, 2, 28, 28, 0.05f, 52, 3);
      }
      break;
    }
    case Brick::Logs: {
      c.FillRect(2, 2, 28, 28, M);
      for (int r = 0; r < 3; ++r) {
        // Two logs in the bottom row, three in each row above it.
        for (int k = 0; k < 3 - (r == 0 ? 1 : 0); ++k) {
          float cx = (r == 0 ? 11.f : 6.5f) + 9.5f * float(k), cy = 25.5f - 9.f * float(r);
          // Centres the top row on 16, at 6.5, 16 and 25.5.
          if (r == 2) cx = 16 + (float(k) - 1) * 9.5f;
          c.Fill(Circle(cx, cy, 4.8f), a.ink);
          c.Fill(Circle(cx, cy, 4.0f), Radial(Shade(A, 1.4f), A, cx - 1, cy - 1, 4));
          c.Fill(Ring(Circle(cx, cy, 2.2f), 0.4f), B);
        }
      }
      break;
    }
    case Brick::Planter: {
      // a hedge box in a terracotta planter, with blossoms
      c.Fill(RoundRect(2, 20, 28, 10, 2), LinearV(Hex(0xD89060), Hex(0x9A5030), 20, 30));
      c.FillRect(2, 21, 28, 1, Hex(0xF0B080));
      // The hedge is drawn after the planter and hangs over its rim; as a union it has a single
      // outline.
      Sdf hedge = Union(Union(Circle(9, 12, 8), Circle(22, 11, 8.5f)), RoundRect(3, 8, 26, 14, 4));
      c.Fill(Grow(hedge, 1.f), a.ink);
      c.Fill(hedge, Radial(Shade(A, 1.3f), B, 12, 7, 16));
      c.Grain(2, 2, 28, 20, 0.08f, 61, 1.5f);
      for (auto [px, py] : {std::pair{9.f, 8.f}, {20.f, 6.f}, {15.f, 14.f}, {25.f, 14.f}, {6.f, 16.f}}) {
        c.Fill(Circle(px, py, 1.8f), Hex(0xFF8AC8));
        c.Fill(Circle(px, py, 0.7f), Hex(0xFFF0A0));
      }
      break;
    }
    case Brick::Snow: {
      c.Fill(RoundRect(2, 2, 28, 28, 2), LinearV(Shade(A, 1.0f), Shade(B, 0.95f), 2, 30));
      // a shaded lower face and a cool outline, so the snow stands out of the
      // pale ice
      c.Fill(RoundRect(2, 25, 28, 5, 2), Shade(B, 0.78f));
      c.Fill(Ring(RoundRect(2, 2, 28, 28, 2), 0.6f), Col{0.18f, 0.36f, 0.58f, 0.55f});
      // One joint across and staggered upright ones, at x 15 above and at 9 and 23 below, form the
      // bond of the snow blocks.
      c.FillRect(2, 15, 28, 1, M);
      c.FillRect(15, 2, 1, 13, M);
      c.FillRect(9, 16, 1, 14, M);
      c.FillRect(23, 16, 1, 14, M);
      c.Fill(Union(Circle(7, 3, 4), Union(Circle(15, 2, 4.5f), Circle(24, 3, 4))), Hex(0xFFFFFF));
      c.Grain(2, 2, 28, 28, 0.03f, 71, 2);
      break;
    }
  }
  // A faint dark line just inside the edge, shared by all kinds, so that neighbouring bricks stay
  // apart to the eye.
  c.Fill(Ring(RoundRect(1.5f, 1.5f, 29, 29, 2.5f), 0.5f), Col{0, 0, 0, 0.35f});
}

// The brick and four crumbling frames after it: cracks, then pieces that
// drift apart, fall and thin out into dust.
Image BrickSheet(const World& w, const Art& a, int d) {
  // Kept on its own canvas, because every later frame takes its pixels from the whole brick and
  // not from the frame before it.
  Canvas intact(32, 32);
  DrawBrick(intact, w, a);
  Canvas sheet(160, 32);
  sheet.Paste(intact.image(), 0, 0);
  for (int f = 1; f <= 4; ++f) {
    Canvas fr(32, 32);
    const float t = float(f) / 4.f;
    // four pieces split at a jagged centre, moving out and down
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        float jag = 3.f * std::sin(float(y) * 0.9f + float(d));
        // Tells which of the four pieces a pixel of the new frame belongs to. The two sine lines
        // make the break ragged instead of a straight cross.
        int qx = (float(x) < 16 + jag) ? 0 : 1, qy = (float(y) < 15 + 2.f * std::sin(float(x) * 0.7f)) ? 0 : 1;
        // Grows from 1.5 to 4, 6.5 and 9 pixels over the four frames.
        float spread = 2.5f * float(f) - 1.f;
        // Works backwards, from the target pixel to its source. Reading further right for the left
        // pieces moves them to the left, and the other way round for the right ones.
        int sx = x + int(std::lround((qx ? -1 : 1) * spread));
        // The pieces drift apart while a fall that grows with the square of the frame number pulls
        // all of them down. In frame 4 the lower pieces stand 11 pixels down; the upper ones would
        // rise by 3.6 but fall by 6 and end 2 pixels lower.
        int sy = y - int(std::lround(spread * (qy ? 0.6f : -0.4f) + 1.5f * float(f * f) / 4.f));
        if (sx < 0 || sy < 0 || sx >= 32 || sy >= 32) continue;
        int sqx = (float(sx) < 16 + 3.f * std::sin(float(sy) * 0.9f + float(d))) ? 0 : 1;
        int sqy = (float(sy) < 15 + 2.f * std::sin(float(sx) * 0.7f)) ? 0 : 1;
        // The source has to belong to the same piece. Without this test a piece would drag along
        // parts of its neighbour, and no gaps would open between them.
        if (sqx != qx || sqy != qy) continue;
        // Pixels vanish at random, with a chance of about 0.23 in frame 2, 0.51 in frame 3 and 0.9
        // in frame 4. The frame is part of the hash, so each one has its own holes.
        if (Rand(uint32_t(x), uint32_t(y), uint32_t(f * 13 + d)) < t * t * 0.9f) continue;
        Col s = FromArgb(intact.image().at(sx, sy));
        // Leaves out the empty corners of the brick, which would otherwise be blended in as
        // colour.
        if (s.a < 0.5f) continue;
        fr.Blend(x, y, Shade(s, 1.f - 0.25f * t));
      }
    }
    if (f == 1) {  // only cracks in the first frame
      // Replaces what the loop above produced: the first frame is the whole brick with five crack
      // strokes, so the damage shows before anything moves.
      fr = intact;
      fr.Fill(Capsule(16, 2, 13, 12, 0.7f), a.ink);
      fr.Fill(Capsule(13, 12, 18, 20, 0.7f), a.ink);
      fr.Fill(Capsule(18, 20, 15, 30, 0.7f), a.ink);
      fr.Fill(Capsule(13, 12, 4, 16, 0.6f), a.ink);
      fr.Fill(Capsule(18, 20, 28, 17, 0.6f), a.ink);
    }
    if (f >= 2) {  // dust
      for (int k = 0; k < 5; ++k) {
        float px = 4 + 24 * Rand(uint32_t(k), uint32_t(f), 5u + uint32_t(d)), py = 14 + 16 * Rand(uint32_t(k), uint32_t(f), 6);
        // The clouds grow from frame to frame while their opacity falls from 0.51 in frame 2 to
        // 0.27 in frame 4.
        fr.Fill(Circle(px, py, 1.5f + float(f) * 0.8f), Col{0.85f, 0.8f, 0.72f, 0.75f - 0.12f * float(f)});
      }
    }
    sheet.Paste(fr.image(), 32 * f, 0);
  }
  return Finish(sheet.image(), Key::Magenta);
}

// The indestructible block of a world: a heavy bevelled slab with bands and
// bolts, built to look like it cannot break, with the world's emblem.
Image SolidBlock(const World& w, const Art& a) {
  Canvas c(32, 32);
  c.Fill(RoundRect(0.5f, 0.5f, 31, 31, 3), a.ink);
  c.Fill(RoundRect(1.5f, 1.5f, 29, 29, 2.5f), LinearV(Shade(w.blockA, 1.2f), w.blockB, 1, 31));
  // The gradient runs the other way from the slab around it, dark above and light below, which
  // makes the middle look sunken.
  c.Fill(RoundRect(5, 5, 22, 22, 2), LinearV(w.blockB, Shade(w.blockA, 1.05f), 5, 27));
  c.Fill(Ring(RoundRect(5, 5, 22, 22, 2), 0.5f), Shade(w.blockB, 0.6f));
  c.FillRect(2, 2, 28, 1, Col{1, 1, 1, 0.45f});
  for (float px : {3.5f, 28.5f}) {
    for (float py : {3.5f, 28.5f}) {
      // A dark disc and a smaller light one set off to the upper left give each bolt a shadow
      // side.
      c.Fill(Circle(px, py, 1.6f), Shade(w.blockB, 0.5f));
      c.Fill(Circle(px - 0.3f, py - 0.3f, 1.f), Shade(w.blockA, 1.5f));
    }
  }
  // The world's emblem in the middle: a dark edge, then the light face.
  Sdf emblem;
  // The pillar kind stands for the world here, since each world has a different one; the obsidian
  // pillar takes the default.
  switch (w.pillar) {
    case Pillar::Stone: {  // clover
      Sdf leaf = Union(Union(Circle(13.2f, 14.6f, 2.7f), Circle(18.8f, 14.6f, 2.7f)), Circle(16, 11, 2.7f));
      emblem = Union(Union(leaf, Circle(16, 17.5f, 2.4f)), Capsule(16, 18, 18.5f, 22.5f, 0.9f));
      break;
    }
    case Pillar::Crystal:
      emblem = Polygon({{16, 8.5f}, {20.5f, 13}, {19.5f, 21.5f}, {16, 23.5f}, {12.5f, 21.5f}, {11.5f, 13}});
      break;
    case Pillar::Post: {  // anchor
      // Negative below row 17, which counts as inside. Intersected with the ring it keeps only the
      // lower half, the curved arms of the anchor.
      const Sdf below = [](float, float y) { return 17.f - y; };
      emblem = Union(Union(Ring(Circle(16, 10.5f, 1.9f), 0.8f), Capsule(16, 12.5f, 16, 22, 1.1f)),
                     Union(Capsule(12.5f, 14.5f, 19.5f, 14.5f, 0.9f), Intersect(Ring(Circle(16, 17, 5.2f), 1.f), below)));
      break;
    }
    case Pillar::Stump:  // leaf
      emblem = Polygon({{16, 8.5f}, {20.5f, 12.5f}, {20.5f, 18}, {16, 23.5f}, {11.5f, 18}, {11.5f, 12.5f}});
      break;
    case Pillar::Column: {  // sun
      Sdf sun = Circle(16, 16, 3.6f);
      for (int k = 0; k < 8; ++k) {
        const float ang = float(k) * kPi / 4;
        // The rays start at 4.8 from the centre with a radius of 0.8, so a gap of 0.4 remains
        // between them and the disc of 3.6.
        sun = Union(sun, Capsule(16 + 4.8f * std::cos(ang), 16 + 4.8f * std::sin(ang), 16 + 6.6f * std::cos(ang),
                                 16 + 6.6f * std::sin(ang), 0.8f));
      }
      emblem = sun;
      break;
    }
    case Pillar::Steel: {  // gear
      Sdf gear = Circle(16, 16, 4.6f);
      for (int k = 0; k < 8; ++k) {
        // The extra eighth of a half turn places the teeth between the main directions, with none
        // pointing straight up.
        const float ang = float(k) * kPi / 4 + kPi / 8;
        gear = Union(gear, Capsule(16, 16, 16 + 6.2f * std::cos(ang), 16 + 6.2f * std::sin(ang), 1.1f));
      }
      // The hole is cut after the teeth are joined, because their capsules start in the centre and
      // would fill it again.
      emblem = Subtract(gear, Circle(16, 16, 1.8f));
      break;
    }
    case Pillar::IceBlock: {  // snowflake
      Sdf flake = Circle(16, 16, 1.6f);
      for (int k = 0; k < 3; ++k) {
        // Three bars through the centre, 60 degrees apart and starting with the upright one, make
        // six arms.
        const float ang = float(k) * kPi / 3 + kPi / 2;
        const float dx = 6.5f * std::cos(ang), dy = 6.5f * std::sin(ang);
        flake = Union(flake, Capsule(16 - dx, 16 - dy, 16 + dx, 16 + dy, 0.85f));
      }
      emblem = flake;
      break;
    }
    default:  // shield
      emblem = Polygon({{10, 9.5f}, {22, 9.5f}, {22, 15.5f}, {16, 23.5f}, {10, 15.5f}});
      break;
  }
  // Lowering the distance by 1.1 widens the shape by that much, which leaves a dark edge around
  // the light face drawn next.
  c.Fill([emblem](float x, float y) { return emblem(x, y) - 1.1f; }, Shade(w.blockB, 0.55f));
  c.Fill(emblem, Mix(w.rim, w.blockA, 0.35f));
  c.Grain(1, 1, 30, 30, 0.04f, 91, 2);
  return Finish(c.image(), Key::Magenta);
}

// The shadow a block casts on the cell below: dithered so that it reads in
// the keyed flat mode as well, densest under the block.
Image WallShadow(const World& w) {
  Canvas c(32, 32);
  // An ordered dither matrix holding 0 to 15 once each. It spreads the chosen pixels evenly, so a
  // partial shadow needs no translucent colour.
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Half density for the first 12 rows, then a fade over 5 more: 0.3 at row 14 and nothing
      // from row 17 on.
      float density = y < 12 ? 0.5f : 0.5f * std::max(0.f, 1.f - float(y - 12) / 5.f);
      // The last two columns are thinned to half, which softens the right end of the shadow.
      if (x > 29) density *= 0.5f;
      // At density 0.5 the limit is 8, so the entries 0 to 7 pass, half of the pixels. At 0.3 it
      // is 4.8 and five of sixteen pass.
      if (float(kBayer[y % 4][x % 4]) + 0.5f < density * 16.f) c.Blend(x, y, w.shadow);
    }
  }
  return Finish(c.image(), Key::Magenta);
}

// ---- frame ----------------------------------------------------------------

// The frame around the field drawn on a whole screen, then cut into its four
// pieces, so that they meet without a seam.
Canvas FrameScreen(const World& w, const Art& a, int d) {
  Canvas c(640, 480);
  // The opening is 544 x 416 pixels, that is 17 x 13 cells of 32. The right and lower limits are
  // the first pixels of the wall.
  const int fx0 = 48, fy0 = 52, fx1 = 592, fy1 = 468;
  const uint32_t seed = uint32_t(d) * 313u;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      bool inside = x >= fx0 && x < fx1 && y >= fy0 && y < fy1;
      if (inside) {
        // a dithered shadow of the frame on the floor along the top and left
        int dy = y - fy0, dx = x - fx0;
        // Every other pixel in a checkerboard. The rest of the opening is left unpainted, so the
        // floor can show through the keyed strips.
        if ((dy < 4 || dx < 3) && (x + y) % 2 == 0) c.Blend(x, y, w.shadow);
        continue;
      }
      // distance to the field edge, for the rim
      float ex = x < fx0 ? float(fx0 - x) : (x >= fx1 ? float(x - fx1 + 1) : 0.f);
      float ey = y < fy0 ? float(fy0 - y) : (y >= fy1 ? float(y - fy1 + 1) : 0.f);
      // Counts from 1 at the wall pixel next to the field. Taking the larger of the two distances
      // gives the rim square corners.
      float edge = std::max(ex, ey);
      // running-bond blocks in the world's sizes
      float bw = w.wallBlockW, bh = w.wallBlockH;
      int row = int(std::floor(float(y) / bh));
      // Odd courses are shifted by half a block.
      float ox = (row % 2) * bw * 0.5f;
      int colI = int(std::floor((float(x) + ox) / bw));
      float lx = std::fmod(float(x) + ox, bw), ly = std::fmod(float(y), bh);
      // Hashed from the block's column and row, so that one block has a single tone and differs
      // from its neighbours.
      float tone = Rand(uint32_t(colI + 1000), uint32_t(row + 1000), seed);
      Col col = Mix(w.wallB, w.wallA, 0.3f + 0.5f * tone);
      col = Shade(col, 0.88f + 0.24f * Fbm(float(x) / 6.f, float(y) / 6.f, seed, 3));
      // Light falls from the upper left: the joint comes first, then a bright line on the block's
      // near sides and a dark one on its far sides.
      if (lx < 1 || ly < 1) col = w.wallJoint;
      else if (lx < 2 || ly < 2) col = Shade(col, 1.18f);
      else if (lx > bw - 2 || ly > bh - 2) col = Shade(col, 0.78f);
      // world touches on the blocks
      switch (w.floor) {
        case Floor::Grass:  // hedge growing over the stones
          if (Fbm(float(x) / 7.f, float(y) / 7.f, seed + 1, 3) > 0.58f)
            col = Mix(Hex(0x2E7A2A), Hex(0x6AC84A), Fbm(float(x) / 2.f, float(y) / 2.f, seed + 2, 2));
          break;
        case Floor::Rock:
          // Single glittering pixels in the rim colour, about one in a thousand.
          if (Hash(uint32_t(x), uint32_t(y), seed) % 997 == 0) col = w.rim;
          break;
        case Floor::Moss:  // bark: long vertical grooves
          // The noise is stretched about nine times as far down as across, which turns it into
          // grooves.
          col = Shade(col, 0.8f + 0.4f * Fbm(float(x) / 1.5f, float(y) / 14.f, seed + 3, 2));
          break;
        case Floor::Plates:  // rust
          if (Fbm(float(x) / 9.f, float(y) / 9.f, seed + 4, 3) > 0.62f) col = Mix(col, Hex(0x8A4420), 0.55f);
          break;
        case Floor::Ice:
          col = Mix(col, Hex(0xFFFFFF), std::clamp((Fbm(float(x) / 10.f, float(y) / 10.f, seed + 5, 3) - 0.55f) * 3, 0.f, 0.6f));
          break;
        default:
          break;
      }
      // lighting: the outer screen edge darker, a bevelled rim at the field
      float out = std::min({float(x), float(y), float(639 - x), float(479 - y)});
      // The three outermost pixels of the screen are darkened, by factors of 0.55, 0.70 and 0.85
      // going inwards.
      if (out < 3) col = Shade(col, 0.55f + 0.15f * out);
      // Comes after the textures and the darkening, so that hedge, rust or snow cannot cover the
      // rim. From the field outwards it is one pixel of ink, a light one, one in the plain rim
      // colour and two dark ones.
      if (edge <= 5) {
        col = edge <= 1 ? a.ink : (edge <= 3 ? Mix(w.rim, Hex(0xFFFFFF), edge <= 2 ? 0.35f : 0.f) : Shade(w.rim, 0.6f));
      }
      c.Blend(x, y, col);
    }
  }
  // World ornaments at fixed places along the frame (kept clear of the
  // status boards, which cover the top 48 rows from x 3 to 638).
  for (int k = 0; k < 4; ++k) {
    float cy = 150 + 100 * float(k) - (k > 1 ? 0 : 0);
    // The middle of the side walls, each of which is 48 pixels wide.
    for (float cx : {24.f, 616.f}) {
      if (cy > 60 && cy < 70) continue;
      switch (w.floor) {
        case Floor::Flags:  // torches between the panels
        case Floor::Plates: {
          // Only the first and the last pass draw something, at fixed heights. The break leaves
          // the switch, not the loops.
          if (k != 0 && k != 3) break;
          float ty = k == 0 ? 240.f : 420.f;
          // The glow is laid first, so that flame and holder stand sharp in front of it.
          c.Glow(Circle(cx, ty - 6, 5), Col{w.rim.r, w.rim.g, w.rim.b, 0.9f}, 10);
          c.Fill(Polygon({{cx - 4, ty - 4}, {cx, ty - 14}, {cx + 4, ty - 4}}), Hex(0xFFE060));
          c.Fill(RoundRect(cx - 3, ty - 4, 6, 10, 1), a.ink);
          break;
        }
        case Floor::Rock:
        case Floor::Ice: {
          if (k != 0 && k != 3) break;
          float ty = k == 0 ? 236.f : 424.f;
          Sdf cr = Polygon({{cx - 6, ty + 6}, {cx - 4, ty - 4}, {cx, ty - 10}, {cx + 4, ty - 4}, {cx + 6, ty + 6}});
          c.Glow(cr, Col{w.rim.r, w.rim.g, w.rim.b, 0.5f}, 8);
          c.Fill(Grow(cr, 1), a.ink);
          c.Fill(cr, LinearH(Hex(0xFFFFFF), w.rim, cx - 6, cx + 6));
          break;
        }
        default:
          break;
      }
    }
  }
  if (w.floor == Floor::Water) {  // mooring rings on the quay
    // Both heights lie between 64 and 448, the range of the side strips, so the rings come out
    // whole in the left and right pictures. The same holds for the studs below.
    for (float cy : {238.f, 424.f}) {
      for (float cx : {24.f, 616.f}) c.Fill(Ring(Circle(cx, cy, 6), 1.3f), Hex(0x3A3A40));
    }
  }
  if (w.floor == Floor::Marble) {  // gold studs
    for (float cy : {236.f, 428.f}) {
      for (float cx : {24.f, 616.f}) {
        c.Fill(Circle(cx, cy, 5), a.ink);
        c.Fill(Circle(cx, cy, 4), Radial(Hex(0xFFF4B0), Hex(0xC89020), cx - 1, cy - 1, 5));
      }
    }
  }
  return c;
}

// ---- the exit -------------------------------------------------------------

// A round hatch: frame 0 closed; frames 1 to 12 its leaves turn away and a
// light rises; frames 12 and 13 the open portal pulsing.
Image ExitSheet(const Art& a) {
  Canvas sheet(448, 32);
  for (int f = 0; f < 14; ++f) {
    Canvas c(32, 32);
    // Reaches 1 at frame 12, and frame 13 stays there, so these two differ only in the light and
    // the swirl.
    float open = std::min(1.f, float(f) / 12.f);
    c.Fill(Circle(16, 16, 15), a.ink);
    c.Fill(Circle(16, 16, 14), LinearV(Hex(0x9098A8), Hex(0x4A5060), 2, 30));
    c.Fill(Ring(Circle(16, 16, 12.5f), 0.6f), Hex(0xD8DEE8));
    // the well inside
    float pulse = f >= 12 ? (f == 12 ? 0.f : 1.f) : 0.f;
    // The well brightens with the opening. When fully open its centre alternates between 0.85 and
    // the full light colour, which gives a pulse if frames 12 and 13 are repeated in turn.
    c.Fill(Circle(16, 16, 11.5f), Radial(Mix(Hex(0x1A1430), Hex(0xFFF6C0), open * (0.85f + 0.15f * pulse)),
                                          Mix(Hex(0x0A0818), Hex(0x46E8D6), open), 16, 16, 11.5f));
    if (open > 0) {
      for (int k = 0; k < 3; ++k) {  // a swirl in the light
        // Three arms a third of a turn apart, moved on by 0.7 radians with each frame, so the
        // swirl also turns between the two open frames.
        float ang = float(k) * 2 * kPi / 3 + float(f) * 0.7f;
        c.Fill(Capsule(16 + 3 * std::cos(ang), 16 + 3 * std::sin(ang), 16 + 9 * std::cos(ang + 0.8f), 16 + 9 * std::sin(ang + 0.8f), 1.f),
               Col{1, 1, 1, 0.6f * open});
      }
    }
    // eight leaves of an iris, turning open
    for (int k = 0; k < 8; ++k) {
      float ang = float(k) * kPi / 4 + open * 0.6f;
      // The leaves shorten as they turn, from 11.5 pixels when closed to 5.75 at frame 6. At frame
      // 12 nothing is left and the test below skips them.
      float len = 11.5f * (1.f - open);
      if (len < 0.6f) continue;
      float ax = 16 + 11.5f * std::cos(ang), ay = 16 + 11.5f * std::sin(ang);
      // The tip points inwards but 27 degrees off the centre line, which gives the overlapping
      // slant of an iris. The other two corners sit on the rim an eighth of a turn apart.
      float bx = ax + len * std::cos(ang + kPi * 0.85f), by = ay + len * std::sin(ang + kPi * 0.85f);
      float cx2 = 16 + 11.5f * std::cos(ang + kPi / 4), cy2 = 16 + 11.5f * std::sin(ang + kPi / 4);
      Sdf leaf = Polygon({{ax, ay}, {bx, by}, {cx2, cy2}});
      // The triangles are cut to the well, so that neither leaf nor outline spills onto the metal
      // ring.
      c.Fill(Intersect(leaf, Circle(16, 16, 11.5f)), LinearH(Hex(0xC8A040), Hex(0x7A5A20), 4, 28));
      c.Fill(Intersect(Ring(leaf, 0.4f), Circle(16, 16, 11.5f)), a.ink);
    }
    // A small light in the centre marks the closed hatch; it disappears with the first opening
    // frame.
    if (f == 0) c.Fill(Circle(16, 16, 2.5f), Hex(0x46E8D6));
    // bolts on the ring
    for (int k = 0; k < 4; ++k) {
      float ang = float(k) * kPi / 2 + kPi / 4;
      c.Fill(Circle(16 + 13.3f * std::cos(ang), 16 + 13.3f * std::sin(ang), 1.f), Hex(0xE8ECF4));
    }
    sheet.Paste(c.image(), 32 * f, 0);
  }
  return Finish(sheet.image(), Key::Magenta);
}

}  // namespace

void DrawWorldPictures(AssetWriter& out, const Art& a) {
  // The number d selects the look, seeds the noise and ends the pack name, so the three cannot
  // drift apart.
  for (int d = 1; d <= 8; ++d) {
    const World w = WorldLook(d);
    const std::string s = std::to_string(d), pack = "pack_stage" + s;
    Canvas floor(64, 64);
    DrawFloor(floor, w, d);
    Canvas tile = floor;
    // The pillar takes the upper left quarter of the 64 x 64 tile. Repeating the tile puts a
    // pillar in every second cell of every second row.
    DrawPillar(tile, w, a, 0, 0);
    // The floor covers the whole tile, so it is written as opaque, without a colour key.
    out.Picture("0000_" + s, Finish(tile.image(), Key::Opaque), Key::Opaque, 0, 0, {pack});
    Canvas frame = FrameScreen(w, a, d);
    // The four strips cover the screen's border without overlapping: rows 0 to 64, rows 448 to
    // 480, and between them 384 rows at each side. They are wider than the wall and so take in the
    // frame's shadow on the floor.
    out.Picture(s + "_top", Finish(frame.Crop(0, 0, 640, 64), Key::Magenta), Key::Magenta, 0, 0, {pack});
    out.Picture(s + "_bottom", Finish(frame.Crop(0, 448, 640, 32), Key::Magenta), Key::Magenta, 0, 0, {pack});
    out.Picture(s + "_left", Finish(frame.Crop(0, 64, 64, 384), Key::Magenta), Key::Magenta, 0, 0, {pack});
    out.Picture(s + "_right", Finish(frame.Crop(576, 64, 64, 384), Key::Magenta), Key::Magenta, 0, 0, {pack});
    Image bricks = BrickSheet(w, a, d);
    out.Picture("1_" + s, bricks, Key::Magenta, 32, 32, {pack});
    out.Picture("2_" + s, SolidBlock(w, a), Key::Magenta, 32, 32, {pack});
    // The shadow of world 1 goes into all stage packs and the help pack; the others go into their
    // own world's pack and the help pack.
    if (d == 1) {
      out.Picture("wall_shadow_1", WallShadow(w), Key::Magenta, 0, 0,
                  {"pack_stage1", "pack_stage2", "pack_stage3", "pack_stage4", "pack_stage5", "pack_stage6",
                   "pack_stage7", "pack_stage8", "pack_help"});
    } else {
      out.Picture("wall_shadow_" + s, WallShadow(w), Key::Magenta, 0, 0, {pack, "pack_help"});
    }
    {
      // The intact brick once more as a single picture, and below it the pillar alone on an empty
      // canvas, so that both can be shown without the crumbling frames or the floor.
      Canvas brick(32, 32);
      DrawBrick(brick, w, a);
      out.Picture("0001_" + s, Finish(brick.image(), Key::Magenta), Key::Magenta, 0, 0, {pack, "pack_help"});
      Canvas pillar(32, 32);
      DrawPillar(pillar, w, a, 0, 0);
      out.Picture("8888_" + s, Finish(pillar.image(), Key::Magenta), Key::Magenta, 0, 0, {pack, "pack_help"});
    }
  }
  // Outside the loop because ExitSheet takes no World: all eight stage packs share the same hatch
  // of 14 frames.
  out.Picture("5555", ExitSheet(a), Key::Magenta, 32, 32,
              {"pack_stage1", "pack_stage2", "pack_stage3", "pack_stage4", "pack_stage5", "pack_stage6", "pack_stage7",
               "pack_stage8"});
}

}  // namespace zmx::gen
