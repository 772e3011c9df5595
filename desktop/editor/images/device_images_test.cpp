// What a second device holds of the images it shows: each ready image it
// was never handed is wanted until it is uploaded there; an eviction makes
// it wanted again, a refusal never.

#include "editor/images/device_images.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

domain::AssetId asset(std::uint8_t n) { return domain::AssetId::from_content(std::vector<std::uint8_t>{n}); }

TEST(DeviceImages, WantsEachReadyImageItLacksUntilUploadedAgainAfterEvictionNeverAfterRefusal) {
  const domain::AssetId a = asset(1), b = asset(2), c = asset(3), unready = asset(4);
  const std::set<domain::AssetId> shown{a, b, c, unready};
  const auto ready = [&](const domain::AssetId& id) { return id != unready; };
  const auto wanted = [&](const DeviceImages& device) {
    std::set<domain::AssetId> out;
    for (const domain::AssetId& id : device.wanted(shown, ready)) out.insert(id);
    return out;
  };
  struct Step {
    std::string what;
    std::function<void(DeviceImages&)> act;
    std::set<domain::AssetId> wanted;
    std::set<domain::AssetId> held;
  };
  const std::vector<Step> steps{
      {"a new device lacks every ready image", [](DeviceImages&) {}, {a, b, c}, {}},
      {"uploaded", [&](DeviceImages& d) { d.uploaded(a, {}); }, {b, c}, {a}},
      {"a second upload evicts the first",
       [&](DeviceImages& d) {
         const std::vector<domain::AssetId> evicted{a};
         d.uploaded(b, evicted);
       },
       {a, c},
       {b}},
      {"refused", [&](DeviceImages& d) { d.refused(c); }, {a}, {b}},
      {"a held image refused later is gone", [&](DeviceImages& d) { d.refused(b); }, {a}, {}},
  };
  DeviceImages device;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(device);
    EXPECT_EQ(wanted(device), step.wanted);
    for (const domain::AssetId& id : {a, b, c}) EXPECT_EQ(device.holds(id), step.held.contains(id));
  }
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
