/*
 * Draws the boards onto a layer that keeps its pixels between frames, so most boards are repainted
 * only when their value differs from the one last drawn. The "Shown" variables are that memory:
 * DrawStatusBoards compares them with the play state, paints and records. While BoardOffset is
 * negative the boards are sliding and are painted at each new place. At -1 the memory is spoiled
 * on purpose, so that the next call paints them at rest. DrawBonusPanels keeps no memory and
 * paints its panels in full on each call.
 */
#include "flow/status_boards.h"

#include <string>

#include "ai/seats.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "assets/object_codes.h"
#include "flow/screens.h"
#include "render/picture_draw.h"
#include "world/player_state.h"

namespace zmx {

// Indexed by player number, so slot 0 is unused.
std::array<int32_t, 5> BoardRoundsShown, BoardFragsShown, BoardEnemyFragsShown;

namespace {

// A figure meant to differ from any real tally, so the next comparison fails and the board is
// painted.
constexpr int32_t kNotShown = 1000000;

// Picture frames 0 to 9 are the digits and frame 10 is the slash; other characters have no frame
// here.
int Frame(char c) { return c == '/' ? 10 : c - '0'; }

// Every board is drawn anew: after the layer was lost, and on every frame of
// the 3D presentation, which keeps no layer between frames.
bool RedrawAll() { return FullRedraw || mode3dEnabled; }

// The time the board showed as the battle results came up: the board stands
// still behind them (the stage clock of the next arena runs on beneath).
int32_t TimeAtResults = -1;

// The shift s moves the whole board sideways from its story place, and off is the slide's height.
void DrawTimeBoard(Surface& layer, int s, int off) {
  const bool results = PlayOverlay == PlayOverlays::BattleResultsUnranked || PlayOverlay == PlayOverlays::BattleResults;
  // -1 means no time is held. The first frame of the results takes the time last shown, or
  // TimeLeft if none was, and keeps it until the results close.
  if (!results) TimeAtResults = -1;
  else if (TimeAtResults < 0) TimeAtResults = TimeShown >= 0 ? TimeShown : TimeLeft;
  const int32_t value = results ? TimeAtResults : TimeLeft;
  if (!(TimeShown != value || off < 0 || RedrawAll())) return;
  DrawPicture(layer, "timeboard", 0, s + 225, off);
  // 125 seconds read as 2, 0 and 5. The last digit can come straight from t % 10 because 60 is a
  // multiple of 10.
  const int t = value < 0 ? 0 : value;
  DrawPicture(layer, "big_digits", t / 60, s + 307, off);
  DrawPicture(layer, "big_digits", (t % 60) / 10, s + 334, off);
  DrawPicture(layer, "big_digits", t % 10, s + 350, off);
  // Recording -1 at the slide's last negative place forces one more painting at offset 0, even if
  // the time has not changed.
  TimeShown = off == -1 ? -1 : value;
}

// Has no memory of its own and is painted on every call. Letters become frames counted from 'A',
// the first at x = 531 and each next one 10 pixels on.
void DrawStageBoard(Surface& layer, int off) {
  DrawPicture(layer, "stageboard", 0, 510, off);
  DrawPicture(layer, "big_digits", WorldNumber, 596, off);
  // StageNumber runs on through all worlds, so the stages of the earlier worlds are taken off to
  // get the number within this one.
  const int inWorld = GameKind == GameKinds::Battle ? StageNumber - kBattleArenasPerWorld * (WorldNumber - 1)
                                                    : StageNumber - kStoryStagesPerWorld * (WorldNumber - 1);
  DrawPicture(layer, "big_digits", inWorld, 619, off);
  for (size_t j = 0; j < StagePassword.size(); ++j)
    DrawPicture(layer, "stage_passw_symbols", StagePassword[j] - 'A', 521 + 10 * int(j + 1), off + 33);
}

struct PanelPlace {
  int x, y;
};
// Entry 0 is filler so that the player number can index directly. Players 1 and 4 are on the left,
// 3 and 2 on the right, in each case upper then lower.
constexpr PanelPlace kFramePlaces[5] = {{0, 0}, {3, 70}, {598, 260}, {598, 70}, {3, 260}};
constexpr PanelPlace kPanelPlaces[5] = {{0, 0}, {4, 70}, {598, 260}, {598, 70}, {4, 260}};

}  // namespace

void ResetBattleBoardMemory() {
  BoardRoundsShown.fill(kNotShown);
  BoardFragsShown.fill(kNotShown);
  BoardEnemyFragsShown.fill(kNotShown);
}

// "42" with rightX 213, step 16 and firstK 1 puts the 4 at x = 181 and the 2 at 197. Longer text
// grows to the left, so the last digit keeps its place.
void DrawNumberText(Surface& target, const char* picture, const std::string& text, int rightX, int step,
                    int firstK, int y) {
  const int n = int(text.size());
  for (int i = 0; i < n; ++i) {
    const int k = firstK + (n - 1 - i);
    DrawPicture(target, picture, Frame(text[size_t(i)]), rightX - step * k, y);
  }
}

void DrawStatusBoards(Surface& layer) {
  const int off = BoardOffset;
  if (GameKind == GameKinds::Battle) {
    for (int i = 1; i <= PlayerCount && i <= 4; ++i) {
      const size_t p = size_t(i);
      const int x0 = 90 * (i - 1);
      // One changed figure repaints the whole board, whose background covers the old digits.
      if (BoardRoundsShown[p] != RoundsWon[p] || BoardFragsShown[p] != Frags[p] ||
          BoardEnemyFragsShown[p] != EnemyFrags[p] || off < 0 || RedrawAll()) {
        DrawPicture(layer, "fragboard", 0, x0 + 3, off);
        DrawPicture(layer, ("frag" + std::to_string(i)).c_str(), 0, x0 + 7, off + 2);
        if (SeatIsComputer(i)) DrawPicture(layer, "cpu_mark", 0, x0 + 4, off + 18);
        DrawNumberText(layer, "big_digits", std::to_string(RoundsWon[p]), x0 + 86, 16, 1, off - 1);
        DrawNumberText(layer, "little_digits", std::to_string(Frags[p]) + "/" + std::to_string(EnemyFrags[p]),
                       x0 + 79, 8, 0, off + 29);
      }
      // Forgetting the figures here makes the next call, with the board at rest, paint it once
      // more.
      if (off == -1) {
        BoardRoundsShown[p] = BoardFragsShown[p] = BoardEnemyFragsShown[p] = kNotShown;
      } else {
        BoardRoundsShown[p] = RoundsWon[p];
        BoardFragsShown[p] = Frags[p];
        BoardEnemyFragsShown[p] = EnemyFrags[p];
      }
    }
    // Puts the time board where one more player's board would begin: with 2 players the shift is
    // -42 and the board starts at x = 183.
    DrawTimeBoard(layer, 90 * PlayerCount - 222, off);
  } else {
    if ((ScoreShown != Score || off < 0 || RedrawAll()) && off > -40) {
      DrawPicture(layer, "scoreboard", 0, 3, off);
      DrawNumberText(layer, "big_digits", std::to_string(Score), 213, 16, 1, off - 1);
      ScoreShown = off == -1 ? -1 : Score;
    }
    // LivesShown serves as a flag, not a count: nonzero means the board still has to be painted at
    // rest, and painting it at offset 0 clears it. LifeGained asks for one further painting.
    if ((LivesShown != 0 && off <= 0) || LifeGained || RedrawAll()) {
      LifeGained = false;
      if (off == 0) LivesShown = 0;
      DrawPicture(layer, "livesboard", 0, 376, off);
      DrawNumberText(layer, "big_digits", std::to_string(Lives), 491, 16, 1, off - 1);
    }
    DrawTimeBoard(layer, 0, off);
  }
  DrawStageBoard(layer, off);
  if (RedrawAll() || off < 0)
    for (int p = 1; p <= PlayerCount && p <= 4; ++p)
      DrawPicture(layer, "little_bonuses_ramka", 0, kFramePlaces[p].x, kFramePlaces[p].y);
  // The slide-in itself is counted by the frame loop.
}

// Each mark follows directly from the player's current state, so an extra that ends loses its mark
// on the next call. The rows are 18 pixels apart.
void DrawBonusPanels(Surface& t) {
  for (int pi = 1; pi <= PlayerCount && pi <= 4; ++pi) {
    const size_t p = size_t(pi);
    const int x = kPanelPlaces[p].x, y = kPanelPlaces[p].y;
    DrawPicture(t, ("frag" + std::to_string(pi)).c_str(), 0, x + 6, y + 4);
    if (SeatIsComputer(pi)) DrawPicture(t, "cpu_mark", 0, x + 14, y + 4);
    DrawPicture(t, "little_bonuses", 1, x + 3, y + 33);
    DrawPicture(t, "little_digits", MaxBombs[p], x + 28, y + 33);
    // TimedExtra is compared with one code at a time, so at most one of the marks for NoBombs,
    // AutoBomb and Shield shows for a player.
    if (TimedExtra[p] == ExtraCode::NoBombs) DrawPicture(t, "little_bonuses", 9, x + 20, y + 33);
    DrawPicture(t, "little_bonuses", 0, x + 3, y + 51);
    if (FlameLength[p] <= 9) {
      DrawPicture(t, "little_digits", FlameLength[p], x + 28, y + 51);
    } else {
      DrawPicture(t, "little_digits", FlameLength[p] / 10, x + 21, y + 51);
      DrawPicture(t, "little_digits", FlameLength[p] - 10, x + 28, y + 51);
    }
    if (WallWalk[p]) DrawPicture(t, "little_bonuses", 2, x + 3, y + 69);
    if (BombWalk[p]) DrawPicture(t, "little_bonuses", 3, x + 20, y + 69);
    // 1.5 and 0.5 are exact in binary, so comparing for equality works; any other speed shows no
    // mark.
    if (PlayerSpeed[p] == 1.5) DrawPicture(t, "little_bonuses", 5, x + 3, y + 87);
    if (PlayerSpeed[p] == 0.5) DrawPicture(t, "little_bonuses", 8, x + 20, y + 87);
    if (BombType[p] == 2) DrawPicture(t, "little_bonuses", 6, x + 3, y + 105);
    if (Fireproof[p]) DrawPicture(t, "little_bonuses", 7, x + 20, y + 105);
    if (TimedExtra[p] == ExtraCode::AutoBomb) DrawPicture(t, "little_bonuses", 10, x + 3, y + 123);
    if (TimedExtra[p] == ExtraCode::Shield) DrawPicture(t, "little_bonuses", 11, x + 20, y + 123);
  }
}

}  // namespace zmx
