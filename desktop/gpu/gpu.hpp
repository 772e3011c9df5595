#pragma once
// The GPU layer: WebGPU's object model over Vulkan 1.3. Every object is a
// cheap, copyable handle to shared state; the Vulkan object behind it is
// released once the last handle is gone and the queue has passed its last
// use. What WebGPU guarantees and Vulkan leaves to the caller, this layer
// does: new resources read as zero, barriers follow from each resource's
// recorded uses, copies out of range are refused, limits are WebGPU's.

#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "gpu/error.hpp"
#include "gpu/shader_library.hpp"
#include "gpu/types.hpp"

namespace florn::gpu {

namespace internal {
struct InstanceShared;
struct AdapterShared;
struct DeviceShared;
struct DeviceOwner;
struct BufferShared;
struct TextureShared;
struct TextureViewShared;
struct SamplerShared;
struct BindGroupLayoutShared;
struct BindGroupShared;
struct PipelineLayoutShared;
struct ShaderModuleShared;
struct RenderPipelineShared;
struct QuerySetShared;
struct EncoderState;
struct CommandBufferShared;
struct SurfaceShared;
}  // namespace internal

class Adapter;
class Device;
class Surface;

// A validation message of the Vulkan validation layer, for tests that turn
// every message into a failure.
using ValidationMessageHandler = std::function<void(std::string_view message)>;

struct InstanceDescriptor {
  // Load VK_LAYER_KHRONOS_validation; fails when it is not installed.
  bool validation = false;
  ValidationMessageHandler on_validation_message;
};

struct RequestAdapterOptions {
  PowerPreference power_preference = PowerPreference::high_performance;
  bool force_fallback_adapter = false;
  const Surface* compatible_surface = nullptr;
};

// Makes a VkSurfaceKHR for a native window; the window shell supplies it.
// The argument and result are Vulkan handles carried as integers so that
// callers need no Vulkan header.
using SurfaceFactory = std::function<std::expected<std::uint64_t, std::string>(void* vk_instance)>;

class Instance {
 public:
  static std::expected<Instance, GpuError> create(InstanceDescriptor descriptor = {});

  std::expected<Adapter, GpuError> request_adapter(const RequestAdapterOptions& options = {}) const;
  std::expected<Surface, GpuError> create_surface(const SurfaceFactory& factory) const;
  // The VkInstance, for a window shell that makes surfaces.
  void* raw_handle() const;

  std::shared_ptr<internal::InstanceShared> shared_;
};

struct DeviceDescriptor {
  std::string label;
  Features required_features;
  // The file the driver's pipeline cache is read from at creation and
  // written to by `Device::save_pipeline_cache`; empty keeps it in memory.
  std::string pipeline_cache_path;
};

class Adapter {
 public:
  const AdapterInfo& info() const;
  Features features() const;
  Limits limits() const;
  std::expected<Device, GpuError> request_device(const DeviceDescriptor& descriptor = {}) const;
  // Whether the queue this adapter's devices use can present to `surface`
  // (made by the same instance): an adapter chosen before its window
  // existed is checked with it.
  bool can_present(const Surface& surface) const;

  std::shared_ptr<internal::AdapterShared> shared_;
};

class Buffer {
 public:
  using MapCallback = std::function<void(std::expected<void, GpuError>)>;

  std::uint64_t size() const;
  BufferUsages usage() const;
  MapState map_state() const;
  // Maps [offset, offset + size) once the queue has passed every submitted
  // use of the buffer; `callback` runs inside a later `Device::poll`, on the
  // thread that polls. size 0 maps the rest of the buffer.
  void map_async(MapMode mode, std::uint64_t offset, std::uint64_t size, MapCallback callback) const;
  // The mapped bytes of [offset, offset + size) (size 0: to the end); empty
  // when the buffer is not mapped or the range is outside the mapping.
  std::span<std::byte> mapped_range(std::uint64_t offset = 0, std::uint64_t size = 0) const;
  void unmap() const;

  explicit operator bool() const { return shared_ != nullptr; }
  bool operator==(const Buffer& other) const { return shared_ == other.shared_; }
  std::shared_ptr<internal::BufferShared> shared_;
};

class TextureView {
 public:
  TextureFormat format() const;
  explicit operator bool() const { return shared_ != nullptr; }
  std::shared_ptr<internal::TextureViewShared> shared_;
};

class Texture {
 public:
  Extent3d size() const;
  TextureFormat format() const;
  std::uint32_t sample_count() const;
  std::uint32_t mip_level_count() const;
  TextureUsages usage() const;
  std::expected<TextureView, GpuError> create_view(const TextureViewDescriptor& descriptor = {}) const;
  // A number that changes whenever a submission that writes the texture is
  // made, and when a surface texture comes back without the content it was
  // presented with. Equal numbers mean the texture still holds what it held.
  std::uint64_t content_version() const;

