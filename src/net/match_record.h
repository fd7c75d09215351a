#pragma once
// The record of a network match: the host's settings and every step's
// control states, kept when the machines went out of step so that the
// match can be played again and the step where it diverged looked at.
//
// File layout (version 2): the 8 bytes "ZMXNETRC", u16 version, u32 the
// step where the checksums differed (a checkpoint: a multiple of 64), u16
// length and the settings as a Start message, u32 steps, then per step: a
// flags byte (bit 0 paused, bit p the players of place p stop here, for p
// 1..4) and four control bytes (places 1..4); then u32 count and the
// checksums the writing machine took at steps 64, 128, ... (at most one
// per 64 steps held). Little-endian. Version 1 records (no leaving
// players, no checksums) are read too: their flags byte is the pause
// alone.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/messages.h"
#include "net/session.h"

namespace zmx::net {

inline constexpr uint16_t kMatchRecordVersion = 2;

struct MatchRecord {
  MatchSettings settings;
  uint32_t divergedAt = 0;
  std::vector<StepInput> steps;  // step numbers 0, 1, ...
  // The writing machine's own checksums at steps 64, 128, ...
  std::vector<uint32_t> checksums;
};

std::string EncodeMatchRecord(const MatchRecord& record);
std::optional<MatchRecord> DecodeMatchRecord(std::string_view bytes, std::string& error);

}  // namespace zmx::net
