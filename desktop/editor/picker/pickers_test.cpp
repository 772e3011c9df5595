// The pickers without a window: when the colour picker opens (a paint every
// selected node has, nothing holding the canvas), a screen sample taken on
// `RequestDispatcher` with a refusal closing the picker, a pipette with no
// sampler to start, and the sync that closes a picker whose selection moved
// on or a font picker the colour picker covers.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "editor/picker/colour_sample_delivery.hpp"
#include "editor/picker/pickers.hpp"
#include "editor/picker/testing/pickers_fixture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

namespace lt = domain::layout::testing;
namespace role = widgets::colour::role;
using protocol::Reply;

// Shorthand for the only solid paint built here; the image paint in `page` is written out in
// place.
domain::Paint solid(domain::Rgba colour) { return domain::Paint{domain::Paint::Solid{colour, true}}; }

// A sampler that cannot start.
class NoSampler final : public application::clipboard::ColourSampler {
 public:
  std::string debug_description() const override { return "none"; }
  // Drops the callback and reports failure, so no sample can arrive later through it.
  bool sample(Picked /*picked*/) const override { return false; }
};

// A page with a card of two fills (a colour and an image) and a plain frame.
domain::Document page(domain::NodeId& card, domain::NodeId& plain) {
  domain::Document document = domain::Document::untitled();
  domain::Scene scene = lt::empty_scene();
  domain::Frame frame = domain::Frame::with_size(100, 100);
  // Order matters to the tests: index 0 is the colour and index 1 the image, so a request for
  // index 2 is the first one past the end.
  frame.fill = {solid({1, 1, 1, 1}), domain::Paint{domain::Paint::Image{}}};
  card = lt::add(scene, scene.root(), lt::make_node(domain::NodeData{frame}, -300, -50));
  domain::Frame bare = domain::Frame::with_size(40, 40);
  // Leaves the frame with no paint at index 0, whatever `with_size` put there; the case with both
  // nodes selected depends on this.
  bare.fill.clear();
  plain = lt::add(scene, scene.root(), lt::make_node(domain::NodeData{bare}, -300, 100));
  document.add_scene(std::move(scene));
  return document;
}

// Every test starts with the card selected, since the constructor body runs once all members
// exist.
class PickersTest : public ::testing::Test {
 protected:
  PickersTest() { (void)session_.set_selection({card_}); }

  domain::NodeId card_;
  domain::NodeId plain_;
  // Members initialise in declaration order, and `page` writes both ids while this one is built.
  // The ids must therefore stay above it, and the references into it below.
  PickersFixture rig_{page(card_, plain_)};
  DocumentSession& session_ = rig_.session;
  PickerHost& host_ = rig_.host;
  Pickers& pickers_ = rig_.pickers;
};

TEST_F(PickersTest, TheColourPickerOpensOnlyForAPaintEverySelectedNodeHasWhileTheCanvasIsFree) {
  struct Case {
    const char* name;
    bool both_selected;
    ColourPickerRequest request;
    bool busy, busy_with_path;
    bool opens;
  };
  // A request starts with the paint index and the slot: -1 is the fill, 0 a stroke, -3 the
  // prototype background. With both nodes selected, {0, -1} is refused although the card has that
  // fill, because one node without it is enough.
  const Case cases[] = {
      {"the card's first fill", false, {0, -1, 100.0F}, false, false, true},
      {"the card's image fill", false, {1, -1, 100.0F}, false, false, true},
      {"a fill past the card's two", false, {2, -1, 100.0F}, false, false, false},
      {"a stroke the card lacks", false, {0, 0, 100.0F}, false, false, false},
      {"a fill the plain frame lacks", true, {0, -1, 100.0F}, false, false, false},
      {"a drag holds the canvas", false, {0, -1, 100.0F}, true, false, false},
      {"a path is being drawn", false, {0, -1, 100.0F}, false, true, false},
      {"the prototype background", false, {0, -3, 100.0F}, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.both_selected) {
      (void)session_.set_selection({card_, plain_});
    } else {
      (void)session_.set_selection({card_});
    }
    // Both flags are set on every pass, so a hold from one case cannot leak into the next.
    host_.busy = c.busy;
    host_.busy_with_path = c.busy_with_path;
    // The host's counter runs on across cases, so only its growth during this one call is
    // compared: one for an opening, none for a refusal.
    const int taken = host_.keyboard_taken;
    pickers_.open_colour_picker(c.request);
    ASSERT_EQ(pickers_.colour_picker().has_value(), c.opens);
    EXPECT_EQ(host_.keyboard_taken, taken + (c.opens ? 1 : 0)) << "the omnibar gives up the keyboard on opening";
    if (!c.opens) continue;
    const ColourPickerSession& session = *pickers_.colour_picker();
    // The session keeps the selection and context it was opened on, which is what lets a later
    // sync tell that they moved on.
    EXPECT_EQ(session.selected, session_.selection());
    EXPECT_EQ(session.context, session_.operation_context());
    EXPECT_EQ(session.prototype_background, c.request.slot == -3);
    // Beside the inspector, inside the 900 × 700 window.
    const base::Vec2 origin = session.picker.surface().origin;
    EXPECT_GE(origin.x, 0.0F);
    EXPECT_LE(origin.x + session.picker.surface().size.x, 900.0F);
    // Without this, a picker left from one case could still be open in the next and make a refused
    // request look as if it had opened.
    pickers_.close_colour_picker();
    EXPECT_FALSE(pickers_.colour_picker().has_value());
  }
}

