// Round trips over generated events and replies: every value within the
// readers' ranges reads back equal after writing, except the forms that are
// lossy by design (raw texts holding separators, fixed-precision floats,
// empty theme names, refusal texts holding US, one empty capability word),
// which the generator leaves out.

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "protocol/codec/event.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/testing/node_records.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

// Draws random events and replies that the readers accept and that read back equal, apart from
// rounding. The choices come from random_, so a seed repeats the same sequence of kinds and sizes
// with a given library, but node and scene ids come from base::new_v7 and differ between runs.
class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  bool coin() { return random_() % 2 == 0; }
  // Gives 0 to n - 1, so n must not be 0.
  std::uint64_t below(std::uint64_t n) { return random_() % n; }
  float real(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random_); }

  // Escaped texts may hold anything, separators and backslashes included.
  std::string text() {
    // The wire's separators, the escape character and a two-byte letter are mixed in on purpose,
    // so that the escaping is exercised at the start, middle and end of a text.
    static const char* pieces[] = {"a", "\\", "\x1f", "\x1e", "\x1d", "\n", "\r", "=", ",", "é", " ", "%", "Z"};
    std::string out;
    // Zero to five pieces, so the empty text comes up as well.
    const std::size_t n = below(6);
    for (std::size_t i = 0; i < n; ++i) out += pieces[below(std::size(pieces))];
    return out;
  }
  // Raw texts hold no separators.
  std::string word() {
    static const char* pieces[] = {"a", "b", " ", "-", "é", "7"};
    std::string out;
    // At least one piece: some raw fields read an empty text as no value, which would not compare
    // equal.
    const std::size_t n = 1 + below(5);
    for (std::size_t i = 0; i < n; ++i) out += pieces[below(std::size(pieces))];
    return out;
  }
  domain::NodeId node() { return domain::NodeId::from_uuid(base::new_v7()); }
  domain::SceneId scene() { return domain::SceneId::from_uuid(base::new_v7()); }

  // Starts from a record with its optional parts filled in and drops parts at random, so that
  // present and absent fields meet in many combinations. Fields that depend on one another are
  // changed in the same step.
  NodeView node_view() {
    NodeView v = testing_records::full_frame(static_cast<unsigned>(below(1000)));
    v.handle = node();
    v.x = real(-1e6F, 1e6F);
    v.opacity = real(0, 1);
    v.rotation_degrees = real(-180, 180);
    v.text = text();
    v.name = text();
    if (coin()) v.parent.reset();
    if (coin()) v.fill.reset();
    if (coin()) {
      // The flag and the list change together, so a view without stroke support never holds
      // strokes.
      v.stroke_supported = false;
      v.strokes.clear();
    }
    if (coin()) v.corner_radius.reset();
    if (coin()) v.auto_layout.reset();
    if (coin()) v.text_block.reset();
    if (coin()) v.resolved_appearance.reset();
    // Relies on full_frame giving at least one text span.
    if (coin()) v.text_spans[0].color_style.reset();
    if (coin()) v.scroll_position = {};
    if (coin()) v.scroll_behaviour = domain::FrameScrollBehaviour{};
    // A group carries none of these three frame fields. This step must stay after the one that may
    // assign scroll_behaviour, or a group could end up with a behaviour again.
    if (coin()) {
      v.kind = "group";
      v.clips_content.reset();
      v.scroll.reset();
      v.scroll_behaviour.reset();
    }
    // These three fields sit in the record's tail, so putting them at their defaults lets some
    // records end early and be filled in by the reader.
    if (coin()) {
      v.layout_position = domain::LayoutPosition::Auto;
      v.mask = false;
      v.masked_by.reset();
    }
    return v;
  }

  Event event() {
    // The numbered cases cover 0 to 17, so 18 and 19 both fall to the default and Picked comes up
    // twice as often as another kind.
    switch (below(20)) {
      case 0:
        return Event{Event::ProjectIdentity{text(), text()}};
      case 1:
        return Event{Event::Appearance{{application::ThemeChoice::Value::Light}, coin()}};
      case 2:
        return Event{Event::PrototypeMode{below(100), below(100), coin()}};
      case 3: {
        // The main, its candidates, the current index and the overrides are filled in together or
        // not at all, since a component without a main may not carry the others.
        ComponentView c{below(50), std::nullopt, std::nullopt, {}, {}};
        if (coin()) {
          c.main = text();
          c.mains = {text(), text()};
          // An index into the two mains set just above, so it must stay 0 or 1.
          c.current = below(2);
          c.overrides = {{text(), domain::OverrideKey::Opacity}};
        }
        return Event{Event::Component{c}};
      }
      case 4:
        return Event{Event::ComponentRefused{text()}};
      case 5:
        // The active name comes from word(), which is never empty; an empty one would be written
        // as none and read back different.
        return Event{Event::ThemeLibrary{below(9), {text(), text()}, coin() ? std::optional(word()) : std::nullopt}};
      case 6:
        return Event{Event::StyleRefused{text()}};
      case 7:
        return Event{Event::StyleLibrary{{below(5), {domain::StyleKind::Text}, {}, {domain::StyleKind::Color,
            domain::StyleKind::Effect}, {{domain::StyleKind::Effect, text(), below(5), Applied::Yes}}}}};
      case 8: {
        Selection s;
        s.name = text();
        s.kind = word();
        // Starts at 1 because a selection that counts 0 is refused on reading.
        s.count = 1 + below(9);
        s.opacity = real(0, 1);
        s.visible = coin();
        return Event{Event::Selected{base::Shared<Selection>(s)}};
      }
      case 9:
        return Event{Event::Deselected{}};
      case 10:
        return Event{Event::SceneActivated{below(1000)}};
      case 11:
        return Event{Event::ToolChanged{Tool::Text}};
      case 12:
        return Event{Event::Layers{
            base::Shared(std::vector<Layer>{{coin(), coin(), coin() ? std::optional(coin()) : std::nullopt, text(),
                                             word(), static_cast<std::uint8_t>(below(256)), coin()}}),
            below(4), below(3)}};
      case 13: {
        Status s;
        // Gives -1 to 3. The cast comes before the subtraction because below() is unsigned and 0 -
        // 1 would wrap around.
        s.scene = static_cast<std::int32_t>(below(5)) - 1;
        s.scene_name = word();
        s.frames = below(100000);
        // Whole thousandths from 0 to 99.999, never negative, since the reader refuses negative
        // timings.
        s.cpu_ms = static_cast<double>(below(100000)) / 1000.0;
        if (coin()) s.editing_path = node();
        return Event{Event::StatusChanged{base::Shared<Status>(s)}};
      }
      case 14:
        return Event{Event::Scenes{{{word(), coin()}, {word(), coin()}}, -1}};
      case 15:
        return Event{Event::Node{base::Shared<NodeView>(node_view())}};
      case 16:
        return Event{Event::Nodes{{node_view(), node_view()}, below(3)}};
      case 17: {
        // A path node has no frame fields, so they are cleared whatever node_view() drew. The
        // subpaths and bounds keep their defaults; geometry is tested by hand elsewhere.
        PathView p;
        p.node = node_view();
        p.node.kind = "path";
        p.node.clips_content.reset();
        p.node.scroll.reset();
        p.node.scroll_behaviour.reset();
        return Event{Event::Path{base::Shared<PathView>(p)}};
      }
      default:
        return Event{Event::Picked{{node_view()}}};
    }
  }

  Reply reply() {
    switch (below(10)) {
      case 0:
        return Reply{Reply::State{{event(), event(), event()}}};
      case 1:
        return Reply{Reply::Batched{{node(), node()}}};
      case 2:
        return Reply::refused(word());
      case 3:
        // The added "x" keeps a present text from being empty.
        return Reply{Reply::Project{std::nullopt, below(9), coin() ? std::optional(text() + "x") : std::nullopt, {},
                                    coin(), coin(), text()}};
      case 4:
        return Reply{Reply::SceneInstances{{{scene(), node(), below(9), text()}}}};
      case 5:
        // The result of from_value is dereferenced unchecked, so the argument is kept at 1 to 9,
        // away from 0.
        return Reply{Reply::ProjectRoots{{{*RootId::from_value(1 + static_cast<std::uint32_t>(below(9))), text(),
                                           text()}}}};
      case 6:
        return Reply{Reply::Icons{10 + below(9), {word(), word()}}};
      case 7: {
        Reply::AgentPrompt p;
        p.number = 1 + below(9);
        p.prompt = text();
        p.second = text();
        if (coin()) p.selection = PromptSelection{scene(), {{node(), text()}}};
        if (coin()) p.skill = "s_1";
        return Reply{p};
      }
      case 8:
        return Reply{Reply::Diagnostics{coin(), {{scene(), node(), DiagnosticReason::ClippedAway}}}};
      default:
        return Reply{Reply::Ok{}};
    }
  }

 private:
  std::mt19937 random_;
};

