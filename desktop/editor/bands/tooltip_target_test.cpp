/*
 * Checks which control gets a tooltip, first through whole `Bands` objects and then through
 * `search_tooltip` alone. The `Panels` tests lay out real panels, take a control's box from a
 * surface, shift it by that surface's origin and ask `tooltip_target` about a point in it, so they
 * cover the choice of surface and the move back to window points. The `Surface` tests build a
 * small scene with hand-set boxes and roles, so they cover what counts as cut, overflowing,
 * nameless, dropped or smallest. Both fixtures are built afresh for each test or table case,
 * because the cases change roles, boxes and visibility in place.
 */
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/node_setters.hpp"
#include "domain/scene/text_payload.hpp"
#include "editor/panels/agent_menus.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/bands/tooltip_search.hpp"
#include "renderer/passes/text/measure.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "ui/roles.hpp"
#include "ui/widgets/comments.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using renderer::window::AgentMenu;
using renderer::window::AgentMenuPlaces;
using renderer::window::BandIcons;
using renderer::window::Bands;
using renderer::window::BandsSource;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

// The panels of a 1200 × 800 window over one scene whose single layer has a
// name far too long for its row; laid out by the real text engine.
struct Panels {
  // The last step has to be the sync: until then `tooltip_target` returns nothing at its first
  // check, and the tests that expect no tooltip would pass without searching at all.
  Panels() {
    domain::Scene scene =
        domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    domain::Node frame = renderer::scene_draw::new_node_owned_name(
        long_name, domain::NodeData{domain::Frame::with_size(10, 10)});
    (void)scene.insert(scene.root(), std::move(frame), kEnd);
    // The id is read here because the next line moves the scene away.
    open = scene.id();
    document.add_scene(std::move(scene));
    BandsSource source;
    // The source only points at the document. `document` is declared before `bands`, so it is
    // destroyed after it and the pointer stays good for as long as the bands live.
    source.document = &document;
    source.open_scene = open;
    source.tool = "select";
    source.width = 1200;
    source.height = 800;
    bands.sync(source);
  }

  // The centre of a top-bar control, in window points.
  std::optional<ui::Rect> top_bar_box(std::string_view role) const {
    // The whole box comes back, and callers add half its width and height for the centre. It is in
    // the band's own coordinates, which serve as window points only because the bar's place is the
    // window's origin.
    return bands.top_bar().bounds(ui::role_id(role));
  }

  const std::string long_name = std::string(40, 'W') + " layer with a name that cannot fit its row";
  domain::Document document = domain::Document::untitled();
  domain::SceneId open;
  Bands bands;
};

// The tool's text is a single word because `button_tooltip` keeps just the first word for names
// that start with "top-bar/" and contain "/tool-".
TEST(TooltipTarget, TopBarToolsNameTheirToolAndEdgesAreExcluded) {
  Panels p;
  const std::optional<ui::Rect> select = p.top_bar_box("top-bar/tool-select");
  ASSERT_TRUE(select.has_value());
  const auto centre = p.bands.tooltip_target(select->x + select->width / 2, select->y + select->height / 2);
  ASSERT_TRUE(centre.has_value());
  EXPECT_EQ(centre->role, "top-bar/tool-select");
  EXPECT_EQ(centre->text, "Move");
  EXPECT_EQ(centre->anchor.x, select->x);
  // On the right edge the pointer has left the control.
  const auto edge = p.bands.tooltip_target(select->x + select->width, select->y + select->height / 2);
  // Two outcomes are accepted because another control may begin exactly at this x; only the tool
  // itself must not answer.
  EXPECT_TRUE(!edge.has_value() || edge->role != "top-bar/tool-select");
}

TEST(TooltipTarget, ALeftPanelLabelShowingItsWholeTextHasNone) {
  Panels p;
  const auto& panel = p.bands.left_panel();
  // The layer row's label sizes itself to its text, so nothing is cut.
  std::optional<ui::Rect> label;
  // The label is found by its content, so the test does not depend on the row's role path. A match
  // without a laid-out box leaves `label` empty and the loop goes on.
  for (const auto& entry : panel.scene.nodes()) {
    const auto* text = entry.node->data.get_if<domain::Text>();
    if (text == nullptr || text->content() != p.long_name) continue;
    label = panel.bounds_of(entry.node->id);
    if (label) break;
  }
  ASSERT_TRUE(label.has_value()) << "no layer label in the left panel";
  const float top = Bands::kTopBarHeight;
  // The left panel starts at x = 0 just under the top bar, so only y is shifted. A label gets a
  // tooltip if it is cut or if its resize mode is `Fixed` and it overflows. This one shows its
  // full name, so neither applies, however long the name is.
  EXPECT_FALSE(p.bands.tooltip_target(label->x + 1.0F, top + label->y + label->height / 2).has_value());
}

