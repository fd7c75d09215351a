#pragma once
// An in-memory transport for session tests: endpoints on one hub, packets
// delivered in order at the receiver's next poll; a link can be cut, and
// unreliable packets can be lost, doubled or held back past the next one.
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "net/transport.h"

namespace zmx::test {

class FakeHub;

class FakeEndpoint final : public net::ITransport {
 public:
  FakeEndpoint(FakeHub& hub, net::PeerId id) : hub_(hub), id_(id) {}
  net::TransportEvent Poll() override {
    if (events_.empty()) return {};
    net::TransportEvent e = std::move(events_.front());
    events_.pop_front();
    if (e.kind == net::TransportEvent::Kind::Received) received_ += e.bytes.size();
    return e;
  }
  void Send(net::PeerId peer, const std::string& bytes) override;
  void SendUnreliable(net::PeerId peer, const std::string& bytes) override;
  void Flush() override {}
  void Disconnect(net::PeerId peer) override;
  uint32_t RoundTripMs(net::PeerId) const override { return roundTripMs; }
  std::string PeerAddress(net::PeerId peer) const override;
  uint64_t BytesSent() const override { return sent_; }
  uint64_t BytesReceived() const override { return received_; }

  net::PeerId Id() const { return id_; }
  void Deliver(net::TransportEvent e) { events_.push_back(std::move(e)); }
  uint32_t roundTripMs = 1;
  // Packets this endpoint sent, decoded by the test when it wants to look.
  std::vector<std::string> sentLog;

 private:
  FakeHub& hub_;
  net::PeerId id_;
  std::deque<net::TransportEvent> events_;
  uint64_t sent_ = 0, received_ = 0;
};

class FakeHub {
 public:
  // What becomes of the n-th unreliable packet (counted over the hub).
  enum class Fate { Deliver, Lose, Twice, Late };
  std::function<Fate(uint64_t n)> unreliableFate;
  // Links (from, to) on which every unreliable packet is lost.
  std::set<std::pair<net::PeerId, net::PeerId>> unreliableCut;
  uint64_t unreliableSent = 0, unreliableLost = 0;

  FakeEndpoint& Add() {
    endpoints_.push_back(std::make_unique<FakeEndpoint>(*this, net::PeerId(endpoints_.size() + 1)));
    return *endpoints_.back();
  }
  void Connect(FakeEndpoint& a, FakeEndpoint& b) {
    links_[{a.Id(), b.Id()}] = links_[{b.Id(), a.Id()}] = true;
    a.Deliver({net::TransportEvent::Kind::Connected, b.Id(), {}});
    b.Deliver({net::TransportEvent::Kind::Connected, a.Id(), {}});
  }
  // Cuts the link without telling either side (a machine gone silent).
  void Silence(FakeEndpoint& a, FakeEndpoint& b) { links_[{a.Id(), b.Id()}] = links_[{b.Id(), a.Id()}] = false; }
  void Cut(net::PeerId from, net::PeerId to) {
    if (!links_[{from, to}]) return;
    links_[{from, to}] = links_[{to, from}] = false;
    At(from).Deliver({net::TransportEvent::Kind::Disconnected, to, {}});
    At(to).Deliver({net::TransportEvent::Kind::Disconnected, from, {}});
  }
  void Carry(net::PeerId from, net::PeerId to, const std::string& bytes) {
    if (links_[{from, to}]) At(to).Deliver({net::TransportEvent::Kind::Received, from, bytes});
  }
  void CarryUnreliable(net::PeerId from, net::PeerId to, const std::string& bytes) {
    const Fate fate = unreliableCut.count({from, to})      ? Fate::Lose
                      : unreliableFate ? unreliableFate(unreliableSent)
                                       : Fate::Deliver;
    ++unreliableSent;
    auto& held = held_[{from, to}];
    if (fate == Fate::Lose) {
      ++unreliableLost;
      return;
    }
    if (fate == Fate::Late) {
      held.push_back(bytes);
      return;
    }
    Carry(from, to, bytes);
    if (fate == Fate::Twice) Carry(from, to, bytes);
    for (const std::string& late : held) Carry(from, to, late);
    held.clear();
  }
  FakeEndpoint& At(net::PeerId id) { return *endpoints_[id - 1]; }
  // The address each endpoint is seen from ("" by default: not told).
  std::map<net::PeerId, std::string> addressOf;

 private:
  std::map<std::pair<net::PeerId, net::PeerId>, std::vector<std::string>> held_;
  std::vector<std::unique_ptr<FakeEndpoint>> endpoints_;
  std::map<std::pair<net::PeerId, net::PeerId>, bool> links_;
};

inline void FakeEndpoint::Send(net::PeerId peer, const std::string& bytes) {
  sent_ += bytes.size();
  sentLog.push_back(bytes);
  hub_.Carry(id_, peer, bytes);
}
inline void FakeEndpoint::SendUnreliable(net::PeerId peer, const std::string& bytes) {
  sent_ += bytes.size();
  sentLog.push_back(bytes);
  hub_.CarryUnreliable(id_, peer, bytes);
}
inline void FakeEndpoint::Disconnect(net::PeerId peer) { hub_.Cut(id_, peer); }
inline std::string FakeEndpoint::PeerAddress(net::PeerId peer) const {
  const auto it = hub_.addressOf.find(peer);
  return it == hub_.addressOf.end() ? std::string() : it->second;
}

}  // namespace zmx::test
