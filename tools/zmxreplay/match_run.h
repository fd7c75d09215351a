#pragma once
// A network match's record played headless at full speed: the checksums at
// every checkpoint, to compare with the ones the machines exchanged.
#include <cstdint>
#include <string>
#include <vector>

#include "app/record_playback.h"

namespace zmx::replay {

struct MatchPlaybackResult {
  std::string error;  // the record could not be read or played
  net::MatchRecord record;
  uint32_t stepsPlayed = 0;
  std::vector<RecordPlayback::StepChecksum> checkpoints;
  std::string endNotice;
};

// `settings` is added to config.ini after the session defaults (for
// instance "mode3d=1\r\n": the record is played in the 3D presentation).
MatchPlaybackResult PlayMatchRecord(const std::string& recordPath, const std::string& resourcePath,
                                    const std::string& settings = "");

// The settings, a line per checkpoint ("checkpoint STEP CHECKSUM", then
// "written CHECKSUM" and "differs" for the writing machine's own; the one
// where the machines differed marked), the steps played, whether the
// writing machine went its own way, and the end.
std::string MatchPlaybackText(const MatchPlaybackResult& result);

}  // namespace zmx::replay