TEST_F(PickersTest, AScreenSampleGoesOnTheControlRoadAndItsRefusalClosesThePicker) {
  struct Case {
    const char* name;
    std::optional<std::string> refusal;
    bool stays_open;
  };
  const Case cases[] = {
      {"answered", std::nullopt, true},
      {"refused", "stale project version", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pickers_.open_colour_picker({0, -1, 100.0F});
    ASSERT_TRUE(pickers_.colour_picker().has_value());
    host_.refuse_control = c.refusal;
    // Cleared after the opening, so whatever is recorded below comes from the sample alone.
    host_.controlled.clear();
    // The answer is delivered by hand and the second callable does nothing, so the test itself
    // calls `handle_colour_sampled` once the colour is in.
    auto answer = platform::deliver_sample(pickers_.colour_picker()->sample_slot, [] {});
    answer(domain::Rgba{0.0F, 0.0F, 1.0F, 1.0F});
    pickers_.handle_colour_sampled();
    EXPECT_FALSE(host_.controlled.empty()) << "the sampled colour is a command on the control road";
    EXPECT_EQ(pickers_.colour_picker().has_value(), c.stays_open);
    // Ends the answered case, whose picker is still open; in the refused case it is already gone.
    pickers_.close_colour_picker();
  }
}

TEST_F(PickersTest, APipetteWithNoSamplerToStartShowsThatTheSamplerIsUnavailable) {
  pickers_.set_colour_sampler(std::make_shared<NoSampler>());
  pickers_.open_colour_picker({0, -1, 100.0F});
  ASSERT_TRUE(pickers_.colour_picker().has_value());
  // Used only to aim the cursor. A picker step can take the session out and put it back, so the
  // checks after the click fetch the picker again.
  const widgets::colour::ColourPicker& picker = pickers_.colour_picker()->picker;
  const widgets::colour::RegionRect pipette = picker.region_rect(role::pipette);
  const base::Vec2 origin = picker.surface().origin;
  // The region is relative to the panel, so the panel's origin is added, and half the size puts
  // the cursor at the pipette's centre.
  host_.cursor = {origin.x + pipette.x + pipette.width / 2, origin.y + pipette.y + pipette.height / 2};
  EXPECT_TRUE(pickers_.colour_picker_pointer(1));
  EXPECT_TRUE(pickers_.colour_picker_pointer(2));
  // A sampler that fails to start leaves the picker open with an error, unlike a refused command,
  // which closes it.
  ASSERT_TRUE(pickers_.colour_picker().has_value());
  EXPECT_EQ(pickers_.colour_picker()->picker.error(), "ColourSamplerUnavailable");
  EXPECT_FALSE(pickers_.colour_picker()->sampling);
}

TEST_F(PickersTest, SyncClosesTheFontPickerUnderTheColourPickerAndAPickerWhoseSelectionMovedOn) {
  // Reads the context, scene and selection at each call, so a session is current when made; the
  // second one below is built for the plain frame.
  const auto font_session = [&] {
    return FontPickerSession{widgets::font::FontPicker::open(widgets::surface::Rect{{620, 100}, {28, 28}},
                                                             std::make_shared<widgets::font::FontCatalogue>(), "Inter",
                                                             {900, 700}, nullptr),
                             session_.operation_context(), session_.open_scene(), session_.selection(), 100.0F};
  };
  // Put in place directly, because `open_font_picker` needs a selection that takes a text family
  // and this page holds only frames.
  pickers_.put_font_picker(font_session());
  pickers_.sync_pickers();
  EXPECT_TRUE(pickers_.font_picker().has_value()) << "nothing moved on";

  pickers_.open_colour_picker({0, -1, 100.0F});
  ASSERT_TRUE(pickers_.colour_picker().has_value());
  // The selection is still the card, so being covered is the only reason left for the font picker
  // to close.
  pickers_.sync_pickers();
  EXPECT_FALSE(pickers_.font_picker().has_value()) << "the colour picker covers it";
  EXPECT_TRUE(pickers_.colour_picker().has_value());

  (void)session_.set_selection({plain_});
  pickers_.sync_pickers();
  EXPECT_FALSE(pickers_.colour_picker().has_value());
  // The colour picker is closed by now, so only the selection change that follows can close this
  // one.
  pickers_.put_font_picker(font_session());
  (void)session_.set_selection({card_});
  pickers_.sync_pickers();
  EXPECT_FALSE(pickers_.font_picker().has_value());
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
