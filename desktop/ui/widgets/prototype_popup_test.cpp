/*
 * Exercises the device list through its static functions and the popup's text and icon helpers
 * through a small chrome scene. Lists are flattened to strings or ids first, so a whole result can
 * be compared at once. Several expectations name real catalogue entries and their order, so a
 * change to the catalogue can fail them without any change to the popup.
 */
#include "ui/widgets/prototype_popup.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "ui/chrome_scene.hpp"
#include "ui/testing/fixed_advance_measure.hpp"

namespace florn::ui {
namespace FLORN_UNIT {

// Gives a header's title or a device's id for each row, in order, so sections and devices can be
// checked in one list.
std::vector<std::string> listed(const std::vector<DeviceRow>& rows) {
  std::vector<std::string> out;
  for (const DeviceRow& row : rows) out.push_back(row.is_header() ? row.header : std::string(row.device->id));
  return out;
}

// Takes the first catalogue entry whose name holds the part, with case respected. No match gives
// an empty string, which callers have to rule out.
std::string first_id_named(std::string_view part) {
  for (const domain::DeviceModel& model : domain::device_models()) {
    if (model.display_name.find(part) != std::string_view::npos) return std::string(model.id);
  }
  return {};
}

TEST(PrototypePopup, QueryIsTrimmedAndCaseFree) {
  EXPECT_EQ(listed(PrototypePopup::device_rows("", {}, " IPHONE ")),
            listed(PrototypePopup::device_rows("", {}, "iphone")));
  const auto rows = PrototypePopup::device_rows("", {}, "iphone");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().header, "PHONE");
  const auto all = PrototypePopup::device_rows("", {}, "");
  std::size_t devices = 0;
  for (const DeviceRow& row : all) devices += row.is_header() ? 0 : 1;
  // Without recents each device appears once, under its category. This also fails if a device kind
  // has no section title.
  EXPECT_EQ(devices, domain::device_models().size());
  EXPECT_EQ(all.front().header, "PHONE");
}

TEST(PrototypePopup, RecentsListEachDeviceOnce) {
  const std::string phone = first_id_named("iPhone");
  ASSERT_FALSE(phone.empty());
  // The unknown id is dropped, and the phone comes in twice, as a recent and as the current
  // device.
  const auto rows = PrototypePopup::device_rows(phone, {"no-such-device", phone}, "");
  ASSERT_GE(rows.size(), 3U);
  EXPECT_EQ(rows[0].header, "RECENT");
  EXPECT_EQ(rows[1].device->id, phone);
  EXPECT_TRUE(rows[2].is_header());  // the current device was already listed
  const std::vector<std::string> ids = listed(rows);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), phone), 2);  // again under its category
  const auto none = PrototypePopup::device_rows("nope", {"missing"}, "");
  // Neither id is in the catalogue, so the recent section has no device and its header is left out
  // too.
  EXPECT_NE(none.front().header, "RECENT");
}

TEST(PrototypePopup, SearchMatchesDisplayNamesOnly) {
  const auto ids_for = [](const std::string& query) {
    std::vector<std::string> ids;
    for (const DeviceRow& row : PrototypePopup::device_rows("", {}, query)) {
      if (!row.is_header()) ids.emplace_back(row.device->id);
    }
    return ids;
  };
  // Matches come grouped by category, phones before tablets before laptops, and in catalogue order
  // within each group.
  EXPECT_EQ(ids_for("pro"), (std::vector<std::string>{"iphone-16-pro", "iphone-16-pro-max", "iphone-17-pro",
                                                      "iphone-17-pro-max", "ipad-pro-12-9", "surface-pro-8",
                                                      "macbook-pro-14", "macbook-pro-16"}));
  EXPECT_EQ(ids_for("16e"), (std::vector<std::string>{"iphone-16e"}));
  // This is written like an id, and the search looks at display names alone, so it finds nothing.
  EXPECT_TRUE(ids_for("apple-watch-series-10-42").empty());
}