  explicit operator bool() const { return shared_ != nullptr; }
  bool operator==(const Texture& other) const { return shared_ == other.shared_; }
  std::shared_ptr<internal::TextureShared> shared_;
};

class Sampler {
 public:
  std::shared_ptr<internal::SamplerShared> shared_;
};

class BindGroupLayout {
 public:
  std::shared_ptr<internal::BindGroupLayoutShared> shared_;
};

struct BufferBinding {
  Buffer buffer;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;  // 0: the rest of the buffer
};

struct BindGroupEntry {
  std::uint32_t binding = 0;
  std::variant<BufferBinding, Sampler, TextureView> resource;
};

struct BindGroupLayoutDescriptor {
  std::string label;
  std::vector<BindGroupLayoutEntry> entries;
};

struct BindGroupDescriptor {
  std::string label;
  BindGroupLayout layout;
  std::vector<BindGroupEntry> entries;
};

class BindGroup {
 public:
  std::shared_ptr<internal::BindGroupShared> shared_;
};

struct PipelineLayoutDescriptor {
  std::string label;
  std::vector<BindGroupLayout> bind_group_layouts;
};

class PipelineLayout {
 public:
  std::shared_ptr<internal::PipelineLayoutShared> shared_;
};

struct ShaderModuleDescriptor {
  std::string label;
  const ShaderLibrary* library = nullptr;
  std::string name;  // the shader's file name, "clip.frag"
};

class ShaderModule {
 public:
  std::shared_ptr<internal::ShaderModuleShared> shared_;
};

struct VertexState {
  ShaderModule module;
  std::string entry_point = "main";
  std::vector<VertexBufferLayout> buffers;
};

struct FragmentState {
  ShaderModule module;
  std::string entry_point = "main";
  std::vector<ColorTargetState> targets;
};

struct RenderPipelineDescriptor {
  std::string label;
  PipelineLayout layout;
  VertexState vertex;
  PrimitiveState primitive;
  std::optional<DepthStencilState> depth_stencil;
  MultisampleState multisample;
  std::optional<FragmentState> fragment;
};

class RenderPipeline {
 public:
  std::shared_ptr<internal::RenderPipelineShared> shared_;
};

struct QuerySetDescriptor {
  std::string label;
  QueryType type = QueryType::timestamp;
  std::uint32_t count = 0;
};

class QuerySet {
 public:
  std::uint32_t count() const;
  std::shared_ptr<internal::QuerySetShared> shared_;
};

struct RenderPassColorAttachment {
  TextureView view;
  std::optional<TextureView> resolve_target;
  LoadOp load_op = LoadOp::clear;
  StoreOp store_op = StoreOp::store;
  Color clear_value;
};

struct RenderPassDepthStencilAttachment {
  TextureView view;
  LoadOp depth_load_op = LoadOp::clear;
  StoreOp depth_store_op = StoreOp::store;
  float depth_clear_value = 0.0f;
  bool depth_read_only = false;
  LoadOp stencil_load_op = LoadOp::clear;
  StoreOp stencil_store_op = StoreOp::store;
  std::uint32_t stencil_clear_value = 0;
  bool stencil_read_only = false;
};

// A rectangle of attachment pixels, from the top left.
struct RenderArea {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct RenderPassDescriptor {
  std::string label;
  std::vector<RenderPassColorAttachment> color_attachments;
  std::optional<RenderPassDepthStencilAttachment> depth_stencil_attachment;
  // Where the pass loads, stores, clears and resolves, cut to the
  // attachments; the whole attachments when unset. Draws start scissored to
  // it and must stay inside.
  std::optional<RenderArea> render_area;
};

struct ImageCopyBuffer {
  Buffer buffer;
  ImageDataLayout layout;
};

struct ImageCopyTexture {
  Texture texture;
  std::uint32_t mip_level = 0;
  Origin3d origin;
  TextureAspect aspect = TextureAspect::all;
};

class CommandBuffer {
 public:
  std::shared_ptr<internal::CommandBufferShared> shared_;
};

class CommandEncoder;

// Recorded between `CommandEncoder::begin_render_pass` and `end`; the
// encoder takes no other command meanwhile. The default viewport covers the
// attachments with y up (a negative-height viewport), and `set_viewport`
// keeps that orientation.
class RenderPass {
 public:
  RenderPass(RenderPass&& other) noexcept;
  RenderPass& operator=(RenderPass&&) = delete;
  ~RenderPass();

