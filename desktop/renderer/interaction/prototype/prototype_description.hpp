#pragma once
// Debug descriptions of prototype playback as the runtime keeps it: its
// version (session and revision), its state (stopped, or running with the
// screen, back stack, overlays, transition, scroll offsets and pointer) and
// the scroll offsets of scrolling frames, in the derived form. For logs and
// tests only.

#include "base/text/describe_record.hpp"
#include "protocol/codec/reply_description.hpp"
#include "renderer/interaction/prototype/prototype_runtime.hpp"
#include "renderer/interaction/scroll/scroll_offsets.hpp"

namespace florn::renderer::scroll {

// "ScrollOffsets { entries: [(NodeId(..), Vec2(0.0, 120.0))] }", by frame.
inline void describe(base::Description& out, const ScrollOffsets& offsets) {
  out.record("ScrollOffsets").field("entries");
  base::describe_value(out, offsets.entries());
  out.end();
}

}  // namespace florn::renderer::scroll

namespace florn::renderer::prototype {

// The session is a prototype session id, "PrototypeSessionId(0190…)".
inline void describe(base::Description& out, const PrototypeVersion& version) {
  out.record("PrototypeVersion").field("session").tuple("PrototypeSessionId").name(version.session.to_string());
  out.end().field("revision").unsigned_integer(version.revision).end();
}

FLORN_DESCRIBE_RECORD(PointerState, over, pressed)
FLORN_DESCRIBE_RECORD(RunningTransition, transition, from)
FLORN_DESCRIBE_EMPTY(PrototypeStopped, "Stopped")
FLORN_DESCRIBE_RECORD_AS(PrototypeRunning, "Running", current, back_stack, overlays, elapsed_ms, transition, scrolls,
                         pointer)
FLORN_DESCRIBE_RECORD(PrototypeSnapshot, version, state)

}  // namespace florn::renderer::prototype
