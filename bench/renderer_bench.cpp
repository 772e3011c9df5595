// The renderer core on lavapipe: steady frames of 2 000 small buffer writes
// and a 1 MiB texture upload through the staging belt beside the same
// writes through a fresh mapped buffer each; and 10 000 quads drawn from
// contiguous draw-list items (merged into one draw) beside the same quads
// from items with gaps (a draw each), recorded, submitted and waited for.

#include <benchmark/benchmark.h>

#include <cstring>

#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/core/upload/staging.hpp"
#include "renderer/passes/display_list/pass_set.hpp"

namespace {

using namespace florn;
using renderer::scene_draw::DrawList;
using renderer::scene_draw::DrawOp;

// Unwraps a GPU result or throws with the error's message, so a setup step that fails ends the
// program instead of leaving an empty handle in a timed loop. The value is moved out, which lets
// handles that can't be copied pass through.
template <typename T>
T must(std::expected<T, gpu::GpuError> value) {
  if (!value) throw std::runtime_error(value.error().message());
  return std::move(*value);
}

struct Context {
  gpu::Instance instance;
  gpu::Device device;
  gpu::Queue queue;

  static Context& get() {
    // Built on the first call and then shared by every benchmark here. The object is allocated and
    // not deleted, so the device isn't torn down during static destruction at exit. Lavapipe is
    // selected before the instance is created, because the adapter request below goes through that
    // instance.
    static Context* context = [] {
      gpu::testing::use_lavapipe();
      platform::disable_memory_pressure_watcher_for_testing();
      gpu::Instance instance = must(gpu::Instance::create());
      gpu::Adapter adapter = must(instance.request_adapter());
      gpu::Device device = must(adapter.request_device({"bench device"}));
      return new Context{instance, device, device.queue()};
    }();
    return *context;
  }
};

constexpr int kSmallWrites = 2000;
constexpr std::uint64_t kSmallWrite = 64;
constexpr std::uint32_t kTextureSide = 512;  // 512 × 512 × 4 bytes = 1 MiB

// Destinations and source bytes for one benchmark run. Both upload paths build the same set, so
// their timings differ only in how the bytes reach the GPU. The buffer holds 2000 × 64 = 128 000
// bytes, exactly one frame of small writes.
struct UploadTargets {
  gpu::Buffer buffer;
  gpu::Texture texture;
  std::vector<std::byte> small = std::vector<std::byte>(kSmallWrite, std::byte{7});
  std::vector<std::byte> pixels = std::vector<std::byte>(std::size_t{kTextureSide} * kTextureSide * 4, std::byte{9});

