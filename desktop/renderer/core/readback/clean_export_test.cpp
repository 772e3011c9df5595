// Clean exports on lavapipe: the size checks and their messages, readback
// row padding, exported pixels read back on another thread, an empty scene,
// a node framed by its own box, a missing scene and a readback that runs
// out of time.

#include "renderer/core/readback/clean_export.hpp"

#include <thread>

#include "base/text/format.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/passes/layers/testing/layer_fixture.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

// A size equal to a limit passes. At 8192x8192 both edges sit on the texture limit, and the
// readback of 32768 bytes x 8192 rows is exactly the 268435456-byte buffer limit, so only the
// attachments are refused.
TEST(CleanExportSize, RefusesWhatTheAdapterOrTheAllocationLimitCannotHold) {
  const gpu::Limits limits;  // the WebGPU defaults: 8192 texels, 268435456-byte buffers
  struct Case {
    std::uint32_t width, height;
    std::uint64_t held;
    std::string message;
  };
  // The expected totals are width x height x 36 for the targets, plus padded row x height for the
  // readback, plus `held`. For 1000x1000 beside 500000000 held bytes that is 36000000 + 4096 x
  // 1000 + 500000000 = 540096000. The last case shows the sum sticking at the largest u64 instead
  // of wrapping round to a small number that would pass.
  for (const Case& c : {
           Case{0, 100, 0, "clean export dimensions must both be non-zero, got 0x100"},
           Case{100, 0, 0, "clean export dimensions must both be non-zero, got 100x0"},
           Case{8193, 100, 0, "clean export 8193x100 exceeds this adapter's 8192-pixel texture edge"},
           Case{8192, 8192, 0,
                "clean export attachments need 2684354560 bytes, exceeding the 536870912-byte transient allocation "
                "limit; the largest export of this shape that fits is 3661x3661"},
           Case{1000, 1000, 500000000,
                "clean export attachments need 540096000 bytes, exceeding the 536870912-byte transient allocation "
                "limit; the largest export of this shape that fits is 960x960"},
           Case{3780, 8184, 0,
                "clean export attachments need 1239384960 bytes, exceeding the 536870912-byte transient allocation "
                "limit; the largest export of this shape that fits is 2489x5390"},
           // Fits alone, not beside what the caches hold.
           Case{2400, 5194, 45298496,
                "clean export attachments need 544587328 bytes, exceeding the 536870912-byte transient allocation "
                "limit; the largest export of this shape that fits is 2380x5152"},
           Case{1000, 1000, std::numeric_limits<std::uint64_t>::max(),
                "clean export attachments need 18446744073709551615 bytes, exceeding the 536870912-byte transient "
                "allocation limit"},
       }) {
    SCOPED_TRACE(fmt::format("{}x{}", c.width, c.height));
    const auto checked = check_clean_export_size(c.width, c.height, limits, c.held);
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error().message(), c.message);
    // The size it names fits, and one pixel more on its long edge does not.
    if (const auto fit = largest_fitting_export(c.width, c.height, c.held);
        fit && c.message.find("largest") != std::string::npos) {
      // Only refusals whose message names a fitting size get here. A size refused for its edge,
      // such as 8193x100, is well under the allocation limit, so a fit found for it would say
      // nothing about the edge check.
      const auto [w, h] = *fit;
      EXPECT_TRUE(check_clean_export_size(w, h, limits, c.held).has_value());
      EXPECT_FALSE(check_clean_export_size(w >= h ? w + 1 : w, w >= h ? h : h + 1, limits, c.held).has_value());
    }
  }
  // With the whole u64 range already held not even 1x1 fits, which is why the matching message
  // above ends without a suggested size.
  EXPECT_EQ(largest_fitting_export(1000, 1000, std::numeric_limits<std::uint64_t>::max()), std::nullopt);
  // The requested size is the ceiling: 2400x5194 needs 499288832 bytes and leaves room for a
  // somewhat larger picture of the same shape, yet it comes back unchanged.
  EXPECT_EQ(largest_fitting_export(2400, 5194, 0), (std::pair<std::uint32_t, std::uint32_t>{2400, 5194}));
  gpu::Limits small = limits;
  // A tiny buffer limit isolates the readback check, since a 100x10 picture is far below the edge
  // and allocation limits. Its rows take 400 bytes, padded to 512, and ten of them make the 5120
  // in the message.
  small.max_buffer_size = 1000;
  const auto readback = check_clean_export_size(100, 10, small, 0);
  ASSERT_FALSE(readback.has_value());
  EXPECT_EQ(readback.error().message(),
            "clean export readback needs 5120 bytes, exceeding this adapter's 1000-byte buffer limit");
  EXPECT_TRUE(check_clean_export_size(100, 100, limits, 0).has_value());
}

