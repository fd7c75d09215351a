/*
 * Turns a match record into bytes and back. Both directions walk the same fields in the same
 * order, so a change to one needs the same change in the other. The settings travel as a complete
 * Start message through Encode and Decode, which gives them the same range checks as on the wire.
 * Reading stops at the first fault with a reason in the error string and no record, and it
 * compares counts with the bytes left before it makes room for them.
 */
#include "net/match_record.h"

#include "net/wire.h"

namespace zmx::net {

namespace {
constexpr std::string_view kRecordMagic = "ZMXNETRC";
}

std::string EncodeMatchRecord(const MatchRecord& record) {
  ByteWriter w;
  w.Raw(kRecordMagic);
  w.U16(kMatchRecordVersion);
  w.U32(record.divergedAt);
  const std::string settings = Encode(record.settings);
  w.U16(uint16_t(settings.size()));
  w.Raw(settings);
  w.U32(uint32_t(record.steps.size()));
  for (const StepInput& s : record.steps) {
    // Bit 0 is the pause and bit p a leaving place: paused with place 3 leaving gives 1 | 8 = 9.
    // The test below keeps a number outside 1..4 from setting some other bit.
    uint8_t flags = s.paused ? 1 : 0;
    for (int p : s.placesLeaving)
      if (p >= 1 && p <= kMaxPlaces) flags |= uint8_t(1u << p);
    w.U8(flags);
    for (int p = 1; p <= kMaxPlaces; ++p) w.U8(s.controls[size_t(p)]);
  }
  w.U32(uint32_t(record.checksums.size()));
  for (uint32_t c : record.checksums) w.U32(c);
  return w.Take();
}

std::optional<MatchRecord> DecodeMatchRecord(std::string_view bytes, std::string& error) {
  ByteReader in(bytes);
  std::string_view magic, settingsBytes;
  uint16_t version = 0, settingsSize = 0;
  uint32_t count = 0;
  MatchRecord r;
  if (!in.Raw(kRecordMagic.size(), magic) || magic != kRecordMagic) return error = "not a match record", std::nullopt;
  if (!in.U16(version) || version < 1 || version > kMatchRecordVersion)
    return error = "match record version " + std::to_string(version) + " is not known", std::nullopt;
  if (!in.U32(r.divergedAt) || !in.U16(settingsSize) || !in.Raw(settingsSize, settingsBytes))
    return error = "match record cut short in its head", std::nullopt;
  if (r.divergedAt == 0 || r.divergedAt % kChecksumEvery != 0)
    return error = "match record says the machines differed at step " + std::to_string(r.divergedAt) +
                   ", which is no checkpoint",
           std::nullopt;
  const auto settings = Decode(settingsBytes, error);
  if (!settings || !std::holds_alternative<MatchSettings>(*settings))
    return error = "match record settings unreadable" + (error.empty() ? "" : ": " + error), std::nullopt;
  r.settings = std::get<MatchSettings>(*settings);
  if (!in.U32(count)) return error = "match record cut short before its steps", std::nullopt;
  // A step takes 5 bytes, one of flags and four of controls. Dividing what is left avoids the
  // overflow of count * 5, and a false count cannot make resize ask for billions of steps. The
  // reads in the loop then cannot run short, so their results are not looked at.
  if (in.Left() / 5 < count) return error = "match record holds fewer steps than it says", std::nullopt;
  r.steps.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    StepInput& s = r.steps[i];
    s.step = i;
    uint8_t flags = 0;
    in.U8(flags);
    // Version 2 knows bits 0..4, (2 << 4) - 1 = 31; version 1 knows bit 0 alone.
    const uint8_t known = version == 1 ? 1 : uint8_t((2u << kMaxPlaces) - 1);
    if (flags & ~known) return error = "match record step " + std::to_string(i) + " has unknown flags", std::nullopt;
    s.paused = (flags & 1) != 0;
    for (int p = 1; p <= kMaxPlaces; ++p)
      if (flags & (1u << p)) s.placesLeaving.push_back(p);
    for (int p = 1; p <= kMaxPlaces; ++p) {
      in.U8(s.controls[size_t(p)]);
      if (s.controls[size_t(p)] & ~kControlBits)
        return error = "match record step " + std::to_string(i) + " has unknown control bits", std::nullopt;
    }
  }
  if (version >= 2) {
    uint32_t sums = 0;
    if (!in.U32(sums)) return error = "match record cut short before its checksums", std::nullopt;
    // 150 steps hold 150 / 64 = 2 checkpoints, so at most two checksums are accepted.
    if (sums > count / kChecksumEvery) return error = "match record holds more checksums than checkpoints", std::nullopt;
    if (in.Left() / 4 < sums) return error = "match record holds fewer checksums than it says", std::nullopt;
    r.checksums.resize(sums);
    for (uint32_t& c : r.checksums) in.U32(c);
  }
  if (!in.AtEnd()) return error = "bytes after the match record", std::nullopt;
  return r;
}

}  // namespace zmx::net
