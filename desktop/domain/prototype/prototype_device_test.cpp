/*
 * Checks the verdicts of `PrototypeDevice::invalid_field` and the contents of the device
 * catalogue. The device cases are built by `device` and `color_background`, which leave
 * orientation, show and status bar at their defaults because the verdict does not read them. The
 * catalogue tests go through both `device_models` and `find_device_model`, so they also show that
 * the list and the lookup agree.
 */
#include "domain/prototype/prototype_device.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "domain/prototype/device_catalogue.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

// A case that omits the background gets none, which is valid, so its verdict rests on model and
// finish alone.
PrototypeDevice device(std::optional<std::string> model, std::string finish,
                       std::optional<Background> background = std::nullopt) {
  PrototypeDevice result;
  result.model = std::move(model);
  result.finish = std::move(finish);
  result.background = std::move(background);
  return result;
}

// Green and blue stay at 0.5, inside the range, so only red and alpha can make the colour invalid.
Background color_background(float red, float alpha = 1.0F) {
  return Background{Background::Color{Rgba{red, 0.5F, 0.5F, alpha}}};
}

TEST(PrototypeDevice, DefaultIsScreenOnlyPortraitBlackAndValid) {
  const PrototypeDevice fresh;
  EXPECT_EQ(fresh.model, std::nullopt);
  EXPECT_EQ(fresh.finish, "black");
  EXPECT_EQ(fresh.orientation, DeviceOrientation::Portrait);
  EXPECT_EQ(fresh.show, DeviceShow::ScreenOnly);
  EXPECT_EQ(fresh.status_bar, StatusBar::Hidden);
  EXPECT_EQ(fresh.background, std::nullopt);
  EXPECT_EQ(fresh.invalid_field(), std::nullopt);
}

TEST(PrototypeDevice, InvalidFieldNamesTheFirstBadField) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::string_view name;
    PrototypeDevice device;
    std::optional<std::string_view> expected;
  };
  // Rows with two bad fields pin the order of the checks: "pager" with an hdri background must
  // name the model, and "gold" with one must name the finish. The colour rows sit on the edges of
  // 0..=1: `std::nextafter(1.0F, 2.0F)` is the smallest float above 1 and fails, while -0.0F
  // compares equal to 0 and passes.
  const std::vector<Case> cases = {
      {"no model, silver", device(std::nullopt, "silver"), std::nullopt},
      {"no model, capital finish", device(std::nullopt, "Black"), "prototype_device.finish"},
      {"no model, empty finish", device(std::nullopt, ""), "prototype_device.finish"},
      {"catalogue model, silver", device("iphone-16", "silver"), std::nullopt},
      {"last catalogue model", device("tv", "black"), std::nullopt},
      {"display name as model", device("iPhone 16", "black"), "prototype_device.model"},
      {"model with trailing space", device("tv ", "black"), "prototype_device.model"},
      {"empty model", device("", "black"), "prototype_device.model"},
      {"unknown finish of a model", device("tv", "white"), "prototype_device.finish"},
      {"finish display name", device("tv", "Black"), "prototype_device.finish"},
      {"unknown model before bad background",
       device("pager", "black", Background{Background::Hdri{}}), "prototype_device.model"},
      {"bad finish before bad background",
       device(std::nullopt, "gold", Background{Background::Hdri{}}), "prototype_device.finish"},
      {"transparent background",
       device(std::nullopt, "black", Background{Background::Transparent{}}), std::nullopt},
      {"hdri background", device("tv", "black", Background{Background::Hdri{}}),
       "prototype_device.background"},
      {"colour background alpha 1", device(std::nullopt, "black", color_background(0.5F, 1.0F)),
       std::nullopt},
      {"colour background negative zero", device(std::nullopt, "black", color_background(-0.0F)),
       std::nullopt},
      {"colour background just above 1",
       device(std::nullopt, "black", color_background(std::nextafter(1.0F, 2.0F))),
       "prototype_device.background"},
      {"colour background negative", device(std::nullopt, "black", color_background(-0.25F)),
       "prototype_device.background"},
      {"colour background NaN", device(std::nullopt, "black", color_background(0.5F, nan)),
       "prototype_device.background"},
      {"colour background infinity", device(std::nullopt, "black", color_background(inf)),
       "prototype_device.background"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sides hold string views, which compare by content, so the verdict need not point at the
    // same literal.
    EXPECT_EQ(c.device.invalid_field(), c.expected);
  }
}

TEST(DeviceCatalogue, HoldsTwentyDistinctModelsEachWithBothFinishes) {
  const auto models = device_models();
  // Stops the test on a wrong size, since `front` and `back` on an empty span are undefined.
  ASSERT_EQ(models.size(), 20U);
  EXPECT_EQ(models.front().id, "iphone-16e");
  EXPECT_EQ(models.back().id, "tv");
  std::set<std::string_view> ids;
  for (const DeviceModel& m : models) {
    SCOPED_TRACE(m.id);
    // `insert` reports false for an identifier already seen; a second model under it could never
    // be reached by lookup.
    EXPECT_TRUE(ids.insert(m.id).second);
    EXPECT_GE(m.id.size(), 2U);
    EXPECT_LE(m.id.size(), 24U);
    // Fatal because the lines below index both finishes.
    ASSERT_EQ(m.finishes.size(), 2U);
    EXPECT_EQ(m.finishes[0].id, "black");
    EXPECT_EQ(m.finishes[1].id, "silver");
    EXPECT_EQ(m.finishes[1].display_name, "White / Silver");
    // Compares addresses, so the lookup must return this very entry, not merely an equal one.
    EXPECT_EQ(find_device_model(m.id), &m);
  }
}

TEST(DeviceCatalogue, CarriesScreenCutoutClassAndChromeOfEachModel) {
  const DeviceModel* phone = find_device_model("iphone-16e");
  // Fatal, as the checks that follow dereference the pointer; the other lookups below are guarded
  // the same way.
  ASSERT_NE(phone, nullptr);
  EXPECT_EQ(phone->screen_width, 390.0F);
  EXPECT_EQ(phone->screen_height, 844.0F);
  ASSERT_TRUE(phone->cutout.has_value());
  EXPECT_EQ(phone->cutout->kind, CameraCutoutKind::Notch);
  EXPECT_EQ(phone->cutout->width, 160.0F);
  EXPECT_EQ(phone->buttons.size(), 3U);

  // A phone with side buttons but no cut-out, which shows that the two are set independently.
  const DeviceModel* compact = find_device_model("android-compact");
  ASSERT_NE(compact, nullptr);
  EXPECT_EQ(compact->kind, DeviceKind::Phone);
  EXPECT_EQ(compact->buttons.size(), 3U);
  EXPECT_FALSE(compact->cutout.has_value());

  // The other Android model is a tablet, so it has no side buttons.
  const DeviceModel* tablet = find_device_model("android-medium");
  ASSERT_NE(tablet, nullptr);
  EXPECT_EQ(tablet->kind, DeviceKind::Tablet);
  EXPECT_TRUE(tablet->buttons.empty());

  const DeviceModel* laptop = find_device_model("macbook-pro-16");
  ASSERT_NE(laptop, nullptr);
  EXPECT_EQ(laptop->kind, DeviceKind::Laptop);
  // Reading through an empty optional is undefined, so the radius is read only once a cut-out is
  // known to exist.
  ASSERT_TRUE(laptop->cutout.has_value());
  EXPECT_EQ(laptop->cutout->radius, 4.0F);
  EXPECT_FALSE(laptop->home_indicator);

  // The stored identifier is "tv"; a difference in case alone must miss.
  EXPECT_EQ(find_device_model("Tv"), nullptr);
}

}  // namespace
}  // namespace florn::domain
