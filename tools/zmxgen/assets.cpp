/*
 * Writes each entry's bytes to the output folder at once, while its manifest line and pack
 * memberships gather in memory until Finish writes them out. The first error is kept and turns
 * later writes into no-ops, though the lists go on growing, so a caller can make all its calls and
 * check once at Finish.
 */
#include "assets.h"

#include <algorithm>

#include "archive.h"
#include "wav.h"

namespace zmx::gen {

namespace {

// Halves from 256 until both sides divide evenly: 96 x 64 fails at 256, 128 and 64 and gives 32.
// An odd side gives 1.
int TileFor(int w, int h) {
  int t = 256;
  while (t > 1 && (w % t || h % t)) t /= 2;
  return t;
}

}  // namespace

void AssetWriter::Write(const std::string& file, const tools::Bytes& data) {
  if (!error_.empty()) return;
  if (auto st = tools::WriteFile(dir_ / file, data); !st) error_ = st.error();
}

void AssetWriter::AddToPacks(const std::string& name, std::initializer_list<std::string> packs) {
  for (const std::string& p : packs) {
    // Must run before packs_[p], which creates the key; otherwise a new pack would be missing from
    // packOrder_ and Finish would not write its list.
    if (!packs_.count(p)) packOrder_.push_back(p);
    packs_[p].push_back(name);
  }
}

void AssetWriter::Picture(const std::string& name, const Image& img, Key key, int fw, int fh,
                          std::initializer_list<std::string> packs) {
  if (img.width % 4 != 0 && error_.empty()) error_ = "picture '" + name + "' is not a multiple of 4 wide";
  // Each zero side falls back on its own; the manifest line still gets the raw 0.
  const int w = fw ? fw : img.width, h = fh ? fh : img.height;
  Write(name + ".bmp", img.hasAlpha ? tools::EncodeBmp32(img) : tools::EncodeBmp24(img));
  manifest_ += "picture " + name + " " + name + ".bmp " + std::to_string(int(key)) + " " + std::to_string(TileFor(w, h)) +
               " " + std::to_string(fw) + " " + std::to_string(fh) + (img.hasAlpha ? " 24" : " 16") + "\n";
  names_.push_back(name);
  AddToPacks(name, packs);
}

void AssetWriter::Sound(const std::string& name, const std::vector<int16_t>& samples, int rate,
                        std::initializer_list<std::string> packs) {
  Write(name + ".wav", tools::EncodeWav16(samples, rate));
  manifest_ += "sound " + name + " " + name + ".wav\n";
  names_.push_back(name);
  AddToPacks(name, packs);
}

void AssetWriter::File(const std::string& kind, const std::string& name, const std::string& file,
                       const tools::Bytes& data, std::initializer_list<std::string> packs) {
  Write(file, data);
  manifest_ += kind + " " + name + " " + file + "\n";
  names_.push_back(name);
  AddToPacks(name, packs);
}

bool AssetWriter::Finish(std::string* error) {
  std::string head = "# Written by zmxgen; packed into resource.dat by zmxpack.\n";
  for (const std::string& p : packOrder_) {
    std::string text = "; " + p + "\n";
    // A pack that was only declared gets a file with just its heading line.
    for (const std::string& n : packs_[p]) text += n + "\n";
    Write(p + ".txt", tools::Bytes(text.begin(), text.end()));
    head += "pack " + p + " " + p + ".txt\n";
  }
  std::string all = head + manifest_;
  Write("manifest.txt", tools::Bytes(all.begin(), all.end()));
  if (!error_.empty()) *error = error_;
  return error_.empty();
}

}  // namespace zmx::gen