TEST(TooltipTarget, AnOpenFloatingBandAnswersAlone) {
  Panels p;
  const std::optional<ui::Rect> select = p.top_bar_box("top-bar/tool-select");
  ASSERT_TRUE(select.has_value());
  p.bands.open_floating({{"Hide", ui::Intent{ui::Intent::SetVisible{false}}}}, ui::Rect{600, 300, 10, 10});
  // The same point answers "Move" in the first test, so the empty result comes from the floating
  // band: a point outside its rectangle ends the search instead of falling through to the top bar.
  EXPECT_FALSE(p.bands.tooltip_target(select->x + select->width / 2, select->y + select->height / 2).has_value());
}

// Whether any point of `r` (a 4-point grid, edges included) gets a tooltip
// of a panel control lying under it.
bool shows_a_panel_beneath(const Bands& bands, const ui::Rect& r) {
  // Overlays take points on all four of their edges, so the loops run up to and including the far
  // side. That side is hit only when the size is a multiple of 4: a 168 × 104 menu gives 43
  // columns and 27 rows, 1161 lookups.
  for (float y = r.y; y <= r.y + r.height; y += 4.0F) {
    for (float x = r.x; x <= r.x + r.width; x += 4.0F) {
      const std::optional<ui::Target> found = bands.tooltip_target(x, y);
      if (!found) continue;
      // The prefix of the role tells the surfaces apart. A tooltip from the overlay itself has
      // another prefix and is allowed.
      if (found->role.starts_with("left-panel/") || found->role.starts_with("inspector/") ||
          found->role.starts_with("top-bar/")) {
        // This records the role and the point without ending the test. Returning at once keeps one
        // leak from being reported for each grid point it covers.
        ADD_FAILURE() << found->role << " at " << x << ", " << y;
        return true;
      }
    }
  }
  return false;
}

TEST(TooltipTarget, TheOpenProjectMenuAndTheCanvasMenusAnswerForWhatTheyCover) {
  Panels p;
  // Under the place the project menu opens, the panels have controls of
  // their own with tooltips.
  const std::string recent = "Quarterly revenue review for the northern region, second draft";
  p.bands.open_project_menu(ui::top_bar::ProjectMenuModel{{recent}, true, false});
  ASSERT_TRUE(p.bands.project_menu_rect().has_value());
  const ui::Rect menu = *p.bands.project_menu_rect();
  EXPECT_FALSE(shows_a_panel_beneath(p.bands, menu));
  // The recent project's name overflows its row: hovering it shows it whole.
  const std::optional<ui::Rect> row =
      p.bands.project_menu().surface.bounds_of(ui::role_id("project-menu/item/5/label"));
  // The row's box is in the menu's own coordinates, so the menu's origin is added for the lookup
  // below and again for the expected anchor.
  ASSERT_TRUE(row.has_value());
  const auto target = p.bands.tooltip_target(menu.x + row->x + 4.0F, menu.y + row->y + row->height / 2);
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->text, recent);
  EXPECT_EQ(target->anchor.x, menu.x + row->x);

  // The zoom menu, 168 × 104 above its control and here over the left
  // panel's scene list, hides the controls beneath it the same way.
  Panels zoomed;
  const BandIcons icons;
  AgentMenuPlaces places;
  places.width = 1200;
  places.height = 800;
  // `places` holds only a pointer, so `icons` must outlive the sync below.
  places.icons = &icons;
  // A control at y = 172 leaves 172 − 104 = 68 points above a menu of that height, less any gap
  // between the two.
  places.zoom_control = ui::Rect{200, 172, 40, 20};
  zoomed.bands.open_agent_menu(AgentMenu::Zoom);
  // The window size and the control's box reach the menus only through this call, so the rectangle
  // is read after it.
  zoomed.bands.sync_agent_menus(places);
  ASSERT_TRUE(zoomed.bands.agent_menus().zoom_rect().has_value());
  EXPECT_FALSE(shows_a_panel_beneath(zoomed.bands, *zoomed.bands.agent_menus().zoom_rect()));
}

