#pragma once
// Shared state behind the GPU layer's handles. Only the layer's own
// sources include this header.

#include <vulkan/vulkan.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "gpu/gpu.hpp"

namespace florn::gpu::internal {

GpuError vk_error(std::string operation, VkResult result);
inline GpuError validation(std::string text) { return GpuErrorCases::Validation{std::move(text)}; }
VkFormat vk_format(TextureFormat format);
VkImageAspectFlags aspect_mask(VkFormat format);

struct InstanceShared {
  VkInstance instance = VK_NULL_HANDLE;
  VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
  PFN_vkSetDebugUtilsObjectNameEXT set_object_name = nullptr;
  PFN_vkDestroyDebugUtilsMessengerEXT destroy_messenger = nullptr;
  ValidationMessageHandler on_validation_message;
  ~InstanceShared();
};

struct AdapterShared {
  std::shared_ptr<InstanceShared> instance;
  VkPhysicalDevice physical = VK_NULL_HANDLE;
  AdapterInfo info;
  Features features;
  std::uint32_t queue_family = 0;
  float timestamp_period = 1.0f;
};

// One use of a resource as the barrier tracker sees it.
struct Access {
  VkPipelineStageFlags2 stage = VK_PIPELINE_STAGE_2_NONE;
  VkAccessFlags2 access = VK_ACCESS_2_NONE;
  VkImageLayout layout = VK_IMAGE_LAYOUT_UNDEFINED;
  bool write = false;
};

// Whether moving from `from` to `to` needs a barrier (any write on either
// side, or a layout change); reads in one layout merge instead.
bool needs_barrier(const Access& from, const Access& to);

// A command pool with the command buffers it has handed out; after a reset
// they are handed out again rather than allocated anew.
struct CommandPool {
  VkCommandPool pool = VK_NULL_HANDLE;
  std::vector<VkCommandBuffer> buffers;
  std::size_t used = 0;
};
using CommandPoolPtr = std::unique_ptr<CommandPool>;

struct InFlight {
  std::uint64_t index = 0;
  std::vector<std::shared_ptr<const void>> keep;
  std::vector<CommandPoolPtr> pools;
  std::vector<VkSemaphore> semaphores;
};

struct PendingMap {
  std::shared_ptr<BufferShared> buffer;
  std::uint64_t ready = 0;
  std::optional<GpuError> error;
  Buffer::MapCallback callback;
};

struct DeviceShared {
  std::shared_ptr<AdapterShared> adapter;
  VkDevice device = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  VkSemaphore timeline = VK_NULL_HANDLE;
  VkPhysicalDeviceMemoryProperties memory{};
  Features features;
  VkFormat stencil8_format = VK_FORMAT_S8_UINT;
  std::string label;

  // Serialises queue submissions and the global resource states they update.
  std::mutex submit_mutex;
  std::atomic<std::uint64_t> last_submitted{0};
  // Buffers without host-visible memory that the next submission zeroes.
  std::vector<std::shared_ptr<BufferShared>> pending_fills;

  // In-flight submissions, pending mappings, spare pools and semaphores.
  std::mutex state_mutex;
  std::deque<InFlight> in_flight;
  std::vector<PendingMap> pending_maps;
  std::vector<CommandPoolPtr> free_pools;
  std::vector<VkSemaphore> free_semaphores;
  // How many pools and binary semaphores were ever made: with finished
  // work handed back they stop growing once the busiest frame had its share.
  std::atomic<std::uint64_t> pools_made{0};
  std::atomic<std::uint64_t> semaphores_made{0};

  std::mutex handler_mutex;
  UncapturedErrorHandler error_handler;

  // The render pipelines made so far, by the bytes of what decides their
  // build (`pipeline_recipe`): an equal descriptor gets the same pipeline
  // while any holder keeps it, so the driver compiles it once.
  std::mutex pipeline_mutex;
  std::unordered_map<std::string, std::weak_ptr<RenderPipelineShared>> pipelines;

