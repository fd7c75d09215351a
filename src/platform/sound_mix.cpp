/*
 * Mixes stereo 16-bit sound by taking queued music from the front of a deque and adding each
 * playing effect copy on top. QueueMusic, Mix and FadeOutMusic together keep queuedFrames_ equal
 * to the frames still unplayed from chunkPos_ onward. An effect is created once, then started by
 * its index as often as needed, and Mix stops it at its end. The class takes no lock, so its owner
 * must keep Mix apart from the other calls.
 */
#include "platform/sound_mix.h"

#include <algorithm>
#include <cmath>

namespace zmx {

// Every 2000 steps down divide the amplitude by ten: -2000 gives 0.1 and -4000 gives 0.01.
double GainOfVolume(int32_t volume) {
  if (volume >= 0) return 1.0;
  return std::pow(10.0, volume / 2000.0);
}

// Indices handed out by CreateEffectCopy stop being valid here, since the copies they point at are
// gone.
void SoundMix::Clear() {
  chunks_.clear();
  chunkPos_ = 0;
  queuedFrames_ = 0;
  copies_.clear();
}

void SoundMix::QueueMusic(const int16_t* values, size_t frameCount) {
  if (frameCount == 0) return;
  chunks_.emplace_back(values, values + frameCount * 2);
  queuedFrames_ += frameCount;
}

void SoundMix::FadeOutMusic(size_t frameCount) {
  const size_t fade = std::min(frameCount, queuedFrames_);
  // The queued chunks are this mix's own copies: the ramp is written into
  // them, frame by frame from the play position, and what lies past it goes.
  size_t done = 0;
  size_t pos = chunkPos_;
  auto chunk = chunks_.begin();
  while (done < fade && chunk != chunks_.end()) {
    std::vector<int16_t>& values = *chunk;
    for (; pos + 1 < values.size() && done < fade; pos += 2, ++done) {
      // The divisor is fade + 1 so that the ramp starts just below full level and ends just above
      // silence: three frames get 3/4, 2/4 and 1/4.
      const double gain = double(fade - done) / double(fade + 1);
      values[pos] = static_cast<int16_t>(std::nearbyint(values[pos] * gain));
      values[pos + 1] = static_cast<int16_t>(std::nearbyint(values[pos + 1] * gain));
    }
    if (done < fade) {
      ++chunk;
      pos = 0;
    }
  }
  if (chunk != chunks_.end()) {
    // The fade ends inside this chunk: it keeps its values up to there.
    chunk->resize(pos);
    // A first chunk cut at or before the play position has nothing left to play, so it goes and
    // the position restarts at 0.
    if (chunk->empty() || (chunk == chunks_.begin() && pos <= chunkPos_)) {
      chunk = chunks_.erase(chunk);
      if (chunk == chunks_.begin()) chunkPos_ = 0;
    } else {
      ++chunk;
    }
    chunks_.erase(chunk, chunks_.end());
  }
  queuedFrames_ = fade;
}

int SoundMix::CreateEffectCopy(std::shared_ptr<const PcmWave> wave) {
  if (!wave) return -1;
  copies_.push_back(Copy{std::move(wave), 0, 1.0, false});
  return static_cast<int>(copies_.size()) - 1;
}

void SoundMix::StartEffectCopy(int copy, int32_t volume) {
  if (copy < 0 || static_cast<size_t>(copy) >= copies_.size()) return;
  Copy& c = copies_[static_cast<size_t>(copy)];
  c.frame = 0;
  c.gain = GainOfVolume(volume);
  c.playing = c.wave->FrameCount() > 0;
}

bool SoundMix::EffectCopyPlaying(int copy) const {
  if (copy < 0 || static_cast<size_t>(copy) >= copies_.size()) return false;
  return copies_[static_cast<size_t>(copy)].playing;
}

void SoundMix::Mix(int16_t* out, size_t frameCount) {
  const size_t values = frameCount * 2;
  acc_.assign(values, 0);

  // Music: the chunks back to back, without a gap between them.
  size_t i = 0;
  while (i < values && !chunks_.empty()) {
    const std::vector<int16_t>& chunk = chunks_.front();
    const size_t n = std::min(values - i, chunk.size() - chunkPos_);
    for (size_t k = 0; k < n; ++k) acc_[i + k] = chunk[chunkPos_ + k];
    i += n;
    chunkPos_ += n;
    queuedFrames_ -= n / 2;
    if (chunkPos_ >= chunk.size()) {
      chunks_.pop_front();
      chunkPos_ = 0;
    }
  }

  for (Copy& c : copies_) {
    if (!c.playing) continue;
    const std::vector<int16_t>& src = c.wave->values;
    const size_t left = src.size() - c.frame * 2;
    const size_t n = std::min(values, left);
    for (size_t k = 0; k < n; ++k)
      acc_[k] += static_cast<int32_t>(std::nearbyint(src[c.frame * 2 + k] * c.gain));
    c.frame += n / 2;
    if (c.frame * 2 >= src.size()) c.playing = false;
  }

  // Sums are limited only here, after everything is added in 32 bits: 30000 + 10000 becomes 32767
  // instead of wrapping.
  for (size_t k = 0; k < values; ++k)
    out[k] = static_cast<int16_t>(std::clamp<int32_t>(acc_[k], -32768, 32767));
}

}  // namespace zmx
