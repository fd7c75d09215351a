/*
 * Edits, checks, draws and binds ControlKeys, the table of key codes by player 1 to 4 and action 1
 * to 6, where 0 means no key. On the set-up screen SetupColumn and SetupRow are the cursor, and
 * AwaitingKey decides whether a key press moves it or is stored at its place. An edit changes the
 * table alone; the form's input states follow when BindControlKeys runs. Places held by a computer
 * are left out of both the check and the binding.
 */
#include "flow/controls.h"

#include "ai/seats.h"
#include "app/game_state.h"
#include "app/main_form.h"
#include "app/pad_settings.h"
#include "app/settings.h"
#include "platform/vk.h"
#include "render/picture_draw.h"
#include "render/presentation.h"

namespace zmx {

bool KeySetComplete(int player) {
  if (player < 1 || player > 4) return false;
  for (int a = 1; a <= 6; ++a)
    if (ControlKeys[size_t(player)][size_t(a)] == 0) return false;
  return true;
}

bool ControlsComplete(int playerCount, int gameKind) {
  for (int p = 1; p <= playerCount && p <= 4; ++p) {
    if (SeatIsComputer(p, gameKind, playerCount)) continue;
    if (!KeySetComplete(p)) {
      // DispatchKeyUp moves the notice from 1 to 2, and Esc clears it only at 2, so a key must
      // first be let go.
      KeyErrorNotice = 1;
      return false;
    }
  }
  return true;
}

// Player 1's action 1 lands in input state 10 and player 4's action 6 in state 33. Run it again
// after keys or seats change, since the form holds its own values.
void BindControlKeys() {
  if (!MainForm) return;
  // A computer's place gets no keys: its player answers to its brain alone.
  for (int p = 1; p <= 4; ++p)
    for (int a = 1; a <= 6; ++a)
      MainForm->Input.Keys[size_t(9 + 6 * (p - 1) + a)][0] =
          SeatIsComputer(p) ? 0 : ControlKeys[size_t(p)][size_t(a)];
  // Nor any controller input.
  MainForm->Input.PadBindings = PadControls;
  // Blanks the form's bindings after the full assignment above; PadControls itself keeps what was
  // set for that place. PadBindings counts players from 0, hence p - 1.
  for (int p = 1; p <= 4; ++p)
    if (SeatIsComputer(p)) MainForm->Input.PadBindings[size_t(p - 1)] = PadActionBindings{};
}

bool IsAssignableKey(int c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c >= vk::F1 && c <= vk::F12) ||
      (c >= vk::Numpad0 && c <= vk::Numpad9))
    return true;
  // KeyCaption has a caption for each code accepted here. A code added to this list alone could be
  // bound, but its cell would be drawn empty.
  switch (c) {
    case 8: case 12: case 13: case 16: case 17: case 18: case 32: case 33: case 34: case 35:
    case 36: case 37: case 38: case 39: case 40: case 45: case 46: case 106: case 107: case 109:
    case 110: case 111: case 186: case 187: case 188: case 189: case 190: case 191: case 192:
    case 219: case 220: case 221: case 222:
      return true;
    default: return false;
  }
}

// Glyphs of "passw_symbols": 0 to 25 the letters, 26 to 35 the digits, then
// punctuation and the four arrows from 50. Keypad keys read "KP" and the key.
std::vector<int> KeyCaption(int c) {
  constexpr int K = 10, P = 15;
  if (c >= 'A' && c <= 'Z') return {c - 65};
  // '0' is code 48 and gives glyph 26, the first digit.
  if (c >= '0' && c <= '9') return {c - 22};
  if (c >= vk::Numpad0 && c <= vk::Numpad9) return {K, P, c - 70};
  if (c >= 112 && c <= 120) return {5, c - 85};
  // F10 to F12 need two digits: F12 is code 123, which gives F, then 1 (glyph 27), then 2 (glyph
  // 28).
  if (c >= 121 && c <= 123) return {5, 27, c - 95};
  switch (c) {
    case 8: return {1, 18, 15};
    case 12: return {54};
    case 13: return {4, 13, 19, 4, 17};
    case 16: return {18, 7, 8, 5, 19};
    case 17: return {2, 19, 17, 11};
    case 18: return {0, 11, 19};
    case 32: return {18, 15, 0, 2, 4};
    case 33: return {15, 6, 20, 15};
    case 34: return {15, 6, 3, 13};
    case 35: return {4, 13, 3};
    case 36: return {7, 14, 12, 4};
    case 37: return {50};
    case 38: return {52};
    case 39: return {51};
    case 40: return {53};
    case 45: return {8, 13, 18};
    case 46: return {3, 4, 11};
    case 106: return {K, P, 47};
    case 107: return {K, P, 41};
    case 109: return {K, P, 43};
    case 110: return {K, P, 49};
    case 111: return {K, P, 48};
    case 186: return {40};
    case 187: return {41};
    case 188: return {42};
    case 189: return {43};
    case 190: return {44};
    case 191: return {45};
    case 192: return {46};
    case 219: return {36};
    case 220: return {37};
    case 221: return {38};
    case 222: return {39};
    default: return {};
  }
}