  // Every pipeline is built through this one cache, filled at creation from
  // the file at `pipeline_cache_path` when that was made for this device,
  // and written back there by `save_pipeline_cache` (empty path: memory only).
  VkPipelineCache pipeline_cache = VK_NULL_HANDLE;
  std::string pipeline_cache_path;
  std::uint64_t pipeline_cache_loaded = 0;
  std::atomic<std::uint64_t> pipelines_compiled{0};
  std::atomic<std::uint64_t> pipelines_from_cache{0};
  // Pipelines compiled since the cache was loaded or last written.
  std::atomic<std::uint64_t> compiled_unsaved{0};
  std::mutex pipeline_cache_save_mutex;

  // Staging memory of queue writes, kept for the next write once the queue
  // has passed its use (held across a whole write).
  std::mutex staging_mutex;
  std::shared_ptr<BufferShared> write_staging;

  ~DeviceShared();

  void name_object(VkObjectType type, std::uint64_t handle, const std::string& name) const;
  std::expected<std::pair<VkDeviceMemory, void*>, GpuError> allocate(const VkMemoryRequirements& req,
                                                                     bool host_visible);
  CommandPoolPtr take_pool();
  void give_back(CommandPoolPtr pool);
  // A begun one-time command buffer from `pool`.
  VkCommandBuffer begin_command_buffer(CommandPool& pool);
  VkSemaphore take_semaphore();
  void report(const GpuError& error);
  // Retires submissions up to `completed`; returns the mapping callbacks to run.
  std::vector<std::function<void()>> retire(std::uint64_t completed);
  // Retires the submissions the queue has finished (their pools and
  // semaphores back to the spares, what they kept let go) without touching
  // pending mappings, whose callbacks belong to `Device::poll`. Safe from
  // any thread; the caller holds neither the submit nor the state mutex.
  void retire_finished();
  std::uint64_t completed_value() const;
  void wait_idle_and_retire();
  // Loads the cache file (logging what it found) and makes the cache.
  void open_pipeline_cache(std::string path);
  // Writes the cache back when it holds pipelines the file lacks.
  std::expected<void, std::string> save_pipeline_cache();
};

// Held by `Device` and `Queue` handles: when the last one goes, the device
// finishes its work and lets go of what in-flight submissions kept alive, so
// resources (which share the device) can be released.
struct DeviceOwner {
  std::shared_ptr<DeviceShared> shared;
  ~DeviceOwner();
};

struct BufferShared {
  std::shared_ptr<DeviceShared> device;
  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  std::byte* host = nullptr;  // persistently mapped when host-visible
  std::uint64_t size = 0;
  BufferUsages usage = 0;
  std::string label;
  // Under the device's state mutex.
  MapState map_state = MapState::unmapped;
  bool map_aborted = false;
  std::uint64_t mapped_offset = 0;
  std::uint64_t mapped_size = 0;
  // Under the device's submit mutex.
  Access state;
  std::atomic<std::uint64_t> last_use{0};
  ~BufferShared();
};

struct SurfaceImageState;

struct TextureShared {
  std::shared_ptr<DeviceShared> device;
  VkImage image = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;  // null for surface images
  bool owned = true;
  VkFormat vk_format = VK_FORMAT_UNDEFINED;
  TextureDescriptor descriptor;
  // Under the device's submit mutex.
  Access state;
  bool initialized = false;
  // Raised by every submission that writes the image (and when a surface
  // image's content is lost); read without the mutex.
  std::atomic<std::uint64_t> content_version{0};
  VkSemaphore acquire_semaphore = VK_NULL_HANDLE;  // surface images: to wait on first use
  ~TextureShared();
};

struct TextureViewShared {
  std::shared_ptr<TextureShared> texture;
  VkImageView view = VK_NULL_HANDLE;
  TextureFormat format = TextureFormat::rgba8unorm;
  VkFormat vk_format = VK_FORMAT_UNDEFINED;
  Extent3d extent;  // of the viewed mip level
  ~TextureViewShared();
};

struct SamplerShared {
  std::shared_ptr<DeviceShared> device;
  VkSampler sampler = VK_NULL_HANDLE;
  ~SamplerShared();
};

struct BindGroupLayoutShared {
  std::shared_ptr<DeviceShared> device;
  VkDescriptorSetLayout layout = VK_NULL_HANDLE;
  std::vector<BindGroupLayoutEntry> entries;
  // The driver's bindings the layout was made from; layouts with equal
  // bindings are identically defined, so their sets bind interchangeably.
  std::vector<VkDescriptorSetLayoutBinding> bindings;
  ~BindGroupLayoutShared();
};

struct BindGroupShared {
  std::shared_ptr<DeviceShared> device;
  std::shared_ptr<BindGroupLayoutShared> layout;
  VkDescriptorPool pool = VK_NULL_HANDLE;
  VkDescriptorSet set = VK_NULL_HANDLE;
  std::vector<std::pair<std::shared_ptr<BufferShared>, Access>> buffers;
  std::vector<std::pair<std::shared_ptr<TextureShared>, Access>> textures;
  std::vector<std::shared_ptr<const void>> keep;  // views and samplers
  ~BindGroupShared();
};

struct PipelineLayoutShared {
  std::shared_ptr<DeviceShared> device;
  VkPipelineLayout layout = VK_NULL_HANDLE;
  std::vector<std::shared_ptr<BindGroupLayoutShared>> groups;
  ~PipelineLayoutShared();
};

struct ShaderModuleShared {
  std::shared_ptr<DeviceShared> device;
  VkShaderModule module = VK_NULL_HANDLE;
  // Where the code came from: equal for two modules of the same shader.
  const ShaderLibrary* library = nullptr;
  std::string name;
  ~ShaderModuleShared();
};

// A render pipeline is built on its first binding, not at creation: the
// driver's work for pipelines a frame never draws with stays off the path
// to the first picture. The descriptor is kept until then.
struct RenderPipelineShared {
  std::shared_ptr<DeviceShared> device;
  std::shared_ptr<PipelineLayoutShared> layout;
  // The built pipeline, or VK_NULL_HANDLE before the build and after a
  // failed one (reported once through the device).
  VkPipeline built() const;
  // Builds the pipeline when not yet tried; safe from several threads.
  VkPipeline ensure_built();
  ~RenderPipelineShared();

