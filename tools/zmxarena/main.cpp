// zmxarena: battle rounds between computer players, headless at full speed.
//   zmxarena --players SKILL,SKILL[,SKILL[,SKILL]] --rounds N [--seed S] [--arena A] [--archive FILE]
//            [--trace-deaths 1]
//   zmxarena --story --players SKILL[,SKILL] --stages FIRST..LAST [--seed S] [--archive FILE]
#include <cstdio>
#include <string>
#include <vector>

#include "arena.h"
#include "story.h"

// Picks the story or the battle run, then parses, plays and reports in that order. The exit code
// is 0 on success, 2 for a bad command line and 1 when the run itself fails. Errors go to stderr,
// so stdout carries nothing but the help or the report.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help counts only as the sole argument; placed last after other options, it is refused as an
  // option without a value.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::puts("zmxarena --players SKILL,SKILL[,SKILL[,SKILL]] --rounds N [--seed S] [--arena A] [--archive FILE] [--trace-deaths 1]");
    std::puts("zmxarena --story --players SKILL[,SKILL] --stages FIRST..LAST [--seed S] [--archive FILE]");
    std::puts("SKILL is easy, normal or hard; resource.dat is read from the current folder unless --archive names one.");
    return 0;
  }
  // Decided before any parsing, because the two parsers accept different options.
  if (zmx::arena::WantsStory(args)) {
    zmx::arena::StoryOptions options;
    std::string error;
    if (!zmx::arena::ParseStoryOptions(args, options, error)) {
      std::fprintf(stderr, "zmxarena: %s\n", error.c_str());
      return 2;
    }
    const zmx::arena::StoryResult result = zmx::arena::PlayStory(options);
    // A story can fail after some stages were played; the error is then printed in place of their
    // report.
    if (!result.error.empty()) {
      std::fprintf(stderr, "zmxarena: %s\n", result.error.c_str());
      return 1;
    }
    std::fputs(zmx::arena::StoryReport(result).c_str(), stdout);
    return 0;
  }
  zmx::arena::ArenaOptions options;
  std::string error;
  if (!zmx::arena::ParseArenaOptions(args, options, error)) {
    std::fprintf(stderr, "zmxarena: %s\n", error.c_str());
    return 2;
  }
  const zmx::arena::ArenaResult result = zmx::arena::PlayArena(options);
  if (!result.error.empty()) {
    std::fprintf(stderr, "zmxarena: %s\n", result.error.c_str());
    return 1;
  }
  std::fputs(zmx::arena::ArenaReport(options, result).c_str(), stdout);
  return 0;
}
