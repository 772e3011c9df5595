/*
 * Drives a real floating band through menus, the transition and scroll position popups and the
 * device list, and checks what a user could see or trigger. A fixture owns the band with a fixed
 * text measure and square icons, so positions can be compared exactly. Tests set a menu or a
 * popup, refresh, then read role entries, bounds and controls or send pointer and key events.
 * Events can change the band's state at once, but the scene shows it only after another refresh.
 */
#include <gtest/gtest.h>

#include "ui/band/band.hpp"
#include "ui/testing/fixed_advance_measure.hpp"

namespace florn::ui {
namespace FLORN_UNIT {

using domain::ScrollPosition;

// A floating band showing `popup`, rebuilt and laid out.
struct Floating {
  // Without a popup the band starts with nothing to show, and the test sets a menu itself and
  // refreshes again.
  explicit Floating(std::optional<PrototypePopup> popup = std::nullopt) {
    band.text_editing = &session;
    if (popup) band.set_prototype_popup(std::move(*popup));
    refresh();
  }
  // Passes an equal model each time, so after the first call the result tells whether something
  // had flagged a rebuild. Layout runs in either case, since bounds and widths are read from it.
  bool refresh() {
    const bool rebuilt = band.rebuild(BandModel{}, icons);
    band.layout(measure);
    return rebuilt;
  }
  // Null when the role has no entry; `has` asks the scene instead, which also finds nodes that
  // carry no entry.
  [[nodiscard]] const RoleEntry* entry(std::string_view role) const { return band.roles.get(role_id(role)); }
  [[nodiscard]] bool has(std::string_view role) const { return band.scene.node(role_id(role)) != nullptr; }
  // Leaves out controls with another kind of action. The search field edits text, so it appears in
  // `control_nodes` and the focus order but not here.
  [[nodiscard]] std::vector<Intent> intents() const {
    std::vector<Intent> out;
    for (const Control& control : band.controls) {
      if (const auto* use = std::get_if<ControlAction::UseIntent>(&control.action.kind)) out.push_back(use->intent);
    }
    return out;
  }
  [[nodiscard]] std::vector<NodeId> control_nodes() const {
    std::vector<NodeId> out;
    for (const Control& control : band.controls) out.push_back(control.node);
    return out;
  }
  // Presses and releases 2 inside the top left corner and returns only what the release gave. The
  // role must be laid out, as `value()` throws on a missing box.
  std::vector<Intent> click(std::string_view role) {
    const Rect box = band.bounds(role_id(role)).value();
    band.pointer(PointerEvent::press(box.x + 2, box.y + 2));
    auto out = band.pointer(PointerEvent::release(box.x + 2, box.y + 2));
    band.layout(measure);
    return out;
  }
  std::vector<Intent> key(KeyEvent event) {
    auto out = band.key(std::move(event));
    band.layout(measure);
    return out;
  }
  // Throws when the popup is in another state, which ends the test instead of reading a wrong one.
  [[nodiscard]] const PrototypePopup::Devices& devices() const {
    return std::get<PrototypePopup::Devices>(band.prototype_popup.state);
  }
  // Whether the row was built with the chosen-row fill (the captured look,
  // before the visual states lay theirs over it).
  [[nodiscard]] bool filled(std::string_view role) const {
    // `at` throws for a role without a captured look, so ask only for nodes that are controls.
    return band.visuals.at(role_id(role)).fills == std::vector{Palette::light().solid(Token::Accent)};
  }
  [[nodiscard]] std::string text(std::string_view role) const {
    const auto* payload = payload_of<domain::Text>(band.scene, role_id(role));
    // A marker other than the empty string keeps a missing text apart from one that is there but
    // empty.
    return payload == nullptr ? "<none>" : payload->content();
  }

