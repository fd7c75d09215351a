#pragma once
// Asset packs: named groups of archive entries loaded and freed with the
// screen mode and the world.
#include <cstdint>
#include <string>
#include <string_view>

namespace zmx {

extern int32_t LoadedMode;
extern int32_t LoadedWorld;
// The pack the last SwitchPack loaded ("" before the first). Its own music
// module, if it lists one, is the one that plays (audio/module.h).
extern std::string PackInForce;

// The pack of a screen mode ("pack_stage" + world for play; "" for none).
std::string PackOfMode(int mode, int world);
void SwitchPack(const std::string& oldPack, const std::string& newPack);
void LoadPacksForMode();

// Player pictures: the name begins with "player" and has "_" as its
// eighth character ("player1_left").
bool IsPlayerPicture(std::string_view name);

}  // namespace zmx