// 64 pixels x 4 bytes fill one 256-byte step exactly, while 65 pixels need 260 bytes and so take a
// second step, 512.
TEST(ReadbackRows, PadToMultiplesOf256BytesUnlessTheWidthIsAMultipleOf64) {
  struct Case {
    std::uint32_t width, bytes;
  };
  for (const Case c : {Case{100, 512}, Case{64, 256}, Case{1, 256}, Case{128, 512}, Case{65, 512}}) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(readback_bytes_per_row(c.width), c.bytes);
  }
  // 1073741824 x 4 is 2^32, one more than a u32 can hold, so this is the smallest width whose row
  // size overflows even before padding.
  EXPECT_EQ(readback_bytes_per_row(1073741824U), std::nullopt);
}

class CleanExportTest : public testing::LayerFixture {
 protected:
  // Takes the readback by value because finishing consumes it. The outcome is handed back to the
  // test's own thread, so the fatal assertions on it can end the test there.
  std::expected<ReadbackImage, ReadbackError> finish_elsewhere(PendingReadback pending) {
    std::optional<std::expected<ReadbackImage, ReadbackError>> result;
    // The lambda captures locals by reference, which holds only because the join comes before the
    // function returns. The join also makes the worker's write to `result` visible here, so it is
    // set by the time it is dereferenced.
    std::thread worker([&] { result.emplace(std::move(pending).finish(std::chrono::seconds(60))); });
    worker.join();
    return std::move(*result);
  }
};

