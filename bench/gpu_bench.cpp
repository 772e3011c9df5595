// The GPU layer's costs beside what they replace, on whatever Vulkan driver
// the loader picks (lavapipe here): uploading 64 MiB into a texture through
// the layer's staging path beside memcpy plus a raw Vulkan copy, and
// recording and submitting 1 000 small draws beside raw Vulkan recording.

#include <benchmark/benchmark.h>

#include <cstring>

#include "gpu/internal/core.hpp"
#include "gpu/testing/gpu_test_env.hpp"
#include "shaders/test_shaders.hpp"

namespace {

using namespace florn::gpu;

// Unwraps a result by moving the value out, or throws std::runtime_error with the GpuError's
// message. Setup code can so chain calls without checking each one.
template <typename T>
T must(std::expected<T, GpuError> value) {
  if (!value) throw std::runtime_error(value.error().message());
  return std::move(*value);
}

// One instance, device and queue shared by the benchmarks below, so that driver start-up is paid
// once and outside their timed loops.
struct Context {
  Instance instance;
  Device device;
  Queue queue;

  // The lambda runs on the first call alone, and later calls return the same object. If a step in
  // it throws, the static stays uninitialised and the next call tries again. The object lives on
  // the heap and is not deleted here, so its handles are not destroyed during static destruction.
  static Context& get() {
    static Context* context = [] {
      florn::gpu::testing::use_lavapipe();
      Instance instance = must(Instance::create());
      Adapter adapter = must(instance.request_adapter());
      Device device = must(adapter.request_device({"bench device"}));
      return new Context{instance, device, device.queue()};
    }();
    return *context;
  }
};

// A command buffer and fence for the raw Vulkan baselines.
struct RawCommands {
  // Borrowed from the device's owner, so the device has to outlive this object.
  internal::DeviceShared& d;
  VkCommandPool pool = VK_NULL_HANDLE;
  VkCommandBuffer cmd = VK_NULL_HANDLE;
  VkFence fence = VK_NULL_HANDLE;