TEST(PrototypePopup, RecentFoldSkipsUnknownAndRepeatedIds) {
  std::vector<const domain::DeviceModel*> recent;
  // Ids are matched with their case, so "TV" is as unknown as "gone". Of the five ids, "tv" and
  // "iphone-16e" are added, and the second "tv" is skipped as a repeat.
  for (std::string_view id : {"tv", "TV", "gone", "iphone-16e", "tv"}) recent = device_search_step(recent, "", id);
  recent = device_search_step(recent, "", "iphone-16e");
  ASSERT_EQ(recent.size(), 2U);
  EXPECT_EQ(recent[0]->id, "tv");
  EXPECT_EQ(recent[1]->id, "iphone-16e");
  // The id is known here, but the device's name does not hold the query, so the list stays empty.
  EXPECT_TRUE(device_search_step({}, "watch", "tv").empty());
  const domain::DeviceModel* phone = domain::find_device_model("iphone-16");
  ASSERT_NE(phone, nullptr);
  EXPECT_EQ(phone->kind, domain::DeviceKind::Phone);
  // The count is asserted because the third button is read by index right after.
  ASSERT_EQ(phone->buttons.size(), 3U);
  EXPECT_EQ(phone->buttons[2].side, domain::DeviceSide::Right);
  EXPECT_EQ(phone->buttons[2].y, 140.0F);
  EXPECT_EQ(phone->buttons[2].length, 48.0F);
}

TEST(PrototypePopup, TextAndIconLooks) {
  domain::Scene scene = new_chrome_scene("Chrome", 9);
  Roles roles;
  Builder builder(scene, roles, Palette::light());
  // The "/header" ending alone selects the smaller, medium text; no argument asks for it.
  PrototypePopup::text(builder, scene.root(), "prototype-popup/list/header", "PHONE", 0, 0, 100, false, true);
  PrototypePopup::text(builder, scene.root(), "prototype-popup/list/0", "Phone", 0, 20, 100, true, false);
  const auto* header = scene.node(role_id("prototype-popup/list/header"))->data.get_if<domain::Text>();
  EXPECT_EQ(header->spans[0].style.size, 11.0F);
  EXPECT_EQ(header->spans[0].style.weight, domain::FontWeight::Medium);
  const auto* row = scene.node(role_id("prototype-popup/list/0"))->data.get_if<domain::Text>();
  EXPECT_EQ(row->spans[0].style.size, 12.0F);
  EXPECT_EQ(row->spans[0].style.family, "JetBrains Mono");

  IconCache cache;
  testing::SquareIcons icons;
  const Palette palette = Palette::light();
  // The same glyph is drawn under different roles, so any difference in colour comes from the
  // role: the transition prefix and the "/check" ending give the strong one.
  PrototypePopup::icon(builder, cache, icons, scene.root(), "prototype-popup/transition/icon", "check", 2, 2);
  PrototypePopup::icon(builder, cache, icons, scene.root(), "prototype-popup/device/check", "check", 2, 20);
  PrototypePopup::icon(builder, cache, icons, scene.root(), "prototype-popup/device/icon", "check", 2, 40);
  PrototypePopup::icon(builder, cache, icons, scene.root(), "prototype-popup/device/unknown", "nope", 2, 60);
  // Fits only roles whose node is a path with a solid first stroke; a missing node would be
  // dereferenced as null.
  const auto colour = [&](std::string_view role) {
    const auto* path = scene.node(role_id(role))->data.get_if<domain::Path>();
    return std::get<domain::Paint::Solid>(path->strokes[0].paints[0].kind).color;
  };
  EXPECT_EQ(colour("prototype-popup/transition/icon"), palette.rgba(Token::Foreground));
  EXPECT_EQ(colour("prototype-popup/device/check"), palette.rgba(Token::Foreground));
  EXPECT_EQ(colour("prototype-popup/device/icon"), palette.rgba(Token::MutedForeground));
  // An icon the source does not know leaves its slot in the scene, but no node under the icon's
  // own role.
  EXPECT_NE(scene.node(role_id("prototype-popup/device/unknown/slot")), nullptr);
  EXPECT_EQ(scene.node(role_id("prototype-popup/device/unknown")), nullptr);
  EXPECT_EQ(scene.node(role_id("prototype-popup/device/icon"))->transform.scale.x, 0.75F);
}

}  // namespace
}  // namespace florn::ui