// Writes, reads and compares 400 events and 200 replies. The trace shows the first 100 characters
// of the line, escaped, because the ids in a failing value cannot be had again from the seed.
TEST(EventReplyRoundTrip, GeneratedValuesReadBackEqual) {
  Generator generate(20261217);
  for (int i = 0; i < 400; ++i) {
    const Event event = generate.event();
    const std::string text = event.encode();
    SCOPED_TRACE(testing::PrintToString(text.substr(0, 100)));
    const auto read = Event::decode(text);
    ASSERT_TRUE(read);
    // Fixed precisions round once; the second trip is exact.
    if (std::holds_alternative<Event::Selected>(event.value) ||
        std::holds_alternative<Event::StatusChanged>(event.value)) {
      // The first reading may differ from the event by rounding, so the reading is compared with
      // its own second trip. Comparing optionals also fails the test if that second decode is
      // refused.
      EXPECT_EQ(Event::decode(read->encode()), read);
    } else {
      EXPECT_EQ(*read, event);
    }
  }
  for (int i = 0; i < 200; ++i) {
    const Reply reply = generate.reply();
    const std::string text = reply.encode();
    SCOPED_TRACE(testing::PrintToString(text.substr(0, 100)));
    const auto read = Reply::decode(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(Reply::decode(read->encode()), read);
    // A State reply may carry Selected or StatusChanged events, whose floats are rounded when
    // written, so it is held only to the second-trip check above.
    if (!std::holds_alternative<Reply::State>(reply.value)) {
      EXPECT_EQ(*read, reply);
    }
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::protocol
