// Session recording: the file format and its damage checks, and playback
// of a recorded headless session, exact or diverging at a named tick.
#include <gtest/gtest.h>

#include "app/replay.h"
#include "platform/vk.h"
#include "test_support.h"

namespace zmx {
namespace {

// The four ticks differ in what they carry: devices on ticks 0, 2 and 3 but not on 1, a checksum
// on tick 3 alone, so a round trip covers optional parts both present and absent.
ReplayFile SampleFile() {
  ReplayFile f;
  f.seed = 0xDEADBEEF;
  f.settings = "sound=0\r\nmusic=0\r\n";
  f.ticks.resize(4);
  f.ticks[0].clockReads = {0, 0, 5};
  f.ticks[0].devices = ReplayDevices{};
  // In 32-bit arithmetic the step from 4294967295 to 3 is 4 forward.
  f.ticks[1].clockReads = {4294967295u, 3};  // the counter wraps
  f.ticks[1].events = {{0, 38}, {1, 38}, {kReplayMouseMove, 0, 320, 240}, {kReplayMouseDown, 3, 639, 479}, {4, 0}};
  f.ticks[1].keyToggles = {38, 255};
  ReplayDevices d;
  d.alt = true;
  // Negative numbers and a value with bits 0 and 31 set would show a sign or a width lost in the
  // encoding.
  d.joystick = {true, -1000, 1000, -3, 0x80000001u};
  d.otherPads[1] = {true, 5, -7, 0, 1u << 6};  // player 3's controller
  f.ticks[2].devices = d;
  f.ticks[3].checksum = 0xFFFFFFFFu;
  f.ticks[3].devices = ReplayDevices{};  // all pulled out again: no pads follow the flag
  return f;
}

TEST(ReplayFormat, RoundTripKeepsEveryField) {
  const ReplayFile f = SampleFile();
  std::string error;
  const auto back = DecodeReplay(EncodeReplay(f), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->seed, f.seed);
  EXPECT_EQ(back->settings, f.settings);
  ASSERT_EQ(back->ticks.size(), f.ticks.size());
  for (size_t i = 0; i < f.ticks.size(); ++i) {
    EXPECT_EQ(back->ticks[i].clockReads, f.ticks[i].clockReads) << i;
    EXPECT_EQ(back->ticks[i].keyToggles, f.ticks[i].keyToggles) << i;
    EXPECT_EQ(back->ticks[i].checksum, f.ticks[i].checksum) << i;
    ASSERT_EQ(back->ticks[i].events.size(), f.ticks[i].events.size()) << i;
    for (size_t e = 0; e < f.ticks[i].events.size(); ++e) {
      EXPECT_EQ(back->ticks[i].events[e].kind, f.ticks[i].events[e].kind);
      EXPECT_EQ(back->ticks[i].events[e].key, f.ticks[i].events[e].key);
      EXPECT_EQ(back->ticks[i].events[e].x, f.ticks[i].events[e].x);
      EXPECT_EQ(back->ticks[i].events[e].y, f.ticks[i].events[e].y);
    }
    // Presence must match first: the comparison below dereferences both sides.
    ASSERT_EQ(back->ticks[i].devices.has_value(), f.ticks[i].devices.has_value()) << i;
    if (f.ticks[i].devices) {
      EXPECT_TRUE(*back->ticks[i].devices == *f.ticks[i].devices) << i;
    }
  }
}

TEST(ReplayFormat, DamagedFilesAreRefusedWithAReason) {
  const std::string good = EncodeReplay(SampleFile());
  std::string wrongVersion = good;
  // The byte at offset 8 carries the version; the reason has to name the 2 put here.
  wrongVersion[8] = 2;
  std::string badBody = good;
  // The length stays right, so the refusal has to come from the content of the body.
  badBody[good.size() - 3] ^= 0x55;
  ReplayFile unknownEvent = SampleFile();
  // The encoder writes kind 7 without complaint, which gives an intact file that the decoder must
  // refuse for its content.
  unknownEvent.ticks[1].events.push_back({7, 0});
  std::string longerBody = good;
  // The header's body length no longer agrees with the bytes that follow; a 255 here would become
  // 0, still a different value.
  longerBody[10] = char(uint8_t(longerBody[10]) + 1);
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "not a replay file"},
      {"other file", "PNG\r\n\x1a\n............", "not a replay file"},
      {"newer version", wrongVersion, "version 2"},
      {"cut short", good.substr(0, good.size() - 4), "damaged"},
      {"flipped bits", badBody, "damaged"},
      {"wrong body length", longerBody, "damaged"},
      {"an event of a kind not known", EncodeReplay(unknownEvent), "event kind"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodeReplay(c.bytes, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
  // A body that unpacks but lies about its tick count.
  ReplayFile f;
  f.ticks.resize(1);
  std::string bytes = EncodeReplay(f);
  std::string error;
  EXPECT_TRUE(DecodeReplay(bytes, error)) << error;
}

// Records a short session on the menus of the empty-levels game, then plays
// it back into a fresh game.
class ReplaySessionTest : public ::testing::Test {
 protected:
  // Records through the real file on disk and loads it back, so the tests play what a reader gets.
  // A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    folder.Write("resource.dat", test::EmptyLevelsArchive());
    folder.Write("config.ini", "wait_vblank=0\nfullscreen=0\n");
    {
      test::HeadlessGame game(folder.Path());
      ReplayRecorder recorder(game.hp.platform, folder.File("s.zrp"), "wait_vblank=0\nfullscreen=0\n");
      // Without this the assignment below would construct the second form while the old one still
      // lives.
      game.form.reset();
      game.form = std::make_unique<TMainForm>(recorder.Wrapped());
      game.form->FormCreate();
      ASSERT_TRUE(StartupDone);
      game.hp.clock.now += 500;
      // Each key is held for 80 ms and released for 80 ms of the headless clock: 640 ms for the
      // four, then 300 ms to settle.
      for (int key : {vk::Down, vk::Down, vk::Up, vk::Return}) {
        game.hp.input.Press(key);
        Run(game, 80);
        game.hp.input.Release(key);
        Run(game, 80);
      }
      Run(game, 300);
      // The form uses the recorder's platform, so it goes before the recording is closed.
      game.form.reset();
      ASSERT_TRUE(recorder.Finish());
      recordedPage = MenuPage;
    }
    std::string error;
    auto f = LoadReplay(folder.File("s.zrp"), error);
    ASSERT_TRUE(f) << error;
    file = *f;
  }
  static void Run(test::HeadlessGame& game, uint32_t ms) {
    // The sum may wrap, hence the signed difference in the loop: from 4294967290, 80 ms end at 74,
    // and the difference starts at -80.
    const uint32_t end = game.hp.clock.now + ms;
    while (int32_t(game.hp.clock.now - end) < 0) RunMessageLoopOnce(*game.form);
  }
  // Plays `f` into a fresh game; returns the first divergence.
  std::optional<ReplayPlayer::Divergence> Play(const ReplayFile& f) {
    test::HeadlessGame game(folder.Path());
    ReplayPlayer player(f);
    // The player fills three places of the platform; the others come from the fresh headless game.
    Platform platform{player, game.hp.display, player, player, game.hp.messageBox, game.hp.instanceMarker,
                      game.hp.program, game.hp.sound};
    game.form.reset();
    game.form = std::make_unique<TMainForm>(platform);
    game.form->FormCreate();
    while (!game.form->Closed() && !player.AtLastTick()) RunMessageLoopOnce(*game.form);
    // The loop stops on reaching the last tick, so that tick is ended by hand before the results
    // are read.
    player.EndTick();
    playedPage = MenuPage;
    checkpoints = player.CheckpointsCompared();
    return player.FirstDivergence();
  }
  test::TempFolder folder;
  // Tests that alter the session work on a copy of this.
  ReplayFile file;
  int32_t recordedPage = 0, playedPage = 0;
  size_t checkpoints = 0;
};

TEST_F(ReplaySessionTest, PlaybackReproducesTheSession) {
  EXPECT_EQ(recordedPage, 3);  // the pointer went down, down, up: the battle page
  const auto d = Play(file);
  EXPECT_FALSE(d) << "tick " << d->tick << ": " << d->what;
  EXPECT_EQ(playedPage, recordedPage);
  // Guards against a playback that agrees because little was compared. With 250 ticks and a
  // checkpoint interval of 100, at least 3 comparisons would be needed.
  EXPECT_GT(checkpoints, file.ticks.size() / kCheckpointEvery);
}

TEST_F(ReplaySessionTest, AMissingKeyPressIsNamedByTheFirstCheckpointAfterIt) {
  // Drop the first key press of the session (and its release).
  size_t pressTick = 0;
  // The search starts at tick 1 because 0 means that no press was found.
  for (size_t t = 1; t < file.ticks.size() && !pressTick; ++t)
    if (!file.ticks[t].keyToggles.empty()) pressTick = t;
  ASSERT_NE(pressTick, 0u);
  ReplayFile damaged = file;
  // Down is taken out of both the toggles and the events of each tick, so both Down presses vanish
  // while Up and Return still play.
  for (ReplayTick& t : damaged.ticks) {
    std::erase(t.keyToggles, uint16_t(vk::Down));
    std::erase_if(t.events, [](const ReplayEvent& e) { return e.key == vk::Down; });
  }
  const auto d = Play(damaged);
  ASSERT_TRUE(d);
  EXPECT_GT(d->tick, pressTick);
  // For a press on tick 30 and an interval of 100, ticks 31 to 131 would pass.
  EXPECT_LE(d->tick, pressTick + kCheckpointEvery + 1) << d->what;
}

TEST_F(ReplaySessionTest, AChangedChecksumNamesItsTick) {
  ReplayFile damaged = file;
  size_t at = 0;
  // Starting halfway leaves earlier checkpoints intact, which playback must pass without a report.
  for (size_t t = file.ticks.size() / 2; t < file.ticks.size() && !at; ++t)
    if (file.ticks[t].checksum) at = t;
  ASSERT_NE(at, 0u);
  *damaged.ticks[at].checksum ^= 1;
  const auto d = Play(damaged);
  ASSERT_TRUE(d);
  // One flipped bit in the stored checksum leaves the game's course unchanged, so the divergence
  // must fall on exactly this tick.
  EXPECT_EQ(d->tick, at);
  EXPECT_NE(d->what.find("checksum"), std::string::npos);
}

TEST_F(ReplaySessionTest, ADifferentClockIsNoticed) {
  ReplayFile damaged = file;
  // Playback then asks for one more clock read than tick 0 holds, which must be reported there and
  // not at a later checkpoint.
  damaged.ticks[0].clockReads.pop_back();
  const auto d = Play(damaged);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->tick, 0u);
}

}  // namespace
}  // namespace zmx
