#include "ui/band/band.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/layout/resolve.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "ui/bands/inspector/sections.hpp"
#include "ui/testing/fixed_advance_measure.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui {
namespace FLORN_UNIT {

using inspector::SelectionKind;
using inspector::SelectionModel;

testing::SquareIcons& icons() {
  static testing::SquareIcons set{{"plus", "chevron-down", "chevron-right", "x", "eye", "eye-off", "frame", "type",
                                   "lock", "lock-open", "rotate-ccw", "unlink", "diamond", "group"}};
  return set;
}

domain::Paint solid(float r, float g, float b) {
  return domain::Paint{domain::Paint::Solid{domain::Rgba{r, g, b, 1.0F}}};
}

// A frame selection with three fills and two effects.
BandModel frame_model() {
  BandModel model;
  model.scene_names = {"Page 1"};
  SelectionModel selection = SelectionModel::of_kind(SelectionKind::Frame);
  selection.common.name = "Card";
  selection.common.fills = std::vector<domain::Paint>{solid(1, 0, 0), solid(0, 1, 0), solid(0, 0, 1)};
  selection.common.effects = std::vector<domain::Effect>{inspector::default_drop_shadow(),
                                                         inspector::default_drop_shadow()};
  model.selection = selection;
  return model;
}

Intent use(Intent intent) { return intent; }

std::string text_of(const Band& band, std::string_view role) {
  const domain::Node* node = band.scene.node(role_id(role));
  const auto* text = node == nullptr ? nullptr : node->data.get_if<domain::Text>();
  return text == nullptr ? "<none>" : text->content();
}

const domain::Rgba* fill_of(const Band& band, std::string_view role) {
  const domain::Node* node = band.scene.node(role_id(role));
  const auto* frame = node == nullptr ? nullptr : node->data.get_if<domain::Frame>();
  if (frame == nullptr || frame->fill.empty()) return nullptr;
  const auto* paint = std::get_if<domain::Paint::Solid>(&frame->fill.front().kind);
  return paint == nullptr ? nullptr : &paint->color;
}

// An inspector band built from a model, laid out in a 280 × 2000 viewport.
struct Inspector {
  explicit Inspector(BandModel start = frame_model(), std::pair<float, float> view = {280.0F, 2000.0F}) {
    band.text_editing = &session;
    band.viewport = view;
    model = std::move(start);
    EXPECT_TRUE(band.rebuild(model, icons()));
    band.layout(measure);
  }
  bool rebuild() {
    const bool changed = band.rebuild(model, icons());
    band.layout(measure);
    return changed;
  }
  [[nodiscard]] Rect box(std::string_view role) const { return band.bounds(role_id(role)).value(); }
  std::vector<Intent> click(std::string_view role) {
    const Rect r = box(role);
    band.pointer(PointerEvent::press(r.x + 1, r.y + 1));
    auto out = band.pointer(PointerEvent::release(r.x + 1, r.y + 1));
    band.layout(measure);
    return out;
  }
  std::vector<Intent> key(KeyEvent event) {
    auto out = band.key(event);
    band.layout(measure);
    return out;
  }
  std::vector<Intent> type(std::string_view text) {
    std::vector<Intent> out;
    for (char c : text) {
      auto step = key(KeyEvent::typed(std::string(1, c)));
      out.insert(out.end(), step.begin(), step.end());
    }
    return out;
  }

