#pragma once
// The object codes of the level file, named once. An object line of a
// stage section is "code, count"; the code's thousands tell its class:
//   0xxx  a block (1 is the breakable brick, 2..999 the level's other blocks)
//   5xxx  an enemy of that kind (the ordinary creatures and the bosses)
//   6xxx  an extra hidden under a brick
// The same number is the object's picture name in the packs and the value
// kept in the play state (TEnemy::EnemyKind, ExtraGrid, TimedExtra), so the
// values below are part of the level and pack formats and never change.
#include <cstdint>
#include <string>
#include <string_view>

namespace zmx {

// The extras, by the names the help page gives them.
namespace ExtraCode {
inline constexpr int32_t Bomb = 6001;        // one more bomb at a time (up to 9)
inline constexpr int32_t Flame = 6002;       // flames one cell longer (up to 19)
inline constexpr int32_t BombWalker = 6003;  // walk through bombs, timed
inline constexpr int32_t WallWalker = 6004;  // walk through bricks, timed
inline constexpr int32_t Boots = 6005;       // fast walking, timed
inline constexpr int32_t Remote = 6006;      // bombs wait for the detonate key
inline constexpr int32_t Heart = 6007;       // one more life per player
inline constexpr int32_t FireCoat = 6008;    // fireproof, timed
inline constexpr int32_t Surprise = 6009;    // turns into one of ten others when taken
inline constexpr int32_t Slow = 6010;        // dark: slow walking, timed
inline constexpr int32_t AutoBomb = 6011;    // dark: lays bombs by itself when standing still, timed
inline constexpr int32_t NoBombs = 6012;     // dark: cannot lay bombs, timed
inline constexpr int32_t Shield = 6013;      // nothing hurts the taker, timed
inline constexpr int32_t GateKey = 6014;     // the stage ends, the next begins
inline constexpr int32_t Clock = 6015;       // enemies stand still for 30 seconds
inline constexpr int32_t Thunder = 6016;     // every enemy dies
inline constexpr int32_t Gem = 6017;         // points only
inline constexpr int32_t Drill = 6018;       // the taker's flames pass through bricks
}  // namespace ExtraCode

// Enemy kinds: the ordinary creatures, then the bosses and their parts.
// A boss passes through its phases by raising its kind by one.
namespace EnemyCode {
inline constexpr int32_t Slime = 5001;
inline constexpr int32_t OrangeBall = 5002;
inline constexpr int32_t Urchin = 5003;
inline constexpr int32_t RockGolem = 5004;
inline constexpr int32_t HornedChaser = 5005;
inline constexpr int32_t Bat = 5006;         // flies over bricks
inline constexpr int32_t JellyGhost = 5007;  // flies diagonally
inline constexpr int32_t JellyCube = 5008;
inline constexpr int32_t Mushroom = 5009;
inline constexpr int32_t Chick = 5010;
inline constexpr int32_t Snail = 5011;
inline constexpr int32_t ToyRobot = 5012;
inline constexpr int32_t Cyclops = 5013;
inline constexpr int32_t Frog = 5014;
inline constexpr int32_t SkullGhoul = 5015;
inline constexpr int32_t CandleFlame = 5016;
inline constexpr int32_t ShadowCat = 5017;
inline constexpr int32_t SparkBall = 5018;
inline constexpr int32_t WingedEye = 5019;  // flies over bricks; comes when the time is up

// The worm: a head and the body segments that follow its path.
inline constexpr int32_t WormHead = 5101;
inline constexpr int32_t WormSegment = 5102;
// The hatchery queen, her three egg stages and the hatchling.
inline constexpr int32_t QueenPhase1 = 5201;  // wanders and lays eggs
inline constexpr int32_t QueenPhase2 = 5202;  // chases fast
inline constexpr int32_t QueenPhase3 = 5203;  // chases slower
inline constexpr int32_t EggFresh = 5204;
inline constexpr int32_t EggCracking = 5205;
inline constexpr int32_t EggHatching = 5206;
inline constexpr int32_t Hatchling = 5207;
// The four-phase beetle (direction pictures), the two-phase golem boss and
// the shielded sentinel.
inline constexpr int32_t BeetlePhase1 = 5301;
inline constexpr int32_t BeetlePhase2 = 5302;
inline constexpr int32_t BeetlePhase3 = 5303;
inline constexpr int32_t BeetlePhase4 = 5304;
inline constexpr int32_t GolemBossPhase1 = 5305;
inline constexpr int32_t GolemBossPhase2 = 5306;
inline constexpr int32_t SentinelPhase1 = 5401;
inline constexpr int32_t SentinelPhase2 = 5402;
inline constexpr int32_t SentinelPhase3 = 5403;
inline constexpr int32_t SentinelPhase4 = 5404;

// The ordinary creatures run Slime..WingedEye; the burning exit releases
// three of one kind drawn from Slime..JellyCube.
inline constexpr int32_t FirstOrdinary = Slime;
inline constexpr int32_t LastOrdinary = WingedEye;
inline constexpr int32_t LastFromExit = JellyCube;
// Object lines with codes Slime..LastDifficultyScaled place more enemies at
// the higher difficulties (the range reaches one past the last creature).
inline constexpr int32_t LastDifficultyScaled = 5020;
}  // namespace EnemyCode

// Kinds from the worm head on are bosses or boss parts.
inline constexpr bool IsBossKind(int32_t kind) { return kind >= EnemyCode::WormHead; }
inline constexpr bool IsEggKind(int32_t kind) {
  return kind >= EnemyCode::EggFresh && kind <= EnemyCode::EggHatching;
}
inline constexpr bool IsQueenKind(int32_t kind) {
  return kind >= EnemyCode::QueenPhase1 && kind <= EnemyCode::QueenPhase3;
}
inline constexpr bool IsBeetleKind(int32_t kind) {
  return kind >= EnemyCode::BeetlePhase1 && kind <= EnemyCode::BeetlePhase4;
}
inline constexpr bool IsSentinelKind(int32_t kind) {
  return kind >= EnemyCode::SentinelPhase1 && kind <= EnemyCode::SentinelPhase4;
}
// The beetle's phase 1..4, which names its pictures ("boss3_<phase>_<way>").
inline constexpr int32_t BeetlePhase(int32_t kind) { return kind - EnemyCode::BeetlePhase1 + 1; }

// The exit's picture; it is placed by the stage build, never by an object line.
inline constexpr std::string_view kExitPicture = "5555";

// An object's picture is named by its code.
inline std::string CodePicture(int32_t code) { return std::to_string(code); }

}  // namespace zmx
