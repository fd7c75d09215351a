/*
 * Lists the picture names that must be found in each pack, from two sources. NeededNames writes
 * out a fixed set for the separate screens and the eight worlds, while NeededNamesOfLevels works
 * out stage-pack names from the text of a level file. Both take the where text from ScreenOfPack,
 * and the level version adds the stage or arena. The functions share no state.
 */
#include "game_names.h"

#include <cstdlib>
#include <set>

#include "archive.h"

namespace zmx::tools {

namespace {

void Add(std::vector<NeededName>& out, const std::string& pack, std::initializer_list<std::string> names, bool actor = false) {
  for (const std::string& n : names) out.push_back({n, pack, ScreenOfPack(pack), actor});
}

}  // namespace

std::string ScreenOfPack(const std::string& pack) {
  if (pack == "pack_static") return "start-up";
  if (pack == "pack_menu") return "main menu (mode 1)";
  // "pack_stage" is ten characters long, so substr(10) leaves the world: "pack_stage3" gives "play
  // in world 3 (mode 2)". A pack with no case here is returned under its own name.
  if (pack.rfind("pack_stage", 0) == 0) return "play in world " + pack.substr(10) + " (mode 2)";
  if (pack == "pack_goodby") return "farewell (mode 3)";
  if (pack == "pack_help") return "help (mode 4)";
  if (pack == "pack_password") return "password entry (mode 5)";
  if (pack == "pack_keyboard") return "control set-up (mode 6)";
  if (pack == "pack_congratulations") return "ending (mode 7)";
  return pack;
}

std::vector<NeededName> NeededNames() {
  std::vector<NeededName> v;
  Add(v, "pack_static", {"passw_symbols", "game_over_passw_symbols", "levels", "explosion", "dead", "bonus", "stuk", "scenemov"});
  // Shared by the menu and password screens; the control set-up screen takes only its first two
  // names.
  const std::initializer_list<std::string> backdrop = {"zast_mainmenu", "menu_items_main", "flag1", "flag2", "flag3", "flag4"};
  Add(v, "pack_menu", backdrop);
  Add(v, "pack_menu", {"menu_items_story", "menu_items_battle", "menu_items_options"});
  Add(v, "pack_menu", {"menu_pointer", "num_players", "num_players_battle", "setup", "dvig1", "dvig2", "note_for_3d", "keyb_error"});
  Add(v, "pack_password", backdrop);
  Add(v, "pack_password", {"setka", "setka_3d", "password", "passw_cursor"});
  Add(v, "pack_keyboard", {"zast_mainmenu", "menu_items_main"});
  Add(v, "pack_keyboard", {"setka", "setka_3d", "def_controls", "keyb_cursor", "passw_cursor", "hat1", "hat2", "hat3", "hat4",
                             "who_plays", "who_kinds"});
  Add(v, "pack_help", {"help_symbols_green", "help_symbols_red", "help_symbols_cyan", "help_symbols_yellow",
                       "help_symbols_white", "help_top", "help_bottom", "fon_out"});
  for (int k = 1; k <= 8; ++k) {
    std::string d = std::to_string(k);
    Add(v, "pack_help", {"0001_" + d, "8888_" + d, "wall_shadow_" + d}, true);
  }
  for (int k = 5001; k <= 5019; ++k) Add(v, "pack_help", {std::to_string(k)}, true);
  Add(v, "pack_help", {"shadow1", "boss1_hvost_left", "boss1_seg_left", "boss1_down", "5201", "5207", "boss3_1_down", "5305",
                       "5401", "pole1"}, true);
  for (int k : {6001, 6002, 6003, 6004, 6005, 6006, 6007, 6008, 6009, 6014, 6015, 6016, 6017, 6018}) {
    Add(v, "pack_help", {std::to_string(k)}, true);
  }
  Add(v, "pack_congratulations", {"congr_fon", "vertolet", "vint2", "vint3"});
  Add(v, "pack_congratulations", {"shadow_player", "player1_down", "player2_down", "player3_down", "player4_down"}, true);
  for (int w = 1; w <= 8; ++w) {
    std::string d = std::to_string(w), p = "pack_stage" + d;
    Add(v, p, {"scoreboard", "timeboard", "livesboard", "stageboard", "fragboard", "little_bonuses_ramka", "little_bonuses",
               "frag1", "frag2", "frag3", "frag4", "big_digits", "little_digits", "stage_digits", "stage_passw_symbols",
               "setka", "setka_3d", "pause", "stage", "game_over", "game_exit", "menu_pointer", "press_fire2_big",
               "win_header", "win1", "win2", "win3", "win4", "win_bottom", "kubok", "cpu_mark"});
    Add(v, p, {"0000_" + d, d + "_top", d + "_bottom", d + "_left", d + "_right", "0001_" + d, "8888_" + d,
               "wall_shadow_" + d, "1_" + d, "5555", "shadow_player", "pointer", "pointer_door", "bomb",
               "shadow1", "flame", "explos_0", "explos_u", "explos_d", "explos_l", "explos_r", "pole1", "pole2"},
        true);
    // For world 1 the list above already produced wall_shadow_1, so the test keeps the name from
    // being entered twice.
    if (w != 1) Add(v, p, {"wall_shadow_1"}, true);  // the boss stage's exit shadow
    for (int n = 1; n <= 4; ++n) {
      std::string pl = "player" + std::to_string(n);
      Add(v, p, {pl + "_dead", pl + "_left", pl + "_right", pl + "_up", pl + "_down", pl + "_out"}, true);
    }
  }
  return v;
}

// Finds each stage ('#') or arena ('!') heading, jumps to its count line and reads up to that many
// lines after it. The code in field 1 of each such line decides which names are needed.
std::vector<NeededName> NeededNamesOfLevels(const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string& raw : SplitCatalogText(text)) {
    // With no ';' find returns npos and substr keeps the whole line. Dropping blank and
    // comment-only lines here matters because the count line is found by its distance from the
    // heading.
    std::string l = Trim(raw.substr(0, raw.find(';')));
    if (!l.empty()) lines.push_back(l);
  }
  std::vector<NeededName> out;
  std::set<std::pair<std::string, std::string>> seen;
  auto need = [&](const std::string& name, int world, const std::string& where) {
    std::string pack = "pack_stage" + std::to_string(world);
    // A name is reported once per pack, so where tells only the first stage or arena that needs
    // it.
    if (seen.insert({name, pack}).second) out.push_back({name, pack, ScreenOfPack(pack) + ", " + where, true});
  };
  const char* dirs[4] = {"left", "right", "up", "down"};
  for (size_t i = 0; i < lines.size(); ++i) {
    char kind = lines[i][0];
    if (kind != '#' && kind != '!') continue;
    // The +1 skips the '#' or '!', so "#12" gives 12; text that is no number gives 0 and the
    // heading is passed over.
    int number = std::atoi(Field(lines[i], 1).c_str() + 1);
    if (number <= 0) continue;
    // Eight stages or two arenas make a world: stage 8 gives 7 / 8 + 1 = 1, stage 9 gives 2, arena
    // 3 gives 2 / 2 + 1 = 2.
    int world = kind == '#' ? (number - 1) / 8 + 1 : (number - 1) / 2 + 1;
    std::string where = (kind == '#' ? "stage " : "arena ") + std::to_string(number);
    // The count stands four lines below a stage heading but directly below an arena heading.
    size_t nLine = i + (kind == '#' ? 4 : 1);
    if (nLine >= lines.size()) continue;
    int n = std::atoi(lines[nLine].c_str());
    if (kind == '#') {
      need("5019", world, where + " (time up)");
      for (int k = 5001; k <= 5008; ++k) need(std::to_string(k), world, where + " (exit enemies)");
    }
    // Stops at the count or at the end of the text, whichever comes first, so a count that is too
    // large reads nothing past the last line.
    for (int k = 1; k <= n && nLine + size_t(k) < lines.size(); ++k) {
      int code = std::atoi(Field(lines[nLine + size_t(k)], 1).c_str());
      // Codes below 1000 carry the world in the name: code 3 in stage 9 needs "3_2". A code that
      // fits no branch adds nothing.
      if (code >= 1 && code <= 999) {
        need(std::to_string(code) + "_" + std::to_string(world), world, where);
      } else if ((code >= 5001 && code <= 5019) || (code >= 6001 && code <= 6018)) {
        need(std::to_string(code), world, where);
      } else if (code == 5101) {
        for (const char* d : dirs) {
          need(std::string("boss1_") + d, world, where);
          need(std::string("boss1_seg_") + d, world, where);
          need(std::string("boss1_hvost_") + d, world, where);
        }
        need("boss1_dead", world, where);
      } else if (code == 5201) {
        for (int k2 = 5201; k2 <= 5207; ++k2) need(std::to_string(k2), world, where);
        if (kind == '#' && number == 64) need("pole1", world, where);
      } else if (code == 5301) {
        for (int ph = 1; ph <= 4; ++ph) {
          for (const char* d : dirs) need("boss3_" + std::to_string(ph) + "_" + d, world, where);
        }
      } else if (code == 5305) {
        need("5305", world, where);
        need("5306", world, where);
      } else if (code == 5401) {
        for (int k2 = 5401; k2 <= 5404; ++k2) need(std::to_string(k2), world, where);
        need("pole1", world, where);
        need("pole2", world, where);
      }
    }
  }
  return out;
}

}  // namespace zmx::tools