void NextPlaceKind(int place) {
  if (place < 1 || place > 4) return;
  PlaceKind& kind = PlaceKinds[size_t(place)];
  // Relies on the kinds being numbered without gaps up to Hard, after which the cycle starts over
  // at Keys.
  kind = kind == PlaceKind::Hard ? PlaceKind::Keys : PlaceKind(int32_t(kind) + 1);
}

void DrawWhoPlays(Surface& target) {
  DrawPicture(target, "who_plays", 0, 61, 50);
  for (int p = 1; p <= 4; ++p) DrawPicture(target, "who_kinds", int(PlaceKinds[size_t(p)]), 110 * p + 26, 59);
}

void ControlSetupKey(int key, bool altDown) {
  // While a key is awaited, Esc falls through to the branch below, which ends the wait and leaves
  // the table unchanged.
  if (key == vk::Escape && !AwaitingKey) {
    LoadSaveSettings(SettingsMode::Save);
    MenuPage = MenuPages::Options;
    PendingScreenMode = ScreenModes::MainMenu;
    return;
  }
  if (AwaitingKey) {
    if (key != vk::Escape) {
      // Must come before the test below, because Control is assignable too and would be stored in
      // place of Alt.
      if (key == vk::Control && altDown) key = vk::Menu;  // AltGr
      if (IsAssignableKey(key)) {
        // A key serves one action among all players: binding it clears its earlier cell first,
        // which may leave another player's set incomplete.
        for (int p = 1; p <= 4; ++p)
          for (int a = 1; a <= 6; ++a)
            if (ControlKeys[size_t(p)][size_t(a)] == key) ControlKeys[size_t(p)][size_t(a)] = 0;
        ControlKeys[size_t(SetupColumn)][size_t(SetupRow)] = key;
      }
    }
    // Any key ends the wait, even one that cannot be assigned.
    AwaitingKey = 0;
    return;
  }
  switch (key) {
    case vk::Return:
      // Row 0 holds no key, so Enter there does not start a wait.
      if (SetupRow == kWhoPlaysRow) NextPlaceKind(SetupColumn);
      else AwaitingKey = 1;
      break;
    case vk::Left: if (SetupColumn > 1) --SetupColumn; break;
    case vk::Right: if (SetupColumn < 4) ++SetupColumn; break;
    case vk::Up: if (SetupRow > kWhoPlaysRow) --SetupRow; break;
    case vk::Down: if (SetupRow < 6) ++SetupRow; break;
    default: break;
  }
}

void DrawControlSetup(Surface& target) {
  const uint32_t elapsed = TickClock - BlinkMark;
  DimScreen(target);
  DrawPicture(target, "def_controls", 0, 61, 100);
  DrawWhoPlays(target);
  if (!AwaitingKey) {
    // The key rows are 37 pixels apart, row 1 at 138; the row above them does not fit that spacing
    // and has its own height.
    const int cursorY = SetupRow == kWhoPlaysRow ? kWhoPlaysCursorY : 101 + 37 * SetupRow;
    DrawPicture(target, "keyb_cursor", elapsed > 250 ? 0 : 1, 26 + 110 * SetupColumn, cursorY);
  } else if (elapsed > 250) {
    DrawPicture(target, "passw_cursor", 0, 120 + 110 * SetupColumn, 110 + 37 * SetupRow);
  }
  DrawPicture(target, "hat" + std::to_string(SetupColumn), 0, 82, 110);
  for (int p = 1; p <= 4; ++p) {
    for (int a = 1; a <= 6; ++a) {
      const int code = ControlKeys[size_t(p)][size_t(a)];
      if (code <= 0) continue;
      const std::vector<int> glyphs = KeyCaption(code);
      // Centres the caption, whose glyphs stand 20 pixels apart: for player 1 a single glyph is
      // drawn at x 176, three at 156, 176 and 196.
      const int w = 10 * int(glyphs.size()) - 56;
      for (size_t i = 0; i < glyphs.size(); ++i) {
        const int g = glyphs[i];
        const int x = 110 * p + 20 * int(i + 1) - w;
        // Glyphs from 50 on, the arrows among them, sit 4 pixels higher than the rest.
        const int y = 37 * a + (g >= 50 ? 106 : 110);
        DrawPicture(target, "passw_symbols", g, x, y);
      }
    }
  }
  // Restarts the blink once a cycle of 500 is over; the cursor changes its look at 250.
  if (elapsed > 500) BlinkMark = TickClock;
}

}  // namespace zmx
