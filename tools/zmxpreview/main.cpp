// zmxpreview: a contact sheet of every picture in an archive, labelled, and
// mock-ups of the screens drawn with the game's own positions, as PNG files
// for reviewing the asset set.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "archive.h"
#include "canvas.h"
#include "png.h"

namespace fs = std::filesystem;
using namespace zmx::tools;
using zmx::gen::Canvas;
using zmx::gen::Col;
using zmx::gen::Hex;
using zmx::gen::PixelFont;

namespace {

// A decoded picture with its transparency code and the size of one frame. main replaces a frame
// size of 0 by the picture size before storing it, which frames() and Screen::Draw rely on because
// they divide by fw and fh.
struct Pic {
  Image img;
  // Transparency code from field 3 of the catalogue line; with 0 no pixel is left out.
  int key = 0;
  int fw = 0, fh = 0;
  // Counts whole frames only, so leftover columns and rows are ignored: 100x64 with 32x32 frames
  // gives 3 * 2 = 6.
  int frames() const { return (img.width / fw) * (img.height / fh); }
};

// The colours carry full alpha because callers set a pixel's alpha to 0xFF before comparing. For
// the same reason the default of 0 can never equal a pixel, and an unknown code leaves nothing
// out.
uint32_t KeyColour(int key) {
  switch (key) {
    case 1: return 0xFFFF00FFu;
    case 2: return 0xFF000000u;
    case 3: return 0xFF00FFFFu;
    default: return 0;
  }
}

// A 640x480 picture that starts opaque black and is painted in call order, so whatever is drawn
// later covers what was there. Names not found in the picture map are gathered in missing_, which
// the save helper in main reads after the drawing is done.
class Screen {
 public:
  explicit Screen(const std::map<std::string, Pic>& pics) : pics_(pics), img_(640, 480, 0xFF000000u) {}
  Image& image() { return img_; }
  // Frame `frame` of a picture with its top-left corner at (x, y).
  void Draw(const std::string& name, int frame, int x, int y, bool opaque = false) {
    auto it = pics_.find(name);
    if (it == pics_.end()) {
      missing_ += " " + name;
      return;
    }
    const Pic& p = it->second;
    int cols = p.img.width / p.fw;
    // A frame past the last one draws nothing and is not noted as missing. There is no test for
    // the lower end, so frame must be 0 or more.
    if (frame >= p.frames()) return;
    // Frames are numbered row by row. With four columns of 32x32 frames, frame 6 starts at (64,
    // 32), since 6 % 4 is 2 and 6 / 4 is 1.
    int sx = (frame % cols) * p.fw, sy = (frame / cols) * p.fh;
    uint32_t key = KeyColour(p.key);
    for (int j = 0; j < p.fh; ++j) {
      for (int i = 0; i < p.fw; ++i) {
        int dx = x + i, dy = y + j;
        // Clipping works pixel by pixel, so callers may place pictures partly or wholly outside
        // the screen, as the floor tiles and the grid in Dim do.
        if (dx < 0 || dy < 0 || dx >= 640 || dy >= 480) continue;
        // The stored alpha is dropped: a pixel is either copied in full or left out as the key
        // colour, never blended. With opaque set, key-coloured pixels are copied as well, which
        // suits backgrounds.
        uint32_t c = p.img.at(sx + i, sy + j) | 0xFF000000u;
        if (!opaque && p.key && c == key) continue;
        img_.at(dx, dy) = c;
      }
    }
  }
  // A sprite whose picture is centred on (x, y).
  void Centred(const std::string& name, int frame, int x, int y) {
    auto it = pics_.find(name);
    if (it != pics_.end()) Draw(name, frame, x - it->second.fw / 2, y - it->second.fh / 2);
  }
  // Ten columns and eight rows at a pitch of 64 span 640x512, so Draw clips the lower part of the
  // last row. This lies over what is already painted; anything meant to stand in front has to be
  // drawn afterwards.
  void Dim() {
    for (int i = 0; i < 8; ++i) {
      for (int j = 0; j < 10; ++j) Draw("setka", 0, 64 * j, 64 * i);
    }
  }
  void Glyphs(const std::string& sheet, const std::string& text, int x, int step, int y, char base = 'A') {
    for (size_t i = 0; i < text.size(); ++i) Draw(sheet, text[i] - base, x + step * int(i), y);
  }
  // Each name has a space in front of it, so the text can follow a colon directly.
  const std::string& missing() const { return missing_; }