  void set_pipeline(const RenderPipeline& pipeline);
  void set_bind_group(std::uint32_t index, const BindGroup& group,
                      std::span<const std::uint32_t> dynamic_offsets = {});
  void set_vertex_buffer(std::uint32_t slot, const Buffer& buffer, std::uint64_t offset = 0);
  void set_index_buffer(const Buffer& buffer, IndexFormat format, std::uint64_t offset = 0);
  void set_viewport(float x, float y, float width, float height, float min_depth, float max_depth);
  void set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);
  void set_stencil_reference(std::uint32_t reference);
  // Whether the stencil holds the current reference wherever this pass
  // draws, so that a pipeline that only tests the stencil (keeping it as it
  // is) would pass every sample: such pipelines then skip the test, which
  // the software rasteriser otherwise pays for every sample. Pipelines that
  // write the stencil always test it. Off when a pass begins.
  void set_stencil_settled(bool settled);
  void set_blend_constant(const Color& color);
  void draw(std::uint32_t vertex_count, std::uint32_t instance_count = 1,
            std::uint32_t first_vertex = 0, std::uint32_t first_instance = 0);
  void draw_indexed(std::uint32_t index_count, std::uint32_t instance_count = 1,
                    std::uint32_t first_index = 0, std::int32_t base_vertex = 0,
                    std::uint32_t first_instance = 0);
  void end();

 private:
  friend class CommandEncoder;
  explicit RenderPass(internal::EncoderState* state) : state_(state) {}
  internal::EncoderState* state_ = nullptr;
};

class CommandEncoder {
 public:
  RenderPass begin_render_pass(const RenderPassDescriptor& descriptor);

  // Copies and clears check every range first and record nothing when one
  // is out of bounds.
  std::expected<void, GpuError> copy_buffer_to_buffer(const Buffer& source, std::uint64_t source_offset,
                                                      const Buffer& destination,
                                                      std::uint64_t destination_offset, std::uint64_t size);
  std::expected<void, GpuError> copy_buffer_to_texture(const ImageCopyBuffer& source,
                                                       const ImageCopyTexture& destination,
                                                       const Extent3d& size);
  std::expected<void, GpuError> copy_texture_to_buffer(const ImageCopyTexture& source,
                                                       const ImageCopyBuffer& destination,
                                                       const Extent3d& size);
  std::expected<void, GpuError> copy_texture_to_texture(const ImageCopyTexture& source,
                                                        const ImageCopyTexture& destination,
                                                        const Extent3d& size);
  std::expected<void, GpuError> clear_buffer(const Buffer& buffer, std::uint64_t offset = 0,
                                             std::uint64_t size = 0);
  // A timestamp written outside any pass.
  std::expected<void, GpuError> write_timestamp(const QuerySet& set, std::uint32_t index);
  std::expected<void, GpuError> resolve_query_set(const QuerySet& set, std::uint32_t first,
                                                  std::uint32_t count, const Buffer& destination,
                                                  std::uint64_t destination_offset);
  CommandBuffer finish();

  std::shared_ptr<internal::EncoderState> state_;
};

class Queue {
 public:
  // Submits in order; the returned index can be polled for. Errors (a
  // buffer still mapped, a failed submission) go to the device's
  // uncaptured-error handler and nothing of that submission runs.
  SubmissionIndex submit(std::vector<CommandBuffer> buffers) const;
  std::expected<void, GpuError> write_buffer(const Buffer& buffer, std::uint64_t offset,
                                             std::span<const std::byte> bytes) const;
  std::expected<void, GpuError> write_texture(const ImageCopyTexture& destination,
                                              std::span<const std::byte> bytes,
                                              const ImageDataLayout& layout, const Extent3d& size) const;
  // Nanoseconds per timestamp tick.
  float timestamp_period() const;

