/*
 * Drives the whole menu through key and pointer events and checks the intents it returns along
 * with the nodes, texts and boxes it builds. The `Menu` fixture plays the host: it places the
 * menu, rebuilds and lays out both surfaces after each event, and feeds a changed parallel count
 * back into the model. Positions are read from the laid-out boxes, so a test has to fetch a box
 * again once an event may have moved it. Model rows are named by their index in `model.rows`, not
 * by their place on screen.
 */
#include "ui/bands/model_menu/model_menu.hpp"

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "renderer/passes/text/measure.hpp"
#include "ui/testing/fixed_advance_measure.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui::model_menu {
namespace FLORN_UNIT {

using renderer::layout::Shaper;

const std::vector<Effort> kAllLevels = {Effort::Low, Effort::Medium, Effort::High, Effort::XHigh, Effort::Max};
const std::vector<Effort> kThreeLevels = {Effort::Low, Effort::Medium, Effort::High};

// The levels follow from the group: exactly "ANTHROPIC" gets all five, every other text gets Low
// to High. The effort tests depend on this split.
ModelMenuRow row(std::string label, std::string group, bool available = true, bool selected = false) {
  ModelMenuRow r;
  r.label = std::move(label);
  r.group = std::move(group);
  r.levels = r.group == "ANTHROPIC" ? kAllLevels : kThreeLevels;
  r.available = available;
  r.selected = selected;
  return r;
}

// Two back-end rows listed before two native ones, as a registry may
// deliver them.
ModelMenuModel mixed_model() {
  // Opus, index 2, is the selected row. The groups stand in the opposite order to the one shown,
  // so a list that was not sorted would fail the order checks.
  ModelMenuModel model;
  model.rows = {row("GPT fast", "OPENAI"), row("GPT deep", "OPENAI"), row("Opus", "ANTHROPIC", true, true),
                row("Sonnet", "ANTHROPIC")};
  return model;
}

// The menu built and laid out with the real text engine, placed above an
// anchor in a 1040 × 800 window.
struct Menu {
  // `placement` comes before the first build because it sets the height cap and the corner that
  // the submenu's side is worked out from.
  explicit Menu(ModelMenuModel m, MenuPoint anchor = {700.0F, 720.0F}, MenuPoint window = {1040.0F, 800.0F})
      : model(std::move(m)) {
    (void)menu.placement(window.x, window.y, anchor);
    build();
  }
  // A rebuilt surface has no boxes until it is laid out, so both are laid out here before a test
  // asks for bounds. The answer is that of `rebuild`, which lets a test see whether anything
  // changed.
  bool build() {
    const bool built = menu.rebuild(model, false, icons);
    menu.surface.layout(shaper);
    menu.effort_surface.layout(shaper);
    return built;
  }
  // Feeds intents that change the model back into it, as the host does.
  std::vector<Intent> apply(std::vector<Intent> intents) {
    // Only the parallel count flows back. A chosen model or effort does not, so the selected row
    // and `model.effort` stay as the test set them, even after several choices.
    for (const Intent& intent : intents) {
      if (const auto* count = intent.get_if<Intent::SetParallelCount>()) model.parallel_count = count->count;
    }
    build();
    return intents;
  }
  std::vector<Intent> key(const KeyEvent& event) { return apply(menu.key(event)); }
  std::vector<Intent> pointer(const PointerEvent& event) { return apply(menu.pointer(event)); }
  // Sends move, press and release with a rebuild after each. Only the intents of the release are
  // returned, so a test that cares about those of the press has to send the events itself.
  std::vector<Intent> click(float x, float y) {
    (void)pointer(PointerEvent::move(x, y));
    (void)pointer(PointerEvent::press(x, y));
    return pointer(PointerEvent::release(x, y));
  }
  [[nodiscard]] std::optional<Rect> box(const std::string& role) const {
    return menu.surface.bounds_of(role_id(role));
  }
  [[nodiscard]] bool built(const std::string& role) const {
    return menu.surface.scene.node(role_id(role)) != nullptr;
  }
  [[nodiscard]] std::string text(const std::string& role) const {
    const auto* t = payload_of<domain::Text>(menu.surface.scene, role_id(role));
    return t == nullptr ? std::string() : t->content();
  }
  // The built model rows, top to bottom.
  [[nodiscard]] std::vector<std::size_t> shown_rows() const {
    // Rows without a box are left out. Sorting the pairs by y first turns registry indices into
    // the order on screen.
    std::vector<std::pair<float, std::size_t>> found;
    for (std::size_t i = 0; i < model.rows.size(); ++i) {
      if (const auto b = box(fmt::format("model-menu/model/{}", i))) found.emplace_back(b->y, i);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::size_t> out;
    for (const auto& f : found) out.push_back(f.second);
    return out;
  }
  void type(const std::string& text_typed) { (void)key(KeyEvent::typed(text_typed)); }

  ModelMenuModel model;
  ModelMenu menu;
  Shaper shaper;
  testing::SquareIcons icons{{"search", "chevron-right", "chevron-down", "plus"}};
};

TEST(ModelMenu, SearchListsGroupsAnthropicFirstAndFiltersByGroupWord) {
  Menu m(mixed_model());
  EXPECT_EQ(m.shown_rows(), (std::vector<std::size_t>{2, 3, 0, 1}));
  EXPECT_LT(m.box("model-menu/header/ANTHROPIC")->y, m.box("model-menu/header/OPENAI")->y);
  EXPECT_TRUE(m.built("model-menu/divider/0")) << "a later group follows a divider";
  EXPECT_EQ(m.text("model-menu/search/text"), "Search models\u2026");

  m.type("openai");
  EXPECT_EQ(m.text("model-menu/search/text"), "openai");
  EXPECT_EQ(m.shown_rows(), (std::vector<std::size_t>{0, 1}));
  EXPECT_FALSE(m.built("model-menu/header/ANTHROPIC"));
  // Escape clears the search first and only then closes.
  EXPECT_TRUE(m.key(KeyEvent::named(KeyName::Escape)).empty());
  EXPECT_EQ(m.shown_rows().size(), 4U);
  EXPECT_EQ(m.key(KeyEvent::named(KeyName::Escape)), std::vector<Intent>{Intent::CloseMenu{}});
}

TEST(ModelMenu, ProviderGroupsFollowAnthropicOpenAiThenOthersInRegistryOrder) {
  ModelMenuModel model;
  model.rows = {row("a", "ANTHROPIC"), row("b", "Anthropic"), row("c", "OPENAI"), row("d", "ANTHROPIC"),
                row("e", "Anthropic")};
  Menu m(std::move(model));
  // The ranks by index are 0, 2, 1, 0, 2, which gives 0, 3, then 2, then 1, 4. "Anthropic" gets a
  // header of its own, below OPENAI.
  EXPECT_EQ(m.shown_rows(), (std::vector<std::size_t>{0, 3, 2, 1, 4}));
  const float anthropic = m.box("model-menu/header/ANTHROPIC")->y;
  const float openai = m.box("model-menu/header/OPENAI")->y;
  const float other = m.box("model-menu/header/Anthropic")->y;
  EXPECT_LT(anthropic, openai);
  EXPECT_LT(openai, other);
}

TEST(ModelMenu, ParallelCountShowsAtMostFourAgentsAndFollowsTheDrag) {
  const struct {
    std::uint32_t count;
    std::string shown;
    std::size_t agents;
  } cases[] = {{0, "1", 0}, {1, "1", 0}, {3, "3", 2}, {7, "4", 3}};
  // The main model counts as the first agent, so a shown count of 3 builds two extra rows. A count
  // of 0 shows as 1 and 7 shows as 4.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    ModelMenuModel model = mixed_model();
    model.parallel_count = c.count;
    Menu m(std::move(model));
    EXPECT_EQ(m.text("model-menu/parallel/count"), c.shown);
    for (std::size_t s = 1; s <= 3; ++s) EXPECT_EQ(m.built(fmt::format("model-menu/agent/{}", s)), s <= c.agents);
    if (c.agents > 0) {
      // No model was set for agent 2, so its label names the selected row, Opus.
      EXPECT_EQ(m.text("model-menu/agent/1/label"), "Agent 2   Opus");
    }
  }

  Menu m(mixed_model());
  const Rect count = *m.box("model-menu/parallel");
  const float x = count.x + 100.0F;
  const float y = count.y + 8.0F;
  EXPECT_EQ(m.pointer(PointerEvent::press(x, y)), std::vector<Intent>{Intent::BeginDrag{}});
  // The drag starts at count 1. Moving 15 left stays at the floor of 1, 40 right of the press
  // gives 3, and 400 right stops at the ceiling of 4.
  EXPECT_EQ(m.pointer(PointerEvent::move(x - 15.0F, y)), std::vector<Intent>{Intent::SetParallelCount{1}});
  EXPECT_EQ(m.pointer(PointerEvent::move(x + 40.0F, y)), std::vector<Intent>{Intent::SetParallelCount{3}});
  EXPECT_EQ(m.pointer(PointerEvent::move(x + 400.0F, y)), std::vector<Intent>{Intent::SetParallelCount{4}});
  EXPECT_EQ(m.pointer(PointerEvent::release(x + 400.0F, y)), std::vector<Intent>{Intent::EndDrag{}});
  EXPECT_EQ(m.model.parallel_count, 4U);
  EXPECT_TRUE(m.built("model-menu/agent/3"));

  // A cancelled drag puts the count back.
  const Rect again = *m.box("model-menu/parallel");
  (void)m.pointer(PointerEvent::press(again.x + 10.0F, again.y + 8.0F));
  (void)m.pointer(PointerEvent::move(again.x - 60.0F, again.y + 8.0F));
  // Moving 70 left of the press takes the count from 4 to 1. The model now holds 1, so the 4 that
  // the cancel restores has to come from what the menu stored for the drag.
  EXPECT_EQ(m.model.parallel_count, 1U);
  EXPECT_EQ(m.pointer(PointerEvent::cancel()),
            (std::vector<Intent>{Intent::SetParallelCount{4}, Intent::CancelDrag{}}));
}

TEST(ModelMenu, AShortWindowCapsTheHeightAndKeepsTheKeyboardRowInView) {
  ModelMenuModel model;
  for (int i = 0; i < 12; ++i) model.rows.push_back(row(fmt::format("Model {}", i), "OPENAI"));
  Menu m(std::move(model), {700.0F, 390.0F}, {1040.0F, 400.0F});
  // The cap is the least of 480, 400 − 96 = 304 and 390 − 24 = 366. Twelve rows need 28 + 12 × 32
  // + 4 = 416 plus search and footer, so the cap decides the height.
  EXPECT_EQ(m.menu.max_height(), 400.0F - 96.0F);
  EXPECT_EQ(m.menu.height(), 304.0F);
  EXPECT_EQ(m.box("model-menu")->height, 304.0F);
  const float footer_top = 304.0F - ModelMenu::kFooterHeight;
  // The footer starts at 187, which leaves 146 for the list, fewer than five rows, so the list has
  // to scroll to pass the checks. Steps 12 and 13 wrap round to rows 0 and 1.
  for (int step = 0; step < 14; ++step) {
    SCOPED_TRACE(step);
    (void)m.key(KeyEvent::named(KeyName::ArrowDown));
    const std::size_t at = *m.menu.keyboard_row();
    EXPECT_EQ(at, static_cast<std::size_t>(step % 12));
    const std::optional<Rect> shown = m.box(fmt::format("model-menu/model/{}", at));
    ASSERT_TRUE(shown.has_value());
    EXPECT_GE(shown->y, ModelMenu::kListTop);
    EXPECT_LE(shown->y + ModelMenu::kRowHeight, footer_top);
  }
  // The footer and "Add providers" stay inside the capped menu.
  EXPECT_EQ(m.box("model-menu/add")->y, 304.0F - 36.0F);
}

TEST(ModelMenu, AChoiceYieldsItsEffortThenTheModel) {
  ModelMenuModel model = mixed_model();
  model.effort = Effort::Max;
  Menu m(std::move(model));
  // The selected native row takes the current effort; a first choice of a
  // back-end row takes High.
  const Rect openai = *m.box("model-menu/model/0");
  // The model's effort is Max, but row 0 is not the selected one, so it takes High, 2.
  EXPECT_EQ(m.click(openai.x + 20.0F, openai.y + 10.0F),
            (std::vector<Intent>{Intent::SetEffort{2}, Intent::ChooseModel{0}}));
  (void)m.key(KeyEvent::named(KeyName::ArrowDown));
  // The arrow lands on index 2, the top row on screen, because ANTHROPIC rows are listed first. It
  // is the selected row and so takes Max, 4.
  EXPECT_EQ(m.key(KeyEvent::named(KeyName::Enter)),
            (std::vector<Intent>{Intent::SetEffort{4}, Intent::ChooseModel{2}}));

  // Low chosen from the submenu is remembered for that label.
  const Rect deep = *m.box("model-menu/model/1");
  (void)m.pointer(PointerEvent::move(deep.x + 260.0F, deep.y + 10.0F));
  ASSERT_EQ(m.menu.effort_row(), 1U);
  const MenuPoint offset = *m.menu.submenu_offset();
  // The menu's left edge is 700 − 288 = 412, and 412 + 288 + 160 = 860 stays within 1024, so the
  // submenu opens on the right, level with its row.
  EXPECT_EQ(offset.x, ModelMenu::kWidth);
  EXPECT_EQ(offset.y, deep.y);
  const Rect low = *m.menu.effort_surface.bounds_of(role_id("model-menu/effort/0"));
  // Pointer events use the menu's coordinates, so the submenu's offset is added to a box read from
  // its own surface.
  EXPECT_EQ(m.click(offset.x + low.x + 10.0F, offset.y + low.y + 10.0F),
            (std::vector<Intent>{Intent::SetEffort{0}, Intent::ChooseModel{1}}));
  EXPECT_FALSE(m.menu.effort_row().has_value());
  const Rect again = *m.box("model-menu/model/1");
  // This click names no level, yet it yields Low instead of the High of a first choice.
  EXPECT_EQ(m.click(again.x + 20.0F, again.y + 10.0F),
            (std::vector<Intent>{Intent::SetEffort{0}, Intent::ChooseModel{1}}));

  // An OPENAI row that is the selected one never gets XHigh or Max.
  ModelMenuModel selected_openai;
  selected_openai.rows = {row("GPT", "OPENAI", true, true)};
  selected_openai.effort = Effort::XHigh;
  Menu o(std::move(selected_openai));
  const Rect gpt = *o.box("model-menu/model/0");
  // The current effort is XHigh, 3, which is not among this row's three levels, so the choice
  // yields High, 2.
  EXPECT_EQ(o.click(gpt.x + 20.0F, gpt.y + 10.0F),
            (std::vector<Intent>{Intent::SetEffort{2}, Intent::ChooseModel{0}}));
}

TEST(ModelMenu, AnAgentSlotChoosesThatAgentsModel) {
  ModelMenuModel model = mixed_model();
  model.parallel_count = 2;
  Menu m(std::move(model));
  const Rect agent = *m.box("model-menu/agent/1");
  // Clicking the agent row only picks the slot and yields no intent. The next model click then
  // goes to that agent instead of the main model.
  EXPECT_TRUE(m.click(agent.x + 20.0F, agent.y + 10.0F).empty());
  EXPECT_EQ(m.menu.agent_slot(), 1U);
  const Rect sonnet = *m.box("model-menu/model/3");
  EXPECT_EQ(m.click(sonnet.x + 20.0F, sonnet.y + 10.0F),
            (std::vector<Intent>{Intent::SetEffort{2}, Intent::ChooseAgentModel{1, 3}}));
  // A count that shrinks below the slot clears it.
  m.model.parallel_count = 1;
  (void)m.build();
  EXPECT_FALSE(m.menu.agent_slot().has_value());
}

TEST(ModelMenu, NearTheRightEdgeTheEffortSubmenuOpensLeft) {
  Menu m(mixed_model(), {1030.0F, 720.0F});
  // With its right edge on 1030 the menu would start at 742; keeping 16 from the window's edge
  // moves it to 736. A submenu on the right would end at 1184, past 1024, so it opens at −160.
  EXPECT_EQ(m.menu.placement(1040.0F, 800.0F, {1030.0F, 720.0F}).x, 1040.0F - 304.0F);
  const Rect fast = *m.box("model-menu/model/0");
  (void)m.pointer(PointerEvent::move(fast.x + 270.0F, fast.y + 10.0F));
  ASSERT_EQ(m.menu.effort_row(), 0U);
  EXPECT_EQ(m.menu.submenu_offset()->x, -ModelMenu::kEffortWidth);
  // Three levels of 32 each, plus 32 for the rest of the submenu.
  EXPECT_EQ(m.menu.submenu_height(), 3 * 32.0F + 32.0F);
  // The submenu lists the row's three levels with High chosen.
  const auto* high = m.menu.effort_surface.roles.get(role_id("model-menu/effort/2"));
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(high->name, "High");
  EXPECT_EQ(high->selected, Tri::On);
  EXPECT_EQ(m.menu.effort_surface.scene.node(role_id("model-menu/effort/3")), nullptr);
  // Left closes it from the keyboard.
  (void)m.key(KeyEvent::named(KeyName::ArrowLeft));
  EXPECT_FALSE(m.menu.submenu_offset().has_value());
}

TEST(ModelMenu, NoMatchKeepsTheFooterAndAFortyPointList) {
  Menu m(mixed_model());
  m.type("zzz");
  EXPECT_EQ(m.text("model-menu/empty"), "No matching model");
  EXPECT_EQ(list_height(m.menu.search(), m.model), 40.0F);
  // That is 40 + 41 + 117 = 198, the same as `kEmptyHeight`.
  EXPECT_EQ(m.menu.height(), 40.0F + ModelMenu::kListTop + ModelMenu::kFooterHeight);
  EXPECT_EQ(m.box("model-menu/list")->height, 40.0F);
  EXPECT_TRUE(m.built("model-menu/parallel"));
  EXPECT_TRUE(m.built("model-menu/add"));

  Menu none(ModelMenuModel{});
  EXPECT_EQ(none.text("model-menu/empty"), "No model connected");
  const Rect add = *none.box("model-menu/add");
  EXPECT_EQ(none.click(add.x + 30.0F, add.y + 10.0F), std::vector<Intent>{Intent::AddProviders{}});
  // A negative x lies left of the menu, and no submenu is open there to take the press.
  EXPECT_EQ(none.pointer(PointerEvent::press(-4.0F, 10.0F)), std::vector<Intent>{Intent::CloseMenu{}});
}

TEST(ModelMenu, RebuildsOnlyOnChange) {
  Menu m(mixed_model());
  // The fixture's constructor has already built once, so an unchanged model builds nothing.
  EXPECT_FALSE(m.build());
  m.model.parallel_mode = ParallelMode::SideBySide;
  EXPECT_TRUE(m.build());
  EXPECT_EQ(m.menu.surface.roles.get(role_id("model-menu/mode/1"))->selected, Tri::On);
  EXPECT_FALSE(m.build());
  // `rebuild` is called directly because the fixture's `build` passes the light theme each time.
  // The theme alone is enough to build again.
  EXPECT_TRUE(m.menu.rebuild(m.model, true, m.icons));
  EXPECT_EQ(m.menu.surface.palette, Palette::dark());
  // An unavailable row shows "offline" and is no control.
  ModelMenuModel offline;
  offline.rows = {row("Old", "OPENAI", false)};
  Menu o(std::move(offline));
  EXPECT_EQ(o.text("model-menu/model/0/effort"), "offline");
  // The only row is unavailable, so the arrow finds no row to land on and `keyboard_row` stays
  // empty.
  EXPECT_TRUE(o.key(KeyEvent::named(KeyName::ArrowDown)).empty());
  EXPECT_FALSE(o.menu.keyboard_row().has_value());
  const Rect old = *o.box("model-menu/model/0");
  EXPECT_TRUE(o.click(old.x + 20.0F, old.y + 10.0F).empty());
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui::model_menu