 private:
  // A reference, so the map has to outlive the Screen.
  const std::map<std::string, Pic>& pics_;
  Image img_;
  std::string missing_;
};

bool Has(const std::map<std::string, Pic>& pics, const std::string& name) { return pics.count(name) > 0; }

// A sprite as the game draws it: the frame centred in the sprite's box.
void Sprite(Screen& s, const std::map<std::string, Pic>& pics, const std::string& name, int frame, int x, int y, int w,
            int h) {
  auto it = pics.find(name);
  if (it == pics.end()) {
    s.Draw(name, frame, x, y);  // records the name as missing
    return;
  }
  // The offset is negative when the frame is larger than the box: a 64 pixel wide frame in a 32
  // pixel box starts 16 pixels further left.
  s.Draw(name, frame, x + (w - it->second.fw) / 2, y + (h - it->second.fh) / 2);
}

// The backdrop of world d: floor tiles, then the four frame pieces.
void Backdrop(Screen& s, int d) {
  // Tiles start at (16, 20), which leaves a margin at the top and left, and the last column and
  // row run off the screen. Frame paints the edges later.
  const std::string w = std::to_string(d);
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 10; ++i) s.Draw("0000_" + w, 0, 16 + 64 * i, 20 + 64 * j, true);
  }
}
// Kept apart from Backdrop so that WorldStage can paint blocks and figures in between and have the
// border pieces cover whatever reaches over the edge.
void Frame(Screen& s, int d) {
  const std::string w = std::to_string(d);
  s.Draw(w + "_top", 0, 0, 0);
  s.Draw(w + "_bottom", 0, 0, 448);
  s.Draw(w + "_left", 0, 0, 64);
  s.Draw(w + "_right", 0, 576, 64);
}