// The open comment popover answers for the points it covers, over the
// inspector beneath it: its icon buttons by name, its cut title in full,
// anchored in window points; a point inside it on no control has none,
// and with the popover closed the inspector answers there again.
TEST(TooltipTarget, TheOpenCommentPopoverAnswersForItsButtonsAndItsCutTitle) {
  Panels p;
  const std::string subject = "The hero image crops the headline on narrow screens and hides the call to action";
  ui::Comments comments;
  ui::CommentsInputs in;
  ui::CommentThreadItem item;
  item.id.bytes[15] = 4;
  item.number = 4;
  item.subject = subject;
  in.threads = {item};
  // The open thread is named by id and has to match an item in `threads`, here the only one.
  in.open_thread = item.id;
  in.viewport_width = 1200;
  in.viewport_height = 800;
  renderer::layout::Shaper measure;
  renderer::window::BandIcons icons;
  comments.rebuild(in, measure, icons);
  // The popover's size is known only after the rebuild. With no height the grid check below would
  // shrink to a single row and prove little.
  ASSERT_GT(comments.popover_size.y, 0.0F);
  // Over the inspector's column, where the panel has controls of its own.
  const ui::Rect column = p.bands.inspector_rect();
  // The popover starts 40 points left of the inspector, so it lies over both the canvas and the
  // column.
  const ui::Rect place{column.x - 40.0F, 120.0F, comments.popover_size.x, comments.popover_size.y};
  bool open = true;
  // `tooltip_target` calls this function on each lookup, so changing `open` takes effect without
  // another sync. It captures locals by reference, and they are destroyed before `p`, which was
  // declared first.
  p.bands.set_comment_popover([&]() -> std::optional<renderer::window::CommentPopover> {
    if (!open) return std::nullopt;
    return renderer::window::CommentPopover{&comments, place};
  });
  ASSERT_FALSE(shows_a_panel_beneath(p.bands, place));

  const struct {
    std::string role;
    std::string text;
  } buttons[] = {{"comment/resolve", "Resolve"}, {"comment/close", "Close"}};
  for (const auto& [role, text] : buttons) {
    SCOPED_TRACE(role);
    const std::optional<ui::Rect> box = comments.thread.bounds_of(ui::role_id(role));
    ASSERT_TRUE(box.has_value());
    // The popover's origin is added here, taken off inside `tooltip_target` and added back to the
    // anchor, which is why the anchor checks add `place` too.
    const auto found = p.bands.tooltip_target(place.x + box->x + box->width / 2, place.y + box->y + box->height / 2);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->text, text);
    EXPECT_EQ(found->anchor.x, place.x + box->x);
    EXPECT_EQ(found->anchor.y, place.y + box->y);
  }
  const std::optional<ui::Rect> title = comments.thread.bounds_of(ui::role_id("comment/title"));
  ASSERT_TRUE(title.has_value());
  const auto cut = p.bands.tooltip_target(place.x + title->x + 4.0F, place.y + title->y + title->height / 2);
  ASSERT_TRUE(cut.has_value());
  // The expected text is the whole title, thread number included, not just the subject.
  EXPECT_EQ(cut->text, "#4 \u00b7 " + subject);

  // The popover closed, the same point lies on the inspector again.
  const std::optional<ui::Rect> close = comments.thread.bounds_of(ui::role_id("comment/close"));
  ASSERT_TRUE(close.has_value());
  open = false;
  const auto beneath = p.bands.tooltip_target(place.x + close->x + 12.0F, place.y + close->y + 12.0F);
  // What lies here depends on the inspector's layout, so no tooltip and any role outside the
  // popover both pass.
  EXPECT_TRUE(!beneath.has_value() || !beneath->role.starts_with("comment/"));
  // Dropping the function removes its references to locals before they go out of scope.
  p.bands.set_comment_popover({});
}

TEST(TooltipTarget, TheLeftPanelAnswersThroughTheSameSearch) {
  Panels p;
  const auto eye = p.bands.left_panel().bounds("left-panel/row/0/eye");
  ASSERT_TRUE(eye.has_value());
  const float top = Bands::kTopBarHeight;
  const auto target = p.bands.tooltip_target(eye->x + eye->width / 2, top + eye->y + eye->height / 2);
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->role, "left-panel/row/0/eye");
  EXPECT_EQ(target->text, "Visible");
  // The panel's box does not include the top bar's height, but the anchor must, since it is in
  // window points.
  EXPECT_EQ(target->anchor.y, top + eye->y);
}

// ------------------------------------------------------ one surface