// The white frame is 40x20 units and the picture 40x20 pixels, so a unit is a pixel and the red
// child covers x 10 to 30 and y 5 to 15.
TEST_F(CleanExportTest, ARedRectangleOnWhiteReadsBackExactBytesOnAnotherThread) {
  scene_draw::testing::SceneFixture scene;
  scene.add(scene_draw::testing::at(scene_draw::testing::frame(40, 20, {1, 1, 1, 1}), 0, 0));
  scene.add(scene_draw::testing::at(scene_draw::testing::frame(20, 10, {1, 0, 0, 1}), 10, 5));
  const domain::SceneId id = document_.add_scene(scene.scene);
  const CleanExportRequest request{std::array<std::uint8_t, 3>{255, 255, 255}, 40, 20, {id, std::nullopt}};
  auto pending = clean_export_pass(device(), queue(), renderers(), document_, request, std::nullopt);
  ASSERT_TRUE(pending.has_value()) << pending.error().message();
  // 40 pixels take 160 bytes, padded to 256. The last row is padded too, hence 256 x 20 bytes in
  // the image rather than 160 x 20.
  EXPECT_EQ(pending->bytes_per_row(), 256U);
  const auto image = finish_elsewhere(std::move(*pending));
  ASSERT_TRUE(image.has_value()) << image.error().message();
  EXPECT_EQ(image->bytes.size(), 256U * 20);
  EXPECT_FALSE(image->swap_red_blue);
  const auto at = [&](std::uint32_t x, std::uint32_t y) {
    // Rows are stepped by the padded size, not by width x 4: pixel (20, 10) starts at 10 x 256 +
    // 20 x 4 = 2640. Channels are read in red, green, blue, alpha order, which relies on the swap
    // flag being false.
    const std::uint8_t* p = image->bytes.data() + y * image->bytes_per_row + x * 4;
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(at(20, 10), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(at(12, 7), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(at(2, 2), (std::array<int, 4>{255, 255, 255, 255}));
  EXPECT_EQ(at(37, 17), (std::array<int, 4>{255, 255, 255, 255}));
}

// A given background comes back byte for byte with alpha 255. Without one the picture is zero in
// all four channels, not an opaque black.
TEST_F(CleanExportTest, AnEmptySceneReadsBackItsBackgroundOrTransparency) {
  scene_draw::testing::SceneFixture scene;
  const domain::SceneId id = document_.add_scene(scene.scene);
  for (const auto& background : {std::optional<std::array<std::uint8_t, 3>>{{10, 200, 30}},
                                 std::optional<std::array<std::uint8_t, 3>>{}}) {
    auto pending = clean_export_pass(device(), queue(), renderers(), document_, {background, 64, 8, {id, std::nullopt}},
                                     std::nullopt);
    ASSERT_TRUE(pending.has_value()) << pending.error().message();
    const auto image = finish_elsewhere(std::move(*pending));
    ASSERT_TRUE(image.has_value()) << image.error().message();
    EXPECT_EQ(image->bytes_per_row, 256U);
    const std::array<std::uint8_t, 4> want =
        background ? std::array<std::uint8_t, 4>{10, 200, 30, 255} : std::array<std::uint8_t, 4>{0, 0, 0, 0};
    // Walking the bytes without regard to rows works only because 64 pixels fill a 256-byte row
    // with no padding. Another width could bring in bytes that belong to no pixel.
    for (std::size_t i = 0; i < image->bytes.size(); i += 4) {
      ASSERT_EQ((std::array<std::uint8_t, 4>{image->bytes[i], image->bytes[i + 1], image->bytes[i + 2],
                                             image->bytes[i + 3]}),
                want)
          << "byte " << i;
    }
  }
}

// A node's export is its own box (with its own strokes and effects) at the
// export's size: children past a frame's edge and a child's shadow are
// clipped or cut off at the picture's edge, never fitted in by shrinking.
TEST_F(CleanExportTest, ANodeIsFramedByItsOwnBoxWhateverItsChildrenReach) {
  using scene_draw::testing::at;
  using scene_draw::testing::drop_shadow;
  using scene_draw::testing::frame;
  using Pixel = std::array<int, 4>;
  constexpr Pixel kWhite{255, 255, 255, 255};
  constexpr Pixel kRed{255, 0, 0, 255};
  // The shadow is black at about half opacity, which gives mid grey over the white frame. Over
  // clear pixels the same shadow reads {0, 0, 0, 128}, as the case with the frame's own shadow
  // expects.
  constexpr Pixel kShadow{128, 128, 128, 255};
  constexpr Pixel kClear{0, 0, 0, 0};
  struct Sample {
    float x, y;  // in units of the exported box, from its top-left corner
    Pixel want;
  };
  struct Case {
    std::string what;
    bool clips;
    std::vector<domain::Effect> frame_effects;
    // At 30 the 20-unit child spans 30 to 50 and reaches 10 units past the frame's right edge at
    // 40.
    float child_x;
    std::vector<domain::Effect> child_effects;
    bool group;  // the frame inside a group, and the group exported
    // Pixels per unit. It has to agree with the width and height below, which are the exported box
    // times this: 40x20 at scale 2 is 80x40.
    float scale;
    std::uint32_t width, height;
    std::vector<Sample> samples;
  };
  // A white 40 × 20 frame at (100, 50) holding a red 20 × 10 child at
  // (child_x, 5) inside it.
  const std::vector<Case> cases{
      {"a child past the right edge", true, {}, 30, {}, false, 1, 40, 20,
       {{2, 2, kWhite}, {37, 17, kWhite}, {25, 10, kWhite}, {35, 10, kRed}, {38, 6, kRed}}},
      {"the same at scale 2", true, {}, 30, {}, false, 2, 80, 40,
       {{2, 2, kWhite}, {37, 17, kWhite}, {25, 10, kWhite}, {35, 10, kRed}, {38, 6, kRed}}},
      {"a shadowed child", true, {}, 5, {drop_shadow({20, 4}, 0, 0)}, false, 1, 40, 20,
       {{2, 2, kWhite}, {37, 3, kWhite}, {10, 10, kRed}, {30, 12, kShadow}, {38, 17, kShadow}}},
      {"a child past the edge of a frame that does not clip", false, {}, 30, {}, false, 1, 40, 20,
       {{2, 2, kWhite}, {37, 17, kWhite}, {35, 10, kRed}, {38, 6, kRed}}},
      // The frame's own shadow is part of its visual bounds: 4 more units on
      // every side.
      {"a frame with a shadow of its own", true, {drop_shadow({4, 4}, 0, 0)}, 30, {}, false, 1, 48, 28,
       {{2, 2, kClear}, {6, 6, kWhite}, {39, 14, kRed}, {46, 26, {0, 0, 0, 128}}, {46, 2, kClear}}},
      // A group has no box: its content frames it.
      {"a group holding the frame", true, {}, 10, {}, true, 1, 40, 20,
       {{2, 2, kWhite}, {37, 17, kWhite}, {8, 10, kWhite}, {15, 10, kRed}, {28, 6, kRed}, {32, 10, kWhite}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene_draw::testing::SceneFixture scene;
    // Stays empty unless the case uses a group. The frame is then added without a parent and is
    // itself the export target, by way of `value_or` in the request.
    std::optional<domain::NodeId> parent;
    if (c.group) parent = scene.add(scene_draw::testing::group());
    domain::Node outer = at(frame(40, 20, {1, 1, 1, 1}, c.clips), 100, 50);
    outer.effects = c.frame_effects;
    const domain::NodeId outer_id = scene.add(std::move(outer), parent);
    domain::Node child = at(frame(20, 10, {1, 0, 0, 1}), c.child_x, 5);
    child.effects = c.child_effects;
    scene.add(std::move(child), outer_id);
    const domain::SceneId id = document_.add_scene(scene.scene);
    // No background is given, so pixels outside the node stay at zero and can be told from the
    // white frame.
    const CleanExportRequest request{std::nullopt, c.width, c.height, {id, parent.value_or(outer_id)}};
    auto pending = clean_export_pass(device(), queue(), renderers(), document_, request, std::nullopt);
    ASSERT_TRUE(pending.has_value()) << pending.error().message();
    const auto image = finish_elsewhere(std::move(*pending));
    ASSERT_TRUE(image.has_value()) << image.error().message();
    for (const Sample& sample : c.samples) {
      // Samples are in box units, so the same list serves both scales: (35, 10) is pixel (70, 20)
      // at scale 2. With the frame's own shadow the box starts 4 units earlier, and (39, 14) is
      // the frame's (35, 10).
      const auto x = static_cast<std::uint32_t>(sample.x * c.scale);
      const auto y = static_cast<std::uint32_t>(sample.y * c.scale);
      SCOPED_TRACE(fmt::format("pixel ({}, {})", x, y));
      const std::uint8_t* p = image->bytes.data() + y * image->bytes_per_row + x * 4;
      // The tolerance of 2 absorbs rounding in blended channels, such as half of 255.
      for (std::size_t channel = 0; channel < 4; ++channel) EXPECT_NEAR(p[channel], sample.want[channel], 2);
    }
  }
}

TEST_F(CleanExportTest, AMissingSceneOrNodeFailsWithThePrototypeError) {
  // A fresh id that is never added to the document. The 8x8 size is well within the limits, so the
  // failure comes from looking up the target.
  const domain::SceneId gone = domain::SceneId::fresh();
  const auto missing = clean_export_pass(device(), queue(), renderers(), document_, {std::nullopt, 8, 8, {gone, {}}},
                                         std::nullopt);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), fmt::format("prototype scene {} does not exist", gone.to_string()));
  scene_draw::testing::SceneFixture scene;
  const domain::SceneId id = document_.add_scene(scene.scene);
  const domain::NodeId node = domain::NodeId::fresh();
  // The scene exists this time, so the lookup gets as far as the node and the message names both
  // ids.
  const auto no_node = clean_export_pass(device(), queue(), renderers(), document_, {std::nullopt, 8, 8, {id, node}},
                                         std::nullopt);
  ASSERT_FALSE(no_node.has_value());
  EXPECT_EQ(no_node.error().message(), fmt::format("export target node {} does not exist in scene {}",
                                                   node.to_string(), id.to_string()));
}

TEST_F(CleanExportTest, AReadbackWhoseTimeOutElapsesFailsAndCanBeRepeated) {
  // A large copy right after its submission: a wait of no time at all finds
  // it unfinished.
  bool timed_out = false;
  // Whether the copy is still running at the moment of the wait depends on timing. A copy that
  // finishes first is no failure, just another attempt, and the test fails only if all five finish
  // in time.
  for (int attempt = 0; attempt < 5 && !timed_out; ++attempt) {
    // 4096 x 4096 x 4 bytes is 64 MiB to copy. The texture needs the copy source usage because the
    // readback copies out of it.
    const gpu::Texture texture = must(device().create_texture(
        {"big", {4096, 4096, 1}, 1, 1, gpu::TextureFormat::rgba8unorm, gpu::TextureUsage::copy_src, {}}));
    auto pending = PendingReadback::begin(device(), queue(), texture, true);
    ASSERT_TRUE(pending.has_value()) << pending.error().message();
    const auto result = std::move(*pending).finish(std::chrono::nanoseconds(0));
    if (result.has_value()) continue;
    EXPECT_TRUE(result.error().is<ReadbackErrorCases::TimedOut>()) << result.error().message();
    timed_out = true;
  }
  EXPECT_TRUE(timed_out);
  // The copy that timed out may still be running on the device, so it is waited for before the
  // test ends.
  wait_idle();
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