// A built stage of world d with blocks, their shadows, extras, a blast, the
// four players (wading in world 3) and enemies of several kinds, at the
// positions the game uses.
void WorldStage(Screen& s, const std::map<std::string, Pic>& pics, int d) {
  const std::string w = std::to_string(d);
  // Cells count from 1 and are 32 pixels apart: columns 1 to 17 start at x 48 to 560, rows 1 to 13
  // at y 52 to 436.
  auto X = [](int c) { return 48 + 32 * (c - 1); };
  auto Y = [](int r) { return 52 + 32 * (r - 1); };
  Backdrop(s, d);
  // blocks: a fixed scatter, kept clear of the corners where players start
  std::map<std::pair<int, int>, int> blocks;  // frame of "1_" (0 to 4), or -1 for "2_"
  for (int r = 1; r <= 13; ++r) {
    for (int c = 1; c <= 17; ++c) {
      // Cells with both numbers even belong to the fixed pillars. The other tests clear the four
      // corners: c + r <= 4 at the top left, c + r >= 28 at the bottom right, and a 3x3 square at
      // each of the other two.
      if ((c % 2 == 0 && r % 2 == 0) || (c + r <= 4) || (c + r >= 28) || (c >= 15 && r <= 3) || (c <= 3 && r >= 11)) continue;
      if (r == 7 || c == 9) continue;  // lanes for the blast
      uint32_t h = zmx::gen::Hash(uint32_t(c), uint32_t(r), uint32_t(d));
      // Different digits of the hash decide different things. For h = 12310, 10 is below 38, so
      // there is a block; 123 % 9 is 6, so it is not a "2_" block; 12 % 7 is 5, so the frame is 12
      // % 5 = 2 instead of the usual 0.
      if (h % 100 < 38) blocks[{c, r}] = (h / 100) % 9 == 0 ? -1 : int((h / 1000) % 7 < 5 ? 0 : (h / 1000) % 5);
    }
  }
  for (int r = 2; r <= 12; r += 2) {
    // A shadow falls on the cell below its pillar, hence the extra 32 pixels.
    for (int c = 2; c <= 16; c += 2) s.Draw("wall_shadow_" + w, 0, X(c), Y(r) + 32);
  }
  for (const auto& [cell, f] : blocks) {
    // All shadows are painted before any block, so none falls on top of a block. Row 13 has no
    // cell below it, and under a block in an even column there is a pillar, so neither casts one.
    if (cell.second < 13 && cell.first % 2 == 1) s.Draw("wall_shadow_" + w, 0, X(cell.first), Y(cell.second) + 32);
  }
  // -1 selects the "2_" picture, and max turns it into frame 0.
  for (const auto& [cell, f] : blocks) s.Draw(f < 0 ? "2_" + w : "1_" + w, std::max(0, f), X(cell.first), Y(cell.second));
  // the exit, opening, and extras lying about
  s.Draw("5555", 6, X(1), Y(7));
  const int extras[6] = {6001, 6002, 6005, 6008, 6012, 6017};
  for (int k = 0; k < 6; ++k) s.Draw(std::to_string(extras[k]), k % 2, X(3 + 2 * k), Y(5));
  s.Draw("6007", 2, X(15), Y(5));
  s.Draw("flame", 1, X(15), Y(5) - 1);
  s.Draw("pointer", 0, X(11), Y(9));
  // a bomb and a blast of length 2
  s.Draw("shadow1", 0, X(5), Y(9) - 16 + 50);
  // The box is as high as the frame itself, so only the horizontal position is adjusted. Has is
  // asked first because at() throws for a name that is not in the map.
  Sprite(s, pics, "bomb", 1, X(5), Y(9) - 16, 32, Has(pics, "bomb") ? pics.at("bomb").fh : 32);
  // The centre lies where row 7 and column 9 cross, the two lanes that the scatter above keeps
  // free.
  const int bc = 9, br = 7;
  s.Draw("explos_0", 2, X(bc), Y(br));
  const char* arm[4] = {"u", "d", "l", "r"};
  // The offsets run in the same order as arm: up, down, left, right. The piece with "p" goes one
  // cell out and the end piece two.
  const int dx[4] = {0, 0, -1, 1}, dy[4] = {-1, 1, 0, 0};
  for (int k = 0; k < 4; ++k) {
    s.Draw(std::string("explos_") + arm[k] + "p", 2, X(bc + dx[k]), Y(br + dy[k]));
    s.Draw(std::string("explos_") + arm[k], 2, X(bc + 2 * dx[k]), Y(br + 2 * dy[k]));
  }
  // enemies
  const int cells[6][2] = {{3, 11}, {7, 11}, {11, 11}, {13, 9}, {15, 11}, {17, 7}};
  for (int k = 0; k < 6; ++k) {
    // Steps through the 19 names 5001 to 5019 so that each world shows a different selection:
    // world 1 starts with 5003, and in world 8 the second enemy wraps round to 5001.
    std::string kind = std::to_string(5001 + (3 * k + 2 * d) % 19);
    s.Draw("shadow1", 0, X(cells[k][0]), Y(cells[k][1]) - 16 + 50);
    // The box is two cells high and starts 16 pixels above the cell. The shadow was painted first
    // so that it lies under the figure.
    Sprite(s, pics, kind, k % 2, X(cells[k][0]), Y(cells[k][1]) - 16, 32, 64);
  }
  // players at their corners, each facing another way
  const int pc[4][2] = {{1, 1}, {17, 13}, {17, 1}, {1, 13}};
  const char* face[4] = {"_down", "_left", "_right", "_up"};
  for (int p = 0; p < 4; ++p) {
    int x = X(pc[p][0]), y = Y(pc[p][1]);
    s.Draw("shadow_player", 0, x + 2, y + 23);
    // Player 2's pictures have a "P" at the end of their names, as in player2_leftP.
    std::string name = "player" + std::to_string(p + 1) + face[p] + (p == 1 ? "P" : "");
    auto it = pics.find(name);
    if (it == pics.end()) {
      s.Draw(name, 0, x, y);
      continue;
    }
    if (d == 3) {  // wading: the top 36 rows, 10 pixels lower
      const Image& img = it->second.img;
      // Copies pixels directly because Draw cannot stop after part of a frame. It therefore
      // repeats the alpha, key and clipping steps, with one fixed key colour. Starting at column
      // 64 takes the second 64 pixel frame, so the picture must be at least 128 pixels wide and 36
      // high.
      for (int j = 0; j < 36; ++j) {
        for (int i = 0; i < 64; ++i) {
          uint32_t c = img.at(64 + i, j) | 0xFF000000u;
          int px = x - 10 + i, py = y - 14 + 10 + j;
          if (c != 0xFFFF00FFu && px >= 0 && py >= 0 && px < 640 && py < 480) s.image().at(px, py) = c;
        }
      }
    } else {
      s.Draw(name, 1, x - 10, y - 14);
    }
  }
  // Comes last so that the border covers everything that sticks out of the field.
  Frame(s, d);
}

void MenuBase(Screen& s, const char* items = "menu_items_main") {
  s.Draw("zast_mainmenu", 0, 0, 0, true);
  s.Draw(items, 0, 0, 192, true);
}
void Flags(Screen& s) {
  const int fx[4] = {237, 308, 370, 441}, fy[4] = {126, 128, 126, 129};
  // The positions are centres, not corners. The fourth flag shows frame 3 and the others frame 0.
  for (int i = 0; i < 4; ++i) s.Centred("flag" + std::to_string(i + 1), i == 3 ? 3 : 0, fx[i], fy[i]);
}
void Pointer(Screen& s, int x, int item, int pitch = 36) {
  // Items count from 1: item 1 is centred at y 248, and item 5 with the usual pitch at 4 * 36 +
  // 248 = 392.
  s.Centred("menu_pointer", 0, x + 16, (item - 1) * pitch + 248);
}

