#!/usr/bin/env python3
"""Effects against the music, as the ear hears them.

    loudness.py RECORDING.raw NAME=EFFECT.raw [NAME=EFFECT.raw ...]
    loudness.py --self-test

RECORDING is what the game played (44.1 kHz, 16-bit, stereo, interleaved,
as SDL's disk audio driver writes it); each EFFECT is one sound effect as
the device plays it at the default sound volume (the same format). The
device adds each effect copy to the music value for value, so every copy
is found in the recording by its least-squares gain (near 1 where it
plays) and taken away; what is left is the music alone.

For each copy found the script prints one line:

    copy NAME at SECONDS gain G whole yes|no effect LUFS music LUFS over DB

- gain: the copy's fit in the recording against the effect's own level
  (1.0: played at the level of its wave; two copies at one instant are
  found one after the other, the first with a fit of about 2);
- whole: every 50 ms of the effect that stands out of the music (twice
  the music's power of the 400 ms before the copy) is in the recording
  at 0.5 to 1.5 times its level (a copy cut short, or dropped with the
  device, leaves about 0 there and is "no"; the music under a piece moves
  the fit by as much as the music's amplitude against the piece's where
  its notes match the effect's, up to 0.7 at twice the power, though far
  less as a rule);
- effect: the momentary loudness of the copy alone over the 400 ms from
  its attack, ITU-R BS.1770 K-weighted;
- music: the momentary loudness of the music alone around the attack
  (the mean power of the 400 ms windows from 600 ms before to 600 ms
  after it);
- over: effect minus music, in dB.

Copies that start together (within 10 ms: a menu move clicks twice at
once, a choice clicks as its own sound starts) are heard as one sound;
for each such attack one line follows:

    heard NAME+NAME at SECONDS effect LUFS music LUFS over DB

measured as above on the sum of the copies, except that "over" is taken
against the louder of the music around the attack and the music's level
over the whole recording (from its first sound): the music has quiet
passages by design, and an effect, which cannot follow them, is balanced
against the music's level where it plays out. Then one line "music LUFS"
for that level.

Momentary loudness is in LUFS: -0.691 + 10 log10 of the summed mean
squares of the K-weighted channels (full scale = 1.0).
"""
import math
import sys

import numpy as np
from scipy import signal

RATE = 44100
WINDOW = int(0.4 * RATE)  # momentary loudness: 400 ms
AROUND = int(0.6 * RATE)  # music around an attack: 600 ms either side
HOP = RATE // 100  # windows every 10 ms
SEGMENT = RATE // 20  # the "whole" check: 50 ms pieces
TOGETHER = RATE // 100  # copies that start this close are heard as one


