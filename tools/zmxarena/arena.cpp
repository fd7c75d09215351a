/*
 * Plays battle rounds between computer players and counts how they end. The parsed options go to
 * PlayArena, which starts the game through HeadlessRun and drives it one fixed step after another
 * until the asked number of rounds is done; ArenaReport turns the tallies into text. The rounds
 * live in the game's global state, so StartRound has to put that state in order before the first
 * step of a round. The end of a round is read from the same globals after a step: the play mode is
 * asked for again, or the stage is back in its building phase.
 */
#include "arena.h"

#include <cmath>
#include <cstdio>

#include <sstream>

#include "ai/computer_players.h"
#include "ai/field_view.h"
#include "ai/seats.h"
#include "app/game_state.h"
#include "app/main_form.h"
#include "app/random.h"
#include "app/screen_modes.h"
#include "assets/packs.h"
#include "flow/screens.h"
#include "platform/headless/headless_platform.h"
#include "death_trace.h"
#include "headless_run.h"
#include "replay_run.h"
#include "world/player_state.h"
#include "world/playfield.h"
#include "world/stage_build.h"

namespace zmx::arena {

namespace {

constexpr int kArenas = 16;

std::optional<int> Number(const std::string& s) {
  const auto v = ParseDecimal(s);
  if (!v) return std::nullopt;
  return *v;
}

// Adds one line per place to the default settings, numbered from 1, so the second entry of the
// players gives the line that begins with player2=.
std::string ConfigText(const ArenaOptions& o) {
  std::string text = replay::DefaultSessionSettings();
  for (size_t p = 0; p < o.players.size(); ++p)
    text += "player" + std::to_string(p + 1) + "=" + PlaceKindWord(o.players[p]) + "\r\n";
  return text;
}

// Rounds count from 0 here. Without a fixed arena, round 0 plays arena 1, round 15 arena 16, and
// round 16 arena 1 again.
int ArenaOfRound(const ArenaOptions& o, int round) { return o.arena > 0 ? o.arena : round % kArenas + 1; }

// Starts the next round as the game does after the last one: a round ended
// by a death has asked for the play mode anew (its powers put back by the
// death), and the frame loop opens it; a round ended by the clock has begun
// building the next arena in place. Either way the arena is the one this
// run plays next, and the round starts at once. Wins are cleared, so that
// the match never ends.
void StartRound(int arena) {
  StageNumber = arena;
  // The integer division pairs the arenas: 1 and 2 belong to world 1, 15 and 16 to world 8.
  WorldNumber = (arena - 1) / 2 + 1;
  RoundsWon.fill(0);
  PlayOverlay = PlayOverlays::None;
  if (PendingScreenMode != ScreenModes::None) {
    OpenScreenMode(PendingScreenMode);
    // PlayArena takes a play mode pending after a step as the end of a round, so a request left
    // standing would end the new round on its first pass.
    PendingScreenMode = ScreenModes::None;
  }
  StagePhase = StagePhases::Building;
  LoadPacksForMode();
  TickClock = GameClock;
  StageStep();
  StagePhase = StagePhases::Running;
  StepBase = GameClock;
}

}  // namespace

// Options come as name and value, the value taken by a second step of i. A failure sets the
// message and returns false through the comma operator; what was read before it stays in o.
bool ParseArenaOptions(const std::vector<std::string>& args, ArenaOptions& o, std::string& error) {
  bool havePlayers = false, haveRounds = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (i + 1 >= args.size()) return error = a + " needs a value", false;
    const std::string& v = args[++i];
    if (a == "--players") {
      // A repeated --players replaces the earlier list instead of adding to it.
      o.players.clear();
      std::string word;
      std::istringstream in(v);
      while (std::getline(in, word, ',')) {
        const auto kind = PlaceKindFromWord(word);
        if (!kind || *kind == PlaceKind::Keys) return error = "unknown skill '" + word + "' (easy, normal or hard)", false;
        o.players.push_back(*kind);
      }
      if (o.players.size() < 2 || o.players.size() > 4) return error = "--players takes two to four skills", false;
      havePlayers = true;
    } else if (a == "--rounds") {
      const auto n = Number(v);
      if (!n || *n < 1) return error = "--rounds takes a number of at least 1", false;
      o.rounds = *n;
      haveRounds = true;
    } else if (a == "--seed") {
      const auto n = ParseDecimal(v);
      if (!n) return error = "--seed takes a whole number", false;
      o.seed = uint32_t(*n);
    } else if (a == "--arena") {
      const auto n = Number(v);
      if (!n || *n < 1 || *n > kArenas) return error = "--arena takes an arena number 1 to 16", false;
      o.arena = *n;
    } else if (a == "--trace-deaths") {
      if (v != "0" && v != "1") return error = "--trace-deaths takes 0 or 1", false;
      o.traceDeaths = v == "1";
    } else if (a == "--archive") {
      o.archive = v;
    } else {
      return error = "unknown option " + a, false;
    }
  }
  if (!havePlayers || !haveRounds) return error = "--players and --rounds are needed", false;
  return true;
}

