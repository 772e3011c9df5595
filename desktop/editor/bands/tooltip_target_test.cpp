#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/scene/text_payload.hpp"
#include "editor/bands/bands_host.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "ui/roles.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using renderer::window::Bands;
using renderer::window::BandsSource;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

// The panels of a 1200 × 800 window over one scene whose single layer has a
// name far too long for its row; laid out by the real text engine.
struct Panels {
  Panels() {
    domain::Scene scene =
        domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    domain::Node frame = renderer::scene_draw::new_node_owned_name(
        long_name, domain::NodeData{domain::Frame::with_size(10, 10)});
    (void)scene.insert(scene.root(), std::move(frame), kEnd);
    open = scene.id();
    document.add_scene(std::move(scene));
    BandsSource source;
    source.document = &document;
    source.open_scene = open;
    source.tool = "select";
    source.width = 1200;
    source.height = 800;
    bands.sync(source);
  }

  // The centre of a top-bar control, in window points.
  std::optional<ui::Rect> top_bar_box(std::string_view role) const {
    return bands.top_bar().bounds(ui::role_id(role));
  }

  const std::string long_name = std::string(40, 'W') + " layer with a name that cannot fit its row";
  domain::Document document = domain::Document::untitled();
  domain::SceneId open;
  Bands bands;
};

TEST(TooltipTarget, TopBarToolsNameTheirToolAndEdgesAreExcluded) {
  Panels p;
  const std::optional<ui::Rect> select = p.top_bar_box("top-bar/tool-select");
  ASSERT_TRUE(select.has_value());
  const auto centre = p.bands.tooltip_target(select->x + select->width / 2, select->y + select->height / 2);
  ASSERT_TRUE(centre.has_value());
  EXPECT_EQ(centre->role, "top-bar/tool-select");
  EXPECT_EQ(centre->text, "Move");
  EXPECT_EQ(centre->anchor.x, select->x);
  // The one search agrees with what the window showed so far.
  const auto before = p.bands.hovered_control(select->x + select->width / 2, select->y + select->height / 2);
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(before->text, centre->text);
  // On the right edge the pointer has left the control.
  const auto edge = p.bands.tooltip_target(select->x + select->width, select->y + select->height / 2);
  EXPECT_TRUE(!edge.has_value() || edge->role != "top-bar/tool-select");
}

TEST(TooltipTarget, ALeftPanelLabelShowingItsWholeTextHasNone) {
  Panels p;
  const auto& panel = p.bands.left_panel();
  // The layer row's label sizes itself to its text, so nothing is cut.
  std::optional<ui::Rect> label;
  for (const auto& entry : panel.scene.nodes()) {
    const auto* text = entry.node->data.get_if<domain::Text>();
    if (text == nullptr || text->content() != p.long_name) continue;
    label = panel.bounds_of(entry.node->id);
    if (label) break;
  }
  ASSERT_TRUE(label.has_value()) << "no layer label in the left panel";
  const float top = Bands::kTopBarHeight;
  EXPECT_FALSE(p.bands.tooltip_target(label->x + 1.0F, top + label->y + label->height / 2).has_value());
}

TEST(TooltipTarget, AnOpenFloatingBandAnswersAlone) {
  Panels p;
  const std::optional<ui::Rect> select = p.top_bar_box("top-bar/tool-select");
  ASSERT_TRUE(select.has_value());
  p.bands.open_floating({{"Hide", ui::Intent{ui::Intent::SetVisible{false}}}}, ui::Rect{600, 300, 10, 10});
  EXPECT_FALSE(p.bands.tooltip_target(select->x + select->width / 2, select->y + select->height / 2).has_value());
}

}  // namespace
}  // namespace FLORN_UNIT
