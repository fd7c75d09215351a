#pragma once
// Sound effects by name, their volume, and switching the sound device on
// and off.
#include <cstdint>
#include <string_view>

namespace zmx {

// Plays a further copy of the named sound of SoundList (any letter case)
// when sound effects are on. A name the list does not hold is an error of
// the list: false, with "Wave '<name>' not found" in LastWaveError.
bool PlaySound(std::string_view name);

// The item volume of a sound volume setting: 500 x volume - 5000
// hundredths of a decibel, capped at 0 (full level).
int32_t EffectsVolume(int32_t volume);
// Gives every item of SoundList the volume of soundVolume.
void SetEffectsVolume();

// Initializes SoundDevice when it is not yet; false when there is no
// device or it cannot start.
bool StartSoundDevice();
// Finalizes SoundDevice, dropping every sound it holds, the music's too.
void StopSoundDevice();
// The work of the form's SoundChange: flips soundEnabled; on, the device
// is started, and a failure turns soundEnabled back off without a word;
// off, the device is stopped.
void ApplySoundChange();

}  // namespace zmx
