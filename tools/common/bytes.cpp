/*
 * Carries whole files and zlib streams between disk and memory as byte vectors, and holds three
 * small text helpers. Failures come back as a Result or Status with a message that names the path
 * or the zlib problem, except in Deflate, which returns an empty vector. WriteText goes through
 * WriteFile, and EndsWithNoCase compares through Lower. No function keeps state between calls.
 */
#include "bytes.h"

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace zmx::tools {

Result<Bytes> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Result<Bytes>::Fail("cannot open '" + path.string() + "'");
  Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Result<Bytes>::Fail("cannot read '" + path.string() + "'");
  return data;
}

Status WriteFile(const std::filesystem::path& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return Status::Fail("cannot create '" + path.string() + "'");
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  // Closing flushes the buffered bytes, so the test below also catches a write that fails only at
  // the flush, such as on a full disk.
  out.close();
  if (!out) return Status::Fail("cannot write '" + path.string() + "'");
  return Ok();
}

Status WriteText(const std::filesystem::path& path, std::string_view text) {
  return WriteFile(path, Bytes(text.begin(), text.end()));
}

Bytes Deflate(const uint8_t* data, size_t size) {
  // compressBound gives the worst-case size; compress2 then overwrites bound with the real length,
  // to which the buffer is cut.
  uLongf bound = compressBound(uLong(size));
  Bytes out(bound);
  // compress2 writes a plain zlib stream with no time stamp or file name, so
  // equal input gives equal output.
  int rc = compress2(out.data(), &bound, data, uLong(size), 9);
  if (rc != Z_OK) return {};
  out.resize(bound);
  return out;
}

Result<Bytes> Inflate(const uint8_t* data, size_t size, size_t maxOutput) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return Result<Bytes>::Fail("zlib initialisation failed");
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = uInt(size);
  Bytes out;
  uint8_t block[65536];
  int rc = Z_OK;
  // Runs until the stream ends or fails. A truncated stream first uses up its input with Z_OK,
  // then gives Z_BUF_ERROR with no input left, which leads to the cut-short message.
  while (rc == Z_OK) {
    zs.next_out = block;
    zs.avail_out = sizeof block;
    rc = inflate(&zs, Z_NO_FLUSH);
    size_t got = sizeof block - zs.avail_out;
    // Tested before the block is appended, so out never grows past maxOutput.
    if (out.size() + got > maxOutput) {
      inflateEnd(&zs);
      return Result<Bytes>::Fail("inflated data larger than " + std::to_string(maxOutput) + " bytes");
    }
    out.insert(out.end(), block, block + got);
    if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;
    if (rc == Z_BUF_ERROR && got > 0) rc = Z_OK;
  }
  inflateEnd(&zs);
  if (rc == Z_STREAM_END) return out;
  if (rc == Z_BUF_ERROR) return Result<Bytes>::Fail("compressed stream is cut short");
  return Result<Bytes>::Fail(std::string("compressed stream is damaged (") +
                             (zs.msg ? zs.msg : "zlib error " + std::to_string(rc)) + ")");
}

std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
  return std::string(s.substr(a, b - a));
}

std::string Lower(std::string_view s) {
  std::string r(s);
  // tolower is undefined for negative values other than EOF, hence the unsigned cast.
  for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && Lower(s.substr(s.size() - suffix.size())) == Lower(suffix);
}

}  // namespace zmx::tools