  std::shared_ptr<internal::DeviceOwner> owner_;
};

using UncapturedErrorHandler = std::function<void(const GpuError&)>;

// What a device holds for its submissions, for tests and diagnostics: the
// command pools and binary semaphores made so far (spares included), the
// submissions not yet retired and the mappings not yet resolved.
struct DeviceObjectCounts {
  std::uint64_t command_pools = 0;
  std::uint64_t semaphores = 0;
  std::size_t in_flight = 0;
  std::size_t pending_maps = 0;
};

struct PipelineCacheCounts {
  // What the device's cache was started with: the file's bytes once their
  // header matched this device, else none.
  std::uint64_t loaded_bytes = 0;
  std::uint64_t compiled = 0;
  std::uint64_t from_cache = 0;
};

class Device {
 public:
  Queue queue() const;
  Limits limits() const;
  Features features() const;
  const AdapterInfo& adapter_info() const;
  // The format stencil8 is stored in on this device (S8_UINT where the
  // driver has it), for tests and diagnostics.
  std::string_view stencil8_storage() const;

  std::expected<Buffer, GpuError> create_buffer(const BufferDescriptor& descriptor) const;
  std::expected<Texture, GpuError> create_texture(const TextureDescriptor& descriptor) const;
  std::expected<Sampler, GpuError> create_sampler(const SamplerDescriptor& descriptor = {}) const;
  std::expected<BindGroupLayout, GpuError> create_bind_group_layout(
      const BindGroupLayoutDescriptor& descriptor) const;
  std::expected<BindGroup, GpuError> create_bind_group(const BindGroupDescriptor& descriptor) const;
  std::expected<PipelineLayout, GpuError> create_pipeline_layout(
      const PipelineLayoutDescriptor& descriptor) const;
  std::expected<ShaderModule, GpuError> create_shader_module(const ShaderModuleDescriptor& descriptor) const;
  std::expected<RenderPipeline, GpuError> create_render_pipeline(
      const RenderPipelineDescriptor& descriptor) const;
  std::expected<QuerySet, GpuError> create_query_set(const QuerySetDescriptor& descriptor) const;
  CommandEncoder create_command_encoder(std::string_view label = {}) const;

  // Builds the render pipelines made on this device that no pass has bound
  // yet, those drawing into `first` before the others, while `go_on` says
  // so (asked before each one); gives how many it built. A pipeline a pass
  // binds meanwhile is built once, by whichever thread comes first. For a
  // thread with time to spare, before the passes need them.
  std::size_t build_pipelines_ahead(TextureFormat first, const std::function<bool()>& go_on) const;

  // Retires finished submissions (releasing what they kept alive) and runs
  // the callbacks of completed mappings on this thread. A wait that times
  // out reports `PollTimeout` and changes nothing.
  std::expected<PollStatus, GpuError> poll(const Maintain& maintain = Maintain::poll()) const;
  // The index the next submission would get minus one: the latest submitted.
  SubmissionIndex last_submission() const;
  // The latest submission the queue has finished (retired or not).
  SubmissionIndex completed_submission() const;
  DeviceObjectCounts object_counts() const;
  // What the pipeline cache was started with, and the pipelines built so
  // far: compiled anew, and found in the cache.
  PipelineCacheCounts pipeline_cache_counts() const;
  // Writes the pipeline cache to its file (staged, synced, renamed) when
  // pipelines were compiled since it was read or last written; a device
  // without a cache file has nothing to do. Also done as the device ends.
  std::expected<void, std::string> save_pipeline_cache() const;

  void set_uncaptured_error_handler(UncapturedErrorHandler handler) const;
  // Reports an error to the uncaptured-error handler (logged when none is set).
  void report_error(const GpuError& error) const;

  bool operator==(const Device& other) const { return owner_ == other.owner_; }
  std::shared_ptr<internal::DeviceOwner> owner_;
};

class SurfaceTexture {
 public:
  Texture texture;
  // The swapchain still works but no longer matches the surface exactly.
  bool suboptimal = false;
  // Shows the texture; a texture neither presented nor kept is simply dropped.
  // Like a submission, it lets go of the work the queue has finished.
  void present();

  std::shared_ptr<internal::SurfaceShared> surface_;
  std::uint32_t image_index_ = 0;

 private:
  // The presentation under the surface's lock; the device it went to (none
  // when the surface was reconfigured since).
  std::shared_ptr<internal::DeviceShared> present_locked();
};

class Surface {
 public:
  SurfaceCapabilities capabilities(const Adapter& adapter) const;
  std::expected<void, GpuError> configure(const Device& device, const SurfaceConfiguration& configuration) const;
  std::expected<SurfaceTexture, SurfaceError> get_current_texture() const;

  std::shared_ptr<internal::SurfaceShared> shared_;
};

}  // namespace florn::gpu
