#pragma once
// The module player: walks the loaded module order by order and row by
// row, starts notes and runs the effects tick by tick. The music renderer
// drives it one row at a time.
#include <cstdint>

namespace zmx {

// Period of a note (octave * 16 + semitone); semitones above 11 and
// octaves above 10 are taken as 11 and 10.
int32_t Period(int32_t note);
// Sample frames advanced per output frame for a period, played with the
// C2Spd of the given instrument; 0 for a period of 0 or less.
double StepOfPeriod(double period, int32_t instrument);
// The vibrato sine for a position of -32 to 31.
int32_t Sine(int32_t pos);

// Does channel c take part in playback (channel setting below 16)?
bool ChannelEnabled(int c);

// Song start: order 0, row 0, speed and tempo from the header (a header
// value of 0 counts as speed 6, tempo 125), end-of-song timer 0.
void ResetPlayer();
// At the start of an order, passes over order entries that name no
// pattern of the module (the marker 254 among them).
void SkipMissingPatterns();

void ReadRow();
void StartRow();
void RunTick(int c, int t);
void EndRow();

}  // namespace zmx
