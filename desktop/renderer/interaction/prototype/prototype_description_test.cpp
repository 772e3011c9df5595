/*
 * Pins the exact debug text of a stopped and a running snapshot, so a renamed, added or reordered
 * field in the descriptions shows up as a failure here.
 */
#include "renderer/interaction/prototype/prototype_description.hpp"

#include <string>

#include <gtest/gtest.h>

namespace florn::renderer::prototype {
namespace FLORN_UNIT {

TEST(PrototypeDescription, ASnapshotShowsItsVersionAndState) {
  // The one byte given lands first and the rest are zero, which gives the ids 01000000-… and
  // 02000000-… in the expected text.
  const domain::SceneId scene = domain::SceneId::from_bytes({0x01});
  const domain::NodeId frame = domain::NodeId::from_bytes({0x02});
  PrototypeRunning running;
  running.current = PrototypeScreen{PrototypeScreen::Artboard{scene, frame}};
  running.scrolls.set(frame, 0, 120);
  running.pointer.over = frame;
  const PrototypeSnapshot stopped{PrototypeVersion{base::Uuid{}, 3}, PrototypeStopped{}};
  EXPECT_EQ(base::description_of(stopped),
            "PrototypeSnapshot { version: PrototypeVersion { session: "
            "PrototypeSessionId(00000000-0000-0000-0000-000000000000), revision: 3 }, state: Stopped }");
  // The cut at 130 drops the version part, which is exactly that long with a one-digit revision;
  // changing that text moves the cut.
  EXPECT_EQ(base::description_of(PrototypeSnapshot{PrototypeVersion{}, running}).substr(130),
            "state: Running { current: Artboard { scene: SceneId(01000000-0000-0000-0000-000000000000), frame: "
            "NodeId(02000000-0000-0000-0000-000000000000) }, back_stack: [], overlays: [], elapsed_ms: 0, "
            "transition: None, scrolls: ScrollOffsets { entries: [(NodeId(02000000-0000-0000-0000-000000000000), "
            "Vec2(0.0, 120.0))] }, pointer: PointerState { over: "
            "Some(NodeId(02000000-0000-0000-0000-000000000000)), pressed: None } } }");
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::prototype