  std::mutex build_mutex;
  std::optional<RenderPipelineDescriptor> recipe;
  std::atomic<VkPipeline> pipeline = VK_NULL_HANDLE;
  // Its stencil test is set with each pass's state (a stencil attachment),
  // and it only tests the stencil, never writes it.
  bool stencil_test_dynamic = false;
  bool stencil_test_only = false;
};

struct QuerySetShared {
  std::shared_ptr<DeviceShared> device;
  VkQueryPool pool = VK_NULL_HANDLE;
  std::uint32_t count = 0;
  ~QuerySetShared();
};

enum class Init : std::uint8_t { unknown, yes, no };
// What a use does to a texture's content.
enum class Effect : std::uint8_t { none, reads, overwrites_all };

struct LocalTexture {
  std::shared_ptr<TextureShared> texture;
  Access first;
  Access current;
  bool used = false;
  bool barrier_inside = false;
  bool first_needs_content = false;
  bool written = false;
  Init init = Init::unknown;
};

struct LocalBuffer {
  std::shared_ptr<BufferShared> buffer;
  Access first;
  Access current;
  bool used = false;
  bool barrier_inside = false;
};

struct PassAttachment {
  std::shared_ptr<TextureShared> texture;
  Access access;
  bool discard = false;
};

// A bind group as the caller set it. Bind groups are pass state: a group is
// bound to the pipeline layout current at the next draw, so it may be set
// before any pipeline, or before a pipeline whose layout has its index.
struct BindGroupSlot {
  std::shared_ptr<BindGroupShared> group;
  std::vector<std::uint32_t> offsets;
  // The layout the group is bound with in the commands; null while it waits
  // for a draw. It stays valid for every layout compatible up to its index.
  const PipelineLayoutShared* bound_with = nullptr;
};

struct PassState {
  VkCommandBuffer barrier_segment = VK_NULL_HANDLE;
  VkCommandBuffer commands = VK_NULL_HANDLE;
  std::vector<PassAttachment> attachments;
  std::vector<std::pair<std::shared_ptr<BufferShared>, Access>> buffers;
  std::vector<const BindGroupShared*> groups_seen;
  std::vector<std::shared_ptr<BindGroupShared>> groups;
  std::shared_ptr<RenderPipelineShared> pipeline;
  std::vector<BindGroupSlot> slots;
  // A group or a pipeline layout changed since the last draw.
  bool slots_changed = false;
  // The last pipeline set could not be built: draws are dropped until
  // another one is set.
  bool pipeline_failed = false;
  float height = 0.0f;
  // `RenderPass::set_stencil_settled`, and the stencil test last set on
  // the pass's commands (none yet).
  bool stencil_settled = false;
  std::optional<bool> stencil_test;
};

struct EncoderState {
  std::shared_ptr<DeviceShared> device;
  std::string label;
  CommandPoolPtr pool;
  std::vector<VkCommandBuffer> segments;
  VkCommandBuffer current = VK_NULL_HANDLE;  // open segment outside passes
  std::vector<LocalTexture> textures;
  std::unordered_map<const TextureShared*, std::size_t> texture_index;
  std::vector<LocalBuffer> buffers;
  std::unordered_map<const BufferShared*, std::size_t> buffer_index;
  std::vector<std::shared_ptr<const void>> keep;
  std::optional<PassState> pass;
  bool finished = false;
  bool submitted = false;