// A surface whose nodes sit in boxes given by the test, under a root frame
// 400 × 400 at (0, 0); labels measured by the real text engine.
struct Surface {
  Surface() {
    root_box = ui::Rect{0, 0, 400, 400};
    domain::Node root = renderer::scene_draw::new_node_owned_name("root", domain::NodeData{domain::Frame::with_size(400, 400)});
    // The id is copied first because `root` is moved into `nodes`, and the scene, the box map and
    // the tests all need it later.
    root_id = root.id;
    domain::OrderedNodes nodes;
    (void)nodes.insert(root_id, std::move(root));
    scene.emplace(domain::SceneId::fresh(), "Surface", domain::SceneKind::TwoD,
                  domain::SceneCamera{domain::SceneCamera::Orthographic{}}, domain::PrototypeDevice{}, root_id,
                  std::move(nodes));
    // The root has no role entry, so it never yields a tooltip itself. Its box matters only to the
    // clipping check in `dropped`.
    boxes[root_id] = root_box;
  }

  domain::NodeId add(const domain::NodeId& parent, std::string name, domain::NodeData data, ui::Rect box) {
    domain::Node node = renderer::scene_draw::new_node_owned_name(std::move(name), std::move(data));
    const domain::NodeId id = node.id;
    // `EXPECT_TRUE` is used because a fatal assertion returns without a value and would not
    // compile in a function that returns an id.
    EXPECT_TRUE(scene->insert(parent, std::move(node), kEnd).has_value());
    // The search skips nodes without a box, so a node missing from this map could never be found.
    boxes[id] = box;
    return id;
  }
  domain::NodeId label(const domain::NodeId& parent, const std::string& shown, ui::Rect box, bool fixed) {
    domain::TextSpan span;
    span.text = shown;
    span.style.family = "Inter";
    span.style.size = 12;
    domain::Text text = domain::Text::styled(span);
    // Only a fixed label is measured for overflow. The width it is compared with is the one in
    // `boxes`, not `text.size`.
    if (fixed) text.resize = domain::TextResize::Fixed;
    text.size = base::Vec2{box.width, box.height};
    return add(parent, "label", domain::NodeData{std::move(text)}, box);
  }
  domain::NodeId button(const domain::NodeId& parent, std::string role, std::string text, ui::Rect box) {
    // The role path becomes the node's name, since `search_tooltip` reports that name as the
    // target's role and `button_tooltip` picks its first-word rule by it.
    const domain::NodeId id = add(parent, std::move(role), domain::NodeData{domain::Frame::with_size(box.width, box.height)}, box);
    roles.insert(id, ui::RoleEntry::named(std::move(text), ui::RoleKind::Button));
    return id;
  }

  // The point is already in surface coordinates. The place at (1000, 2000) affects only the
  // anchor, so a forgotten or doubled shift shows up clearly there.
  std::optional<ui::Target> at(float x, float y) const {
    const renderer::window::TooltipSurface surface{
        *scene, roles,
        [this](const domain::NodeId& id) {
          const auto found = boxes.find(id);
          return found == boxes.end() ? std::nullopt : std::optional<ui::Rect>(found->second);
        },
        ui::Rect{1000, 2000, 400, 400}};
    return renderer::window::search_tooltip(surface, x, y);
  }
  std::string text_at(float x, float y) const {
    const auto found = at(x, y);
    // A target may carry an empty text, so the marker keeps "no target" distinct from "a target
    // with nothing to say".
    return found ? found->text : std::string("<none>");
  }

  std::optional<domain::Scene> scene;
  domain::NodeId root_id;
  ui::Rect root_box;
  ui::Roles roles;
  std::map<domain::NodeId, ui::Rect> boxes;
};

// The font family and size must stay the same as in `Surface::label`, or the widths derived from
// this value would no longer sit just either side of the slack.
float natural_width(const std::string& shown) {
  domain::TextSpan span;
  span.text = shown;
  span.style.family = "Inter";
  span.style.size = 12;
  return renderer::text::measure::measured_size(domain::Text::styled(span)).first;
}

