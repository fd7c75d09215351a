#pragma once
// Tunes written by hand. Each tune is a text (data/music/NAME.tune, the
// notation is described in data/music/README.md) of sounds, parts, sections
// written bar by bar and a form; CompileTune turns it into an S3M song for
// the game's mixer with the instruments of music_synth.h, and checks its
// notes against its chords on the way.
#include <filesystem>
#include <string>
#include <vector>

#include "s3m.h"

namespace zmx::gen {

// A note that does not belong to the chord under it.
struct NoteFinding {
  std::string where;  // "verse bar 3 step 5 lead e5"
  std::string what;   // the reasons: "out of key", "a semitone from a chord tone", ...
  bool fails = false;  // a quarter note or longer, not followed by a step to a chord tone
};

struct CompiledTune {
  std::string title, entry, file, pack;  // pack empty: listed by no pack
  // Further entries that play the same tune (a tune shared by worlds of
  // one mood), each with its own file name in the archive.
  std::vector<std::pair<std::string, std::string>> also;
  S3mSong song;
  std::vector<NoteFinding> findings;
  // Rows of the song (counted over the order list, 64 a pattern, from the
  // first order) where the tune rests on purpose, as [first, last) pairs.
  std::vector<std::pair<int, int>> rests;
  int loopOrder = 0;  // the order the song jumps back to
};

// Compiles the tune text; false with *error ("NAME:LINE: message") for a
// line it cannot read, a name it does not know, bars that do not add up,
// or a note the check fails (the report lists each).
bool CompileTune(const std::string& text, const std::string& name, CompiledTune* out, std::string* error);

// Reads and compiles a tune file (CompileTune).
bool LoadTuneFile(const std::filesystem::path& path, CompiledTune* tune, std::string* error);

// The findings as the report prints them, one a line.
std::string FindingsReport(const std::vector<NoteFinding>& findings);

}  // namespace zmx::gen