// Key caption glyphs of the control screen.
std::vector<int> Caption(int code) {
  // Returns glyph numbers in passw_symbols: letters take 0 to 25 and digits 26 to 35, so code 48,
  // the digit 0, becomes 26.
  if (code >= 65 && code <= 90) return {code - 65};
  if (code >= 48 && code <= 57) return {code - 22};
  switch (code) {
    // With A as 0, these numbers spell ENTER; the next two cases spell CTRL and SPACE in the same
    // way.
    case 13: return {4, 13, 19, 4, 17};
    case 17: return {2, 19, 17, 11};
    case 32: return {18, 15, 0, 2, 4};
    case 37: return {50};
    case 38: return {52};
    case 39: return {51};
    case 40: return {53};
    case 98: return {17, 49, 28};
  }
  // Other codes give no glyphs. The controls screen uses code 0 for empty rows, and its loop then
  // draws nothing.
  return {};
}

// Works in two passes, because the height of the canvas is known only once every picture has its
// place. Place points into pics, which stays unchanged meanwhile.
Image ContactSheet(const std::map<std::string, Pic>& pics, const PixelFont& font) {
  // Pictures in rows of up to 1280 pixels, each with its name and size.
  const int W = 1280;
  struct Place {
    const std::string* name;
    const Pic* pic;
    int x, y;
  };
  std::vector<Place> places;
  int x = 8, y = 8, rowH = 0;
  for (const auto& [name, p] : pics) {
    // A narrow picture still gets the width of its name, and the 14 extra rows leave room for the
    // label above it.
    int w = std::max(p.img.width, 8 + font.Width(name, 1)), h = p.img.height + 14;
    // Starts a new row when the right edge would pass 1272. After a 640 pixel wide picture at x 8,
    // the next place is at 660, and a second one of that width would end at 1300, so it wraps.
    if (x + w > W - 8) {
      x = 8;
      y += rowH + 10;
      rowH = 0;
    }
    places.push_back({&name, &p, x, y});
    x += w + 12;
    rowH = std::max(rowH, h);
  }
  Canvas c(W, y + rowH + 10, Hex(0x202024));
  for (const Place& pl : places) {
    std::string label = *pl.name + " " + std::to_string(pl.pic->img.width) + "x" + std::to_string(pl.pic->img.height);
    // The frame size is added only when it differs from the picture size, as in "128x32 /32x32".
    if (pl.pic->fw != pl.pic->img.width || pl.pic->fh != pl.pic->img.height) {
      label += " /" + std::to_string(pl.pic->fw) + "x" + std::to_string(pl.pic->fh);
    }
    c.Text(font, label, pl.x, pl.y, 1, zmx::gen::Solid(Hex(0xE0E0E0)), Col{0, 0, 0, 0}, 0);
    uint32_t key = KeyColour(pl.pic->key);
    for (int j = 0; j < pl.pic->img.height; ++j) {
      for (int i = 0; i < pl.pic->img.width; ++i) {
        uint32_t v = pl.pic->img.at(i, j) | 0xFF000000u;
        // Key-coloured pixels become 4 pixel squares in two greys, so transparent areas can be
        // told from painted ones.
        if (pl.pic->key && v == key) v = ((i / 4 + j / 4) % 2) ? 0xFF3A3A40u : 0xFF4A4A52u;
        c.image().at(pl.x + i, pl.y + 12 + j) = v;
      }
    }
  }
  return c.image();
}

