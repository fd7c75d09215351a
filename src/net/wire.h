#pragma once
// Little-endian byte writing and bounds-checked reading for the network
// messages.
#include <cstdint>
#include <string>
#include <string_view>

namespace zmx::net {

class ByteWriter {
 public:
  void U8(uint8_t v) { out_.push_back(char(v)); }
  void U16(uint16_t v) {
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
  }
  void U32(uint32_t v) {
    U16(uint16_t(v));
    U16(uint16_t(v >> 16));
  }
  void Raw(std::string_view bytes) { out_.append(bytes); }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// Every read checks that enough bytes are left; a failed read leaves the
// value unchanged and the reader failed for good.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
  bool U8(uint8_t& v) {
    if (!Need(1)) return false;
    v = uint8_t(bytes_[pos_++]);
    return true;
  }
  bool U16(uint16_t& v) {
    uint8_t lo = 0, hi = 0;
    if (!Need(2) || !U8(lo) || !U8(hi)) return false;
    v = uint16_t(lo | (hi << 8));
    return true;
  }
  bool U32(uint32_t& v) {
    uint16_t lo = 0, hi = 0;
    if (!Need(4) || !U16(lo) || !U16(hi)) return false;
    v = uint32_t(lo) | (uint32_t(hi) << 16);
    return true;
  }
  bool Raw(size_t n, std::string_view& v) {
    if (!Need(n)) return false;
    v = bytes_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  size_t Left() const { return failed_ ? 0 : bytes_.size() - pos_; }
  bool AtEnd() const { return !failed_ && pos_ == bytes_.size(); }
  bool Failed() const { return failed_; }

 private:
  bool Need(size_t n) {
    if (failed_ || bytes_.size() - pos_ < n) return !(failed_ = true);
    return true;
  }
  std::string_view bytes_;
  size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace zmx::net