TEST(TooltipSearch, AFixedLabelOverflowingByMoreThanATenthShowsItsText) {
  const std::string shown = "Quarterly revenue summary";
  const float natural = natural_width(shown);
  // The cases subtract up to 0.2 from this width and probe 2 points inside the box, so it must be
  // comfortably larger than both.
  ASSERT_GT(natural, 20.0F);
  struct Case {
    const char* name;
    float width;
    bool fixed;
    std::string expected;
  };
  // The slack is 0.1: a box 0.05 too narrow still counts as fitting, one 0.2 too narrow overflows.
  // These labels have no role entry, so the tooltip falls back to the shown text.
  const std::vector<Case> cases = {
      {"0.05 too narrow", natural - 0.05F, true, "<none>"},
      {"0.2 too narrow", natural - 0.2F, true, shown},
      {"0.2 too narrow but sizing itself", natural - 0.2F, false, "<none>"},
      {"wide enough", natural + 10.0F, true, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s;
    s.label(s.root_id, shown, ui::Rect{10, 10, c.width, 16}, c.fixed);
    EXPECT_EQ(s.text_at(12, 12), c.expected);
  }
}

TEST(TooltipSearch, CutLabelsShowTheFullTextOfTheirEntry) {
  struct Case {
    const char* name;
    std::string shown;
    std::optional<std::string> description;
    std::optional<std::string> entry_text;
    std::string expected;
  };
  // A label counts as cut when its entry holds a text that differs from the shown one and the
  // shown one is empty or contains an ellipsis. "Quarterly" against "Quarterly revenue" differs
  // but has no ellipsis, so it gets none.
  const std::vector<Case> cases = {
      {"shortened, the description holds the whole", "Quarterly\u2026", "Quarterly revenue", std::nullopt,
       "Quarterly revenue"},
      {"shortened, the label entry holds the whole", "Quarterly\u2026", std::nullopt, "Quarterly revenue",
       "Quarterly revenue"},
      {"empty, the entry holds the text", "", std::nullopt, "Quarterly revenue", "Quarterly revenue"},
      {"showing all of its text", "Quarterly", std::nullopt, "Quarterly", "<none>"},
      {"differing without an ellipsis", "Quarterly", std::nullopt, "Quarterly revenue", "<none>"},
      {"no entry at all", "Quarterly\u2026", std::nullopt, std::nullopt, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s;
    // The label is not fixed, so overflow is never measured and only the cut rule can produce a
    // tooltip.
    const domain::NodeId id = s.label(s.root_id, c.shown, ui::Rect{10, 10, 200, 16}, false);
    if (c.description || c.entry_text) {
      // The fallback "label" equals the node's name, which `full_text` does not accept as a full
      // text, so in the first case only the description can supply the answer.
      ui::RoleEntry entry = ui::RoleEntry::named(c.entry_text.value_or("label"), ui::RoleKind::Text);
      entry.tooltip = c.description;
      s.roles.insert(id, std::move(entry));
    }
    EXPECT_EQ(s.text_at(12, 12), c.expected);
  }
}

TEST(TooltipSearch, ButtonsWithoutVisibleTextAreNamed) {
  struct Case {
    const char* name;
    std::string role;
    std::string text;
    std::optional<std::string> description;
    bool label_child = false;
    bool label_hidden = false;
    std::string expected;
  };
  // The unavailable suffix is stripped repeatedly, so two of them still leave "Hand tool". The
  // top-bar rule stops at the first blank, so "Pen  (P)" gives "Pen", and a label of blanks gives
  // an empty text that still counts as a target.
  const std::vector<Case> cases = {
      {"an icon button", "panel/close", "Close", std::nullopt, false, false, "Close"},
      {"a button showing its label", "panel/close", "Close", std::nullopt, true, false, "<none>"},
      {"a button whose label is hidden", "panel/close", "Close", std::nullopt, true, true, "Close"},
      {"a disabled icon button", "panel/close", "Close", "Disabled", false, false, "Disabled"},
      {"an unavailable control", "panel/hand", "Hand tool \u2014 unavailable \u2014 unavailable", std::nullopt,
       false, false, "Hand tool"},
      {"a top bar tool", "top-bar/tool-pen", "Pen  (P)", std::nullopt, false, false, "Pen"},
      {"a top bar tool without a word", "top-bar/tool-pen", "  ", std::nullopt, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s;
    const domain::NodeId id = s.button(s.root_id, c.role, c.text, ui::Rect{10, 10, 40, 20});
    if (c.description) s.roles.get_mut(id)->tooltip = c.description;
    if (c.label_child) {
      // The label also covers the probed point (20, 20), but it has no entry and sizes itself, so
      // it has no tooltip of its own. When hidden, it no longer counts as text shown by the
      // button.
      const domain::NodeId label = s.label(id, "Close", ui::Rect{12, 12, 30, 16}, false);
      if (c.label_hidden) {
        ASSERT_TRUE(domain::set_visible(*s.scene, label, false).has_value());
      }
    }
    EXPECT_EQ(s.text_at(20, 20), c.expected);
  }
}

TEST(TooltipSearch, TheSmallestBoxWinsTheFirstOnATieAndEdgesAreHalfOpen) {
  Surface s;
  // The row covers 200 × 28 = 5600 square points and the icon 20 × 20 = 400, so the icon wins
  // wherever both contain the point. The twins share one box, and a later box replaces the best
  // only if it is strictly smaller.
  const domain::NodeId row = s.button(s.root_id, "panel/row", "Row", ui::Rect{0, 0, 200, 28});
  const domain::NodeId icon = s.button(row, "panel/row/icon", "Icon", ui::Rect{170, 4, 20, 20});
  s.button(s.root_id, "panel/twin-a", "Twin A", ui::Rect{0, 100, 50, 20});
  s.button(s.root_id, "panel/twin-b", "Twin B", ui::Rect{0, 100, 50, 20});
  const auto inner = s.at(175, 10);
  ASSERT_TRUE(inner.has_value());
  EXPECT_EQ(inner->id, icon);
  // The anchor is moved by the surface's place.
  EXPECT_EQ(inner->anchor.x, 1170.0F);
  // The icon's top at 4 plus the surface's 2000.
  EXPECT_EQ(inner->anchor.y, 2004.0F);
  EXPECT_EQ(s.text_at(10, 10), "Row");
  EXPECT_EQ(s.text_at(10, 110), "Twin A");
  // Left and top edges belong to the box, right and bottom do not.
  EXPECT_EQ(s.text_at(170, 4), "Icon");
  // The icon ends at 170 + 20 = 190 across and 4 + 20 = 24 down. Both values already lie outside
  // it, so the row answers.
  EXPECT_EQ(s.text_at(190, 10), "Row");
  EXPECT_EQ(s.text_at(175, 24), "Row");
}

TEST(TooltipSearch, HiddenFocusedOpenExcludedAndClippedAwayControlsAreDropped) {
  struct Case {
    const char* name;
    std::function<void(Surface&, const domain::NodeId& holder, const domain::NodeId& button)> change;
  };
  const std::vector<Case> cases = {
      {"a hidden ancestor",
       [](Surface& s, const domain::NodeId& holder, const domain::NodeId&) {
         // The button itself stays visible; it is dropped because the walk up its parents meets
         // the hidden holder.
         ASSERT_TRUE(domain::set_visible(*s.scene, holder, false).has_value());
       }},
      {"an open menu button",
       [](Surface& s, const domain::NodeId&, const domain::NodeId& button) {
         s.roles.get_mut(button)->open = ui::Tri::On;
       }},
      {"a focused field around it",
       [](Surface& s, const domain::NodeId& holder, const domain::NodeId&) {
         ui::RoleEntry field = ui::RoleEntry::named("Field", ui::RoleKind::TextField);
         field.focused = true;
         // The holder had no entry before. As a focused field it silences the button inside it,
         // not just itself.
         s.roles.insert(holder, std::move(field));
       }},
      {"an entry that refuses tooltips",
       [](Surface& s, const domain::NodeId&, const domain::NodeId& button) {
         s.roles.get_mut(button)->no_tooltip = true;
       }},
      {"a clipping ancestor that misses the point",
       [](Surface& s, const domain::NodeId& holder, const domain::NodeId&) {
         ASSERT_TRUE(domain::set_clips_content(*s.scene, holder, true).has_value());
         // Clipping alone would change nothing, since the holder's first box contains the point.
         // Shrunk to 15 × 15 it misses (20, 20), while the button's own box still contains it.
         s.boxes[holder] = ui::Rect{0, 0, 15, 15};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s;
    const domain::NodeId holder =
        s.add(s.root_id, "panel/holder", domain::NodeData{domain::Frame::with_size(100, 100)}, ui::Rect{0, 0, 100, 100});
    // The holder has no role entry, so once the button is dropped nothing else can answer at this
    // point.
    const domain::NodeId button = s.button(holder, "panel/button", "Button", ui::Rect{10, 10, 40, 20});
    // This shows that the button answers before the change, so the empty result afterwards is due
    // to the change alone.
    ASSERT_EQ(s.text_at(20, 20), "Button");
    // A failed assertion inside `change` leaves only that lambda, so the check below still runs.
    c.change(s, holder, button);
    EXPECT_EQ(s.text_at(20, 20), "<none>");
  }
}

}  // namespace
}  // namespace FLORN_UNIT