  // The pool is made for the queue family of the adapter, since its command buffer may only go to
  // a queue of that family. The fence starts unsignalled, as the first submission requires.
  explicit RawCommands(Device& device) : d(*device.owner_->shared) {
    VkCommandPoolCreateInfo pool_info{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    pool_info.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
    pool_info.queueFamilyIndex = d.adapter->queue_family;
    vkCreateCommandPool(d.device, &pool_info, nullptr, &pool);
    VkCommandBufferAllocateInfo alloc{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    alloc.commandPool = pool;
    alloc.commandBufferCount = 1;
    vkAllocateCommandBuffers(d.device, &alloc, &cmd);
    VkFenceCreateInfo fence_info{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    vkCreateFence(d.device, &fence_info, nullptr, &fence);
  }
  // Destroying the pool frees the command buffer with it. Neither pool nor fence may still be in
  // use by the GPU, so each end_and_submit needs its wait_and_reset before this runs.
  ~RawCommands() {
    vkDestroyFence(d.device, fence, nullptr);
    vkDestroyCommandPool(d.device, pool, nullptr);
  }
  // Needs a command buffer in its initial state: either fresh from the constructor or after
  // wait_and_reset.
  void begin() {
    VkCommandBufferBeginInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    info.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(cmd, &info);
  }
  void end_and_submit() {
    vkEndCommandBuffer(cmd);
    VkCommandBufferSubmitInfo command{VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO};
    command.commandBuffer = cmd;
    VkSubmitInfo2 submit{VK_STRUCTURE_TYPE_SUBMIT_INFO_2};
    submit.commandBufferInfoCount = 1;
    submit.pCommandBufferInfos = &command;
    // Vulkan requires access to a queue to be synchronised by the caller, and this queue belongs
    // to the layer too, hence the layer's own mutex.
    std::lock_guard lock(d.submit_mutex);
    vkQueueSubmit2(d.queue, 1, &submit, fence);
  }
  // The order matters: the pool may only be reset once the GPU has finished with its command
  // buffer, which the fence tells. Resetting the fence readies it for the next submission, and
  // resetting the pool lets begin() record again.
  void wait_and_reset() {
    vkWaitForFences(d.device, 1, &fence, VK_TRUE, UINT64_MAX);
    vkResetFences(d.device, 1, &fence);
    vkResetCommandPool(d.device, pool, 0);
  }
  // Orders the work of the previous iteration before this one by naming the same stage and access
  // on both sides, and moves the image to the given layout. It covers mip level 0 and array layer
  // 0 only.
  void barrier(VkImage image, VkImageLayout layout, VkPipelineStageFlags2 stage, VkAccessFlags2 access) {
    VkImageMemoryBarrier2 b{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
    b.srcStageMask = stage;
    b.srcAccessMask = access;
    b.dstStageMask = stage;
    b.dstAccessMask = access;
    // An undefined old layout is valid whatever layout the image is in, but lets the driver
    // discard its contents. That suits both callers, as one overwrites every texel and the other
    // clears on load.
    b.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    b.newLayout = layout;
    b.image = image;
    b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dep.imageMemoryBarrierCount = 1;
    dep.pImageMemoryBarriers = &b;
    vkCmdPipelineBarrier2(cmd, &dep);
  }
};

constexpr std::uint32_t upload_edge = 4096;  // 4096 × 4096 × 4 bytes = 64 MiB
constexpr std::size_t upload_bytes = std::size_t{upload_edge} * upload_edge * 4;

// Four bytes a texel in a single mip level, so upload_bytes fills the texture exactly.
Texture upload_target(Device& device) {
  return must(device.create_texture({"upload target", {upload_edge, upload_edge, 1}, 1, 1, TextureFormat::rgba8unorm,
                                     TextureUsage::copy_dst | TextureUsage::texture_binding, {}}));
}

void BM_UploadThroughLayer(benchmark::State& state) {
  Context& c = Context::get();
  Texture texture = upload_target(c.device);
  std::vector<std::byte> pixels(upload_bytes, std::byte{0x5a});
  for (auto _ : state) {
    // Rows are tightly packed: 4096 texels of 4 bytes make 16 384 bytes a row, over 4096 rows.
    auto written = c.queue.write_texture({texture}, pixels, {0, upload_edge * 4, upload_edge}, {upload_edge, upload_edge, 1});
    if (!written) state.SkipWithError(written.error().message().c_str());
    (void)c.device.poll(Maintain::wait());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(upload_bytes));
}
// Wall time is used because the default, the calling thread's CPU time, leaves out time spent
// blocked while the copy runs elsewhere.
BENCHMARK(BM_UploadThroughLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

// memcpy into a persistently mapped staging buffer, then a copy recorded
// and submitted with raw Vulkan calls (barriers written by hand).
void BM_UploadMemcpyPlusRawCopy(benchmark::State& state) {
  Context& c = Context::get();
  Texture texture = upload_target(c.device);
  Buffer staging = must(c.device.create_buffer({"raw staging", upload_bytes, BufferUsage::map_write | BufferUsage::copy_src, true}));
  std::byte* mapped = staging.mapped_range().data();
  std::vector<std::byte> pixels(upload_bytes, std::byte{0x5a});
  RawCommands raw(c.device);
  const VkImage image = texture.shared_->image;
  for (auto _ : state) {
    // The wait at the end of each iteration keeps this write from changing the staging buffer
    // while the previous copy still reads it.
    std::memcpy(mapped, pixels.data(), upload_bytes);
    raw.begin();
    raw.barrier(image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {upload_edge, upload_edge, 1};
    vkCmdCopyBufferToImage(raw.cmd, staging.shared_->buffer, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    raw.end_and_submit();
    raw.wait_and_reset();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(upload_bytes));
  // The raw copy left the image in a layout the layer does not know about.
  texture.shared_->state.layout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
}
BENCHMARK(BM_UploadMemcpyPlusRawCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int draw_count = 1000;

// What both draw benchmarks need, built the same way for each so that only the recording path
// differs.
struct DrawSetup {
  Texture target;
  TextureView view;
  RenderPipeline pipeline;
  std::vector<BindGroup> groups;

  static DrawSetup make(Device& device) {
    DrawSetup s;
    s.target = must(device.create_texture({"draw target", {64, 64, 1}, 1, 1, TextureFormat::rgba8unorm,
                                           TextureUsage::render_attachment, {}}));
    s.view = must(s.target.create_view());
    // The same layout goes into the pipeline layout and into every bind group, which keeps the
    // groups compatible with the pipeline at set 0.
    BindGroupLayout bgl = must(device.create_bind_group_layout({"solid", {{0, ShaderStage::fragment, BindingType::uniform_buffer}}}));
    RenderPipelineDescriptor d;
    d.label = "solid";
    d.layout = must(device.create_pipeline_layout({"solid", {bgl}}));
    d.vertex.module = must(device.create_shader_module({"v", &shaders::test_shaders, "fullscreen.vert"}));
    d.fragment = FragmentState{must(device.create_shader_module({"f", &shaders::test_shaders, "solid.frag"})), "main",
                               {{TextureFormat::rgba8unorm, BlendState::alpha_blending()}}};
    s.pipeline = must(device.create_render_pipeline(d));
    // Sixteen groups of different colours, switched between draws.
    for (int i = 0; i < 16; ++i) {
      Buffer uniform = must(device.create_buffer({"colour", 16, BufferUsage::uniform | BufferUsage::copy_dst}));
      // Red alone varies, from 0 for the first group to 15/16 = 0.9375 for the last; the four
      // floats fill the 16-byte buffer.
      const std::array<float, 4> colour{i / 16.0f, 0.5f, 0.25f, 0.1f};
      (void)device.queue().write_buffer(uniform, 0, std::as_bytes(std::span(colour)));
      s.groups.push_back(must(device.create_bind_group({"colour", bgl, {{0, BufferBinding{uniform}}}})));
    }
    return s;
  }
};

void BM_ThousandDrawsThroughLayer(benchmark::State& state) {
  Context& c = Context::get();
  DrawSetup s = DrawSetup::make(c.device);
  for (auto _ : state) {
    CommandEncoder encoder = c.device.create_command_encoder("draws");
    {
      RenderPassDescriptor d;
      d.color_attachments.push_back({s.view, std::nullopt, LoadOp::clear, StoreOp::store});
      // The pass lives in its own block so that it is destroyed before finish() is called on the
      // encoder.
      RenderPass pass = encoder.begin_render_pass(d);
      pass.set_pipeline(s.pipeline);
      for (int i = 0; i < draw_count; ++i) {
        // Neighbouring draws use different groups: draw 15 takes group 15, draw 16 group 0 again,
        // and the last, 999, group 7.
        pass.set_bind_group(0, s.groups[i % s.groups.size()]);
        pass.draw(3);
      }
    }
    c.queue.submit({encoder.finish()});
    // Waiting for the GPU is left out, so the figure covers recording and submitting; it also
    // keeps submissions from piling up between iterations.
    state.PauseTiming();
    (void)c.device.poll(Maintain::wait());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * draw_count);
}
BENCHMARK(BM_ThousandDrawsThroughLayer)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ThousandDrawsRawVulkan(benchmark::State& state) {
  Context& c = Context::get();
  DrawSetup s = DrawSetup::make(c.device);
  RawCommands raw(c.device);
  // Pipelines are built on first use; the raw draws use it first here.
  const VkPipeline pipeline = s.pipeline.shared_->ensure_built();
  const VkPipelineLayout layout = s.pipeline.shared_->layout->layout;
  for (auto _ : state) {
    raw.begin();
    const VkCommandBuffer cmd = raw.cmd;
    raw.barrier(s.target.shared_->image, VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL, VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT);
    VkRenderingAttachmentInfo colour{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    colour.imageView = s.view.shared_->view;
    colour.imageLayout = VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL;
    colour.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    VkRenderingInfo rendering{VK_STRUCTURE_TYPE_RENDERING_INFO};
    rendering.renderArea = {{0, 0}, {64, 64}};
    rendering.layerCount = 1;
    rendering.colorAttachmentCount = 1;
    rendering.pColorAttachments = &colour;
    vkCmdBeginRendering(cmd, &rendering);
    // The negative height flips y: clip-space y = 1 lands on row 0 and y = -1 on row 64.
    const VkViewport viewport{0, 64, 64, -64, 0, 1};
    // This state is set once ahead of the loop, which then holds nothing but a descriptor bind and
    // a draw per step, as in the layer's benchmark.
    vkCmdSetViewport(cmd, 0, 1, &viewport);
    const VkRect2D scissor{{0, 0}, {64, 64}};
    vkCmdSetScissor(cmd, 0, 1, &scissor);
    vkCmdSetStencilReference(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, 0);
    const float zero[4] = {};
    vkCmdSetBlendConstants(cmd, zero);
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
    for (int i = 0; i < draw_count; ++i) {
      vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, 1,
                              &s.groups[i % s.groups.size()].shared_->set, 0, nullptr);
      vkCmdDraw(cmd, 3, 1, 0, 0);
    }
    vkCmdEndRendering(cmd);
    raw.end_and_submit();
    // The layer too resets its pools while polling, outside the timing.
    state.PauseTiming();
    raw.wait_and_reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * draw_count);
  // The raw barriers changed the image's layout behind the layer's back, so its record is brought
  // up to date here.
  s.target.shared_->state.layout = VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL;
}
BENCHMARK(BM_ThousandDrawsRawVulkan)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