  Band band{BandKind::Floating};
  TextSession session;
  testing::SquareIcons icons;
  testing::FixedAdvanceMeasure measure;
};

// Leaves the first member of the state at its default; the tests vary the choice, the search text
// and the scroll.
PrototypePopup devices(std::optional<std::string> chosen = std::nullopt, std::string search = {}, float scroll = 0) {
  return PrototypePopup{PrototypePopup::Devices{{}, std::move(search), std::move(chosen), scroll}};
}

// Has to match the role that `build_devices` gives its rows. The index counts headers, so in the
// unfiltered list row 0 is a header and row 1 the first device.
std::string row_role(std::size_t index) { return fmt::format("prototype-popup/list/row/{}", index); }

// ---------------------------------------------------------------------------
// Menus

TEST(BandMenus, MenuAndPopupReplaceEachOther) {
  Floating f(PrototypePopup{PrototypePopup::Transition{0, 1}});
  EXPECT_TRUE(f.has("prototype-popup"));
  EXPECT_EQ(f.band.menu_owner, role_id("prototype-popup"));
  // The three widths in this test, 248, 208 and 320, are those of the transition popup, the menu
  // and the device list, so each switch shows in the layout too.
  EXPECT_EQ(f.band.resolved.get(role_id("floating"))->width, 248.0F);

  const std::vector<MenuItem> items = {{"Copy", Intent::AddFill{1}}, {"Paste", Intent::Unavailable{}},
                                       {"Delete", Intent::AddStroke{1}}};
  f.band.set_menu(items);
  EXPECT_FALSE(f.band.prototype_popup.is_open());
  EXPECT_EQ(f.band.menu_owner, role_id("menu"));
  ASSERT_TRUE(f.refresh());
  EXPECT_FALSE(f.has("prototype-popup"));
  EXPECT_TRUE(f.has("menu/item/2"));
  EXPECT_EQ(f.band.resolved.get(role_id("floating"))->width, 208.0F);
  // The inert row is shown but is no control.
  EXPECT_EQ(f.control_nodes(), (std::vector{role_id("menu/item/0"), role_id("menu/item/2")}));
  EXPECT_TRUE(f.entry("menu/item/1")->disabled);

  // Setting the same items again still rebuilds.
  EXPECT_FALSE(f.refresh());
  f.band.set_menu(items);
  EXPECT_TRUE(f.refresh());

  f.band.set_prototype_popup(devices());
  EXPECT_EQ(f.band.menu_items, std::nullopt);
  ASSERT_TRUE(f.refresh());
  EXPECT_FALSE(f.has("menu"));
  EXPECT_EQ(f.band.resolved.get(role_id("floating"))->width, 320.0F);
}

TEST(BandMenus, RowsActivateByPointerAndKeysAndEscapeCloses) {
  Floating f;
  f.band.set_menu({{"Move up", Intent::ReorderFills{0, 1}}, {"Move down", Intent::Unavailable{}},
                   {"Detach style", Intent::DetachStyle{0}}});
  f.refresh();
  EXPECT_EQ(f.click("menu/item/2"), std::vector<Intent>{Intent::DetachStyle{0}});
  EXPECT_TRUE(f.click("menu/item/1").empty());

  f.key(KeyEvent::named(KeyName::Tab));
  EXPECT_EQ(f.band.focused, role_id("menu/item/0"));
  f.key(KeyEvent::named(KeyName::Tab));
  EXPECT_EQ(f.band.focused, role_id("menu/item/2"));  // the inert row is skipped
  // Enter and Space both activate the focused row, and the second key works because the first
  // leaves the focus where it was.
  EXPECT_EQ(f.key(KeyEvent::named(KeyName::Enter)), std::vector<Intent>{Intent::DetachStyle{0}});
  EXPECT_EQ(f.key(KeyEvent::named(KeyName::Space)), std::vector<Intent>{Intent::DetachStyle{0}});

  // Escape does two things: it reports the closing as an intent and clears the owner in the band
  // itself.
  EXPECT_EQ(f.key(KeyEvent::named(KeyName::Escape)), std::vector<Intent>{Intent::CloseMenu{}});
  EXPECT_EQ(f.band.menu_owner, std::nullopt);
}

// ---------------------------------------------------------------------------
// Prototype popup: transitions and scroll positions

TEST(PrototypePopupBand, TransitionRowsMarkTheCurrentOne) {
  // Interaction 7 and current row 4 are different numbers, so a mix-up of the two would show in
  // the intents and the selected row.
  Floating f(PrototypePopup{PrototypePopup::Transition{7, 4}});
  const std::array<std::string_view, 6> names = {"Instant", "Dissolve", "Move in", "Push", "Slide in",
                                                 "Smart animate"};
  std::vector<Intent> expected;
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string role = fmt::format("prototype-popup/transition/{}", i);
    EXPECT_EQ(f.entry(role)->name, names[i]);
    EXPECT_EQ(f.entry(role)->kind, RoleKind::MenuRow);
    EXPECT_EQ(f.entry(role)->selected, tri(i == 4));
    EXPECT_EQ(f.filled(role), i == 4);
    const Rect box = f.band.bounds(role_id(role)).value();
    // Row 4, for example, sits at y 4 + 28 * 4 = 116. The popup lies at the origin, so a row's
    // place in it is also its place in the band.
    EXPECT_EQ(box, (Rect{4.0F, 4.0F + 28.0F * static_cast<float>(i), 240.0F, 28.0F}));
    expected.emplace_back(Intent::SetInteractionField{7, 5, i});
  }
  // Comparing the whole list proves one intent per row, in row order, and no others.
  EXPECT_EQ(f.intents(), expected);
  EXPECT_EQ(f.band.bounds(role_id("prototype-popup")), (Rect{0, 0, 248, 176}));
  EXPECT_EQ(f.entry("prototype-popup")->name, "Prototype");
  const Intent chosen = Intent::SetInteractionField{7, 5, 2};
  EXPECT_EQ(f.click("prototype-popup/transition/2"), std::vector<Intent>{chosen});
}

TEST(PrototypePopupBand, ScrollPositionRowsKeepTheCurrentSettings) {
  // Carries settings of its own, so offering it back can be told from offering a default sticky
  // position.
  const ScrollPosition::Sticky custom{domain::StickyEdge::Bottom, 12.0F, domain::StickyUntil::FrameEnds};
  const ScrollPosition sticky{custom};
  const ScrollPosition fixed{ScrollPosition::Fixed{}};
  const ScrollPosition with_parent{ScrollPosition::ScrollWithParent{}};
  const ScrollPosition default_sticky{ScrollPosition::Sticky{}};
  struct Case {
    ScrollPosition current;
    std::size_t chosen;
    // What the rows offer from top to bottom. Only the sticky case has its own settings in the
    // last place; the other two get the default there.
    std::array<ScrollPosition, 3> offered;
  };
  const std::array<Case, 3> cases = {{
      {sticky, 2, {with_parent, fixed, sticky}},
      {fixed, 1, {with_parent, fixed, default_sticky}},
      {with_parent, 0, {with_parent, fixed, default_sticky}},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    Floating f(PrototypePopup{PrototypePopup::ScrollPosition{c.current}});
    std::vector<Intent> expected;
    for (std::size_t i = 0; i < 3; ++i) {
      const std::string role = fmt::format("prototype-popup/position/{}", i);
      expected.emplace_back(Intent::SetScrollPosition{c.offered[i]});
      EXPECT_EQ(f.entry(role)->selected, tri(i == c.chosen));
      EXPECT_EQ(f.has(role + "/check"), i == c.chosen);
    }
    EXPECT_EQ(f.intents(), expected);
    EXPECT_EQ(f.band.bounds(role_id("prototype-popup")), (Rect{0, 0, 280, 152}));
  }
  Floating f(PrototypePopup{PrototypePopup::ScrollPosition{sticky}});
  EXPECT_EQ(f.text("prototype-popup/position/2/description"), "Scrolls to an edge, then stays there");
}

// ---------------------------------------------------------------------------
// Prototype popup: devices

TEST(PrototypePopupBand, DeviceListRowsAndScreenOnly) {
  Floating f(devices());
  const std::vector<DeviceRow> rows = f.band.prototype_popup.rows();
  ASSERT_EQ(rows.size(), 25U);  // five sections and their twenty devices
  EXPECT_TRUE(f.has("prototype-popup/search/placeholder"));
  EXPECT_EQ(f.entry("prototype-popup/search")->name, "Search devices");
  EXPECT_EQ(f.entry("prototype-popup/search")->kind, RoleKind::TextField);
  EXPECT_EQ(f.text(row_role(0) + "/header"), "PHONE");
  EXPECT_EQ(f.entry(row_role(1))->name, rows[1].device->display_name);
  // Read from the row's text node, as the size is not part of the row's entry.
  const auto* size = payload_of<domain::Text>(f.band.scene, role_id(row_role(1) + "/size"));
  EXPECT_EQ(size->content(), "390 \u00d7 844");
  // Without a chosen device, "Screen only" carries the check and the
  // selected flag but no fill.
  EXPECT_TRUE(f.has("prototype-popup/screen-only/check"));
  EXPECT_EQ(f.entry("prototype-popup/screen-only")->selected, Tri::On);
  EXPECT_FALSE(f.filled("prototype-popup/screen-only"));

  // Control order: the search field, the wholly shown devices, "Screen only".
  const std::vector<Intent> intents = f.intents();
  ASSERT_GE(intents.size(), 2U);
  // Row 0 is a header and the search field has no intent, so the first intent belongs to row 1.
  EXPECT_EQ(intents.front(), Intent{Intent::ChooseDevice{std::string(rows[1].device->id)}});
  EXPECT_EQ(intents.back(), Intent{Intent::ChooseDevice{std::nullopt}});
  EXPECT_EQ(f.band.focus_order.front(), role_id("prototype-popup/search"));
  EXPECT_EQ(f.band.focus_order.back(), role_id("prototype-popup/screen-only"));
  EXPECT_EQ(f.click("prototype-popup/screen-only"), std::vector<Intent>{Intent::ChooseDevice{std::nullopt}});

  // A chosen device is filled, selected and checked; "Screen only" is not.
  Floating chosen(devices(std::string(rows[2].device->id)));
  const std::vector<DeviceRow> with_recent = chosen.band.prototype_popup.rows();
  EXPECT_EQ(with_recent.front().header, "RECENT");
  // The device was row 2 of the plain list. With a choice made, a "RECENT" section comes first,
  // its header takes row 0 and the chosen device follows as row 1.
  EXPECT_TRUE(chosen.filled(row_role(1)));
  EXPECT_EQ(chosen.entry(row_role(1))->selected, Tri::On);
  EXPECT_TRUE(chosen.has(row_role(1) + "/check"));
  EXPECT_FALSE(chosen.has("prototype-popup/screen-only/check"));
  EXPECT_EQ(chosen.entry("prototype-popup/screen-only")->selected, Tri::Off);
}

TEST(PrototypePopupBand, HalfVisibleRowsHaveNoControlAndTheLastRowIsReachable) {
  struct Case {
    float scroll;
    float shown;  // after clamping
  };
  // Written out as numbers, 700 - 492 = 208, so that a change to the list's own constants makes
  // this test fail.
  const float limit = 25.0F * 28.0F - 492.0F;
  // One offset below the range, one that cuts rows at both edges, one past the end and one that is
  // not a number.
  for (const Case c : {Case{-40.0F, 0.0F}, Case{14.0F, 14.0F}, Case{1e9F, limit}, Case{NAN, 0.0F}}) {
    SCOPED_TRACE(c.scroll);
    Floating f(devices(std::nullopt, {}, c.scroll));
    for (std::size_t row = 0; row < 25; ++row) {
      const float top = 28.0F * static_cast<float>(row) - c.shown;
      // Rows outside the built part of the list have no node, and headers are never controls, so
      // neither is checked.
      if (!f.has(row_role(row)) || f.has(row_role(row) + "/header")) continue;
      const bool whole = top >= 0.0F && top + 28.0F <= 492.0F;
      const auto& order = f.band.focus_order;
      // Checks both directions: a whole row must be in the focus order and a cut one must not.
      EXPECT_EQ(std::ranges::find(order, role_id(row_role(row))) != order.end(), whole) << row;
    }
  }

  // The wheel over the list scrolls as far as the last row (headers count),
  // and the last row can then be chosen.
  Floating f(devices());
  // The first argument is the delta. Height 300 lies within the list, and scrolling changes the
  // band without giving an intent.
  EXPECT_TRUE(f.band.pointer(PointerEvent::scroll(5000.0F, 100.0F, 300.0F)).empty());
  EXPECT_EQ(f.devices().scroll, limit);
  EXPECT_TRUE(f.band.needs_rebuild);
  // The click needs the rows at their new places. Row 24 now has its top at 24 * 28 - 208 = 464
  // and ends at 492, exactly on the viewport's edge, which still counts as whole.
  f.refresh();
  EXPECT_EQ(f.click(row_role(24)), std::vector<Intent>{Intent::ChooseDevice{std::string("tv")}});
  // Outside the list's band of heights the wheel does nothing.
  f.band.pointer(PointerEvent::scroll(-5000.0F, 100.0F, 560.0F));
  f.band.pointer(PointerEvent::scroll(-5000.0F, 100.0F, 40.0F));
  EXPECT_EQ(f.devices().scroll, limit);
  // 56 is the first height that belongs to the list, while 560 and 40 above fall below and above
  // it.
  f.band.pointer(PointerEvent::scroll(-5000.0F, 100.0F, 56.0F));
  EXPECT_EQ(f.devices().scroll, 0.0F);
}

TEST(PrototypePopupBand, TypingInTheSearchFieldFiltersTheList) {
  // Starts scrolled by 100 so that the return to 0 after typing can be seen.
  Floating f(devices(std::nullopt, {}, 100.0F));
  f.key(KeyEvent::named(KeyName::Tab));
  ASSERT_EQ(f.band.focused, role_id("prototype-popup/search"));
  // Typed text goes straight into the popup's state, so no letter yields an intent.
  for (const char* letter : {"w", "a", "t"}) EXPECT_TRUE(f.key(KeyEvent::typed(letter)).empty());
  EXPECT_EQ(f.devices().search, "wat");
  EXPECT_EQ(f.devices().scroll, 0.0F);
  ASSERT_TRUE(f.band.needs_rebuild);
  f.refresh();
  EXPECT_FALSE(f.has("prototype-popup/search/placeholder"));
  EXPECT_EQ(payload_of<domain::Text>(f.band.scene, role_id("prototype-popup/search/value"))->content(), "wat");
  EXPECT_EQ(f.text(row_role(0) + "/header"), "WATCH");
  // Header and matches take rows 0 to 2 at most, so the rest of the list is gone and not just
  // scrolled away.
  EXPECT_FALSE(f.has(row_role(3)));
  // The edit goes on across the rebuild; committing it gives no intent.
  EXPECT_TRUE(f.band.editing);
  EXPECT_TRUE(f.key(KeyEvent::named(KeyName::Backspace)).empty());
  EXPECT_EQ(f.devices().search, "wa");
  EXPECT_TRUE(f.key(KeyEvent::named(KeyName::Enter)).empty());
  EXPECT_EQ(f.devices().search, "wa");
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui
