/*
 * Paints what lies over the play picture and steers the quit confirmation. DrawPlayOverlays checks
 * each overlay's condition in turn on every call. PlayOverlay is the shared state: the first
 * drawing of the battle results ranks the players and moves it on, so that drawing changes state
 * too. QuitConfirmInput moves MenuPointerPos, which the drawing turns into a row, and closes the
 * overlay once a choice is confirmed.
 */
#include "flow/play_overlays.h"

#include <cmath>
#include <string>

#include "app/clock_marks.h"
#include "ai/seats.h"
#include "app/game_state.h"
#include "app/main_form.h"
#include "app/settings.h"
#include "audio/sound_effects.h"
#include "flow/screens.h"
#include "flow/status_boards.h"
#include "render/picture_draw.h"
#include "render/presentation.h"

namespace zmx {

std::array<int32_t, 5> ResultRank, ResultWins;

// Slot 0 stays unused. Wins of 1, 3, 2 become 3, 1, 2 and then 3, 2, 1, which leaves ResultRank as
// 2, 3, 1.
void RankBattleResults() {
  for (int k = 1; k <= PlayerCount && k <= 4; ++k) {
    ResultRank[size_t(k)] = k;
    ResultWins[size_t(k)] = RoundsWon[size_t(k)];
  }
  for (int i = 1; i < PlayerCount && i <= 4; ++i)
    for (int j = i + 1; j <= PlayerCount && j <= 4; ++j)
      if (ResultWins[size_t(j)] > ResultWins[size_t(i)]) {
        // Both arrays must swap together, or a rank would point at another player's wins.
        std::swap(ResultWins[size_t(i)], ResultWins[size_t(j)]);
        std::swap(ResultRank[size_t(i)], ResultRank[size_t(j)]);
      }
}

namespace {

void DrawBattleResults(Surface& t) {
  DimScreen(t);
  // Moving to BattleResults makes the ranking run once, so the order cannot change while the table
  // is up.
  if (PlayOverlay == PlayOverlays::BattleResultsUnranked) {
    RankBattleResults();
    PlayOverlay = PlayOverlays::BattleResults;
  }
  // Centres the table on y = 230, counting the header as one more 38-pixel row. With 4 players y0
  // is 135, the rows start at 173 and the bottom piece lands at 325.
  const int y0 = 230 - int(std::nearbyint((PlayerCount + 1) / 2.0 * 38));
  DrawPicture(t, "win_header", 0, 64, y0 - 1);
  int y = y0 + 38;
  for (int k = 1; k <= PlayerCount && k <= 4; ++k) {
    const int p = ResultRank[size_t(k)];
    // The rank is used as an index below, so an entry outside 1..4 is skipped without taking up a
    // row.
    if (p < 1 || p > 4) continue;
    DrawPicture(t, "win" + std::to_string(p), 0, 64, y);
    if (SeatIsComputer(p)) DrawPicture(t, "cpu_mark", 0, 74, y + 22);
    // A place for each round the match is played to, a cup on each one won.
    for (int c = 1; c <= num_of_wins; ++c) DrawPicture(t, "kubok_place", 0, 180 + 30 * c, y + 8);
    for (int c = 1; c <= RoundsWon[size_t(p)]; ++c) DrawPicture(t, "kubok", 0, 180 + 30 * c, y + 8);
    DrawNumberText(t, "big_digits", std::to_string(Frags[size_t(p)]) + "/" + std::to_string(EnemyFrags[size_t(p)]),
                   550, 16, 0, y + 4);
    y += 38;
  }
  DrawPicture(t, "win_bottom", 0, 64, y);
}

}  // namespace

void DrawPlayOverlays(Surface& t) {
  // 1. Remote-bomb hint
  if (RemoteHintUntil != 0 && int32_t(uint32_t(RemoteHintUntil) - GameClock) > 0 &&
      ((GameClock & 256) || RemoteBombsLaid > 1))
    DrawPicture(t, "press_fire2_big", 0, 172, RemoteBombsLaid == 1 ? 258 : 458);
  // 2. Stage banner
  if (GameKind != GameKinds::Battle && PlayOverlay == PlayOverlays::None) {
    const int32_t since = MsSince(GameClock, int64_t(StageStartTime));
    // The banner waits half a second and is gone two seconds after the stage's start.
    if (since > 500 && since < 2000) {
      DrawPicture(t, "stage", 0, 234, 208);
      DrawPicture(t, "stage_digits", WorldNumber, 338, 208);
      DrawPicture(t, "stage_digits", StageNumber - kStoryStagesPerWorld * (WorldNumber - 1), 376, 208);
    }
  }
  // 3. Pause
  if (PlayOverlay == PlayOverlays::None && Paused && PausedByKey) {
    DimScreen(t);
    DrawPicture(t, "pause", 0, 256, 218);
  }
  // 4. Quit confirmation
  if (PlayOverlay == PlayOverlays::QuitConfirm) {
    DimScreen(t);
    DrawPicture(t, "game_exit", 0, 208, 202);
    // Position 1 puts the pointer at y = 215, position 2 at y = 251.
    DrawPicture(t, "menu_pointer", 0, 219, 36 * int(std::nearbyint(MenuPointerPos)) + 179);
  }
  // 5. Game over
  if (PlayOverlay == PlayOverlays::GameOver) {
    DimScreen(t);
    DrawPicture(t, "game_over", 0, 168, 202);
    for (size_t i = 0; i < StagePassword.size(); ++i)
      DrawPicture(t, "game_over_passw_symbols", StagePassword[i] - 'A', 278 + 16 * int(i + 1), 247);
  }
  // 6. Battle results
  if (PlayOverlay == PlayOverlays::BattleResultsUnranked || PlayOverlay == PlayOverlays::BattleResults)
    DrawBattleResults(t);
}

void QuitConfirmInput() {
  if (!MainForm) return;
  InputStateSet& in = MainForm->Input;
  in.Update(MainForm->P.input);
  const bool anyHeld = in.State(0) || in.State(1) || in.State(4) || in.State(5);
  // The latch keeps a key already held as the question opens from answering it: 0 is the first
  // look, 1 waits for release, 2 accepts input.
  if (OverlayInputLatch == 1 && !anyHeld) {
    OverlayInputLatch = 2;
    LastMenuInput = -1;
  } else if (OverlayInputLatch == 0) {
    if (anyHeld) {
      OverlayInputLatch = 1;
    } else {
      OverlayInputLatch = 2;
      LastMenuInput = -1;
    }
  }
  if (OverlayInputLatch != 2) return;
  // Later tests win: confirming beats a direction, and input 1 beats input 0.
  MenuInput = in.State(0) ? 1 : 0;
  if (in.State(1)) MenuInput = 2;
  if (in.State(4) || in.State(5)) MenuInput = 5;
  // A held key acts once. Releasing it leaves LastMenuInput as it was, so repeating a direction is
  // ignored too; with two rows it would have nowhere to go.
  if (MenuInput == 0 || MenuInput == LastMenuInput) return;
  PlaySound("stuk");
  LastMenuInput = MenuInput;
  if (MenuInput == 5) {
    PlaySound("scenemov");
    // The exact comparison holds because the moves below assign whole positions. Row 1 leaves for
    // the main menu, anything else resumes play.
    if (MenuPointerPos == 1.0) {
      PlayOverlay = PlayOverlays::None;
      MenuPage = MenuPages::Main;
      PendingScreenMode = ScreenModes::MainMenu;
    } else {
      PlayOverlay = PlayOverlays::None;
      Paused = PausedByKey = false;
    }
  } else if (MenuInput == 2 && MenuPointerPos == 1.0) {
    MenuPointerPos = 2.0;
  } else if (MenuInput == 1 && MenuPointerPos == 2.0) {
    MenuPointerPos = 1.0;
  }
}

}  // namespace zmx
