// Network play's cost: two machines (host and one joiner, one player
// each) in lockstep over ENet for a fixed number of steps paced at the
// game's step rate, once on loopback and once through a relay that delays
// every datagram by 100 ms each way. Prints, per case, the bytes each
// machine sent and received a second, the input delay chosen in the lobby
// (in steps and milliseconds) and the share of steps that had to wait.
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

void Measure(const char* name, int delayMs, uint32_t steps) {
  std::string error;
  auto hostLink = EnetTransport::Listen(0, 3, error);
  if (!hostLink) {
    std::printf("%s error=%s\n", name, error.c_str());
    return;
  }
  std::unique_ptr<test::LossyRelay> relay;
  uint16_t port = hostLink->Port();
  if (delayMs > 0) {
    relay = std::make_unique<test::LossyRelay>(port, 0.0, delayMs);
    port = relay->Port();
  }
  auto joinLink = EnetTransport::Connect({"127.0.0.1", port, false}, error);
  net::Session host = net::Session::Host(*hostLink, 1);
  net::Session join = net::Session::Join(*joinLink, 1);
  auto pollBoth = [&] {
    host.Poll(NowMs());
    join.Poll(NowMs());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  // A second in the lobby lets the round trip settle, as a lobby does.
  for (uint32_t end = NowMs() + 1500; int32_t(NowMs() - end) < 0 || !host.CanStart();) {
    if (join.GetPhase() == net::Phase::Lobby) join.SetReady(true);
    pollBoth();
  }
  host.Start(net::MatchSettings{}, 1);
  while (join.GetPhase() != net::Phase::Running) pollBoth();
  const uint64_t sent0[2] = {hostLink->BytesSent(), joinLink->BytesSent()};
  const uint64_t recv0[2] = {hostLink->BytesReceived(), joinLink->BytesReceived()};
  const uint32_t start = NowMs();
  uint32_t waits = 0;
  net::Session* machines[2] = {&host, &join};
  while (host.NextStep() < steps || join.NextStep() < steps) {
    for (net::Session* s : machines) {
      if (s->NextStep() >= steps) continue;
      if (uint64_t(NowMs() - start) * 16 < uint64_t(s->NextStep()) * net::kStepSixteenthsMs) continue;
      s->SubmitLocal({uint8_t(s->NextStep() % 64)});
      const auto in = s->TryStep();
      if (!in) {
        ++waits;
        continue;
      }
      if ((in->step + 1) % net::kChecksumEvery == 0) s->SubmitChecksum(in->step + 1, in->step);
    }
    pollBoth();
  }
  const double seconds = (NowMs() - start) / 1000.0;
  const int d = host.Settings().inputDelay;
  std::printf(
      "%s input_delay_steps=%d input_delay_ms=%.1f host_sent_bytes_per_s=%.0f host_received_bytes_per_s=%.0f "
      "joiner_sent_bytes_per_s=%.0f joiner_received_bytes_per_s=%.0f round_trip_ms=%u seconds=%.1f "
      "ideal_seconds=%.1f waits=%u\n",
      name, d, d * net::kStepSixteenthsMs / 16.0, (hostLink->BytesSent() - sent0[0]) / seconds,
      (hostLink->BytesReceived() - recv0[0]) / seconds, (joinLink->BytesSent() - sent0[1]) / seconds,
      (joinLink->BytesReceived() - recv0[1]) / seconds, join.RoundTripMs(), seconds,
      steps * net::kStepSixteenthsMs / 16.0 / 1000.0, waits);
  join.Leave();
  host.Leave();
}

}  // namespace

int main() {
  Measure("loopback", 0, 1200);
  Measure("delay_100ms", 100, 1200);
  return 0;
}
