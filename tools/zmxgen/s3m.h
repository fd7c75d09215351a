#pragma once
// A small S3M module writer: instruments with 16-bit samples, patterns of
// 64 rows, an order list.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"

namespace zmx::gen {

struct S3mSample {
  std::string name;
  std::vector<int16_t> data;  // signed; stored unsigned as the format's "unsigned" samples
  int loopBegin = -1;         // -1: not looped; else the loop runs to the end
  int volume = 64;
  int c2spd = 8363;
};

struct S3mEvent {
  int note = 255;  // octave * 16 + semitone; 254 note off; 255 none
  int instrument = 0;
  int volume = -1;  // -1 none
  int effect = 0;   // 1 = A ... 26 = Z
  int param = 0;
  bool empty() const { return note == 255 && instrument == 0 && volume < 0 && effect == 0; }
};

struct S3mPattern {
  // rows[r][channel]
  std::vector<std::vector<S3mEvent>> rows = std::vector<std::vector<S3mEvent>>(64);
};

struct S3mSong {
  std::string title;
  int speed = 6, tempo = 125;
  std::vector<int> channelPan;  // channel setting per used channel: 0-7 left, 8-15 right
  std::vector<S3mSample> samples;
  std::vector<S3mPattern> patterns;
  std::vector<int> order;
};

tools::Bytes WriteS3m(const S3mSong& song);

}  // namespace zmx::gen