ArenaResult PlayArena(const ArenaOptions& o) {
  ArenaResult result;
  HeadlessRun run(o.archive, ConfigText(o), o.seed);
  if (!run.Error().empty()) {
    result.error = run.Error();
    return result;
  }
  TMainForm& form = run.Form();
  {
    GameKind = GameKinds::Battle;
    PlayerCount = int32_t(o.players.size());
    Score = 0;
    Lives = 3 * PlayerCount;
    PowersInitialised = false;
    Frags.fill(0);
    EnemyFrags.fill(0);
    // Asking for the play mode here sends the first round through the same opening in StartRound
    // as a round that follows a death.
    PendingScreenMode = ScreenModes::Play;
    StartRound(ArenaOfRound(o, 0));

    int64_t sixteenths = 0;
    std::array<uint8_t, 5> alive{};
    for (size_t p = 1; p <= 4; ++p) alive[p] = PlayerAlive[p];
    uint32_t roundStart = GameClock;
    DeathTrace trace;
    ai::FieldView view;
    while (result.rounds < o.rounds) {
      // A step lasts 267/16 = 16.6875 ms, but the clock counts whole milliseconds. The remainder
      // is carried over, so the first four steps add 16, 17, 17 and 16 ms and the clock does not
      // drift over a long run.
      sixteenths += 267;
      GameClock += uint32_t(sixteenths / 16);
      sixteenths %= 16;
      TickClock = GameClock;
      if (o.traceDeaths) {
        // Taken before the step, so the newest kept view shows the field just before a death or
        // the end of the clock.
        ai::ReadField(form.SpriteEngine, view);
        trace.Keep(view);
      }
      // The winner is known only by whose count rises during the step, hence the copy from before
      // it.
      const std::array<int32_t, 5> before = RoundsWon;
      DriveComputerPlayers(form.SpriteEngine, form.Input);
      form.SpriteEngine.Move(16);
      form.SpriteEngine.FreeKilledSprites();
      StageStep();
      for (size_t p = 1; p <= size_t(PlayerCount); ++p) {
        // Only the change from alive to dead counts, so a player who stays dead for the rest of
        // the round adds one death.
        if (alive[p] && !PlayerAlive[p]) {
          PlaceTally& t = result.places[p];
          ++t.deaths;
          // The cell the player counts as standing in, as its own move finds it.
          const int c = int(std::trunc(PlayerCol[p] + 0.5)), r = int(std::trunc(PlayerRow[p] + 0.5));
          // The grid test comes first because it guards the lookups by index. Without a flame in
          // the cell the owner is 0, which matches no place: the death is counted, but not as one
          // by the player's own bomb.
          const bool burnt = InGrid(c, r) && FlameGrid[size_t(CellIndex(c, r))] > 0;
          const int owner = burnt ? int(FlameOwnerGrid[size_t(CellIndex(c, r))]) : 0;
          if (owner == int(p)) ++t.ownBombDeaths;
          if (o.traceDeaths && burnt)
            std::fprintf(stderr, "round %d arena %d: place %zu (%s) died in the flames of %d\n%s", result.rounds + 1,
                         ArenaOfRound(o, result.rounds), p, std::string(PlaceKindWord(o.players[p - 1])).c_str(), owner,
                         trace.Tell(CellIndex(c, r), owner).c_str());
        }
        alive[p] = PlayerAlive[p];
      }
      const bool decided = PendingScreenMode == ScreenModes::Play;
      const bool clock = StagePhase == StagePhases::Building;  // the stage step moved on to the next arena
      if (!decided && !clock) continue;
      if (clock) ++result.byClock;
      if (clock && o.traceDeaths)
        std::fprintf(stderr, "round %d arena %d: the clock ran out\n%s", result.rounds + 1, ArenaOfRound(o, result.rounds),
                     trace.TellClockOut().c_str());
      if (decided) {
        int winner = 0;
        for (size_t p = 1; p <= 4; ++p)
          if (RoundsWon[p] > before[p]) winner = int(p);
        if (winner) ++result.places[size_t(winner)].wins;
        else ++result.noWinner;
      }
      // The unsigned difference stays right even if the clock wraps round during the round.
      result.totalSeconds += double(int32_t(GameClock - roundStart)) / 1000.0;
      ++result.rounds;
      if (result.rounds >= o.rounds) break;
      StartRound(ArenaOfRound(o, result.rounds));
      roundStart = GameClock;
      trace.Clear();
      // Read again after the start: with the old values, a player put back into play would still
      // be marked dead, and a death on the first pass would go uncounted.
      for (size_t p = 1; p <= 4; ++p) alive[p] = PlayerAlive[p];
    }
  }
  return result;
}

std::string ArenaReport(const ArenaOptions& o, const ArenaResult& r) {
  std::ostringstream out;
  for (size_t i = 0; i < o.players.size(); ++i) {
    // The options count places from 0, the tallies from 1.
    const PlaceTally& t = r.places[i + 1];
    out << "player " << i + 1 << ' ' << PlaceKindWord(o.players[i]) << " wins " << t.wins << " own-bomb deaths "
        << t.ownBombDeaths << " of " << t.deaths << " deaths\n";
  }
  char mean[32];
  std::snprintf(mean, sizeof mean, "%.1f", r.rounds ? r.totalSeconds / r.rounds : 0.0);
  out << "rounds ended by the clock " << r.byClock << " of " << r.rounds << " (no winner in " << r.noWinner
      << " more)\n";
  out << "mean round length " << mean << " s\n";
  return out.str();
}

}  // namespace zmx::arena