def k_weighting(rate):
    """The two biquads of BS.1770 (a high shelf for the head, a high pass),
    designed from their analog prototypes for any sample rate."""
    # Stage 1: high shelf, +4 dB above about 1.7 kHz.
    f0, gain_db, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = math.tan(math.pi * f0 / rate)
    vh = 10 ** (gain_db / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    b1 = [(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0]
    a1 = [1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0]
    # Stage 2: high pass at about 38 Hz.
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / rate)
    a0 = 1 + k / q + k * k
    b2 = [1.0, -2.0, 1.0]
    a2 = [1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0]
    return (b1, a1), (b2, a2)


def weighted(x):
    """K-weighted copy of a (frames, 2) signal."""
    (b1, a1), (b2, a2) = k_weighting(RATE)
    return signal.lfilter(b2, a2, signal.lfilter(b1, a1, x, axis=0), axis=0)


def lufs(power):
    return -0.691 + 10 * math.log10(max(power, 1e-12))


def window_power(y, start, length=WINDOW):
    """Summed mean square of the channels of y[start:start+length]; the part
    outside y counts as silence."""
    lo, hi = max(start, 0), min(start + length, len(y))
    if hi <= lo:
        return 0.0
    return float(np.sum(y[lo:hi] ** 2)) / length


def read_raw(path):
    data = np.fromfile(path, dtype="<i2")
    data = data[: len(data) // 2 * 2]
    return data.reshape(-1, 2).astype(np.float64) / 32768.0


def gains(residual, effect):
    """The least-squares gain of `effect` at every offset of `residual`."""
    mono = residual.sum(axis=1)
    e = effect.sum(axis=1)
    energy = float(np.dot(e, e))
    if energy == 0 or len(mono) < len(e):
        return np.zeros(0)
    return signal.correlate(mono, e, mode="valid", method="fft") / energy


def find_copies(recording, effects, max_copies=200):
    """[(name, offset, gain)] of every effect copy in the recording, and the
    recording with them taken away."""
    residual = recording.copy()
    copies = []
    while len(copies) < max_copies:
        best = None
        for name, effect in effects.items():
            g = gains(residual, effect)
            if len(g) == 0:
                continue
            at = int(np.argmax(g))
            explained = g[at] * g[at] * float(np.sum(effect**2))
            if g[at] > 0.5 and (best is None or explained > best[3]):
                best = (name, at, float(g[at]), explained)
        if best is None:
            break
        name, at, g, _ = best
        effect = effects[name]
        # The device adds a copy at its full level, however the fit came
        # out: take one copy away (two at once are found one after the other).
        residual[at : at + len(effect)] -= effect
        copies.append((name, at, g))
    return sorted(copies, key=lambda c: c[1]), residual


def whole(music, effect, at):
    """Every 50 ms of the effect that stands out of the music (twice its
    power) is heard at about its level. The copy is taken away from
    `music` already: add it back and fit each piece."""
    if at + len(effect) > len(music):
        return False  # the recording ends before the effect does
    part = music[at : at + len(effect)] + effect
    # The music's level from the 400 ms before the copy (after it, for a
    # copy at the very start): where the copy was cut, what is left under
    # it is no measure of the music.
    before = music[max(at - WINDOW, 0) : at]
    if len(before) < SEGMENT:
        before = music[at + len(effect) : at + len(effect) + WINDOW]
    music_power = float(np.mean(np.sum(before**2, axis=1))) if len(before) else 0.0
    judged = 0
    for s in range(0, len(effect), SEGMENT):
        e = effect[s : s + SEGMENT]
        energy = float(np.sum(e**2))
        if energy == 0 or energy < 2 * music_power * len(e):
            continue  # under the music, or its fade: too quiet to fit against it
        judged += 1
        g = float(np.sum(part[s : s + len(e)] * e)) / energy
        if not 0.5 <= g <= 1.5:
            return False
    return judged > 0


def attack_lines(kind, names, at, effect, music_k, level=None):
    alone = np.zeros((len(effect) + WINDOW, 2))
    alone[: len(effect)] = effect
    effect_lufs = lufs(window_power(weighted(alone), 0))
    powers = [window_power(music_k, s) for s in range(at - AROUND, at + AROUND - WINDOW + 1, HOP)]
    music_lufs = lufs(sum(powers) / len(powers))
    reference = music_lufs if level is None else max(music_lufs, level)
    return "%s %s at %.3f effect %.1f music %.1f over %.1f" % (kind, names, at / RATE, effect_lufs, music_lufs,
                                                                effect_lufs - reference)


def measure(recording, effects):
    copies, music = find_copies(recording, effects)
    music_k = weighted(music)
    sounding = np.flatnonzero(np.any(recording != 0, axis=1))
    first = int(sounding[0]) if len(sounding) else 0
    level = lufs(window_power(music_k, first, max(len(music_k) - first, 1)))
    lines = []
    for name, at, g in copies:
        line = attack_lines("copy", name, at, effects[name], music_k)
        head, rest = line.split(" at ", 1)
        at_text, rest = rest.split(" ", 1)
        lines.append("%s at %s gain %.3f whole %s %s" % (head, at_text, g, "yes" if whole(music, effects[name], at)
                                                          else "no", rest))
    groups = []
    for name, at, _ in copies:
        if groups and at - groups[-1][0][1] <= TOGETHER:
            groups[-1].append((name, at))
        else:
            groups.append([(name, at)])
    for group in groups:
        start = group[0][1]
        end = max(at + len(effects[name]) for name, at in group)
        heard = np.zeros((end - start, 2))
        for name, at in group:
            heard[at - start : at - start + len(effects[name])] += effects[name]
        names = "+".join(sorted(name for name, _ in group))
        lines.append(attack_lines("heard", names, start, heard, music_k, level))
    lines.append("music %.1f" % level)
    return lines


def self_test():
    """The filters against the standard's own coefficients at 48 kHz, the
    loudness of a known tone, and the copy finder on a made-up mix."""
    failures = []
    (b1, a1), (b2, a2) = k_weighting(48000)
    table = ([1.53512485958697, -2.69169618940638, 1.19839281085285], [1.0, -1.69065929318241, 0.73248077421585],
             [1.0, -2.0, 1.0], [1.0, -1.99004745483398, 0.99007225036621])
    if max(abs(x - y) for got, want in zip((b1, a1, b2, a2), table) for x, y in zip(got, want)) > 1e-8:
        failures.append("K-weighting at 48 kHz differs from the standard's coefficients")
    t = np.arange(RATE) / RATE
    tone = np.sin(2 * np.pi * 997 * t)
    both = lufs(window_power(weighted(np.stack([tone, tone], axis=1)), RATE // 2))
    if abs(both) > 0.1:  # a full-scale 997 Hz sine on both channels reads 0 LUFS
        failures.append("a full-scale tone on both channels reads %.2f LUFS" % both)
    rng = np.random.default_rng(1)
    music = rng.normal(0, 0.01, (3 * RATE, 2))
    click = np.zeros((2000, 2))
    click[:, 0] = click[:, 1] = np.sin(2 * np.pi * 1900 * np.arange(2000) / RATE) * np.exp(-np.arange(2000) / 300)
    swish = rng.normal(0, 0.1, (8000, 2)) * np.hanning(8000)[:, None]
    mix = music.copy()
    for at, e in ((10000, click), (10000, click), (40000, swish), (90000, swish)):
        mix[at : at + len(e)] += e
    mix[90000 + 5000 : 90000 + 8000] -= swish[5000:]  # the last copy is cut off after 5000 frames
    copies, rest = find_copies(mix, {"click": click, "swish": swish})
    found = [(name, at) for name, at, _ in copies]
    if found != [("click", 10000), ("click", 10000), ("swish", 40000), ("swish", 90000)]:
        failures.append("the copies found are %s" % found)
    elif [whole(rest, {"click": click, "swish": swish}[n], at) for n, at in found] != [True, True, True, False]:
        failures.append("a copy cut short reads as whole, or a whole one as cut")
    for f in failures:
        print("self-test: " + f)
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    recording = read_raw(argv[1])
    effects = {}
    for arg in argv[2:]:
        name, sep, path = arg.partition("=")
        if not sep or not name:
            sys.stderr.write("loudness.py: %s is no NAME=FILE\n" % arg)
            return 2
        effects[name] = read_raw(path)
        if len(effects[name]) == 0:
            sys.stderr.write("loudness.py: %s holds no sound\n" % path)
            return 2
    for line in measure(recording, effects):
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
