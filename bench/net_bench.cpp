// Network play's cost: two machines (host and one joiner, one player
// each) in lockstep over ENet for a fixed number of steps, paced as the
// game paces them: in frames of 1000/60 ms, each frame playing the steps
// that are due (at most four to catch up, the rest let go). Run on
// loopback, through a relay that delays every datagram by 100 ms each way,
// and through one that also loses 10 % of them. Prints, per case, the
// bytes each machine sent and received a second, the input delay chosen
// in the lobby (in steps and milliseconds), the share of frames in which a
// due step had to wait, and the longest such wait (in milliseconds and in
// steps of play).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "../tests/netplay/net_lossy_relay.h"
#include "net/session.h"
#include "platform/enet/enet_transport.h"

namespace {

using namespace zmx;

uint32_t NowMs() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// One machine's pacing, as the game's frame loop does it.
struct Pace {
  uint32_t played = 0;       // steps counted as due and played
  uint32_t frames = 0;
  uint32_t waitedFrames = 0;
  uint32_t waitingSince = 0;  // ms; 0 when not waiting
  uint32_t longestWaitMs = 0;
};

void Measure(const char* name, double loss, int delayMs, uint32_t steps) {
  std::string error;
  auto hostLink = EnetTransport::Listen(0, 3, error);
  if (!hostLink) {
    std::printf("%s error=%s\n", name, error.c_str());
    return;
  }
  std::unique_ptr<test::LossyRelay> relay;
  uint16_t port = hostLink->Port();
  if (delayMs > 0 || loss > 0) {
    relay = std::make_unique<test::LossyRelay>(port, loss, delayMs);
    port = relay->Port();
  }
  auto joinLink = EnetTransport::Connect({"127.0.0.1", port, false}, error);
  net::Session host = net::Session::Host(*hostLink, 1);
  net::Session join = net::Session::Join(*joinLink, 1);
  auto pollBoth = [&] {
    host.Poll(NowMs());
    join.Poll(NowMs());
  };
  // Two seconds in the lobby let the round trip settle, as a lobby does.
  for (uint32_t end = NowMs() + 2000; int32_t(NowMs() - end) < 0 || !host.CanStart();) {
    if (join.GetPhase() == net::Phase::Lobby) join.SetReady(true);
    pollBoth();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  host.Start(net::MatchSettings{}, 1);
  while (join.GetPhase() != net::Phase::Running) {
    pollBoth();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const uint64_t sent0[2] = {hostLink->BytesSent(), joinLink->BytesSent()};
  const uint64_t recv0[2] = {hostLink->BytesReceived(), joinLink->BytesReceived()};
  const uint32_t start = NowMs();
  net::Session* machines[2] = {&host, &join};
  Pace pace[2];
  constexpr uint32_t kCatchUp = 4;
  for (uint32_t frame = 0; host.NextStep() < steps || join.NextStep() < steps; ++frame) {
    // Frames every 1000/60 ms; both machines run theirs at the same moment.
    const uint32_t frameAt = start + frame * 1000 / 60;
    while (int32_t(NowMs() - frameAt) < 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
    pollBoth();
    const uint32_t now = NowMs();
    for (int i = 0; i < 2; ++i) {
      net::Session& s = *machines[i];
      Pace& p = pace[i];
      if (s.NextStep() >= steps) continue;
      ++p.frames;
      const uint64_t due = uint64_t(now - start) * 16 / net::kStepSixteenthsMs;
      if (due > p.played + kCatchUp) p.played = uint32_t(due - kCatchUp);
      bool waited = false;
      for (uint32_t n = 0; n < kCatchUp && p.played < due && s.NextStep() < steps; ++n) {
        if (s.WantsLocal()) s.SubmitLocal({uint8_t(s.NextStep() % 64)});
        const auto in = s.TryStep();
        if (!in) {
          waited = true;
          break;
        }
        ++p.played;
        if ((in->step + 1) % net::kChecksumEvery == 0) s.SubmitChecksum(in->step + 1, in->step);
      }
      // A wait lasts from the first frame that waited to the first that
      // played its due steps again: a single frame's wait counts a frame.
      if (waited) {
        ++p.waitedFrames;
        if (p.waitingSince == 0) p.waitingSince = now;
      } else if (p.waitingSince != 0) {
        p.longestWaitMs = std::max(p.longestWaitMs, now - p.waitingSince);
        p.waitingSince = 0;
      }
    }
    pollBoth();
  }
  const double seconds = (NowMs() - start) / 1000.0;
  const int d = host.Settings().inputDelay;
  const uint32_t frames = pace[0].frames + pace[1].frames;
  const uint32_t waited = pace[0].waitedFrames + pace[1].waitedFrames;
  const uint32_t longest = std::max(pace[0].longestWaitMs, pace[1].longestWaitMs);
  std::printf(
      "%s input_delay_steps=%d input_delay_ms=%.1f host_sent_bytes_per_s=%.0f host_received_bytes_per_s=%.0f "
      "joiner_sent_bytes_per_s=%.0f joiner_received_bytes_per_s=%.0f round_trip_ms=%u seconds=%.1f "
      "ideal_seconds=%.1f frames=%u waited_frames=%u waited_share=%.4f longest_wait_ms=%u "
      "longest_wait_steps=%.1f relay_dropped=%llu\n",
      name, d, d * net::kStepSixteenthsMs / 16.0, (hostLink->BytesSent() - sent0[0]) / seconds,
      (hostLink->BytesReceived() - recv0[0]) / seconds, (joinLink->BytesSent() - sent0[1]) / seconds,
      (joinLink->BytesReceived() - recv0[1]) / seconds, join.RoundTripMs(), seconds,
      steps * net::kStepSixteenthsMs / 16.0 / 1000.0, frames, waited, frames ? double(waited) / frames : 0.0,
      longest, longest * 16.0 / net::kStepSixteenthsMs,
      static_cast<unsigned long long>(relay ? relay->Dropped() : 0));
  join.Leave();
  host.Leave();
}

}  // namespace

int main(int argc, char** argv) {
  // `zmx_net_bench lossy` runs the lossy case alone.
  const bool lossyOnly = argc > 1 && std::string(argv[1]) == "lossy";
  if (!lossyOnly) {
    Measure("loopback", 0, 0, 1200);
    Measure("delay_100ms", 0, 100, 1200);
  }
  Measure("loss_10pct_delay_100ms", 0.10, 100, 3600);
  return 0;
}
