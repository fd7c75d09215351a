// zmxreplay: plays recorded sessions back headless and records the
// scripted ones.
//
//   zmxreplay play FILE RESOURCE           prints the per-stage summary
//   zmxreplay record NAME FILE RESOURCE    records a scripted session
//   zmxreplay check FILE EXPECTED RESOURCE plays FILE and compares the
//                                          summary with EXPECTED
//   zmxreplay list                         names the scripted sessions
//   zmxreplay match RECORD RESOURCE        plays a network match's record
//                                          and prints its checksums
//
// With ZMX_UPDATE_REPLAYS=1, check records the session named by FILE's
// base name anew and rewrites FILE and EXPECTED.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "match_run.h"
#include "replay_run.h"
#include "sessions.h"

namespace {

using namespace zmx::replay;

bool Updating() {
  const char* v = std::getenv("ZMX_UPDATE_REPLAYS");
  return v && *v && std::string(v) != "0";
}

std::string ReadText(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = bool(in);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string DivergenceText(const PlaybackResult& r) {
  if (!r.divergence) return "";
  return "divergence at tick " + std::to_string(r.divergence->tick) + ": " + r.divergence->what + "\n";
}

int Play(const std::string& file, const std::string& resource) {
  const PlaybackResult r = PlayBack(file, resource);
  if (!r.error.empty()) {
    std::cerr << "zmxreplay: " << file << ": " << r.error << "\n";
    return 2;
  }
  std::cout << r.summary << DivergenceText(r);
  return r.divergence ? 1 : 0;
}

int Record(const std::string& name, const std::string& file, const std::string& resource) {
  std::string error;
  if (!RecordSession(name, resource, file, error)) {
    std::cerr << "zmxreplay: session " << name << ": " << error << "\n";
    return 1;
  }
  return 0;
}

int Check(const std::string& file, const std::string& expectedPath, const std::string& resource) {
  if (Updating()) {
    const std::string name = std::filesystem::path(file).stem().string();
    if (int rc = Record(name, file, resource); rc != 0) return rc;
  }
  const PlaybackResult r = PlayBack(file, resource);
  if (!r.error.empty()) {
    std::cerr << "zmxreplay: " << file << ": " << r.error << "\n";
    return 2;
  }
  const std::string got = r.summary + DivergenceText(r);
  if (Updating()) {
    std::ofstream(expectedPath, std::ios::binary) << got;
    std::cout << "rewrote " << file << " and " << expectedPath << "\n" << got;
    return r.divergence ? 1 : 0;
  }
  bool ok = false;
  const std::string expected = ReadText(expectedPath, ok);
  if (!ok) {
    std::cerr << "zmxreplay: no expected summary " << expectedPath << " (run with ZMX_UPDATE_REPLAYS=1)\n";
    return 2;
  }
  if (got == expected && !r.divergence) {
    std::cout << got;
    return 0;
  }
  std::cout << "summary of " << file << " differs from " << expectedPath << "\n--- expected\n"
            << expected << "--- played\n"
            << got;
  return 1;
}

int Match(const std::string& record, const std::string& resource) {
  const MatchPlaybackResult r = PlayMatchRecord(record, resource);
  if (!r.error.empty() && r.checkpoints.empty() && r.stepsPlayed == 0) {
    std::cerr << "zmxreplay: " << record << ": " << r.error << "\n";
    return 2;
  }
  std::cout << MatchPlaybackText(r);
  if (!r.error.empty()) {
    std::cerr << "zmxreplay: " << record << ": " << r.error << "\n";
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "play" && argc == 4) return Play(argv[2], argv[3]);
  if (cmd == "record" && argc == 5) return Record(argv[2], argv[3], argv[4]);
  if (cmd == "check" && argc == 5) return Check(argv[2], argv[3], argv[4]);
  if (cmd == "match" && argc == 4) return Match(argv[2], argv[3]);
  if (cmd == "list" && argc == 2) {
    for (const std::string& n : SessionNames()) std::cout << n << "\n";
    return 0;
  }
  std::cerr << "usage: zmxreplay play FILE RESOURCE | record NAME FILE RESOURCE | check FILE EXPECTED RESOURCE | list | match RECORD RESOURCE\n";
  return 2;
}
