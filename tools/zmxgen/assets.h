#pragma once
// The asset set being written: entry files, manifest lines and pack lists.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "canvas.h"

namespace zmx::gen {

class AssetWriter {
 public:
  explicit AssetWriter(std::filesystem::path dir) : dir_(std::move(dir)) {}

  // A finished picture (see Finish). Frame size 0 means the whole picture;
  // the tile size for the 3D mode is the largest power of two up to 256 that
  // divides both frame sides.
  void Picture(const std::string& name, const Image& img, Key key, int frameW, int frameH,
               std::initializer_list<std::string> packs);
  void Sound(const std::string& name, const std::vector<int16_t>& samples, int rate,
             std::initializer_list<std::string> packs);
  // Any other entry written as a file: kind is "levels", "help" or "music".
  void File(const std::string& kind, const std::string& name, const std::string& file, const tools::Bytes& data,
            std::initializer_list<std::string> packs);
  void AddToPacks(const std::string& name, std::initializer_list<std::string> packs);
  // Makes sure a pack exists, even with an empty list.
  void DeclarePack(const std::string& pack) {
    if (!packs_.count(pack)) {
      packOrder_.push_back(pack);
      packs_[pack];
    }
  }

  // Writes the pack lists and manifest.txt; false with *error on failure.
  bool Finish(std::string* error);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::vector<std::string>& names() const { return names_; }

 private:
  void Write(const std::string& file, const tools::Bytes& data);
  std::filesystem::path dir_;
  std::string manifest_;
  std::vector<std::string> names_;
  std::vector<std::string> packOrder_;
  std::map<std::string, std::vector<std::string>> packs_;
  std::string error_;
};

struct Art;  // fonts and palette, style.h

void DrawMenuPictures(AssetWriter& out, const Art& art);
void DrawPlayPictures(AssetWriter& out, const Art& art);
void DrawWorldPictures(AssetWriter& out, const Art& art);
void DrawActorPictures(AssetWriter& out, const Art& art);
void DrawExtraPictures(AssetWriter& out, const Art& art);
void DrawEnemyPictures(AssetWriter& out, const Art& art);
void DrawBossPictures(AssetWriter& out, const Art& art);
void DrawHelpAndEndingPictures(AssetWriter& out, const Art& art);
// Who plays each place, and the computer player's badge.
void DrawSeatPictures(AssetWriter& out, const Art& art);
void MakeSounds(AssetWriter& out);
// The program's icon at size x size, with alpha.
tools::Image DrawIcon(const Art& art, int size);
// Compiles the tunes written in data/music, composes those not written yet
// and writes their S3M modules; false with *error when a tune cannot be
// read or fails its note check.
bool MakeMusic(AssetWriter& out, const std::filesystem::path& data, std::string* error);

}  // namespace zmx::gen
