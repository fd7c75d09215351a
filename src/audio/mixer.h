#pragma once
// The music renderer: mixes whole rows of the module into RenderBuffer
// and hands each finished chunk to the sound device.
#include <cstddef>
#include <cstdint>

namespace zmx {

// The next chunk is handed over while the device still holds this much
// queued music (0.5 s), so one chunk follows the other without a gap and
// the music rides out a game thread that stalls for up to about half a
// second (a blocked window, a slow disk). More lead would only delay a
// volume change further: the queued chunks play at the old volume.
inline constexpr size_t kMusicLeadFrames = 22050;
// When a module replaces another, the music the device still holds of
// the old one falls to silence over this many frames (30 ms) and the new
// one follows: short enough not to hold up the new screen's music, long
// enough not to click.
inline constexpr size_t kMusicFadeFrames = 1323;
// The end of the song is held this long before the module starts again.
inline constexpr uint32_t kSongRestartDelay = 15000;

// Polled by the frame loop and the stage construction.
void RenderMusic();

// Frames of the next row at the current speed and tempo.
int32_t RowFrames();
// Linear gain of a pan position (0 left .. 15 right) for one side.
double PanGain(int32_t share);
// Reads, starts, mixes (into RenderBuffer from value index start, n
// frames) and ends one row.
void RenderRow(int32_t start, int32_t n);
// The first part of RenderRow: keeps each channel's note, instrument and
// volume as they were, reads the next row and points every channel at its
// instrument's sample. StartRow, the channels' mixing and EndRow follow.
void ReadNextRow();
// Mixes enabled channel c over the n frames of the current row.
void MixChannelRow(int c, int32_t start, int32_t n);

}  // namespace zmx
