#include "flow/play_marks.h"

#include <algorithm>

#include "ai/seats.h"
#include "app/clock_marks.h"
#include "app/game_state.h"
#include "app/main_form.h"
#include "app/settings.h"
#include "platform/text.h"
#include "world/bomb.h"
#include "world/player.h"
#include "world/player_state.h"
#include "world/playfield.h"

namespace zmx {

namespace {

// Darkens the pixels of a box to a third, so that text over any playfield
// stays readable and the scene still shows through.
void DarkenBox(Surface& t, Rect r) {
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.w, t.Width()), y1 = std::min(r.y + r.h, t.Height());
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = t.Row(y);
    for (int x = x0; x < x1; ++x) row[x] = (row[x] >> 2) & 0x3F3F3F3Fu;
  }
}

// Text with a dark edge one pixel round it.
void EdgedText(Surface& t, int x, int y, const std::string& text, uint32_t colour, int size) {
  const int px = std::max(1, size / 8);
  for (int dy = -px; dy <= px; dy += px)
    for (int dx = -px; dx <= px; dx += px)
      if (dx || dy) TextOut(t, x + dx, y + dy, text, Rgb(12, 10, 28), size);
  TextOut(t, x, y, text, colour, size);
}

// A small plate with the text, centred on x, its bottom at y.
void Tag(Surface& t, int cx, int bottom, const std::string& text, uint32_t colour, int size) {
  const int w = TextWidth(text, size), h = 7 * size / 8;
  const int x = cx - w / 2, y = bottom - h;
  DarkenBox(t, {x - 2, y - 2, w + 4, h + 4});
  TextOut(t, x, y, text, colour, size);
}

bool PlayerShown(int p) {
  const TPlayerSprite* s = PlayerSprites[size_t(p)];
  return s && !s->IsDead() && PlayerAlive[size_t(p)] && s->Visible;
}

// The middle of the cell a sprite stands on, from its picture's place.
int PlayerCentreX(const TPlayerSprite& s) { return int(s.X) + 26; }

}  // namespace

uint32_t PlayerColour(int player) {
  switch (player) {
    case 1: return Rgb(0x5A, 0xA8, 0xFF);
    case 2: return Rgb(0xFF, 0x5A, 0x5A);
    case 3: return Rgb(0x5A, 0xE0, 0x7A);
    case 4: return Rgb(0xFF, 0xD2, 0x4A);
    default: return Rgb(255, 255, 255);
  }
}

std::string RoundBannerText(int32_t result) {
  if (result >= 1 && result <= 4) return "Player " + std::to_string(result) + " wins the round";
  if (result == kRoundTimeUp) return "Time up: a draw";
  if (result == kRoundAllDown) return "A draw";
  return {};
}

void DrawPlayMarks(Surface& t) {
  if (ScreenMode != ScreenModes::Play || StagePhase == StagePhases::Building || !MainForm) return;
  if (PlayOverlay != PlayOverlays::None || Paused) return;
  const int32_t since = MsSince(GameClock, int64_t(StageStartTime));
  const bool starting = since >= 0 && since < kStartMarksMs;

  // Numbers on the bombs and players (the marks setting), under the rest.
  if (marks != 0) {
    for (const TMyImageSprite* s : MainForm->SpriteEngine.DrawOrder()) {
      const auto* bomb = dynamic_cast<const TBomb*>(s);
      if (!bomb || bomb->IsDead() || !bomb->Visible || bomb->Owner < 1 || bomb->Owner > 4) continue;
      // The bomb's picture is a cell wide and stands 16 pixels above it.
      Tag(t, int(bomb->X) + 16, int(bomb->Y) + 44, std::to_string(bomb->Owner), PlayerColour(bomb->Owner), 8);
    }
    for (int p = 1; p <= PlayerCount && p <= 4; ++p) {
      if (!PlayerShown(p) || starting) continue;
      const TPlayerSprite& s = *PlayerSprites[size_t(p)];
      Tag(t, PlayerCentreX(s), int(s.Y) + 8, std::to_string(p), PlayerColour(p), 8);
    }
  }
  // P1 to P4 over each person's player as the stage or round starts.
  if (starting) {
    for (int p = 1; p <= PlayerCount && p <= 4; ++p) {
      if (!PlayerShown(p) || SeatIsComputer(p)) continue;
      const TPlayerSprite& s = *PlayerSprites[size_t(p)];
      Tag(t, PlayerCentreX(s), int(s.Y) + 8, "P" + std::to_string(p), PlayerColour(p), 16);
    }
  }
  // The last round's result over the start of the next.
  if (GameKind == GameKinds::Battle && since >= 0 && since < kRoundBannerMs) {
    const std::string text = RoundBannerText(LastRoundResult);
    if (!text.empty()) {
      const int size = 24, w = TextWidth(text, size);
      const int y = 214;
      DarkenBox(t, {0, y - 14, kScreenWidth, 7 * size / 8 + 28});
      EdgedText(t, (kScreenWidth - w) / 2, y, text,
                LastRoundResult >= 1 ? PlayerColour(LastRoundResult) : Rgb(255, 255, 255), size);
    }
  }
}

}  // namespace zmx
