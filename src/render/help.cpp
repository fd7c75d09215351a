/*
 * Turns the archive's marked-up help entry into a compact string and draws that string as a
 * scrolling page. LoadHelpText fills HelpString through ReduceHelpText, which writes '\r' for line
 * breaks and '#' colour marks; '$' picture codes pass through as ordinary text. DrawHelp and
 * HelpTextHeight both walk the string with the same helpers, and they must treat each mark alike,
 * or the scroll limit no longer fits the drawn text. The animation counters are shared by the
 * whole file and move on only while DrawHelp runs.
 */
#include "render/help.h"

#include <algorithm>
#include <array>

#include "app/clock_marks.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "assets/archive.h"
#include "assets/object_codes.h"
#include "render/picture_draw.h"

namespace zmx {

std::string HelpString;

namespace {

// Animation counters: one per ordinary enemy kind (indexed by its place in
// the kinds, from 1), one per worm part and one per boss picture.
std::array<int, 20> EnemyFrame{};
// The first ordinary kind gets index 1, so slot 0 stays unused and the 20 slots hold 19 kinds.
size_t EnemyFrameIndex(int code) { return size_t(code - EnemyCode::FirstOrdinary + 1); }
std::array<int, 7> WormFrame{};
enum BossPicture { kQueen, kHatchling, kBeetle, kGolemBoss, kSentinel, kPole, kBossPictures };
std::array<int, kBossPictures> BossFrame{};
uint32_t NextSlowStep, NextFastStep;  // 0: not taken yet

constexpr int kWormFrames[7] = {4, 2, 2, 2, 2, 2, 1};
constexpr int kBossFrames[kBossPictures] = {4, 2, 4, 4, 4, 3};

int EnemyFrames(int code) {
  if (code == EnemyCode::Urchin || code == EnemyCode::WingedEye) return 8;
  if (code == EnemyCode::JellyGhost) return 2;
  return 4;
}

// Counts 0 to frames - 1 and wraps; a part with a single frame stays at 0.
void Advance(int& counter, int frames) { counter = counter + 1 >= frames ? 0 : counter + 1; }

const char* SheetOfColour(int colour) {
  switch (colour) {
    case 3: return "help_symbols_cyan";
    case 7: return "help_symbols_yellow";
    case 8: return "help_symbols_white";
    case 18: return "help_symbols_red";
    default: return "help_symbols_green";  // 4, and any colour without a sheet
  }
}

// Each group draws its shadows before its bodies, so that a body covers any shadow it overlaps. A
// shadow lies 40 pixels below the picture it belongs to. The worm runs from part 0 at x 247 to
// part 6 at x 55.
void DrawBosses(Surface& t, int y) {
  for (int k = 0; k <= 6; ++k) DrawPicture(t, "shadow1", 0, 55 + 32 * k, y + 40);
  for (int k = 0; k <= 6; ++k) {
    const char* name = k == 0 ? "boss1_hvost_left" : k == 6 ? "boss1_down" : "boss1_seg_left";
    DrawPicture(t, name, WormFrame[size_t(k)], 247 - 32 * k, y);
  }
  DrawPicture(t, "shadow1", 0, 385, y + 100);
  DrawPicture(t, CodePicture(EnemyCode::QueenPhase1), BossFrame[kQueen], 385, y + 60);
  for (auto [x, dy] : {std::pair{330, 100}, {440, 100}, {385, 45}, {385, 155}}) DrawPicture(t, "shadow1", 0, x, y + dy);
  for (auto [x, dy] : {std::pair{330, 60}, {440, 60}, {385, 5}, {385, 115}})
    DrawPicture(t, CodePicture(EnemyCode::Hatchling), BossFrame[kHatchling], x, y + dy);
  DrawPicture(t, "shadow1", 0, 55, y + 100);
  DrawPicture(t, "boss3_1_down", BossFrame[kBeetle], 55, y + 60);
  DrawPicture(t, "shadow1", 0, 110, y + 100);
  DrawPicture(t, "shadow1", 0, 165, y + 100);
  DrawPicture(t, CodePicture(EnemyCode::GolemBossPhase1), BossFrame[kGolemBoss], 110, y + 60);
  DrawPicture(t, CodePicture(EnemyCode::GolemBossPhase1), BossFrame[kGolemBoss], 165, y + 60);
  DrawPicture(t, "shadow1", 0, 550, y + 100);
  DrawPicture(t, CodePicture(EnemyCode::SentinelPhase1), BossFrame[kSentinel], 550, y + 60);
  DrawPicture(t, "pole1", BossFrame[kPole], 518, y + 42);
}

// How far the text moves down after picture code n.
int PictureCodeAdvance(int n) {
  // Both the drawing and the height calculation take their step from here, so a changed picture
  // layout needs its new height only in this place. Codes that return 0 leave the following text
  // on the same line as the picture.
  switch (n) {
    case 1:
    case 2: return 32;
    case 3: return 120;  // two rows of enemies, 60 pixels each
    case 4: return 150;
    default: return 0;
  }
}

// Draws picture code n at the current y; returns how far y moves on.
int DrawPictureCode(Surface& t, int n, int y) {
  switch (n) {
    case 1:
    case 2:
      for (int k = 1; k <= 8; ++k) {
        DrawPicture(t, (n == 1 ? "0001_" : "8888_") + std::to_string(k), 0, 55 * k, y);
        DrawPicture(t, "wall_shadow_" + std::to_string(k), 0, 55 * k, y + 32);
      }
      break;
    case 3:
      for (int r = 0; r <= 1; ++r) {
        // Ten kinds in the first row and nine in the second give counter indices 1 to 19, which
        // just fits EnemyFrame.
        for (int c = 1; c <= (r == 0 ? 10 : 9); ++c) {
          const int code = EnemyCode::FirstOrdinary - 1 + 10 * r + c;
          DrawPicture(t, "shadow1", 0, 55 * c, y + 60 * r + 40);
          DrawPicture(t, CodePicture(code), EnemyFrame[EnemyFrameIndex(code)], 55 * c, y + 60 * r);
        }
      }
      break;
    case 4: DrawBosses(t, y); break;
    default:
      // Codes 5 to 13 show the extras Bomb..Surprise, 18 to 22 GateKey..Drill.
      if ((n >= 5 && n <= 13) || (n >= 18 && n <= 22)) {
        DrawPicture(t, CodePicture(ExtraCode::Bomb - 5 + n), (TickClock & 512) ? 0 : 1, 55, y);
      }
      break;
  }
  return PictureCodeAdvance(n);
}

// Reads a picture code "$" and two digits at h[i]; its number, or -1.
int PictureCodeAt(const std::string& h, size_t i) {
  // Text that is no complete code, such as a '$' with one digit after it, gives -1, and the
  // callers then treat the '$' as an ordinary character.
  if (h[i] != '$' || i + 2 >= h.size()) return -1;
  const char a = h[i + 1], b = h[i + 2];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

// Steps over a colour mark starting at h[i] ('#'): leaves i on its last
// character and returns the colour it sets.
int ReadColourMark(const std::string& h, size_t& i) {
  // The caller must have checked that a character follows the '#'. "#18" gives 18 and "#4 " gives
  // 4, both leaving i on the third character; "#4" before a line break gives 4 and leaves i on the
  // digit, so that the break still counts.
  const char d1 = h[++i];
  int colour = d1 - '0';
  if (i + 1 < h.size()) {
    const char d2 = h[i + 1];
    if (d2 == '\r') {
      // the mark ends here; the line break is read next
    } else if (d2 == ' ') {
      ++i;
    } else {
      ++i;
      colour = colour * 10 + (d2 - '0');
    }
  }
  return colour;
}

}  // namespace

// Collects characters in run, as text or as a control word, and deals with it when the next
// backslash or, for a control word, a space arrives. Text counts only after \pard has set body,
// which keeps the header out. For example "\pard\cf4 Hi\par " becomes "#4 Hi" and a '\r'.
std::string ReduceHelpText(std::string_view entry) {
  enum State { Start, Text, Control } state = Start;
  std::string out, run;
  bool body = false;

  auto actOnWord = [&](const std::string& w) {
    if (w == "\\pard") {
      body = true;
    } else if (w.rfind("\\cf", 0) == 0) {
      std::string colour = w.substr(3, 3);
      // A one-digit colour is padded with a space, which ReadColourMark skips; otherwise it would
      // take the next letter of the text for a second digit.
      if (colour.size() == 1) colour += ' ';
      out += '#';
      out += colour;
    } else if (!body) {
      return;
    } else if (w == "\\par") {
      out += '\r';
    } else if (w.rfind("\\'93", 0) == 0 || w.rfind("\\'94", 0) == 0) {
      // Text may follow the quote code without a space and is then part of the same word, so what
      // stands after its four characters is kept.
      out += '"';
      out += w.substr(4);
    } else if (w.rfind("\\'", 0) == 0) {
      out += 'A';
    }
  };

  for (char c : entry) {
    if (c == '\n' || c == '\r' || c == '{' || c == '}') continue;
    switch (state) {
      case Start:
      case Text:
        if (c == '\\') {
          if (state == Text && body) out += run;
          run = "\\";
          state = Control;
        } else {
          if (state == Start) run.clear();
          run += c;
          state = Text;
        }
        break;
      case Control:
        if (c == '\\' || c == ' ') {
          actOnWord(run);
          // The space only ends the control word and is not part of the text.
          if (c == ' ') {
            run.clear();
            state = Text;
          } else {
            run = "\\";
          }
        } else {
          run += c;
        }
        break;
    }
  }
  return out;
}

// CatalogLines must be filled before this call. Only the first help line is tried, and since the
// string is cleared beforehand, a bad offset or size or a failed fetch leaves it empty.
void LoadHelpText() {
  HelpString.clear();
  for (const std::string& line : CatalogLines) {
    if (GetField(line, 1) != "help") continue;
    const auto offset = ParseDecimal(GetField(line, 3));
    const auto size = ParseDecimal(GetField(line, 4));
    if (offset && size) {
      if (auto bytes = FetchEntry(*offset, *size))
        HelpString = ReduceHelpText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    }
    break;
  }
  WormFrame.fill(0);
  BossFrame.fill(0);
}

// Follows the same steps as DrawHelp without drawing. "Hi", a break and "$01" give 12 + 32, plus
// 12 for the line still open: 56.
int HelpTextHeight(const std::string& h) {
  int y = 0;
  bool lineOpen = false;  // something stands on the line after the last break
  for (size_t i = 0; i < h.size(); ++i) {
    const char c = h[i];
    if (c == '\r') {
      y += 12;
      lineOpen = false;
    } else if (c == '#') {
      // A '#' at the very end has no colour to read, so the walk stops before ReadColourMark would
      // step past the text.
      if (i + 1 >= h.size()) break;
      ReadColourMark(h, i);
    } else if (const int n = PictureCodeAt(h, i); n >= 0) {
      y += PictureCodeAdvance(n);
      i += 2;
      lineOpen = true;
    } else {
      lineOpen = true;
    }
  }
  return lineOpen ? y + 12 : y;
}

// A text 1000 pixels high may scroll to 448 - 1000 = -552. For one of 200 the minimum picks 30, so
// the lower limit never exceeds the upper one that DrawHelp passes to std::clamp.
int LowestHelpScroll(const std::string& h) { return std::min(kHelpScrollTop, kHelpTextBottom - HelpTextHeight(h)); }

void DrawHelp(Surface& t) {
  HelpScroll = std::clamp(HelpScroll, LowestHelpScroll(HelpString), kHelpScrollTop);
  const int s = HelpScroll;
  for (int i = 0; i <= 7; ++i)
    for (int j = 0; j <= 25; ++j) {
      // The background moves with the text; at the top position, 30, its first row starts at y 0.
      const int y = 80 * j + s - 30;
      if (y > -80 && y < 480) DrawPicture(t, "fon_out", 0, 80 * i, y);
    }

  // A late frame still advances each counter by one step, because the next mark is set from the
  // current clock and not from the old mark.
  if (MarkPassed(TickClock, NextSlowStep)) {
    NextSlowStep = MarkAt(TickClock + 250);
    for (int code = EnemyCode::FirstOrdinary; code <= EnemyCode::LastOrdinary; ++code)
      Advance(EnemyFrame[EnemyFrameIndex(code)], EnemyFrames(code));
    for (size_t k = 0; k < WormFrame.size(); ++k) Advance(WormFrame[k], kWormFrames[k]);
    // Stops before kPole, which has its own faster step below.
    for (int b = 0; b < kPole; ++b) Advance(BossFrame[size_t(b)], kBossFrames[b]);
  }
  if (MarkPassed(TickClock, NextFastStep)) {
    NextFastStep = MarkAt(TickClock + 50);
    Advance(BossFrame[kPole], kBossFrames[kPole]);
  }

  int x = 4, y = s, colour = 4;
  const std::string& h = HelpString;
  for (size_t i = 0; i < h.size(); ++i) {
    const char c = h[i];
    if (c == '\r') {
      x = 4;
      y += 12;
    } else if (c == '#') {
      if (i + 1 >= h.size()) break;
      colour = ReadColourMark(h, i);
    } else if (const int n = PictureCodeAt(h, i); n >= 0) {
      i += 2;
      y += DrawPictureCode(t, n, y);
    } else if (c == ' ') {
      x += 8;
    } else {
      // Frame 0 of a sheet is '!', code 33, so 'A' is frame 32. The cast keeps codes above 127
      // from turning negative where char is signed.
      if (y > -20 && y < 480) DrawPicture(t, SheetOfColour(colour), int(static_cast<unsigned char>(c)) - 33, x, y);
      x += 8;
    }
  }
  // Drawn last, so that text scrolled under the top and bottom frames is covered.
  DrawPicture(t, "help_top", 0, 0, 0);
  DrawPicture(t, "help_bottom", 0, 0, 448);
}

}  // namespace zmx
