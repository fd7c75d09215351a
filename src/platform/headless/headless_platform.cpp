/*
 * Delivers injected input to an event sink and keeps the instance markers in one set shared by the
 * process.
 */
#include "platform/headless/headless_platform.h"

namespace zmx {

namespace {
std::set<std::string>& Registry() {
  static std::set<std::string> names;
  return names;
}
}  // namespace

void HeadlessInput::Pump(IEventSink& sink) {
  while (!queue.empty()) {
    // The event is copied and removed before its handler runs, so a handler may push more; those
    // are delivered in this same pump.
    HeadlessEvent e = queue.front();
    queue.pop_front();
    switch (e.kind) {
      case HeadlessEvent::KeyDown: sink.KeyDown(e.key); break;
      case HeadlessEvent::KeyUp: sink.KeyUp(e.key); break;
      case HeadlessEvent::Activate:
        // Changed before the call, so a handler that asks HasFocus sees the new state.
        focus = true;
        sink.Activate();
        break;
      case HeadlessEvent::Deactivate:
        focus = false;
        sink.Deactivate();
        break;
      case HeadlessEvent::Close: sink.CloseRequested(); break;
      case HeadlessEvent::MouseMove: sink.MouseMove(e.x, e.y); break;
      case HeadlessEvent::MouseDown: sink.MouseDown(e.key, e.x, e.y); break;
    }
  }
}

bool HeadlessInstanceMarker::Exists(const std::string& name) { return Registry().count(name) != 0; }
// False when the name is already marked, since the set then inserts nothing.
bool HeadlessInstanceMarker::Add(const std::string& name) { return Registry().insert(name).second; }
bool HeadlessInstanceMarker::Remove(const std::string& name) { return Registry().erase(name) != 0; }
void HeadlessInstanceMarker::ClearAll() { Registry().clear(); }

}  // namespace zmx