// The frames of an animated picture side by side, in frame order, each
// numbered, at twice the size (frames larger than 96 pixels at their own
// size), key-coloured pixels shown as a grey checker; rows of at most 16
// frames.
Image FrameStrip(const std::string& name, const Pic& p, const PixelFont& font) {
  const int scale = std::max(p.fw, p.fh) > 96 ? 1 : 2;
  // Needs at least one frame, because perRow is a divisor; main calls this only for pictures with
  // more than one. The row count rounds up: 20 frames give (20 + 15) / 16 = 2 rows.
  const int n = p.frames(), perRow = std::min(n, 16), rows = (n + perRow - 1) / perRow;
  const int cw = p.fw * scale + 6, ch = p.fh * scale + 14;
  const std::string label =
      name + "  " + std::to_string(n) + " frames of " + std::to_string(p.fw) + "x" + std::to_string(p.fh);
  // The canvas is at least as wide as the label, which may be longer than a short row of small
  // frames. The top 16 rows hold the label.
  Canvas c(std::max(perRow * cw + 6, 8 + font.Width(label, 1)), 16 + rows * ch, Hex(0x202024));
  c.Text(font, label, 4, 3, 1, zmx::gen::Solid(Hex(0xE0E0E0)), Col{0, 0, 0, 0}, 0);
  const int cols = p.img.width / p.fw;
  const uint32_t key = KeyColour(p.key);
  for (int f = 0; f < n; ++f) {
    const int ox = 6 + (f % perRow) * cw, oy = 16 + (f / perRow) * ch;
    c.Text(font, std::to_string(f), ox, oy, 1, zmx::gen::Solid(Hex(0xA0A0A8)), Col{0, 0, 0, 0}, 0);
    const int sx = (f % cols) * p.fw, sy = (f / cols) * p.fh;
    for (int j = 0; j < p.fh * scale; ++j) {
      for (int i = 0; i < p.fw * scale; ++i) {
        // Dividing by scale repeats each source pixel, so at scale 2 output columns 0 and 1 both
        // show source column 0. The checker below is measured in output pixels and keeps its size
        // at either scale.
        uint32_t v = p.img.at(sx + i / scale, sy + j / scale) | 0xFF000000u;
        if (p.key && v == key) v = ((i / 8 + j / 8) % 2) ? 0xFF3A3A40u : 0xFF4A4A52u;
        c.image().at(ox + i, oy + 11 + j) = v;
      }
    }
  }
  return c.image();
}

}  // namespace