  Band band{BandKind::Inspector};
  TextSession session;
  testing::FixedAdvanceMeasure measure;
  BandModel model;
};

std::vector<Intent> gesture(Intent intent) { return {Intent::BeginGesture{}, std::move(intent), Intent::CommitGesture{}}; }

// ---------------------------------------------------------------------------
// Geometry and hit test on a hand-built floating band

struct Plain {
  Plain() {
    Builder builder(band.scene, band.roles, Palette::light());
    outer = Builder::placed_frame(band.scene, band.roles, band.scene.root(), "outer", 10, 20, 100, 100);
    a = Builder::placed_frame(band.scene, band.roles, outer, "outer/a", 5, 5, 40, 20);
    b = Builder::placed_frame(band.scene, band.roles, outer, "outer/b", 25, 5, 40, 20);
    band.controls.push_back({ControlAction{ControlAction::UseIntent{Intent::AddFill{1}}}, a, true});
    band.controls.push_back({ControlAction{ControlAction::UseIntent{Intent::AddStroke{1}}}, b, true});
    band.layout(measure);
  }
  Band band{BandKind::Floating};
  testing::FixedAdvanceMeasure measure;
  NodeId outer, a, b;
};

TEST(BandGeometry, BoundsAndHitTest) {
  EXPECT_EQ(role_id("inspector").to_string(), "98e45bcf-3d56-50b8-b249-1316ebca4384");
  Plain p;
  EXPECT_EQ(p.band.bounds(p.a), (Rect{15, 25, 40, 20}));
  struct Case {
    float x, y;
    std::optional<NodeId> hit;
  };
  const std::vector<Case> cases = {
      {15, 25, p.a},                // left and top edges are inside
      {34, 30, p.a},
      {40, 30, p.b},                // overlap: the later control wins
      {74.99F, 44.99F, p.b},        //
      {75, 30, std::nullopt},       // right edge
      {20, 45, std::nullopt},       // bottom edge
      {std::nanf(""), 30, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(p.band.control_at(c.x, c.y), c.hit) << c.x << "," << c.y;
  // A parent without a resolved entry leaves its children without bounds.
  p.band.resolved = domain::layout::Resolved{};
  EXPECT_EQ(p.band.bounds(p.a), std::nullopt);
}

TEST(BandGeometry, ViewportClampsScrollAndMovesTheColumn) {
  Band band(BandKind::Inspector);
  BandModel model;
  ASSERT_TRUE(band.rebuild(model, icons()));
  band.viewport = {280.0F, 300.0F};
  band.content_height = 500.0F;
  band.scroll = 400.0F;
  band.apply_viewport();
  EXPECT_EQ(band.scroll, 200.0F);
  testing::FixedAdvanceMeasure measure;
  // Content as tall as it was said to be, so that laying it out keeps the
  // scroll.
  Builder builder(band.scene, band.roles, Palette::light());
  (void)builder.frame(role_id("inspector"), "inspector/filler", domain::LayoutDirection::Vertical, 280.0F, 600.0F, 0.0F);
  band.needs_layout = true;
  band.layout(measure);
  EXPECT_EQ(band.bounds(role_id("inspector"))->y, -200.0F + 0.0F * band.content_height);
  // An unchanged band does not resolve again.
  const auto before = band.resolved;
  move_node(band.scene, role_id("inspector/document"), 0, 999);
  band.layout(measure);
  EXPECT_EQ(band.resolved, before);
}

// A column scrolled to its end that is rebuilt shorter (another selection,
// or none) shows its own end, not the empty space past it.
TEST(BandGeometry, AColumnRebuiltShorterIsScrolledBackWithinIt) {
  struct Case {
    const char* name;
    BandModel next;
  };
  BandModel one_fill = frame_model();
  one_fill.selection->common.fills = std::vector<domain::Paint>{solid(1, 0, 0)};
  one_fill.selection->common.effects.reset();
  const Case cases[] = {
      {"nothing selected: the document section", BandModel{}},
      {"a frame with fewer rows", one_fill},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Inspector in(frame_model(), {280.0F, 300.0F});
    in.band.pointer(PointerEvent::scroll(1e9F, 10.0F, 10.0F));
    in.band.layout(in.measure);
    const float long_end = in.band.scroll;
    ASSERT_GT(long_end, 0.0F);
    in.model = c.next;
    ASSERT_TRUE(in.rebuild());
    const float end = std::max(in.band.content_height - 300.0F, 0.0F);
    ASSERT_LT(end, long_end);
    EXPECT_EQ(in.band.scroll, end);
    EXPECT_EQ(in.box("inspector").y, -end) << "the column is drawn where it is scrolled to";
  }
}

TEST(BandGeometry, InspectorControlScrolledAboveTheClipIsNotHit) {
  Inspector in(frame_model(), {280.0F, 300.0F});
  const Rect name = in.box("inspector/name");
  EXPECT_EQ(in.band.control_at(name.x + 1, name.y + 1), role_id("inspector/name"));
  in.band.pointer(PointerEvent::scroll(200.0F, 10.0F, 10.0F));
  EXPECT_EQ(in.band.scroll, 200.0F);
  in.band.layout(in.measure);
  const Rect moved = in.box("inspector/name");
  ASSERT_LT(moved.y + moved.height, 0.0F);
  // Outside the viewport by its own rectangle: the clip rejects it.
  EXPECT_EQ(in.band.control_at(moved.x + 1, moved.y + 1), std::nullopt);
  // Scrolling never passes the content's end.
  in.band.pointer(PointerEvent::scroll(1e9F, 10.0F, 10.0F));
  EXPECT_EQ(in.band.scroll, in.band.content_height - 300.0F);
  in.band.pointer(PointerEvent::scroll(-1e9F, 10.0F, 10.0F));
  EXPECT_EQ(in.band.scroll, 0.0F);
}

// A wheel that finds the column already at the end it turns towards moves
// nothing: the band is not laid out again, so its scene (whose stamp keys
// the list the window draws) stays as it was.
TEST(BandGeometry, AWheelPastEitherEndLeavesTheColumnLaidOutAsItWas) {
  Inspector in(frame_model(), {280.0F, 300.0F});
  in.band.layout(in.measure);
  const float end = in.band.content_height - 300.0F;
  ASSERT_GT(end, 28.0F);
  struct Case {
    const char* name;
    float from;
    float delta;
  };
  const Case cases[] = {{"up at the top", 0.0F, -28.0F}, {"down at the end", end, 28.0F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    in.band.pointer(PointerEvent::scroll(c.from - in.band.scroll, 10.0F, 10.0F));
    in.band.layout(in.measure);
    ASSERT_EQ(in.band.scroll, c.from);
    const std::uint64_t stamp = in.band.scene.nodes().stamp();
    (void)in.band.pointer(PointerEvent::scroll(c.delta, 10.0F, 10.0F));
    EXPECT_FALSE(in.band.needs_layout);
    in.band.layout(in.measure);
    EXPECT_EQ(in.band.scroll, c.from);
    EXPECT_EQ(in.band.scene.nodes().stamp(), stamp);
  }
  // One notch inside the travel still scrolls.
  (void)in.band.pointer(PointerEvent::scroll(-28.0F, 10.0F, 10.0F));
  EXPECT_EQ(in.band.scroll, end - 28.0F);
  EXPECT_TRUE(in.band.needs_layout);
}

// ---------------------------------------------------------------------------
// Document section and the common rebuild

TEST(BandRebuild, DocumentSectionAndForcedRebuild) {
  Band band(BandKind::Inspector);
  BandModel model;
  model.scene_names = {"Home", "About"};
  model.active_scene = 1;
  ASSERT_TRUE(band.rebuild(model, icons()));
  EXPECT_EQ(text_of(band, "inspector/document/header"), "Document");
  EXPECT_FALSE(band.rebuild(model, icons()));
  band.needs_rebuild = true;
  EXPECT_TRUE(band.rebuild(model, icons()));
  EXPECT_FALSE(band.needs_rebuild);
  for (const std::uint64_t index : {2U, 7U}) {
    model.active_scene = index;
    ASSERT_TRUE(band.rebuild(model, icons()));
    const auto roles = band.scene.subtree(role_id("inspector/document/scene"));
    bool dash = false;
    for (const NodeId& id : roles) {
      const auto* text = band.scene.node(id)->data.get_if<domain::Text>();
      dash = dash || (text != nullptr && text->content() == "\u2014");
    }
    EXPECT_TRUE(dash) << index;
  }
}

TEST(BandRebuild, DisclosureTogglesAndMenuFocus) {
  Inspector in;
  const NodeId fill = role_id("inspector/fill/disclosure");
  EXPECT_TRUE(in.click("inspector/fill/disclosure").front() == use(Intent::ToggleDisclosure{fill}));
  EXPECT_EQ(in.band.disclosures.at(fill), false);
  EXPECT_TRUE(in.band.needs_rebuild);
  in.rebuild();
  in.click("inspector/fill/disclosure");
  EXPECT_EQ(in.band.disclosures.at(fill), true);

  // An all-inert menu has nothing to focus.
  Band menu(BandKind::Floating);
  TextSession session;
  menu.text_editing = &session;
  menu.menu_items = std::vector<MenuItem>{{"Cut", Intent::Unavailable{}}, {"Copy", Intent::Unavailable{}}};
  ASSERT_TRUE(menu.rebuild(BandModel{}, icons()));
  EXPECT_TRUE(menu.focus_order.empty());
  menu.key(KeyEvent::named(KeyName::Tab));
  EXPECT_EQ(menu.focused, std::nullopt);
}

TEST(BandRebuild, TopBarKeepsItsSceneNameAndSkipsEqualModels) {
  Band band(BandKind::TopBar);
  BandModel model;
  model.top_bar.project_name = "Poster";
  band.scroll_offsets[role_id("top-bar/identity-fit-width")] = 99.0F;
  ASSERT_TRUE(band.rebuild(model, icons()));
  EXPECT_EQ(band.scene.name(), "Native top bar");
  EXPECT_FALSE(band.scroll_offsets.contains(role_id("top-bar/identity-fit-width")));
  EXPECT_NE(std::ranges::find(band.focus_order, role_id("top-bar/breadcrumb")), band.focus_order.end());
  EXPECT_FALSE(band.rebuild(model, icons()));
  model.top_bar.tool = 4;
  EXPECT_TRUE(band.rebuild(model, icons()));
}

// ---------------------------------------------------------------------------
// Inspector rebuild

TEST(BandInspector, EqualModelChangesNothing) {
  Inspector in;
  const auto stamp = in.band.scene.stamp();
  EXPECT_FALSE(in.rebuild());
  EXPECT_EQ(in.band.scene.stamp(), stamp);
}

TEST(BandInspector, FillChangeRebuildsOnlyFill) {
  Inspector in;
  const NodeId name_field = role_id("inspector/name");
  ASSERT_TRUE(in.band.visuals.contains(name_field));
  const Visual name_look = in.band.visuals.at(name_field);
  const auto name_children = in.band.scene.subtree(name_field);
  std::map<std::string, std::uint64_t> prints;
  for (const SectionRecord& r : in.band.sections) prints[r.key] = r.fingerprint;

  (*in.model.selection->common.fills)[0] = solid(0.5F, 0.5F, 0.5F);
  EXPECT_TRUE(in.rebuild());
  for (const SectionRecord& r : in.band.sections) {
    EXPECT_EQ(r.fingerprint != prints[r.key], r.key == "fill") << r.key;
  }
  EXPECT_EQ(in.band.scene.subtree(name_field), name_children);
  EXPECT_EQ(in.band.visuals.at(name_field), name_look);

  // Collapsing a section rebuilds that section only.
  for (const SectionRecord& r : in.band.sections) prints[r.key] = r.fingerprint;
  in.click("inspector/effects/disclosure");
  EXPECT_TRUE(in.rebuild());
  std::vector<std::string> rebuilt;
  for (const SectionRecord& r : in.band.sections) {
    if (r.fingerprint != prints[r.key]) rebuilt.push_back(r.key);
  }
  EXPECT_EQ(rebuilt, std::vector<std::string>{"effects"});
}

// What a rebuilt band shows and answers with, against a band built from
// scratch for the same model: the captured looks, the role entries, the
// layout, the controls in their order and every node.
void expect_same_as_fresh(const Band& band, const BandModel& model) {
  const Inspector fresh(model.clone());
  // A field that became a caption keeps the look captured while it was a
  // control, which nothing applies: its entry is neither disabled nor
  // focusable.
  for (const auto& [id, look] : fresh.band.visuals) {
    const auto kept = band.visuals.find(id);
    ASSERT_NE(kept, band.visuals.end()) << fresh.band.scene.node(id)->name;
    EXPECT_TRUE(kept->second == look) << fresh.band.scene.node(id)->name;
  }
  for (const auto& [id, look] : band.visuals) {
    if (fresh.band.visuals.contains(id)) continue;
    const RoleEntry* entry = band.roles.get(id);
    EXPECT_TRUE(entry == nullptr || !entry->disabled);
    EXPECT_EQ(std::ranges::find(band.focus_order, id), band.focus_order.end());
  }
  EXPECT_EQ(band.roles.entries(), fresh.band.roles.entries());
  EXPECT_EQ(band.resolved, fresh.band.resolved);
  ASSERT_EQ(band.controls.size(), fresh.band.controls.size());
  for (std::size_t i = 0; i < band.controls.size(); ++i) {
    const Control& shown = band.controls[i];
    const Control& expected = fresh.band.controls[i];
    EXPECT_EQ(shown.node, expected.node) << i;
    EXPECT_TRUE(shown.action == expected.action) << i;
    EXPECT_EQ(shown.focusable, expected.focusable) << i;
  }
  EXPECT_EQ(band.focus_order, fresh.band.focus_order);
  EXPECT_EQ(band.scene.nodes().size(), fresh.band.scene.nodes().size());
  for (const auto& [id, entry] : fresh.band.roles.entries()) {
    const domain::Node* shown = band.scene.node(id);
    const domain::Node* expected = fresh.band.scene.node(id);
    if (expected == nullptr) continue;
    ASSERT_NE(shown, nullptr) << entry.name;
    EXPECT_TRUE(*shown == *expected) << entry.name;
  }
}

// Each change reaches one or more rows of the "Position" section (the
// align buttons, X and Y, W and H, the rotation) or the section's other
// parts; the rows it does not reach are kept as they were built.
const std::vector<std::pair<std::string_view, void (*)(BandModel&)>>& model_changes() {
  static const std::vector<std::pair<std::string_view, void (*)(BandModel&)>> changes = {
      {"moved", [](BandModel& m) { m.selection->common.x = 24.0F; }},
      // A value too wide to sit beside its caption: the field grows to two
      // lines over a section that was fitted before.
      {"moved far", [](BandModel& m) { m.selection->common.x = 1e15F; }},
      {"refilled", [](BandModel& m) { (*m.selection->common.fills)[0] = solid(0.5F, 0.5F, 0.5F); }},
      {"renamed and moved",
       [](BandModel& m) {
         m.selection->common.name = "A card with a much longer name";
         m.selection->common.y = -8.0F;
       }},
      {"a fill taken away", [](BandModel& m) { m.selection->common.fills->pop_back(); }},
      {"widened", [](BandModel& m) { m.selection->common.width = 321.0F; }},
      {"turned", [](BandModel& m) { m.selection->common.rotation = 45.0F; }},
      {"two selected", [](BandModel& m) { m.selection->common.count = 2; }},
      {"alignment blocked", [](BandModel& m) { m.selection->common.align_blocked = true; }},
      {"moved and alignment blocked",
       [](BandModel& m) {
         m.selection->common.x = -3.0F;
         m.selection->common.align_blocked = true;
       }},
      {"proportional", [](BandModel& m) { m.selection->common.editor_flag = true; }},
      {"x mixed", [](BandModel& m) { m.selection->mixed.emplace_back("position/x"); }},
      {"rotation mixed", [](BandModel& m) { m.selection->mixed.emplace_back("position/rotation"); }},
      {"height left out", [](BandModel& m) { m.selection->omitted.emplace_back("size/height"); }},
      // The width field becomes a plain caption: the row has other nodes.
      {"width hugs",
       [](BandModel& m) {
         if (m.selection->common.sizing.width) m.selection->common.sizing.width->mode = 2;
       }},
      {"no stored size", [](BandModel& m) { m.selection->common.stored_size.reset(); }},
      {"dark", [](BandModel& m) { m.dark = true; }},
  };
  return changes;
}

// The frame selection alone and as one of three, where the align and
// distribute buttons are enabled.
std::vector<std::pair<std::string_view, BandModel>> change_bases() {
  std::vector<std::pair<std::string_view, BandModel>> bases;
  bases.emplace_back("one frame", frame_model());
  BandModel three = frame_model();
  three.selection->common.count = 3;
  bases.emplace_back("three frames", std::move(three));
  return bases;
}

// A band that rebuilt only the sections and rows a change reached holds what
// a band built from scratch for the changed model holds: the same looks
// captured for its controls (the kept sections' disabled alignment buttons
// included), the same role entries, controls and nodes, and the same layout,
// fitted captions included.
TEST(BandInspector, RebuildingChangedSectionsMatchesAFreshBuild) {
  for (const auto& [base_name, base] : change_bases()) {
    for (const auto& [name, change] : model_changes()) {
      SCOPED_TRACE(std::string(base_name) + ", " + std::string(name));
      Inspector in(base.clone());
      change(in.model);
      ASSERT_TRUE(in.rebuild());
      expect_same_as_fresh(in.band, in.model);
    }
  }
}

// The same changes one after another on one band, each with a move and each
// undone before the next: a row kept from a build before the last one (with
// its controls and entries) still shows what the row shows now.
TEST(BandInspector, ChangesOneAfterAnotherMatchAFreshBuildEachTime) {
  for (const auto& [base_name, base] : change_bases()) {
    Inspector in(base.clone());
    for (const auto& [name, change] : model_changes()) {
      SCOPED_TRACE(std::string(base_name) + ", " + std::string(name));
      const BandModel before = in.model.clone();
      change(in.model);
      in.model.selection->common.x += 1.0F;
      ASSERT_TRUE(in.rebuild());
      expect_same_as_fresh(in.band, in.model);
      in.model = before.clone();
      ASSERT_TRUE(in.rebuild());
      expect_same_as_fresh(in.band, in.model);
    }
  }
}

// The live look of a band's controls after a hover, a focus, a rebuild that
// reached one section and the state going away again: the role entries' flags
// and every role node's paint, opacity and visibility are those of a band
// built from scratch for the same model and brought into the same state, for
// controls in the rebuilt section and in the kept ones alike.
TEST(BandInspector, LiveLooksAfterARebuildMatchAFreshBandInTheSameState) {
  const auto expect_same_looks = [](const Band& band, const Band& fresh) {
    // A focus ring put up before stays, hidden, where a fresh band has none.
    for (const auto& [id, entry] : band.roles.entries()) {
      if (fresh.roles.get(id) != nullptr) continue;
      const domain::Node* extra = band.scene.node(id);
      EXPECT_TRUE(extra == nullptr || !extra->visible) << entry.name;
    }
    for (const auto& [id, entry] : fresh.roles.entries()) {
      const RoleEntry* kept = band.roles.get(id);
      ASSERT_NE(kept, nullptr) << entry.name;
      EXPECT_TRUE(*kept == entry) << entry.name;
      const domain::Node* shown = band.scene.node(id);
      const domain::Node* expected = fresh.scene.node(id);
      if (expected == nullptr) continue;
      ASSERT_NE(shown, nullptr) << entry.name;
      EXPECT_TRUE(shown->data == expected->data) << entry.name;
      EXPECT_EQ(shown->opacity, expected->opacity) << entry.name;
      EXPECT_EQ(shown->visible, expected->visible) << entry.name;
    }
  };
  struct Case {
    std::string_view name;
    std::string_view hover;
    std::string_view focus;
  };
  // The fill change rebuilds the fill section only: the position field and
  // the effects button stay as they were built.
  const std::vector<Case> cases = {
      {"hovered kept field", "inspector/position/x", ""},
      {"hovered rebuilt button", "inspector/fill/add", ""},
      {"focused kept button", "", "inspector/effects/add"},
      {"focused rebuilt button", "", "inspector/fill/add"},
      {"hovered kept, focused rebuilt", "inspector/effects/add", "inspector/fill/add"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Inspector in;
    if (!c.hover.empty()) {
      const Rect r = in.box(c.hover);
      in.band.pointer(PointerEvent::move(r.x + 1, r.y + 1));
      ASSERT_EQ(in.band.hovered, role_id(c.hover));
    }
    if (!c.focus.empty()) {
      in.band.focused = role_id(c.focus);
      in.band.apply_visual_states();
    }
    in.band.layout(in.measure);
    (*in.model.selection->common.fills)[0] = solid(0.5F, 0.5F, 0.5F);
    ASSERT_TRUE(in.rebuild());

    Inspector fresh(in.model.clone());
    fresh.band.hovered = in.band.hovered;
    fresh.band.focused = in.band.focused;
    fresh.band.apply_visual_states();
    fresh.band.layout(fresh.measure);
    expect_same_looks(in.band, fresh.band);

    // The pointer leaves and the focus goes: every control rests again.
    in.band.pointer(PointerEvent::move(-10.0F, -10.0F));
    in.band.focused.reset();
    in.band.apply_visual_states();
    in.band.layout(in.measure);
    const Inspector resting(in.model.clone());
    expect_same_looks(in.band, resting.band);
  }
}

// A move changes one value of the transform section: the section's other
// nodes stay as they are stored, and the layout updated for the one value is
// the layout of the whole scene resolved afresh. Laying out again with
// nothing changed writes nothing.
TEST(BandInspector, AMovedSelectionWritesOnlyTheChangedValue) {
  Inspector in;
  const Band& band = in.band;
  const domain::Node* y_value = band.scene.node(role_id("inspector/position/y/value"));
  const domain::Node* x_field = band.scene.node(role_id("inspector/position/x"));
  ASSERT_NE(y_value, nullptr);
  ASSERT_NE(x_field, nullptr);
  const std::string x_before = text_of(band, "inspector/position/x/value");

  in.model.selection->common.x = 1234.0F;
  ASSERT_TRUE(in.rebuild());
  EXPECT_NE(text_of(band, "inspector/position/x/value"), x_before);
  EXPECT_EQ(band.scene.node(role_id("inspector/position/y/value")), y_value);
  EXPECT_EQ(band.scene.node(role_id("inspector/position/x")), x_field);
  EXPECT_EQ(band.resolved, domain::layout::resolve(band.scene, in.measure));

  const auto stamp = band.scene.stamp();
  in.band.needs_layout = true;
  in.band.layout(in.measure);
  EXPECT_EQ(band.scene.stamp(), stamp);
}

TEST(BandInspector, DarkFlagRebuildsAllAndRecoloursTheGround) {
  Inspector in;
  EXPECT_EQ(*fill_of(in.band, "inspector"), (Rgb{250, 250, 250}.rgba()));
  std::map<std::string, std::uint64_t> prints;
  for (const SectionRecord& r : in.band.sections) prints[r.key] = r.fingerprint;
  in.model.dark = true;
  EXPECT_TRUE(in.rebuild());
  EXPECT_EQ(*fill_of(in.band, "inspector"), (Rgb{23, 23, 23}.rgba()));
  for (const SectionRecord& r : in.band.sections) EXPECT_NE(r.fingerprint, prints[r.key]) << r.key;
}

TEST(BandInspector, SectionOrderPrototypeModeAndLostSections) {
  BandModel text_model;
  text_model.selection = SelectionModel::of_kind(SelectionKind::Text);
  Inspector in(text_model);
  const auto order = [&] {
    std::vector<std::string> keys;
    for (const NodeId& child : in.band.scene.node(role_id("inspector"))->children) {
      keys.push_back(in.band.scene.node(child)->name);
    }
    return keys;
  };
  ASSERT_TRUE(in.band.scene.node(role_id("inspector/text")) != nullptr);
  // Focus a field of the "text" section and start editing it.
  const auto text_field = std::ranges::find_if(in.band.focus_order, [&](const NodeId& id) {
    return in.band.scene.node(id)->name.starts_with("inspector/text/") &&
           std::holds_alternative<ControlAction::TypeNumber>(in.band.control_action(id)->kind);
  });
  ASSERT_NE(text_field, in.band.focus_order.end());
  in.band.focused = *text_field;
  in.band.begin_text_edit(*text_field);
  ASSERT_TRUE(in.band.editing);

  in.model.selection = SelectionModel::of_kind(SelectionKind::Frame);
  EXPECT_TRUE(in.rebuild());
  EXPECT_EQ(in.band.scene.node(role_id("inspector/text")), nullptr);
  EXPECT_FALSE(in.band.editing);
  EXPECT_EQ(in.band.focused, std::nullopt);
  for (const auto& [id, entry] : in.band.roles.entries()) EXPECT_FALSE(entry.name.starts_with("inspector/text/"));
  std::vector<std::string> expected;
  for (const auto& key : inspector_keys(*in.model.selection, false)) expected.push_back(inspector::section_role(key));
  EXPECT_EQ(order(), expected);

  in.model.prototype_mode = true;
  EXPECT_TRUE(in.rebuild());
  EXPECT_EQ(order(), (std::vector<std::string>{"inspector/name", "inspector/prototype"}));
}

TEST(BandInspector, SectionOrderingIsStableWithUnknownKeysFirst) {
  std::vector<SectionRecord> records(4);
  records[0].key = "fill";
  records[1].key = "odd";
  records[2].key = "name";
  records[3].key = "transform";
  order_sections(records, {"name", "transform", "fill"});
  std::vector<std::string> keys;
  for (const auto& r : records) keys.push_back(r.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"odd", "name", "transform", "fill"}));
}

// ---------------------------------------------------------------------------
// Pointer

TEST(BandPointer, ClickActivatesOnlyOnTheSameControl) {
  Plain p;
  const auto out = [&](float px, float py, float rx, float ry) {
    p.band.pointer(PointerEvent::press(px, py));
    return p.band.pointer(PointerEvent::release(rx, ry));
  };
  EXPECT_EQ(out(16, 30, 17, 31), std::vector<Intent>{Intent::AddFill{1}});
  EXPECT_TRUE(out(16, 30, 70, 30).empty());
}

TEST(BandPointer, StackRowsClickDragAndReorder) {
  Inspector in;
  const auto rows = in.band.stack_rows();
  ASSERT_EQ(rows.size(), 5U);  // three fills, two effects
  const Rect r0 = in.box("inspector/fill/0/kind-row");
  const Rect r1 = in.box("inspector/fill/1/kind-row");
  const Rect r2 = in.box("inspector/fill/2/kind-row");
  const float x = r0.x + 2;
  // A drop at a row's exact middle goes before the next row; the shared
  // edge of two rows belongs to the lower one.
  std::vector<StackRow> fills(rows.begin(), rows.begin() + 3);
  EXPECT_EQ(drop_slot(fills, in.band, r1.y + r1.height / 2)->index, 2U);
  EXPECT_EQ(drop_slot(fills, in.band, r2.y + r2.height), std::nullopt);
  EXPECT_EQ(in.band.stack_row_at(x, r1.y)->index, 1U);
  // 3 pixels: a click, on the row's colour chip.
  in.band.pointer(PointerEvent::press(x, r0.y + 2));
  in.band.pointer(PointerEvent::move(x, r0.y + 5));
  EXPECT_FALSE(in.band.stack_drag->moved);
  EXPECT_EQ(in.band.pointer(PointerEvent::release(x, r0.y + 5)), (std::vector<Intent>{Intent::EditPaint{0, 0, 0}}));
  EXPECT_FALSE(in.band.stack_drag);
  // Below the last row: 0 → 2, the indicator 3 below the last row.
  in.band.pointer(PointerEvent::press(x, r0.y + 2));
  in.band.pointer(PointerEvent::move(x, r2.y + r2.height + 20));
  ASSERT_TRUE(in.band.stack_drag->moved);
  in.band.layout(in.measure);
  const auto line = in.band.bounds(role_id("inspector/stack-drop-indicator"));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->y, r2.y + r2.height + 3);
  EXPECT_EQ(line->width, 248.0F);
  const std::vector<Intent> dropped{Intent::ReorderFills{0, 2}};
  EXPECT_EQ(in.band.pointer(PointerEvent::release(x, r2.y + r2.height + 20)), dropped);
  EXPECT_EQ(in.band.scene.node(role_id("inspector/stack-drop-indicator")), nullptr);
  // Just above row 1: target 0, nothing; the indicator 5 above row 1.
  in.band.pointer(PointerEvent::press(x, r0.y + 2));
  in.band.pointer(PointerEvent::move(x, r1.y + 1));
  in.band.layout(in.measure);
  EXPECT_EQ(in.band.bounds(role_id("inspector/stack-drop-indicator"))->y, r1.y - 5);
  EXPECT_TRUE(in.band.pointer(PointerEvent::release(x, r1.y + 1)).empty());
}

TEST(BandPointer, StackContextMenu) {
  Inspector in;
  const auto items = [&](std::string_view role, float dx) {
    const Rect r = in.box(role);
    auto menu = in.band.stack_context(r.x + dx, r.y + 2);
    std::vector<std::pair<std::string, Intent>> out;
    if (menu) {
      for (const auto& item : menu->get_if<Intent::ShowContextMenu>()->items) out.emplace_back(item.label, item.intent);
    }
    return out;
  };
  const Intent inert = Intent::Unavailable{};
  EXPECT_EQ(items("inspector/fill/0/kind-row", 2),
            (std::vector<std::pair<std::string, Intent>>{{"Move up", Intent::ReorderFills{0, 1}},
                                                         {"Move down", inert}}));
  EXPECT_EQ(items("inspector/fill/2/kind-row", 2),
            (std::vector<std::pair<std::string, Intent>>{{"Move up", inert},
                                                         {"Move down", Intent::ReorderFills{2, 1}}}));
  EXPECT_TRUE(items("inspector/fill/1/kind-row", 138).empty());
  EXPECT_TRUE(items("inspector/fill/1/kind-row", 193.5F).empty());
  EXPECT_EQ(items("inspector/fill/1/kind-row", 194).size(), 2U);
  in.model.selection->common.bound_styles[0] = "Brand";
  in.rebuild();
  EXPECT_EQ(items("inspector/fill/1/kind-row", 2).back(),
            (std::pair<std::string, Intent>{"Detach style", Intent::DetachStyle{0}}));
  in.model.selection->common.bound_styles[3] = "Line";
  in.rebuild();
  EXPECT_EQ(items("inspector/effects/1/row", 2).size(), 2U);
}

TEST(BandPointer, ScrubGestureAndLeave) {
  Inspector in;
  const Rect label = in.box("inspector/position/rotation/label");
  const float y = label.y + 2;
  const auto begin = in.band.pointer(PointerEvent::press(label.x + 1, y));
  EXPECT_EQ(begin, std::vector<Intent>{Intent::BeginGesture{}});
  EXPECT_EQ(in.band.focused, role_id("inspector/position/rotation"));
  PointerEvent shifted = PointerEvent::move(label.x + 4, y);
  shifted.modifiers.shift = true;
  const auto moved = in.band.pointer(shifted);
  ASSERT_EQ(moved.size(), 1U);
  EXPECT_EQ(moved[0], use(Intent::SetRotation{30}));
  EXPECT_EQ(in.band.pointer(PointerEvent::move(label.x + 6, y)), std::vector<Intent>{Intent::SetRotation{32}});
  EXPECT_EQ(in.band.pointer(PointerEvent::release(label.x + 6, y)), std::vector<Intent>{Intent::CommitGesture{}});
  in.band.pointer(PointerEvent::press(label.x + 1, y));
  EXPECT_EQ(in.band.pointer(PointerEvent::cancel()), std::vector<Intent>{Intent::AbortGesture{}});
}

// ---------------------------------------------------------------------------
// Keys and text focus

TEST(BandKeys, TabWrapsAndCommitsTheEditFirst) {
  Inspector in;
  const auto& order = in.band.focus_order;
  ASSERT_GE(order.size(), 3U);
  in.band.focused = order.back();
  in.key(KeyEvent::named(KeyName::Tab));
  EXPECT_EQ(in.band.focused, order.front());
  in.key(KeyEvent::named(KeyName::Tab, Modifiers{true}));
  EXPECT_EQ(in.band.focused, order.back());

  // The name field: Tab onto it starts the edit; typing and Tab commit it.
  in.band.focused.reset();
  in.key(KeyEvent::named(KeyName::Tab));
  ASSERT_EQ(in.band.focused, role_id("inspector/name"));
  ASSERT_TRUE(in.band.editing);
  in.type("Hero");
  EXPECT_EQ(text_of(in.band, "inspector/name/value"), "Hero");
  EXPECT_EQ(in.key(KeyEvent::named(KeyName::Tab)), gesture(Intent::RenameSelection{"Hero"}));
  EXPECT_EQ(in.band.focused, order[1]);
}

TEST(BandKeys, TabbingThroughAnUnchangedFieldEditsNothing) {
  Inspector in;
  in.key(KeyEvent::named(KeyName::Tab));
  ASSERT_EQ(in.band.focused, role_id("inspector/name"));
  ASSERT_TRUE(in.band.editing);
  EXPECT_EQ(in.key(KeyEvent::named(KeyName::Tab)), std::vector<Intent>{Intent::AbortGesture{}})
      << "no rename, so no undo step and the redo list kept";
  EXPECT_EQ(text_of(in.band, "inspector/name/value"), "Card");
}

TEST(BandKeys, HostBlurCancelsAndHostCommitCommits) {
  Inspector in;
  for (const bool cancel : {true, false}) {
    in.band.focused = role_id("inspector/name");
    in.band.begin_text_edit(*in.band.focused);
    in.type("Hero");
    const auto out = cancel ? in.band.blur_for_host() : in.band.commit_for_host();
    EXPECT_EQ(out, cancel ? std::vector<Intent>{Intent::AbortGesture{}} : gesture(Intent::RenameSelection{"Hero"}));
    EXPECT_EQ(text_of(in.band, "inspector/name/value"), cancel ? "Card" : "Hero");
    EXPECT_EQ(in.band.focused, std::nullopt);
  }
}

TEST(BandKeys, EscapeClosesTheMenuThenCancels) {
  Inspector in;
  in.band.focused = role_id("inspector/position/rotation");
  in.band.begin_text_edit(*in.band.focused);
  in.band.menu_owner = role_id("inspector/fill/0/kind-row");
  EXPECT_EQ(in.key(KeyEvent::named(KeyName::Escape)), std::vector<Intent>{Intent::CloseMenu{}});
  EXPECT_TRUE(in.band.editing);
  EXPECT_EQ(in.key(KeyEvent::named(KeyName::Escape)), std::vector<Intent>{Intent::AbortGesture{}});
  EXPECT_FALSE(in.band.editing);
}

TEST(BandKeys, ArrowStepsAnEditedRotation) {
  Inspector in;
  in.band.focused = role_id("inspector/position/rotation");
  in.band.begin_text_edit(*in.band.focused);
  in.session.begin("45\u00b0");
  EXPECT_EQ(in.key(KeyEvent::named(KeyName::ArrowUp, Modifiers{true})), gesture(Intent::SetRotation{55}));
  EXPECT_EQ(in.key(KeyEvent::named(KeyName::ArrowDown)), gesture(Intent::SetRotation{44}));
}

TEST(BandKeys, InvalidValueIsRefusedUnderTheField) {
  for (const bool dark : {false, true}) {
    BandModel model = frame_model();
    model.dark = dark;
    Inspector in(model);
    const NodeId field = role_id("inspector/position/rotation");
    in.band.focused = field;
    in.type("abc");
    EXPECT_EQ(in.key(KeyEvent::named(KeyName::Enter)), std::vector<Intent>{Intent::AbortGesture{}});
    EXPECT_EQ(in.band.roles.get(field)->error, "Invalid value");
    const domain::Node* error = in.band.scene.node(role_id("inspector/position/rotation/error"));
    ASSERT_NE(error, nullptr);
    const auto& span = error->data.get_if<domain::Text>()->spans.front();
    EXPECT_EQ(span.style.color, (dark ? Rgb{255, 100, 103} : Rgb{231, 0, 11}).rgba()) << dark;
    const Rect box = in.box("inspector/position/rotation");
    EXPECT_EQ(in.band.bounds(error->id)->y, box.y + box.height + 4);
    // The next edit removes the message.
    in.type("1");
    EXPECT_EQ(in.band.scene.node(role_id("inspector/position/rotation/error")), nullptr);
    EXPECT_EQ(in.band.roles.get(field)->error, std::nullopt);
  }
}

TEST(BandKeys, APressedIconButtonKeepsItsGlyphAndShowsNoFocusRing) {
  Inspector in;
  const NodeId add = role_id("inspector/effects/add");
  const NodeId ring = role_id("inspector/effects/add/focus-ring");
  ASSERT_NE(in.band.scene.node(add), nullptr);
  const auto glyph = [&] { return in.band.scene.node(role_id("inspector/effects/add/glyph")); };
  ASSERT_NE(glyph(), nullptr);
  const auto ring_shown = [&] {
    const domain::Node* node = in.band.scene.node(ring);
    return node != nullptr && node->visible;
  };
  // Clicked (the button keeps the focus the press gave it): still the plus
  // alone, whatever the pointer does next.
  (void)in.click("inspector/effects/add");
  EXPECT_EQ(in.band.focused, add);
  EXPECT_FALSE(ring_shown()) << "a click framed the button";
  in.band.pointer(PointerEvent::move(1, 1));
  in.band.layout(in.measure);
  EXPECT_FALSE(ring_shown());
  ASSERT_NE(glyph(), nullptr);
  // Focus the keys give it shows the ring.
  in.band.focused.reset();
  for (int i = 0; i < 400 && in.band.focused != add; ++i) (void)in.key(KeyEvent::named(KeyName::Tab));
  ASSERT_EQ(in.band.focused, add);
  EXPECT_TRUE(ring_shown());
}

TEST(BandKeys, ControlEnterOpensTheRowMenu) {
  Inspector in;
  in.band.focused = role_id("inspector/fill/1/kind-row");
  Modifiers control;
  control.control = true;
  const auto out = in.key(KeyEvent::named(KeyName::Enter, control));
  ASSERT_EQ(out.size(), 1U);
  EXPECT_TRUE(out[0].is<Intent::ShowContextMenu>());
}

// ---------------------------------------------------------------------------
// Layout

TEST(BandLayout, EmptyEditCaretAndReveal) {
  Inspector in(frame_model(), {280.0F, 300.0F});
  in.band.focused = role_id("inspector/name");
  in.band.begin_text_edit(*in.band.focused);
  in.session.begin("");
  in.band.needs_layout = true;
  in.band.layout(in.measure);
  const domain::Node* caret = in.band.scene.node(role_id("inspector/name/caret"));
  ASSERT_NE(caret, nullptr);
  // At the start of the name, where the value is laid out.
  EXPECT_EQ(caret->transform.translation.x, 26.0F);
  EXPECT_EQ(caret->transform.translation.y, 13.0F);
  EXPECT_TRUE(caret->visible);
  EXPECT_FALSE(in.band.scene.node(role_id("inspector/name/selection"))->visible);

  // Reveal: 30 above, 12 below, fitting.
  struct Case {
    float top;
    float height;
    float delta;
  };
  for (const Case c : {Case{-30, 20, -30}, Case{290, 22, 12}, Case{100, 20, 0}}) {
    Band& band = in.band;
    band.scroll = 100.0F;
    band.needs_layout = true;
    band.layout(in.measure);
    // A placed probe under the root at the case's rectangle.
    const NodeId probe = Builder::placed_frame(band.scene, band.roles, band.scene.root(), "probe", 0, c.top, 10,
                                               c.height);
    band.controls.push_back({ControlAction{ControlAction::UseIntent{Intent::AddExport{}}}, probe, true});
    band.focused = probe;
    band.reveal_focus = true;
    band.needs_layout = true;
    band.layout(in.measure);
    EXPECT_EQ(band.scroll, 100.0F + c.delta) << c.top;
    (void)band.scene.remove(probe);
    band.controls.pop_back();
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui
