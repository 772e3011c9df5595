/*
 * Holds the fixed table of device models and finds entries in it by identifier. The rows are built
 * by `model`, which gives them all the same finishes and points their finish and button spans at
 * arrays in this file. Those arrays and the table have static storage, so the spans and pointers
 * handed out stay valid while the program runs. Both lookups scan from the front, compare whole
 * identifiers and give null when nothing matches.
 */
#include "domain/prototype/device_catalogue.hpp"

#include <algorithm>
#include <array>

namespace florn::domain {
namespace {

// `finish_is_known` in prototype_device.cpp repeats these two identifiers for a device without a
// model, so a change to one here needs the same change there.
constexpr std::array<DeviceFinish, 2> finishes{{
    {"black", "Black", Rgba{0.025F, 0.025F, 0.03F, 1.0F}},
    {"silver", "White / Silver", Rgba{0.88F, 0.88F, 0.89F, 1.0F}},
}};

constexpr std::array<SideButton, 3> phone_buttons{{
    {DeviceSide::Left, 120.0F, 28.0F},
    {DeviceSide::Left, 160.0F, 28.0F},
    {DeviceSide::Right, 140.0F, 48.0F},
}};

constexpr CameraCutout phone_notch{CameraCutoutKind::Notch, 160.0F, 32.0F, 12.0F};
constexpr CameraCutout island{CameraCutoutKind::Island, 126.0F, 37.0F, 11.0F};
constexpr CameraCutout laptop_notch{CameraCutoutKind::Notch, 100.0F, 24.0F, 4.0F};

constexpr std::span<const SideButton> no_buttons{};

// Fills `DeviceModel` by position, so a field added to or moved within the struct must be matched
// here. Width and height are neighbouring floats: swapping them in a row still compiles.
constexpr DeviceModel model(std::string_view id, std::string_view display_name, float width,
                            float height, float corner_radius, bool home_indicator,
                            std::optional<CameraCutout> cutout, DeviceKind kind,
                            std::span<const SideButton> buttons) {
  // `finishes` is the array above, taken as a span, so no row holds a copy of its own.
  return DeviceModel{id,     display_name, width,        height, corner_radius, home_indicator,
                     cutout, finishes,     kind,         buttons};
}

constexpr std::nullopt_t uncut = std::nullopt;

// Row order is the catalogue order callers see. Identifiers must be unique, since a lookup stops
// at the first match. The size must follow the number of rows: too many fail to compile, while too
// few leave default entries with an empty identifier at the end.
const std::array<DeviceModel, 20> models{{
    model("iphone-16e", "iPhone 16e", 390, 844, 47, true, phone_notch, DeviceKind::Phone, phone_buttons),
    model("iphone-16", "iPhone 16", 393, 852, 47, true, island, DeviceKind::Phone, phone_buttons),
    model("iphone-16-pro", "iPhone 16 Pro", 402, 874, 49, true, island, DeviceKind::Phone, phone_buttons),
    model("iphone-16-pro-max", "iPhone 16 Pro Max", 440, 956, 49, true, island, DeviceKind::Phone, phone_buttons),
    model("iphone-17", "iPhone 17", 402, 874, 49, true, island, DeviceKind::Phone, phone_buttons),
    model("iphone-17-pro", "iPhone 17 Pro", 402, 874, 49, true, island, DeviceKind::Phone, phone_buttons),
    model("iphone-17-pro-max", "iPhone 17 Pro Max", 440, 956, 49, true, island, DeviceKind::Phone, phone_buttons),
    model("iphone-air", "iPhone Air", 420, 912, 49, true, island, DeviceKind::Phone, phone_buttons),
    model("iphone-se", "iPhone SE", 320, 568, 0, false, uncut, DeviceKind::Phone, phone_buttons),
    model("android-compact", "Android Compact", 412, 917, 32, true, uncut, DeviceKind::Phone, phone_buttons),
    model("android-medium", "Android Medium", 700, 840, 24, true, uncut, DeviceKind::Tablet, no_buttons),
    model("ipad-mini-8-3", "iPad mini 8.3", 744, 1133, 18, true, uncut, DeviceKind::Tablet, no_buttons),
    model("ipad-pro-12-9", "iPad Pro 12.9", 1024, 1366, 18, true, uncut, DeviceKind::Tablet, no_buttons),
    model("surface-pro-8", "Surface Pro 8", 1440, 960, 8, false, uncut, DeviceKind::Tablet, no_buttons),
    model("apple-watch-series-10-42", "Apple Watch Series 10 42mm", 187, 223, 40, false, uncut, DeviceKind::Watch,
          no_buttons),
    model("apple-watch-series-10-46", "Apple Watch Series 10 46mm", 208, 248, 44, false, uncut, DeviceKind::Watch,
          no_buttons),
    model("macbook-air", "MacBook Air", 1280, 832, 8, false, laptop_notch, DeviceKind::Laptop, no_buttons),
    model("macbook-pro-14", "MacBook Pro 14", 1512, 982, 8, false, laptop_notch, DeviceKind::Laptop, no_buttons),
    model("macbook-pro-16", "MacBook Pro 16", 1728, 1117, 8, false, laptop_notch, DeviceKind::Laptop, no_buttons),
    model("tv", "TV", 1280, 720, 0, false, uncut, DeviceKind::Tv, no_buttons),
}};

}  // namespace

// Inside the member, `finishes` is this model's own span and not the array above. The result
// points into the array behind the span, so it outlives a copied `DeviceModel`.
const DeviceFinish* DeviceModel::find_finish(std::string_view finish_id) const {
  const auto found = std::ranges::find(finishes, finish_id, &DeviceFinish::id);
  return found == finishes.end() ? nullptr : &*found;
}

std::span<const DeviceModel> device_models() { return models; }

const DeviceModel* find_device_model(std::string_view id) {
  const auto found = std::ranges::find(models, id, &DeviceModel::id);
  // The address of the table entry itself, so two lookups of one identifier give the same pointer.
  return found == models.end() ? nullptr : &*found;
}

}  // namespace florn::domain