// A bad command line, archive, font or picture ends the run with 1. Names that the mock-ups ask
// for and the archive lacks are only listed at the end, and the exit code stays 0.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: zmxpreview ARCHIVE DATA-FOLDER OUT-FOLDER\n");
    return 1;
  }
  auto a = LoadArchive(argv[1]);
  if (!a) {
    std::fprintf(stderr, "zmxpreview: %s\n", a.error().c_str());
    return 1;
  }
  std::string err;
  PixelFont font = zmx::gen::LoadFont((fs::path(argv[2]) / "fonts" / "zumbrix5x9.txt").string(), &err);
  if (!err.empty()) {
    std::fprintf(stderr, "zmxpreview: %s\n", err.c_str());
    return 1;
  }
  std::map<std::string, Pic> pics;
  for (const CatalogEntry& e : a->catalog) {
    if (e.comment || e.kind != EntryKind::Picture) continue;
    auto data = a->Fetch(e);
    auto dec = data ? DecodeArchivePicture(*data) : Result<DecodedPicture>::Fail(data.error());
    // One unreadable picture stops the program, and since the output folder is created only after
    // this loop, nothing has been written by then.
    if (!dec) {
      std::fprintf(stderr, "zmxpreview: %s: %s\n", e.name.c_str(), dec.error().c_str());
      return 1;
    }
    Pic p;
    p.img = dec->image;
    p.key = std::atoi(Field(e.line, 3).c_str());
    p.fw = std::atoi(Field(e.line, 6).c_str());
    p.fh = std::atoi(Field(e.line, 7).c_str());
    // A frame size of 0 means the whole picture. It must be replaced before the entry is stored,
    // as later code divides by it.
    if (!p.fw) p.fw = p.img.width;
    if (!p.fh) p.fh = p.img.height;
    pics[e.name] = std::move(p);
  }
  fs::path out = argv[3];
  fs::create_directories(out);
  std::string missing;
  // Call this after the last Draw on a screen, because it writes the pixels and collects the
  // missing names as they stand at that moment.
  auto save = [&](const std::string& name, Screen& s) {
    WriteFile(out / (name + ".png"), EncodePng(s.image()));
    if (!s.missing().empty()) missing += name + ":" + s.missing() + "\n";
  };
  {
    Screen s(pics);
    MenuBase(s);
    Flags(s);
    Pointer(s, 198, 1);
    save("menu_top", s);
  }
  {
    Screen s(pics);
    MenuBase(s, "menu_items_story");
    s.Draw("num_players", 0, 213, 229);
    // Digits follow the 26 letters in this sheet, so 2 + 26 is the digit 2.
    s.Draw("passw_symbols", 2 + 26, 352, 375);
    Flags(s);
    Pointer(s, 198, 5);
    save("menu_story", s);
  }
  {
    Screen s(pics);
    MenuBase(s, "menu_items_battle");
    s.Draw("num_players_battle", 0, 213, 229);
    s.Draw("passw_symbols", 3 + 26, 440, 339);
    Flags(s);
    Pointer(s, 198, 4);
    s.Draw("keyb_error", 0, 168, 200);
    save("menu_battle_keyerror", s);
  }
  {
    Screen s(pics);
    MenuBase(s, "menu_items_options");
    s.Draw("setup", 0, 136, 207);
    s.Draw("dvig1", 12, 345, 231);
    s.Draw("dvig2", 5, 344, 265);
    // 3D view off, full screen on, marks off.
    s.Draw("passw_symbols", 14, 404, 338);
    // With A as 0, the glyphs 14, 5, 5 spell OFF and 14, 13 spell ON, set 16 pixels apart.
    s.Draw("passw_symbols", 5, 420, 338);
    s.Draw("passw_symbols", 5, 436, 338);
    s.Draw("passw_symbols", 14, 404, 374);
    s.Draw("passw_symbols", 13, 420, 374);
    s.Draw("passw_symbols", 14, 404, 410);
    s.Draw("passw_symbols", 5, 420, 410);
    s.Draw("passw_symbols", 5, 436, 410);
    s.Draw("note_for_3d", 0, 100, 190);
    Flags(s);
    Pointer(s, 130, 4);
    save("menu_options", s);
  }
  {
    Screen s(pics);
    MenuBase(s);
    Flags(s);
    s.Dim();
    s.Draw("password", 0, 158, 240);
    std::string typed = "QUIBZ";
    for (size_t i = 0; i < typed.size(); ++i) s.Draw("passw_symbols", typed[i] - 'A', 250 + 20 * int(i + 1), 251);
    // The letters stand at x 270 to 350 in steps of 20, which puts the cursor at 376, just behind
    // the fifth.
    s.Draw("passw_cursor", 0, 276 + 20 * int(typed.size()), 251);
    save("password", s);
  }
  {
    Screen s(pics);
    MenuBase(s);
    s.Dim();
    s.Draw("def_controls", 0, 61, 100);
    // Places the cursor at player 2, row 3, using the same steps of 110 and 37 pixels as the
    // captions below.
    s.Draw("keyb_cursor", 0, 26 + 110 * 2, 101 + 37 * 3);
    s.Draw("hat2", 0, 82, 110);
    const int keys[4][6] = {{38, 40, 37, 39, 17, 13}, {87, 83, 65, 68, 32, 81}, {73, 75, 74, 76, 79, 80}, {98, 0, 0, 0, 0, 0}};
    for (int p = 1; p <= 4; ++p) {
      for (int r = 1; r <= 6; ++r) {
        std::vector<int> g = Caption(keys[p - 1][r - 1]);
        // w centres the caption whatever its length. For player 1 a single glyph lands at 110 + 20
        // + 46 = 176, and five glyphs run from 136 to 216 with the middle one at 176 again.
        int n = int(g.size()), w = 10 * n - 56;
        for (int i = 1; i <= n; ++i) {
          int gl = g[size_t(i - 1)];
          // Glyphs from 50 on, the single ones for codes 37 to 40, sit 4 pixels higher than the
          // letters.
          s.Draw("passw_symbols", gl, 110 * p + 20 * i - w, gl >= 50 ? 37 * r + 106 : 37 * r + 110);
        }
      }
    }
    save("controls", s);
  }
  // Uses world 1 when its floor tile is in the archive and otherwise paints a plain substitute, so
  // these mock-ups can be made from an incomplete archive.
  auto field = [&](Screen& s) {
    if (Has(pics, "0000_1")) {
      Backdrop(s, 1);
      Frame(s, 1);
      return;
    }
    // A stand-in for the playfield: border, pillars and floor cells.
    for (int r = 0; r < 15; ++r) {
      for (int col = 0; col < 19; ++col) {
        bool wall = r == 0 || r == 14 || col == 0 || col == 18 || (r % 2 == 0 && col % 2 == 0);
        uint32_t v = wall ? 0xFF4A4470u : ((r + col) % 2 ? 0xFF23402Cu : 0xFF284A32u);
        for (int y = 0; y < 32; ++y) {
          for (int x = 0; x < 32; ++x) {
            // The 15 rows end at y 500, so the test below cuts off the lowest part.
            int px = 16 + 32 * col + x, py = 20 + 32 * r + y;
            if (px < 640 && py < 480) s.image().at(px, py) = v;
          }
        }
      }
    }
  };
  // Writes from right to left so that the text ends at rightX whatever its length: "124500" with
  // 213 and step 16 puts the last digit at 197 and the first at 117. Glyph 10, after the ten
  // digits, is the slash.
  auto number = [&](Screen& s, const std::string& sheet, const std::string& text, int rightX, int step, int y) {
    for (size_t k = 0; k < text.size(); ++k) {
      char ch = text[text.size() - 1 - k];
      s.Draw(sheet, ch == '/' ? 10 : ch - '0', rightX - step * int(k + 1), y);
    }
  };
  auto panels = [&](Screen& s, int players) {
    // Panels 1 and 2 are placed diagonally, left and right, so a game of two fills opposite
    // corners; 3 and 4 take the remaining ones.
    const int px[4] = {4, 598, 598, 4}, py[4] = {70, 260, 70, 260}, fx[4] = {3, 598, 598, 3};
    for (int p = 0; p < players; ++p) {
      int x = px[p], y = py[p];
      s.Draw("little_bonuses_ramka", 0, fx[p], y);
      s.Draw("frag" + std::to_string(p + 1), 0, x + 6, y + 4);
      s.Draw("little_bonuses", 1, x + 3, y + 33);
      s.Draw("little_digits", 3, x + 28, y + 33);
      s.Draw("little_bonuses", 0, x + 3, y + 51);
      s.Draw("little_digits", 1, x + 21, y + 51);
      s.Draw("little_digits", 2, x + 28, y + 51);
      s.Draw("little_bonuses", 2, x + 3, y + 69);
      s.Draw("little_bonuses", 3, x + 20, y + 69);
      s.Draw("little_bonuses", 5, x + 3, y + 87);
      s.Draw("little_bonuses", 8, x + 20, y + 87);
      s.Draw("little_bonuses", 6, x + 3, y + 105);
      s.Draw("little_bonuses", 7, x + 20, y + 105);
      s.Draw("little_bonuses", 10, x + 3, y + 123);
      s.Draw("little_bonuses", 11, x + 20, y + 123);
      if (p == 1) s.Draw("little_bonuses", 9, x + 20, y + 33);
    }
  };
  // S shifts only the time board and its digits; the stage board stays put. The battle screen
  // passes 138, which moves the time board to x 363, to the right of the four score boards.
  auto timeAndStage = [&](Screen& s, int S) {
    s.Draw("timeboard", 0, S + 225, 0);
    s.Draw("big_digits", 2, S + 307, 0);
    s.Draw("big_digits", 0, S + 334, 0);
    s.Draw("big_digits", 5, S + 350, 0);
    s.Draw("stageboard", 0, 510, 0);
    s.Draw("big_digits", 3, 596, 0);
    s.Draw("big_digits", 5, 619, 0);
    std::string pw = "KQZMRTAVEB";
    for (size_t j = 0; j < pw.size(); ++j) s.Draw("stage_passw_symbols", pw[j] - 'A', 521 + 10 * int(j + 1), 33);
  };
  {
    Screen s(pics);
    field(s);
    s.Draw("scoreboard", 0, 3, 0);
    number(s, "big_digits", "124500", 213, 16, -1);
    s.Draw("livesboard", 0, 376, 0);
    number(s, "big_digits", "5", 491, 16, -1);
    timeAndStage(s, 0);
    panels(s, 2);
    s.Draw("stage", 0, 234, 208);
    s.Draw("stage_digits", 3, 338, 208);
    s.Draw("stage_digits", 5, 376, 208);
    s.Draw("press_fire2_big", 0, 172, 458);
    save("play_story", s);
  }
  {
    // Each world's stage, and all eight side by side at half size.
    Image all(1280, 480, 0xFF000000u);
    for (int d = 1; d <= 8; ++d) {
      Screen s(pics);
      WorldStage(s, pics, d);
      save("play_world" + std::to_string(d), s);
      // Four worlds to a row: world 6 goes to (320, 240).
      const int ox = ((d - 1) % 4) * 320, oy = ((d - 1) / 4) * 240;
      for (int y = 0; y < 240; ++y) {
        // Takes every second pixel of every second row without averaging.
        for (int x = 0; x < 320; ++x) all.at(ox + x, oy + y) = s.image().at(2 * x, 2 * y);
      }
    }
    WriteFile(out / "play_worlds.png", EncodePng(all));
  }
  {
    Screen s(pics);
    field(s);
    for (int i = 1; i <= 4; ++i) {
      int x0 = 90 * (i - 1);
      s.Draw("fragboard", 0, x0 + 3, 0);
      s.Draw("frag" + std::to_string(i), 0, x0 + 7, 2);
      number(s, "big_digits", std::to_string(i), x0 + 86, 16, -1);
      std::string t = std::to_string(3 * i) + "/" + std::to_string(i + 1);
      for (size_t k = 0; k < t.size(); ++k) {
        // Goes from right to left like number, but places the last character itself at x0 + 79 and
        // works in steps of 8.
        char ch = t[t.size() - 1 - k];
        s.Draw("little_digits", ch == '/' ? 10 : ch - '0', x0 + 79 - 8 * int(k), 29);
      }
    }
    timeAndStage(s, 90 * 4 - 222);
    panels(s, 4);
    // Dims the field and boards before the result table is painted, so the table keeps its full
    // colours.
    s.Dim();
    int y0 = 135;
    s.Draw("win_header", 0, 64, y0 - 1);
    int y = y0 + 38;
    for (int p = 1; p <= 4; ++p) {
      s.Draw("win" + std::to_string(p), 0, 64, y);
      // The first row gets four cups and each later row one fewer, down to one.
      for (int c = 1; c <= 5 - p; ++c) s.Draw("kubok", 0, 180 + 30 * c, y + 8);
      std::string t = std::to_string(12 - p) + "/" + std::to_string(p);
      number(s, "big_digits", t, 566, 16, y + 4);
      y += 38;
    }
    s.Draw("win_bottom", 0, 64, y);
    save("play_battle_results", s);
  }
  {
    Screen s(pics);
    field(s);
    s.Dim();
    s.Draw("game_over", 0, 168, 202);
    std::string pw = "KQZMRTAVEB";
    for (size_t i = 0; i < pw.size(); ++i) s.Draw("game_over_passw_symbols", pw[i] - 'A', 278 + 16 * int(i + 1), 247);
    s.Draw("pause", 0, 256, 100);
    s.Draw("game_exit", 0, 208, 322);
    s.Draw("menu_pointer", 0, 219, 36 * 1 + 179 + 120);
    save("play_overlays", s);
  }
  {
    Screen s(pics);
    s.Draw("congr_fon", 0, 0, 0, true);
    s.Draw("vertolet", 0, 150, 231);
    s.Draw("vint2", 0, 215, 258);
    save("ending", s);
  }
  {
    Screen s(pics);
    for (int i = 0; i < 8; ++i) {
      for (int j = 0; j < 26; ++j) {
        // Lets through rows 0 to 5 only, since the next would start at y 480, below the screen.
        if (80 * j > -80 && 80 * j < 480) s.Draw("fon_out", 0, 80 * i, 80 * j);
      }
    }
    const char* lines[] = {"#4 Welcome to the maze!", "#8 Lay bombs with your fire key; flames run along rows",
                           "and columns and break the bricks.", "#7 Collect extras: \"more bombs\", longer flames...",
                           "#3 Cyan, #18 red, #8 white and #7 yellow text.", "0123456789 !?.,:;()[]{}<>/+-*=@#$%&'_~^|"};
    int y = 30;
    for (const char* line : lines) {
      int x = 4;
      std::string sheet = "help_symbols_green";
      for (const char* p = line; *p; ++p) {
        if (*p == '#') {
          int n = p[1] - '0';
          // A second digit extends the number, so "#18" gives 18 and moves p one step further to
          // make up for it.
          if (p[2] >= '0' && p[2] <= '9') n = n * 10 + (p[2] - '0'), ++p;
          // Together with the loop's own ++p this skips the mark, its number and the space behind
          // it. The code takes up no room on the line because x is not advanced.
          p += 2;
          sheet = n == 3 ? "help_symbols_cyan" : n == 7 ? "help_symbols_yellow" : n == 8 ? "help_symbols_white"
                : n == 18 ? "help_symbols_red" : "help_symbols_green";
          continue;
        }
        // The sheets begin at '!', character 33, so 'A' is glyph 32. A space has no glyph and only
        // moves x on.
        if (*p != ' ') s.Draw(sheet, *p - 33, x, y);
        x += 8;
      }
      y += 12;
    }
    // Painted after the text so that the top and bottom bars cover any lines that reach under
    // them.
    s.Draw("help_top", 0, 0, 0);
    s.Draw("help_bottom", 0, 0, 448);
    save("help", s);
  }
  WriteFile(out / "contact_sheet.png", EncodePng(ContactSheet(pics, font)));
  // Every picture of more than one frame as a strip of its frames.
  fs::create_directories(out / "frames");
  for (const auto& [name, p] : pics) {
    // Pictures with a single frame are left out, as the contact sheet already shows them whole.
    if (p.frames() > 1) WriteFile(out / "frames" / (name + ".png"), EncodePng(FrameStrip(name, p, font)));
  }
  if (!missing.empty()) std::fprintf(stderr, "zmxpreview: pictures not in the archive:\n%s", missing.c_str());
  return 0;
}