  explicit UploadTargets(const gpu::Device& device)
      : buffer(must(device.create_buffer(
            {"bench target", kSmallWrites * kSmallWrite, gpu::BufferUsage::copy_dst | gpu::BufferUsage::vertex}))),
        texture(must(device.create_texture({"bench texture", {kTextureSide, kTextureSide, 1}, 1, 1,
                                            gpu::TextureFormat::rgba8unorm, gpu::TextureUsage::copy_dst, {}}))) {}
};

void BM_BeltFrame(benchmark::State& state) {
  Context& c = Context::get();
  UploadTargets targets(c.device);
  // Lives outside the loop, so staging memory can carry over from one frame to the next; making it
  // per frame would measure a cold belt.
  renderer::Staging staging;
  for (auto _ : state) {
    gpu::CommandEncoder encoder = c.device.create_command_encoder("frame");
    for (int i = 0; i < kSmallWrites; ++i) {
      // Offsets run 0, 64, 128 up to 127 936, so the writes don't overlap and the last one ends at
      // the buffer's end.
      staging.write_buffer(c.device, encoder, targets.buffer, i * kSmallWrite, targets.small);
    }
    // A row is 512 × 4 = 2048 bytes, a multiple of the 256 that WebGPU asks of row strides in
    // buffer-to-texture copies.
    staging.write_texture(c.device, encoder, {targets.texture}, targets.pixels, {0, kTextureSide * 4, kTextureSide},
                          {kTextureSide, kTextureSide, 1});
    renderer::submit_with_staging(c.queue, staging, std::move(encoder));
    (void)c.device.poll(gpu::Maintain::wait());
  }
}
BENCHMARK(BM_BeltFrame)->Unit(benchmark::kMillisecond);

void BM_FreshMappedBufferEachWrite(benchmark::State& state) {
  Context& c = Context::get();
  UploadTargets targets(c.device);
  const auto staged = [&](std::span<const std::byte> bytes) {
    // The size is rounded up to a multiple of 4, which a buffer mapped at creation needs: 61 bytes
    // would take 64, while the 64 bytes and 1 MiB used here stay as they are.
    gpu::Buffer buffer = must(c.device.create_buffer(
        {"fresh staging", (bytes.size() + 3) / 4 * 4, gpu::BufferUsage::map_write | gpu::BufferUsage::copy_src, true}));
    std::memcpy(buffer.mapped_range().data(), bytes.data(), bytes.size());
    // Unmapped before it is returned, since a buffer that is still mapped can't be used by a
    // submitted copy.
    buffer.unmap();
    return buffer;
  };
  for (auto _ : state) {
    gpu::CommandEncoder encoder = c.device.create_command_encoder("frame");
    for (int i = 0; i < kSmallWrites; ++i) {
      (void)encoder.copy_buffer_to_buffer(staged(targets.small), 0, targets.buffer, i * kSmallWrite, kSmallWrite);
    }
    (void)encoder.copy_buffer_to_texture({staged(targets.pixels), {0, kTextureSide * 4, kTextureSide}},
                                         {targets.texture}, {kTextureSide, kTextureSide, 1});
    c.queue.submit({encoder.finish()});
    (void)c.device.poll(gpu::Maintain::wait());
  }
}
BENCHMARK(BM_FreshMappedBufferEachWrite)->Unit(benchmark::kMillisecond);

constexpr std::uint64_t kQuads = 10000;
constexpr std::uint32_t kTargetSide = 256;

// 10 000 small quads, one draw-list item each; with gaps every other slot of
// the quad array is left out, so no two items are contiguous.
void quads_pass(benchmark::State& state, bool gaps) {
  // Benchmark arguments are integers, so the side is passed in tenths of a pixel: 1 gives 0.1 and
  // 15 gives 1.5.
  const float side = static_cast<float>(state.range(0)) / 10.0f;
  Context& c = Context::get();
  renderer::QuadRenderer quads = must(renderer::QuadRenderer::create(c.device, gpu::TextureFormat::rgba8unorm_srgb, 4));
  renderer::Staging staging;
  DrawList list;
  const std::uint64_t stride = gaps ? 2 : 1;
  list.quads.resize(kQuads * stride);
  for (std::uint64_t i = 0; i < kQuads; ++i) {
    renderer::scene_draw::QuadDraw& q = list.quads[i * stride];
    q.axes = {1, 0, 0, 1};
    // Rows of 128 quads, 2 pixels apart: quad 9999 lands in column 15, row 78, at (30, 156). Every
    // quad stays inside the 256-pixel target, and sides below 2 keep neighbours from overlapping.
    q.place = {float(i % 128) * 2.0f, float(i / 128 % 128) * 2.0f, side, side};
    q.color = {0.2f, 0.4f, 0.8f, 1.0f};
    // Each item is a half-open range of one quad. Without gaps the ranges are 0–1, 1–2, 2–3 and
    // join up; with gaps they are 0–1, 2–3, 4–5 and can't be merged.
    list.ops.push_back({DrawOp::Quads, i * stride, i * stride + 1});
  }
  auto texture = [&](gpu::TextureFormat format, std::uint32_t samples) {
    return must(must(c.device.create_texture({"bench target", {kTargetSide, kTargetSide, 1}, 1, samples, format,
                                              gpu::TextureUsage::render_attachment, {}}))
                    .create_view());
  };
  // Colour and stencil have 4 samples to match the count the quad renderer was created with; the
  // resolve target has one and shares the colour format.
  const gpu::TextureView colour = texture(gpu::TextureFormat::rgba8unorm_srgb, 4);
  const gpu::TextureView resolve = texture(gpu::TextureFormat::rgba8unorm_srgb, 1);
  const gpu::TextureView stencil = texture(gpu::TextureFormat::stencil8, 4);
  renderer::PassSet set(c.device, c.queue, staging, {&quads});
  set.prepare_list(list, {{128, 128}, {float(kTargetSide), float(kTargetSide)}, 1.0f});
  // Sends off the uploads from preparing the list, so the loop times only drawing. It also moves
  // the set's encoder away, which is why each frame puts in a new one before it draws.
  renderer::submit_with_staging(c.queue, staging, std::move(set.encoder()));
  for (auto _ : state) {
    set.encoder() = c.device.create_command_encoder("frame");
    set.draw_display_list(colour, stencil, list, std::nullopt, resolve);
    renderer::submit_with_staging(c.queue, staging, std::move(set.encoder()));
    (void)c.device.poll(gpu::Maintain::wait());
  }
}

void BM_QuadsFromContiguousItems(benchmark::State& state) { quads_pass(state, false); }
void BM_QuadsFromItemsWithGaps(benchmark::State& state) { quads_pass(state, true); }
// Quad sides of 0.1 and 1.5 pixels: rasterising is the same for both lists,
// the draws are not.
BENCHMARK(BM_QuadsFromContiguousItems)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadsFromItemsWithGaps)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