  ~EncoderState();
  VkCommandBuffer new_segment();
  VkCommandBuffer open();  // the current outside-pass segment, opened on demand
  LocalTexture& local(const std::shared_ptr<TextureShared>& texture);
  LocalBuffer& local(const std::shared_ptr<BufferShared>& buffer);
  // Records the barriers (and any zeroing clear) a use needs into `cmd`.
  void use_texture(VkCommandBuffer cmd, const std::shared_ptr<TextureShared>& texture, const Access& next,
                   Effect effect);
  void use_buffer(VkCommandBuffer cmd, const std::shared_ptr<BufferShared>& buffer, const Access& next);
  void end_pass();
};

struct CommandBufferShared {
  std::shared_ptr<EncoderState> state;
};

// `zeroed` false skips zeroing, for staging the layer fills itself.
std::expected<Buffer, GpuError> create_buffer(const std::shared_ptr<DeviceShared>& device,
                                              const BufferDescriptor& descriptor, bool zeroed);

// Adds the wait for a surface image's acquisition, if still pending, to a
// submission.
void take_acquire_wait(TextureShared& texture, std::vector<VkSemaphoreSubmitInfo>& waits, InFlight& entry);
// Submits with the caller holding the submit mutex: signals the timeline at
// `entry.index` (the next value) and `binary_signal` if given; on success
// the entry goes in flight, on failure the error is reported and its pools
// go back. `what` names the submission in the error.
bool submit_locked(DeviceShared& device, const std::vector<VkCommandBufferSubmitInfo>& commands,
                   const std::vector<VkSemaphoreSubmitInfo>& waits, VkSemaphore binary_signal, InFlight entry,
                   const char* what);

// Image barrier helper shared by encoders, submissions and surfaces.
VkImageMemoryBarrier2 image_barrier(const TextureShared& texture, const Access& from, const Access& to);
void record_clear(VkCommandBuffer cmd, const TextureShared& texture);
Access transfer_dst_access();

struct SurfaceShared {
  std::shared_ptr<InstanceShared> instance;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  std::shared_ptr<DeviceShared> device;
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  SurfaceConfiguration configuration;
  std::vector<std::shared_ptr<TextureShared>> images;
  std::vector<VkSemaphore> present_semaphores;
  std::mutex mutex;
  ~SurfaceShared();
  void destroy_swapchain();
};

}  // namespace florn::gpu::internal
