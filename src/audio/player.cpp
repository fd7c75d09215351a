/*
 * Decodes the packed pattern rows into Channels and turns notes and effects into the volume, pan
 * and step that the mixer reads. For each row ReadRow must come first, then StartRow, then RunTick
 * with t counting up from 0 as the channel is mixed, and EndRow last. Pitch is kept as a period,
 * where a larger value is a lower tone: slides collect in periodOffset, and StepOfPeriod turns the
 * sum into sample positions per output frame.
 */
#include "audio/player.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_state.h"
#include "audio/module.h"

namespace zmx {

namespace {

// The periods of the twelve semitones in octave 0; each octave up halves them.
constexpr int32_t kPeriodBase[12] = {27392, 25856, 24384, 23040, 21696, 20480,
                                     19328, 18240, 17216, 16256, 15360, 14496};
// Half a wave, with its peak of 255 at position 16; Sine mirrors it for the negative half.
constexpr int32_t kVibratoTable[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                                       224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                                       212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// Each effect's number is its letter's place in the alphabet.
constexpr int kEffectA = 1, kEffectB = 2, kEffectC = 3, kEffectD = 4, kEffectE = 5, kEffectF = 6,
              kEffectG = 7, kEffectH = 8, kEffectK = 11, kEffectO = 15, kEffectQ = 17, kEffectS = 19,
              kEffectT = 20;

bool FastVolumeSlidesOn() { return Module.FastVolumeSlides; }

bool Sounding(const TChannel& ch) { return ch.playing && ch.note != 254 && ch.note != 255; }

void StartNote(TChannel& ch, int32_t offsetParam) {
  ch.pos = 0.0;
  ch.end = InstrumentSample(ch.instrument).length;
  // The offset counts blocks of 256 samples: a parameter of 2 starts the note at 512.
  ch.pos += offsetParam * 256.0;
  ch.startOffset = static_cast<int32_t>(std::nearbyint(ch.pos));
  ch.step = StepOfPeriod(Period(ch.note), ch.instrument);
  ch.playing = 1;
  ch.intPos = ch.startOffset;
  ch.periodOffset = 0;
}

void VolumeSlide(TChannel& ch, int t, bool isD) {
  if (t == 0) {
    // A parameter of 0 repeats the last slide that was given.
    if (ch.param != 0) ch.volSlideParam = ch.param;
    if (isD) {
      if ((ch.volSlideParam & 15) == 15) ch.volume += 1;
      else if ((ch.volSlideParam >> 4) == 15) ch.volume -= 1;
    }
  }
  // Tick 0 slides only with fast slides on. 0x04 takes 4 off and 0x40 adds 4; with both halves
  // set, neither branch applies.
  if (FastVolumeSlidesOn() || t > 0) {
    const int32_t hi = (ch.volSlideParam >> 4) & 15, lo = ch.volSlideParam & 15;
    if (hi == 0) ch.volume -= lo;
    else if (lo == 0) ch.volume += hi;
  }
  ch.volume = std::clamp(ch.volume, 0, 64);
}

// s is +1 to lower the pitch and -1 to raise it. 0xF2 moves the period by 8 and 0xE2 by 2, both on
// tick 0 alone; 0x12 moves it by 72 on each later tick.
void Portamento(TChannel& ch, int t, int32_t s) {
  const int32_t hi = (ch.portaParam >> 4) & 15, lo = ch.portaParam & 15;
  if (t == 0) {
    if (hi == 15) ch.periodOffset += s * 4 * lo;
    else if (hi == 14) ch.periodOffset += s * lo;
  } else if (hi != 15 && hi != 14) {
    ch.periodOffset += s * 4 * ch.portaParam;
  }
  const int32_t p = Period(ch.note) + ch.periodOffset;
  ch.step = p > 0 ? StepOfPeriod(p, ch.instrument) : 0.0;
}

// Moves the period towards the target and stops exactly on it. From 1712 to 1524 at speed 8 a tick
// takes off 32: five ticks reach 1552, the sixth would pass the target at 1520 and is set back to
// 1524.
void TonePortamento(TChannel& ch, int t) {
  if (t == 0) return;
  const int32_t p = Period(ch.note), target = ch.tonePortaTarget;
  if (p < target) {
    if (ch.periodOffset + p < target) ch.periodOffset += 4 * ch.tonePortaSpeed;
    if (ch.periodOffset + p > target) ch.periodOffset = target - p;
  } else if (p > target) {
    if (ch.periodOffset + p > target) ch.periodOffset -= 4 * ch.tonePortaSpeed;
    if (ch.periodOffset + p < target) ch.periodOffset = target - p;
  }
  ch.step = StepOfPeriod(ch.periodOffset + p, ch.instrument);
}

void Vibrato(TChannel& ch, int t, bool isH) {
  if (t == 0) {
    if (isH) {
      if ((ch.param >> 4) != 0) ch.vibSpeed = static_cast<uint8_t>(ch.param >> 4);
      if ((ch.param & 15) != 0) ch.vibDepth = static_cast<uint8_t>(ch.param & 15);
    }
    ch.vibPos = 0;
  }
  // The swing goes into the step but not into periodOffset, so it leaves no lasting change of
  // pitch. Depth 4 at the peak gives 4 * 255 / 128 * 4, about 31.9.
  const double delta = ch.vibDepth * Sine(ch.vibPos) / 128.0 * 4.0;
  ch.step = StepOfPeriod(Period(ch.note) + ch.periodOffset + delta, ch.instrument);
  ch.vibPos += ch.vibSpeed;
  // Past 31 the position goes on in the negative half: 30 plus a speed of 5 is 35, which becomes
  // -29.
  if (ch.vibPos > 31) ch.vibPos -= 64;
}

void Retrigger(TChannel& ch, int t) {
  const int32_t x = ch.param & 15, y = (ch.param >> 4) & 15;
  // A value of 3 restarts the sample on ticks 3, 6, 9 and so on; x is tested for 0 before the
  // remainder is taken.
  if (t > 0 && x != 0 && t % x == 0) {
    ch.pos = 0.0;
    ch.end = InstrumentSample(ch.instrument).length;
    ch.startOffset = 0;
    ch.intPos = 0;
  }
  int32_t& v = ch.volume;
  switch (y) {
    case 1: v -= 1; break;
    case 2: v -= 2; break;
    case 3: v -= 4; break;
    case 4: v -= 8; break;
    case 5: v -= 16; break;
    // Multiplying first loses only the final fraction: 50 becomes 33.
    case 6: v = v * 2 / 3; break;
    case 7: v = v / 2; break;
    case 9: v += 1; break;
    case 10: v += 2; break;
    case 11: v += 4; break;
    case 12: v += 8; break;
    case 13: v += 16; break;
    case 14: v = v * 3 / 2; break;
    case 15: v = v * 2; break;
    default: return;  // 0 and 8: no change
  }
  v = std::clamp(v, 0, 64);
}

void SpecialCommand(TChannel& ch, int t) {
  const int32_t sub = (ch.param >> 4) & 15, x = ch.param & 15;
  if (sub == 0xD) {
    // The note that StartRow set aside takes over here, from the sample's start and without the
    // old pitch offset; 0xD3 waits until tick 3.
    if (t > 0 && t == ch.delayTick) {
      ch.note = ch.delayNote;
      ch.instrument = ch.delayInstrument;
      ch.volume = ch.delayVolume;
      ch.pos = 0.0;
      ch.end = InstrumentSample(ch.instrument).length;
      ch.startOffset = 0;
      ch.step = StepOfPeriod(Period(ch.note), ch.instrument);
      ch.playing = 1;
      ch.intPos = 0;
      ch.periodOffset = 0;
    }
  } else if (sub == 8) {
    ch.pan = x;
  } else if (sub == 0xC) {
    if (t == x) ch.volume = 0;
  }
}

}  // namespace

// Note 0x49 is octave 4, semitone 9: 16256 >> 4 = 1016. The limits keep the index inside the table
// for any note value.
int32_t Period(int32_t note) {
  const int32_t semitone = std::min(note & 15, 11);
  const int32_t octave = std::min((note >> 4) & 15, 10);
  return kPeriodBase[semitone] >> octave;
}

double StepOfPeriod(double period, int32_t instrument) {
  // Written with a negation so that a NaN also gives step 0.
  if (!(period > 0.0)) return 0.0;
  int32_t c2spd = InstrumentSample(instrument).c2spd;
  if (c2spd <= 0) c2spd = 8363;
  // Period 1712 at a c2spd of 8363 gives about 8363 Hz, a step of about 0.19; a c2spd twice as
  // high doubles the step.
  const double effective = period * 8363.0 / c2spd;
  const double frequency = 14317056.0 / effective;
  return frequency / 44100.0;
}

int32_t Sine(int32_t pos) {
  if (pos >= 0 && pos <= 31) return kVibratoTable[pos];
  if (pos >= -32 && pos < 0) return -kVibratoTable[pos + 32];
  return 0;
}

bool ChannelEnabled(int c) { return c >= 0 && c < kModuleChannels && Module.Header[0x40 + c] < 16; }

void ResetPlayer() {
  OrderIndex = 0;
  PatternRow = 0;
  ReadPointer = 0;
  // A 0 in the header is replaced because the mixer divides by the speed and RowFrames by the
  // tempo.
  SongSpeed = Module.Header[0x31] != 0 ? Module.Header[0x31] : 6;
  Tempo = Module.Header[0x32] != 0 ? Module.Header[0x32] : 125;
  SongEndTimer = 0;
}

// Passes over orders that name no pattern, which ReadRow would otherwise use as an index. At any
// other row the order has already been accepted. RenderMusic calls this too, before it tests for
// the song's end.
void SkipMissingPatterns() {
  while (PatternRow == 0 && OrderIndex < OrdNum() &&
         Module.OrderList[static_cast<size_t>(OrderIndex)] >= Module.PatternStart.size())
    ++OrderIndex;
}

void ReadRow() {
  // Also true when a jump leads back to order 0, so a song that loops starts with its channels
  // stopped.
  if (OrderIndex == 0 && PatternRow == 0) {
    for (TChannel& ch : Channels) {
      ch.volume = 64;
      ch.playing = 0;
    }
  }
  SkipMissingPatterns();
  if (OrderIndex >= OrdNum()) return;

  const size_t pattern = Module.OrderList[static_cast<size_t>(OrderIndex)];
  const size_t begin = Module.PatternStart[pattern];
  const size_t end = begin + Module.PatternStored[pattern];
  // Set at a pattern's first row only; later rows go on where the last one ended, as rows have no
  // index.
  if (PatternRow == 0) ReadPointer = begin;
  // Bytes outside the pattern read as 0, which ends the row.
  auto next = [&]() -> int32_t {
    if (ReadPointer < begin || ReadPointer >= end) return 0;
    return Module.PatternPool[ReadPointer++];
  };

  // Effects last for one row, while note, instrument and volume stay until something replaces
  // them.
  for (TChannel& ch : Channels) {
    ch.effect = 0;
    ch.param = 0;
    ch.newNote = 0;
  }

  int32_t decoded = 255;  // the last note decoded in this row
  // The low five bits name the channel; 32 announces note and instrument, 64 a volume, 128 an
  // effect and its parameter, in that order. 0xA3 is channel 3 with four more bytes and no volume.
  for (int32_t w = next(); w != 0; w = next()) {
    TChannel& ch = Channels[static_cast<size_t>(w & 31)];
    bool hasNote = (w & 32) != 0;
    bool noteWithoutInstrument = false;
    if (hasNote) {
      const int32_t n = next(), i = next();
      if (n == 255 && i == 0) {
        hasNote = false;  // an empty note field: nothing to take over
      } else {
        if (n != 255) decoded = n;
        if (ch.note < 254) ch.lastNote = ch.note;
        if (ch.instrument > 0) ch.lastInstrument = ch.instrument;
        ch.instrument = i;
        ch.newNote = 1;
        // An instrument without a note keeps the channel's last note, and newNote 0 stops StartRow
        // from starting it again.
        if (n == 255 && i > 0) {
          ch.newNote = 0;
          ch.volume = 64;
          decoded = ch.lastNote;
        }
        if (n < 254 && i == 0) {
          ch.volume = std::min(ch.volume, 64);
          ch.instrument = ch.lastInstrument;
          ch.newNote = 0;
          noteWithoutInstrument = true;
        }
      }
    }
    if (w & 64) ch.volume = next();
    if (w & 128) {
      ch.effect = next();
      ch.param = next();
      // The note is only where the slide goes; ch.note is left as it was, so the slide starts from
      // the old pitch.
      if (ch.effect == kEffectG && hasNote) ch.tonePortaTarget = Period(decoded);
    }
    // 255 stands for a note without a volume of its own; StartRow makes it 64.
    if (hasNote && !(w & 64) && !noteWithoutInstrument) ch.volume = 255;
    if (hasNote && ch.effect != kEffectG) ch.note = decoded;
  }

  // From here on the position names the next row, even while this one is being mixed, so EndRow
  // only has to change it for a jump or a break.
  if (++PatternRow >= 64) {
    PatternRow = 0;
    ++OrderIndex;
  }
}

void StartRow() {
  // Speed 0 and tempo 0 are not taken: the renderer divides by both.
  for (int c = 0; c < kModuleChannels; ++c) {
    if (!ChannelEnabled(c)) continue;
    const TChannel& ch = Channels[static_cast<size_t>(c)];
    // Speed and tempo are taken from all enabled channels before any note starts; if several set
    // one, the highest channel wins.
    if (ch.effect == kEffectA && ch.param != 0) SongSpeed = ch.param;
    if (ch.effect == kEffectT && ch.param != 0) Tempo = ch.param;
  }
  for (int c = 0; c < kModuleChannels; ++c) {
    if (!ChannelEnabled(c)) continue;
    TChannel& ch = Channels[static_cast<size_t>(c)];
    if (ch.volume == 255) ch.volume = 64;
    if ((ch.effect == kEffectE || ch.effect == kEffectF) && ch.param != 0) ch.portaParam = ch.param;
    if (ch.effect == kEffectG && ch.param != 0) ch.tonePortaSpeed = ch.param;
    if (ch.newNote && ch.effect != kEffectG) {
      ch.newNote = 0;
      if (ch.note == 254 || ch.note == 255) continue;
      if (ch.effect == kEffectS && (ch.param >> 4) == 0xD) {
        ch.delayNote = ch.note;
        ch.delayInstrument = ch.instrument;
        ch.delayVolume = ch.volume;
        ch.delayTick = ch.param & 15;
        // Puts back what ReadNextRow saved before decoding, so the earlier note can sound on until
        // the delay is over.
        ch.note = SavedNote[static_cast<size_t>(c)];
        ch.instrument = SavedInstrument[static_cast<size_t>(c)];
        ch.volume = SavedVolume[static_cast<size_t>(c)];
        // RunTick passes over a channel that is not playing, and the delay tick would then not be
        // handled.
        ch.playing = 1;
      } else {
        StartNote(ch, ch.effect == kEffectO ? ch.param : 0);
      }
    }
  }
}

void RunTick(int c, int t) {
  if (c < 0 || c >= kModuleChannels) return;
  TChannel& ch = Channels[static_cast<size_t>(c)];
  if (!Sounding(ch)) return;
  switch (ch.effect) {
    case kEffectD: VolumeSlide(ch, t, true); break;
    case kEffectK:
      VolumeSlide(ch, t, false);
      Vibrato(ch, t, false);
      break;
    case kEffectE: Portamento(ch, t, +1); break;
    case kEffectF: Portamento(ch, t, -1); break;
    case kEffectG: TonePortamento(ch, t); break;
    case kEffectH: Vibrato(ch, t, true); break;
    case kEffectQ: Retrigger(ch, t); break;
    case kEffectS: SpecialCommand(ch, t); break;
    default: break;
  }
}

void EndRow() {
  int32_t jump = -1;
  bool breakRow = false;
  for (int c = 0; c < kModuleChannels; ++c) {
    if (!ChannelEnabled(c)) continue;
    const TChannel& ch = Channels[static_cast<size_t>(c)];
    if (ch.effect == kEffectB) jump = ch.param;
    if (ch.effect == kEffectC) breakRow = true;
  }
  if (jump >= 0) {
    // An order at or past OrdNum() ends the song: RenderMusic stops rendering and loads the module
    // again after its delay.
    OrderIndex = jump;
    PatternRow = 0;
  }
  if (breakRow) {
    ++OrderIndex;
    PatternRow = 0;
  }
}

}  // namespace zmx
