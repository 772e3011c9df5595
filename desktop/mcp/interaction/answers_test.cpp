// The prototype and recovery answers built from the editor's replies.

#include "mcp/interaction/answers.hpp"

#include <gtest/gtest.h>

#include "mcp/testing/json_text.hpp"

namespace florn::mcp::interaction {
namespace FLORN_UNIT {

using testing::text_of;

// Makes ids that differ only in their last byte. The nibble 7 in byte 6 and the top bits of byte 8
// are the version and variant marks of a version 7 UUID, so `uuid(2)` is written as
// 01000000-0000-7000-8000-000000000002.
base::Uuid uuid(std::uint8_t last) {
  base::Uuid id{};
  id.bytes[0] = 0x01;
  id.bytes[6] = 0x70;
  id.bytes[8] = 0x80;
  id.bytes[15] = last;
  return id;
}

TEST(InteractionAnswers, StoppedAndRunningPlayback) {
  protocol::PrototypeSnapshot stopped;
  stopped.session = uuid(1);
  // The largest 64-bit unsigned value. A JSON number read as a double would round it, so the
  // answer must carry every digit as text.
  stopped.revision = 18446744073709551615ULL;
  EXPECT_EQ(text_of(prototype_answer(stopped)),
            R"({"prototypeRevision":"18446744073709551615","prototypeSession":"01000000-0000-7000-8000-000000000001",)"
            R"("state":{"type":"stopped"}})");

  const auto scene = domain::SceneId::from_uuid(uuid(2));
  const auto frame = domain::NodeId::from_uuid(uuid(3));
  protocol::PrototypeRunning running;
  running.current.value = protocol::PrototypeScreen::Artboard{scene, frame};
  running.back_stack = {protocol::PrototypeScreen{protocol::PrototypeScreen::Scene{scene}}};
  running.overlays = {frame};
  // 0.1F widened to a double is 0.10000000149011612, the exact text expected below; infinity has
  // no JSON number and becomes null.
  running.scrolls = {{frame, {0.1F, std::numeric_limits<float>::infinity()}}};
  running.elapsed_ms = 500;
  // Only `pressed` is set, so the pointer object must still hold "over", as null.
  running.pressed = frame;
  running.transition = protocol::ActiveTransition{domain::Transition{300, domain::Easing::EaseInOut},
                                                  protocol::PrototypeScreen{protocol::PrototypeScreen::Scene{scene}}};
  // The snapshot is reused: its session stays `uuid(1)`, and filling `running` is what turns the
  // state from stopped to running.
  stopped.revision = 2;
  stopped.running = running;
  const std::string s = "01000000-0000-7000-8000-000000000002";
  const std::string f = "01000000-0000-7000-8000-000000000003";
  EXPECT_EQ(text_of(prototype_answer(stopped)),
            R"({"prototypeRevision":"2","prototypeSession":"01000000-0000-7000-8000-000000000001","state":{)"
            R"("backStack":[{"scene":")" + s + R"(","type":"scene"}],)"
            R"("current":{"node":")" + f + R"(","scene":")" + s + R"(","type":"artboard"},"elapsedMs":500,)"
            R"("overlays":[")" + f + R"("],"pointer":{"over":null,"pressed":")" + f + R"("},)"
            R"("scrolls":[{"node":")" + f + R"(","x":0.10000000149011612,"y":null}],)"
            R"("transition":{"duration":300,"easing":"ease in out","from":{"scene":")" + s + R"(","type":"scene"}},)"
            R"("type":"running"}})");
}

TEST(InteractionAnswers, RecoveryStates) {
  // Without a locator or a saved time, "path", "root" and "savedAtMillis" are all expected as null
  // rather than left out.
  protocol::RecoveryRow detached;
  detached.id = application::recovery::RecoveryId(uuid(4));
  detached.name = "Plan";
  detached.scenes = 2;
  detached.written_at_millis = 1700000000000;
  // The copy keeps the id, name, scene count and written time, so both rows share one recovery id
  // and must still come out as two states in this order.
  protocol::RecoveryRow saved = detached;
  saved.locator = protocol::PackageLocator{*protocol::RootId::from_value(3), "a/b.florn"};
  saved.saved_at_millis = 1600000000000;
  saved.stale = true;
  const std::vector<protocol::RecoveryRow> rows = {detached, saved};
  const std::string r = "01000000-0000-7000-8000-000000000004";
  EXPECT_EQ(text_of(recovery_answer(rows)),
            R"({"states":[{"name":"Plan","path":null,"recovery":")" + r +
                R"(","root":null,"savedAtMillis":null,"scenes":2,"stale":false,"writtenAtMillis":"1700000000000"},)"
                R"({"name":"Plan","path":"a/b.florn","recovery":")" + r +
                R"(","root":"3","savedAtMillis":"1600000000000","scenes":2,"stale":true,)"
                R"("writtenAtMillis":"1700000000000"}]})");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::interaction
