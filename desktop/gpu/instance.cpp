// Instance, adapter and device creation, and the device's shared services:
// memory, command pools, submission retirement and polling.

#include <spdlog/spdlog.h>

#include <cstring>
#include <thread>

#include "gpu/internal/core.hpp"
#include "gpu/pipeline_cache.hpp"

namespace florn::gpu {
namespace internal {

// A lost device gets its own case whatever the operation was; the operation text is dropped there,
// and callers have one case to check for.
GpuError vk_error(std::string operation, VkResult result) {
  if (result == VK_ERROR_DEVICE_LOST) return GpuErrorCases::DeviceLost{};
  return GpuErrorCases::Vulkan{std::move(operation), static_cast<std::int32_t>(result)};
}

// stencil8 maps to S8_UINT here whatever the device. The format a device picked is in
// `stencil8_format`, chosen by `pick_stencil8`, and the two differ where S8_UINT cannot be
// rendered to.
VkFormat vk_format(TextureFormat format) {
  switch (format) {
    case TextureFormat::r8unorm: return VK_FORMAT_R8_UNORM;
    case TextureFormat::rgba8unorm: return VK_FORMAT_R8G8B8A8_UNORM;
    case TextureFormat::rgba8unorm_srgb: return VK_FORMAT_R8G8B8A8_SRGB;
    case TextureFormat::bgra8unorm: return VK_FORMAT_B8G8R8A8_UNORM;
    case TextureFormat::bgra8unorm_srgb: return VK_FORMAT_B8G8R8A8_SRGB;
    case TextureFormat::rgba16float: return VK_FORMAT_R16G16B16A16_SFLOAT;
    case TextureFormat::r32float: return VK_FORMAT_R32_SFLOAT;
    case TextureFormat::depth32float: return VK_FORMAT_D32_SFLOAT;
    case TextureFormat::stencil8: return VK_FORMAT_S8_UINT;
    case TextureFormat::depth24plus_stencil8: return VK_FORMAT_D24_UNORM_S8_UINT;
  }
  // Reached by a value without a case above. With no `default` in the switch, compilers that check
  // enum switches can warn about a missing format.
  return VK_FORMAT_UNDEFINED;
}

VkImageAspectFlags aspect_mask(VkFormat format) {
  switch (format) {
    case VK_FORMAT_D32_SFLOAT: return VK_IMAGE_ASPECT_DEPTH_BIT;
    case VK_FORMAT_S8_UINT: return VK_IMAGE_ASPECT_STENCIL_BIT;
    // Combined formats report both aspects, so code that wants just the stencil of such an image
    // has to narrow the mask itself.
    case VK_FORMAT_D24_UNORM_S8_UINT:
    case VK_FORMAT_D32_SFLOAT_S8_UINT: return VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
    default: return VK_IMAGE_ASPECT_COLOR_BIT;
  }
}

// Two reads in the same layout need nothing between them. A layout change needs a barrier even
// between reads, and a write on either side has to be ordered against the other access.
bool needs_barrier(const Access& from, const Access& to) {
  return from.layout != to.layout || from.write || to.write;
}

// Also runs for an instance whose creation failed, hence the null checks. The messenger is a child
// of the instance and has to go first.
InstanceShared::~InstanceShared() {
  if (messenger != VK_NULL_HANDLE && destroy_messenger != nullptr) {
    destroy_messenger(instance, messenger, nullptr);
  }
  if (instance != VK_NULL_HANDLE) vkDestroyInstance(instance, nullptr);
}

// `request_device` may drop a half-built device: without a VkDevice there is nothing to release,
// and the timeline or the cache can still be null.
DeviceShared::~DeviceShared() {
  if (device == VK_NULL_HANDLE) return;
  // The queue must be done before anything it uses is destroyed. Clearing `in_flight` next lets
  // the kept resources go while the VkDevice still exists, since child objects have to be
  // destroyed before it.
  vkDeviceWaitIdle(device);
  in_flight.clear();
  // Destroying a pool also frees the command buffers allocated from it, so `pool->buffers` needs
  // no release of its own.
  for (const CommandPoolPtr& pool : free_pools) vkDestroyCommandPool(device, pool->pool, nullptr);
  for (VkSemaphore semaphore : free_semaphores) vkDestroySemaphore(device, semaphore, nullptr);
  if (timeline != VK_NULL_HANDLE) vkDestroySemaphore(device, timeline, nullptr);
  if (pipeline_cache != VK_NULL_HANDLE) vkDestroyPipelineCache(device, pipeline_cache, nullptr);
  vkDestroyDevice(device, nullptr);
}

// Runs when the last handle sharing this owner goes. It lets the queue finish and runs outstanding
// map callbacks on this thread, then drops staging and pending fills. The pipeline cache is saved
// last, while `shared` still keeps the VkDevice alive to read it from.
DeviceOwner::~DeviceOwner() {
  if (!shared) return;
  shared->wait_idle_and_retire();
  // Buffers waiting to be zeroed and kept staging share the device; nothing
  // will use them now.
  {
    std::lock_guard lock(shared->staging_mutex);
    shared->write_staging.reset();
  }
  {
    std::lock_guard lock(shared->submit_mutex);
    shared->pending_fills.clear();
  }
  // A destructor has no caller to hand the error to, so a failed save is logged and the teardown
  // goes on.
  if (auto saved = shared->save_pipeline_cache(); !saved) {
    spdlog::warn("pipeline cache not saved error={}", saved.error());
  }
}

// Creates the driver cache, seeded from the file when `path` is not empty. No failure reported
// here stops the device: it falls back to an empty cache, and in the end to none.
void DeviceShared::open_pipeline_cache(std::string path) {
  pipeline_cache_path = std::move(path);
  std::vector<std::byte> initial;
  if (!pipeline_cache_path.empty()) {
    VkPhysicalDeviceProperties props{};
    vkGetPhysicalDeviceProperties(adapter->physical, &props);
    // Cache data suits just the GPU and driver build that wrote it, so the vendor, device and
    // cache UUID are passed along for the file to be matched against.
    PipelineCacheIdentity identity{props.vendorID, props.deviceID, {}};
    std::memcpy(identity.uuid, props.pipelineCacheUUID, sizeof identity.uuid);
    if (auto read = read_pipeline_cache(pipeline_cache_path, identity)) {
      initial = std::move(*read);
    } else {
      spdlog::info("pipeline cache discarded reason={} path={}", discard_reason(read.error()), pipeline_cache_path);
    }
  }
  VkPipelineCacheCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO};
  info.initialDataSize = initial.size();
  info.pInitialData = initial.empty() ? nullptr : initial.data();
  VkResult r = vkCreatePipelineCache(device, &info, nullptr, &pipeline_cache);
  if (r != VK_SUCCESS && !initial.empty()) {
    // The driver refused bytes its own header vouched for: start empty.
    spdlog::info("pipeline cache discarded reason=refused-by-driver path={}", pipeline_cache_path);
    initial.clear();
    info.initialDataSize = 0;
    info.pInitialData = nullptr;
    r = vkCreatePipelineCache(device, &info, nullptr, &pipeline_cache);
  }
  // Without a cache pipelines are still built, each compiled anew.
  if (r != VK_SUCCESS) pipeline_cache = VK_NULL_HANDLE;
  // After a refusal by the driver `initial` has been cleared, so this records 0 although the file
  // was read.
  if (r == VK_SUCCESS) pipeline_cache_loaded = initial.size();
  if (!initial.empty()) {
    spdlog::info("pipeline cache loaded bytes={} path={}", initial.size(), pipeline_cache_path);
  }
}

// Holds its own mutex for the whole save, so two threads cannot write the file at the same time.
// With no path, no cache or nothing newly compiled it succeeds without doing any work.
std::expected<void, std::string> DeviceShared::save_pipeline_cache() {
  std::lock_guard lock(pipeline_cache_save_mutex);
  if (pipeline_cache_path.empty() || pipeline_cache == VK_NULL_HANDLE) return {};
  // Read before the data is fetched and subtracted after the write. With 3 unsaved and 2 more
  // compiled meanwhile, the counter goes from 5 to 2 and the next save still runs; resetting it to
  // 0 would forget those two. A failed save leaves the counter alone, so a later call tries again.
  const std::uint64_t unsaved = compiled_unsaved.load();
  if (unsaved == 0) return {};
  // Another thread may build pipelines meanwhile, so the cache can outgrow
  // the size just asked for: ask again rather than keep a part of it.
  std::vector<std::byte> bytes;
  VkResult r = VK_INCOMPLETE;
  // Each attempt asks for the size and then for the data. The second call gives VK_INCOMPLETE if
  // the cache grew in between; after four such attempts the save fails without writing the file.
  for (int attempt = 0; attempt < 4 && r == VK_INCOMPLETE; ++attempt) {
    std::size_t size = 0;
    if (r = vkGetPipelineCacheData(device, pipeline_cache, &size, nullptr); r != VK_SUCCESS) break;
    bytes.resize(size);
    r = vkGetPipelineCacheData(device, pipeline_cache, &size, bytes.data());
    // The driver may fill fewer bytes than were offered, so the vector is cut to what was really
    // written.
    bytes.resize(size);
  }
  if (r != VK_SUCCESS) {
    return std::unexpected(fmt::format("reading the driver's cache: VkResult {}", static_cast<int>(r)));
  }
  if (auto written = write_pipeline_cache(pipeline_cache_path, bytes); !written) return written;
  compiled_unsaved.fetch_sub(unsaved);
  spdlog::info("pipeline cache saved bytes={} compiled={} path={}", bytes.size(), unsaved, pipeline_cache_path);
  return {};
}

// Does nothing when the debug utils function was not found, so callers can name objects without
// asking first. Empty names and null handles are skipped too.
void DeviceShared::name_object(VkObjectType type, std::uint64_t handle, const std::string& name) const {
  const auto set_name = adapter->instance->set_object_name;
  if (set_name == nullptr || name.empty() || handle == 0) return;
  VkDebugUtilsObjectNameInfoEXT info{VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT};
  info.objectType = type;
  info.objectHandle = handle;
  info.pObjectName = name.c_str();
  set_name(device, &info);
}

// Makes one allocation for one resource. The outer loop takes the flag sets in order of preference
// and the inner one the memory types in the driver's order, so the weaker set is tried only when
// no allowed type offers the better one. The returned pointer is null unless `host_visible` was
// asked for.
std::expected<std::pair<VkDeviceMemory, void*>, GpuError> DeviceShared::allocate(
    const VkMemoryRequirements& req, bool host_visible) {
  // Preferred flags first, then what is merely required.
  std::vector<VkMemoryPropertyFlags> wanted;
  if (host_visible) {
    // Both sets demand coherent memory, so mapped reads and writes need no explicit flush or
    // invalidate. Cached memory is a preference that makes reading by the CPU faster.
    wanted = {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT |
                  VK_MEMORY_PROPERTY_HOST_CACHED_BIT,
              VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT};
  } else {
    // The flag set 0 matches any type the resource allows, so this branch fails to find one only
    // if memoryTypeBits matches no type.
    wanted = {VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0};
  }
  for (VkMemoryPropertyFlags flags : wanted) {
    for (std::uint32_t i = 0; i < memory.memoryTypeCount; ++i) {
      // Bit i of memoryTypeBits tells whether type i suits the resource: with 0b0110, types 1 and
      // 2 are considered and type 0 is skipped.
      if ((req.memoryTypeBits & (1u << i)) == 0) continue;
      if ((memory.memoryTypes[i].propertyFlags & flags) != flags) continue;
      VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
      info.allocationSize = req.size;
      info.memoryTypeIndex = i;
      VkDeviceMemory mem = VK_NULL_HANDLE;
      if (VkResult r = vkAllocateMemory(device, &info, nullptr, &mem); r != VK_SUCCESS) {
        return std::unexpected(vk_error("allocating GPU memory", r));
      }
      void* host = nullptr;
      // Device-local memory can be host-visible as well, as on many integrated GPUs; it stays
      // unmapped unless the caller asked for a mapping.
      if ((memory.memoryTypes[i].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) != 0 && host_visible) {
        if (VkResult r = vkMapMemory(device, mem, 0, VK_WHOLE_SIZE, 0, &host); r != VK_SUCCESS) {
          vkFreeMemory(device, mem, nullptr);
          return std::unexpected(vk_error("mapping GPU memory", r));
        }
      }
      return std::pair{mem, host};
    }
  }
  return std::unexpected(GpuErrorCases::Unsupported{"no memory type fits the resource"});
}

// Hands out a spare pool, already reset by `give_back` or `take_finished`, or makes a new one. The
// caller has sole use of it, because Vulkan does not allow a command pool to be used from two
// threads at once. The lock covers just the list, not the driver call.
CommandPoolPtr DeviceShared::take_pool() {
  {
    std::lock_guard lock(state_mutex);
    if (!free_pools.empty()) {
      CommandPoolPtr pool = std::move(free_pools.back());
      free_pools.pop_back();
      return pool;
    }
  }
  VkCommandPoolCreateInfo info{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
  info.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
  info.queueFamilyIndex = adapter->queue_family;
  auto pool = std::make_unique<CommandPool>();
  if (vkCreateCommandPool(device, &info, nullptr, &pool->pool) != VK_SUCCESS) throw std::bad_alloc();
  // Counts pools created, not pools in use, so taking a spare leaves the number in `object_counts`
  // unchanged.
  pools_made.fetch_add(1, std::memory_order_relaxed);
  return pool;
}

// For a pool with no buffer pending on the GPU, since the reset would pull the commands from under
// it. Pools of submitted work come back through `take_finished` instead. The reset runs before the
// lock, while the pool is still the caller's alone.
void DeviceShared::give_back(CommandPoolPtr pool) {
  vkResetCommandPool(device, pool->pool, 0);
  pool->used = 0;
  std::lock_guard lock(state_mutex);
  free_pools.push_back(std::move(pool));
}

// The first `used` entries of `buffers` are handed out and the rest are left from earlier rounds.
// With 3 buffers and `used` at 3 a fourth is allocated; once a reset puts `used` back to 0, the
// same four serve again without a new allocation.
VkCommandBuffer DeviceShared::begin_command_buffer(CommandPool& pool) {
  if (pool.used == pool.buffers.size()) {
    VkCommandBufferAllocateInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    info.commandPool = pool.pool;
    info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    info.commandBufferCount = 1;
    VkCommandBuffer cmd = VK_NULL_HANDLE;
    if (vkAllocateCommandBuffers(device, &info, &cmd) != VK_SUCCESS) throw std::bad_alloc();
    pool.buffers.push_back(cmd);
  }
  VkCommandBuffer cmd = pool.buffers[pool.used++];
  VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
  // The recording is meant for a single submission; the buffer has to be recorded anew before it
  // is submitted again.
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vkBeginCommandBuffer(cmd, &begin);
  return cmd;
}

// Works like `take_pool`, with spares that come from finished submissions. No type is chained to
// the create info, so this is a binary semaphore, unlike the device's timeline.
VkSemaphore DeviceShared::take_semaphore() {
  {
    std::lock_guard lock(state_mutex);
    if (!free_semaphores.empty()) {
      VkSemaphore semaphore = free_semaphores.back();
      free_semaphores.pop_back();
      return semaphore;
    }
  }
  VkSemaphoreCreateInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
  VkSemaphore semaphore = VK_NULL_HANDLE;
  if (vkCreateSemaphore(device, &info, nullptr, &semaphore) != VK_SUCCESS) throw std::bad_alloc();
  semaphores_made.fetch_add(1, std::memory_order_relaxed);
  return semaphore;
}

void DeviceShared::report(const GpuError& error) {
  UncapturedErrorHandler handler;
  {
    std::lock_guard lock(handler_mutex);
    // The handler is copied and then called without the lock, so it may itself report an error or
    // install another handler without blocking on `handler_mutex`.
    handler = error_handler;
  }
  if (handler) {
    handler(error);
  } else {
    spdlog::error("gpu error: {}", error.message());
  }
}

// The timeline's counter is the highest submission index the queue has finished. If it cannot be
// read, 0 stands for "nothing finished", so no resource is released too early.
std::uint64_t DeviceShared::completed_value() const {
  std::uint64_t value = 0;
  if (vkGetSemaphoreCounterValue(device, timeline, &value) != VK_SUCCESS) return 0;
  return value;
}

namespace {

// Moves the submissions up to `completed` out of flight, their pools reset
// and their semaphores spare again; the caller holds the state mutex and
// lets the entries go after releasing it (their destructors may run Vulkan
// destroy calls).
void take_finished(DeviceShared& device, std::uint64_t completed, std::deque<InFlight>& done) {
  // Entries sit in submission order, so the first unfinished one ends the search: with 4, 5 and 6
  // in flight and `completed` at 5, entries 4 and 5 move out and 6 stays.
  while (!device.in_flight.empty() && device.in_flight.front().index <= completed) {
    done.push_back(std::move(device.in_flight.front()));
    device.in_flight.pop_front();
  }
  for (InFlight& entry : done) {
    for (CommandPoolPtr& pool : entry.pools) {
      // Allowed because the submission is finished, so none of the pool's buffers is pending any
      // more.
      vkResetCommandPool(device.device, pool->pool, 0);
      pool->used = 0;
      device.free_pools.push_back(std::move(pool));
    }
    entry.pools.clear();
    for (VkSemaphore semaphore : entry.semaphores) device.free_semaphores.push_back(semaphore);
    entry.semaphores.clear();
  }
}

}  // namespace

// Releases finished submissions but leaves `pending_maps` alone, so no map callback runs from
// here; those wait for `retire`.
void DeviceShared::retire_finished() {
  // Read before taking the lock. The counter only grows, so an older value can at worst leave an
  // entry for the next call.
  const std::uint64_t completed = completed_value();
  std::deque<InFlight> done;
  {
    std::lock_guard lock(state_mutex);
    take_finished(*this, completed, done);
  }
  // `done` lets go of what the submissions kept here, outside the lock.
}

// Retires submissions up to `completed` and settles the mappings that are due. The callbacks are
// returned rather than called because `state_mutex` is held here, and a callback that came back
// into the device could block on it. The caller runs them after this returns.
std::vector<std::function<void()>> DeviceShared::retire(std::uint64_t completed) {
  std::vector<std::function<void()>> callbacks;
  std::deque<InFlight> done;
  {
    std::lock_guard lock(state_mutex);
    take_finished(*this, completed, done);
    auto it = pending_maps.begin();
    while (it != pending_maps.end()) {
      // `ready` is the submission index a mapping waits for: with `completed` at 7, a mapping with
      // `ready` 7 is settled and one with 8 stays. A mapping that already carries an error has
      // nothing to wait for.
      if (!it->error && it->ready > completed) {
        ++it;
        continue;
      }
      // Moved out before the erase, which destroys the element and returns the iterator to the
      // next one.
      PendingMap map = std::move(*it);
      it = pending_maps.erase(it);
      BufferShared& buffer = *map.buffer;
      std::optional<GpuError> error = std::move(map.error);
      // An abort turns the mapping into an error for its callback. The flag is cleared so that it
      // does not also fail a later mapping of the same buffer.
      if (!error && buffer.map_aborted) {
        error = GpuErrorCases::MapFailed{"the buffer was unmapped before its mapping completed"};
        buffer.map_aborted = false;
      } else if (!error) {
        // Set before the callback is run, so the callback already finds the buffer mapped.
        buffer.map_state = MapState::mapped;
      }
      // Captures the callback and the error by value, because `map` ends with this loop pass.
      callbacks.push_back([callback = std::move(map.callback), error = std::move(error)]() {
        if (!callback) return;
        if (error) {
          callback(std::unexpected(*error));
        } else {
          callback({});
        }
      });
    }
  }
  // `done` releases its resources here, outside the lock: their destructors
  // may run Vulkan destroy calls.
  done.clear();
  return callbacks;
}

// With the queue idle, the largest possible index makes every submission and every pending mapping
// count as finished, so both lists are emptied. The callbacks run on the calling thread.
void DeviceShared::wait_idle_and_retire() {
  vkDeviceWaitIdle(device);
  auto callbacks = retire(std::numeric_limits<std::uint64_t>::max());
  for (auto& callback : callbacks) callback();
}

namespace {

// Called by the driver or the validation layer from inside a Vulkan call, on whichever thread made
// that call. An installed handler gets every message that arrives; without one, messages are
// logged by severity.
VKAPI_ATTR VkBool32 VKAPI_CALL on_debug_message(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                VkDebugUtilsMessageTypeFlagsEXT,
                                                const VkDebugUtilsMessengerCallbackDataEXT* data,
                                                void* user) {
  auto* shared = static_cast<InstanceShared*>(user);
  const std::string_view text = data->pMessage != nullptr ? data->pMessage : "";
  if (shared->on_validation_message) {
    shared->on_validation_message(text);
  } else if (severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) {
    spdlog::error("vulkan validation: {}", text);
  } else {
    spdlog::warn("vulkan validation: {}", text);
  }
  // VK_FALSE lets the Vulkan call that caused the message carry on; VK_TRUE would ask for it to be
  // aborted.
  return VK_FALSE;
}

bool has_extension(const std::vector<VkExtensionProperties>& list, const char* name) {
  return std::ranges::any_of(list, [&](const VkExtensionProperties& e) { return std::strcmp(e.extensionName, name) == 0; });
}

DeviceType device_type(VkPhysicalDeviceType type) {
  switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return DeviceType::integrated_gpu;
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return DeviceType::discrete_gpu;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return DeviceType::virtual_gpu;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return DeviceType::cpu;
    default: return DeviceType::other;
  }
}

// The first of S8_UINT, D24_UNORM_S8_UINT and D32_SFLOAT_S8_UINT the device
// can render to; stencil8 lives in its stencil aspect.
VkFormat pick_stencil8(VkPhysicalDevice physical) {
  // `request_adapter` turns down a device for which this finds nothing, so when `request_device`
  // asks again for the same device it gets a usable format.
  for (VkFormat format : {VK_FORMAT_S8_UINT, VK_FORMAT_D24_UNORM_S8_UINT, VK_FORMAT_D32_SFLOAT_S8_UINT}) {
    VkFormatProperties props{};
    vkGetPhysicalDeviceFormatProperties(physical, format, &props);
    if ((props.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT) != 0) return format;
  }
  return VK_FORMAT_UNDEFINED;
}

}  // namespace
}  // namespace internal

using namespace internal;

// Builds the instance inside a shared object from the start. On an early return the destructor
// releases what exists so far.
std::expected<Instance, GpuError> Instance::create(InstanceDescriptor descriptor) {
  auto shared = std::make_shared<InstanceShared>();
  shared->on_validation_message = std::move(descriptor.on_validation_message);

  std::uint32_t count = 0;
  vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
  std::vector<VkExtensionProperties> available(count);
  vkEnumerateInstanceExtensionProperties(nullptr, &count, available.data());

  std::vector<const char*> extensions;
  // Each extension is optional: the list keeps those the loader offers, so an instance can be made
  // on a machine with no window system. Surface support is checked later, against a given surface.
  for (const char* name : {VK_KHR_SURFACE_EXTENSION_NAME, "VK_KHR_xlib_surface", "VK_KHR_xcb_surface",
                           "VK_KHR_wayland_surface", VK_EXT_DEBUG_UTILS_EXTENSION_NAME}) {
    if (has_extension(available, name)) extensions.push_back(name);
  }
  std::vector<const char*> layers;
  // Declared outside the `if` together with `enables`, because `info.pNext` points at them and
  // they must live until vkCreateInstance has returned.
  VkValidationFeaturesEXT features{VK_STRUCTURE_TYPE_VALIDATION_FEATURES_EXT};
  const VkValidationFeatureEnableEXT enables[] = {VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT};
  if (descriptor.validation) {
    std::uint32_t layer_count = 0;
    vkEnumerateInstanceLayerProperties(&layer_count, nullptr);
    std::vector<VkLayerProperties> layer_list(layer_count);
    vkEnumerateInstanceLayerProperties(&layer_count, layer_list.data());
    const bool found = std::ranges::any_of(layer_list, [](const VkLayerProperties& l) {
      return std::strcmp(l.layerName, "VK_LAYER_KHRONOS_validation") == 0;
    });
    // Asking for validation without having it is an error, so a test cannot pass merely because
    // nobody was checking.
    if (!found) {
      return std::unexpected(GpuErrorCases::Unsupported{"the Vulkan validation layer is not installed"});
    }
    layers.push_back("VK_LAYER_KHRONOS_validation");
    features.enabledValidationFeatureCount = 1;
    features.pEnabledValidationFeatures = enables;
  }

  VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
  app.pApplicationName = "florn";
  app.pEngineName = "florn";
  // States the highest Vulkan version this code uses. A device may still offer less, so
  // `request_adapter` checks each one.
  app.apiVersion = VK_API_VERSION_1_3;
  VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
  info.pApplicationInfo = &app;
  info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
  info.ppEnabledExtensionNames = extensions.data();
  info.enabledLayerCount = static_cast<std::uint32_t>(layers.size());
  info.ppEnabledLayerNames = layers.data();
  if (descriptor.validation) info.pNext = &features;
  if (VkResult r = vkCreateInstance(&info, nullptr, &shared->instance); r != VK_SUCCESS) {
    return std::unexpected(vk_error("creating the Vulkan instance", r));
  }

  if (has_extension(available, VK_EXT_DEBUG_UTILS_EXTENSION_NAME)) {
    // Fetched even without validation, so objects can carry names whenever the extension is there.
    // Extension functions have to be looked up through the instance.
    shared->set_object_name = reinterpret_cast<PFN_vkSetDebugUtilsObjectNameEXT>(
        vkGetInstanceProcAddr(shared->instance, "vkSetDebugUtilsObjectNameEXT"));
    if (descriptor.validation) {
      auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
          vkGetInstanceProcAddr(shared->instance, "vkCreateDebugUtilsMessengerEXT"));
      shared->destroy_messenger = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
          vkGetInstanceProcAddr(shared->instance, "vkDestroyDebugUtilsMessengerEXT"));
      VkDebugUtilsMessengerCreateInfoEXT messenger{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
      messenger.messageSeverity =
          VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
      messenger.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
      messenger.pfnUserCallback = on_debug_message;
      // A raw pointer, valid because the shared object destroys the messenger in its own
      // destructor. A counted one would keep the instance alive through itself.
      messenger.pUserData = shared.get();
      if (create != nullptr) create(shared->instance, &messenger, nullptr, &shared->messenger);
    }
  }
  return Instance{std::move(shared)};
}

void* Instance::raw_handle() const { return shared_->instance; }

// Goes through the physical devices once, drops those that lack something the layer needs and
// keeps the best-ranked of the rest. The reasons for dropping them gather in `rejected` for the
// error text.
std::expected<Adapter, GpuError> Instance::request_adapter(const RequestAdapterOptions& options) const {
  std::uint32_t count = 0;
  vkEnumeratePhysicalDevices(shared_->instance, &count, nullptr);
  std::vector<VkPhysicalDevice> devices(count);
  vkEnumeratePhysicalDevices(shared_->instance, &count, devices.data());

  VkSurfaceKHR surface = VK_NULL_HANDLE;
  // A given surface must hold a live handle; it is used here without a check.
  if (options.compatible_surface != nullptr) surface = options.compatible_surface->shared_->surface;

  std::shared_ptr<AdapterShared> best;
  int best_rank = -1;
  std::string rejected;
  for (VkPhysicalDevice physical : devices) {
    VkPhysicalDeviceProperties props{};
    vkGetPhysicalDeviceProperties(physical, &props);
    // Has to come before the feature query, since the 1.3 feature struct chained there is defined
    // only for devices of that version.
    if (props.apiVersion < VK_API_VERSION_1_3) {
      rejected += fmt::format("{} offers Vulkan {}.{} (1.3 is needed); ", props.deviceName,
                              VK_API_VERSION_MAJOR(props.apiVersion), VK_API_VERSION_MINOR(props.apiVersion));
      continue;
    }
    VkPhysicalDeviceVulkan13Features f13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
    VkPhysicalDeviceVulkan12Features f12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
    f12.pNext = &f13;
    VkPhysicalDeviceFeatures2 f2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
    f2.pNext = &f12;
    vkGetPhysicalDeviceFeatures2(physical, &f2);
    if (!f13.dynamicRendering || !f13.synchronization2 || !f12.timelineSemaphore) {
      rejected += fmt::format("{} lacks dynamic rendering, synchronization2 or timeline semaphores; ",
                              props.deviceName);
      continue;
    }
    if (pick_stencil8(physical) == VK_FORMAT_UNDEFINED) {
      rejected += fmt::format("{} has no stencil attachment format; ", props.deviceName);
      continue;
    }
    std::uint32_t family_count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &family_count, nullptr);
    std::vector<VkQueueFamilyProperties> families(family_count);
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &family_count, families.data());
    std::optional<std::uint32_t> family;
    for (std::uint32_t i = 0; i < family_count; ++i) {
      // The first graphics family that can also present to the surface wins. One family must do
      // both, because the device is later made with a single queue from it.
      if ((families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) == 0) continue;
      if (surface != VK_NULL_HANDLE) {
        VkBool32 present = VK_FALSE;
        vkGetPhysicalDeviceSurfaceSupportKHR(physical, i, surface, &present);
        if (!present) continue;
      }
      family = i;
      break;
    }
    if (!family) {
      rejected += fmt::format("{} has no graphics queue that can present to the surface; ", props.deviceName);
      continue;
    }
    const DeviceType type = device_type(props.deviceType);
    int rank = 1;
    if (options.force_fallback_adapter) {
      // Ranks play no part with a forced fallback: CPU devices all keep rank 1, so the first one
      // found is taken.
      if (type != DeviceType::cpu) continue;
    } else if (options.power_preference == PowerPreference::low_power) {
      rank = type == DeviceType::integrated_gpu ? 4 : type == DeviceType::discrete_gpu ? 3 : type == DeviceType::cpu ? 0 : 2;
    } else {
      // On a laptop with both kinds of GPU, the discrete one gets 4 and the integrated one 3;
      // low_power swaps these. A CPU device gets 0, still above the starting -1, so it is chosen
      // when nothing else qualifies.
      rank = type == DeviceType::discrete_gpu ? 4 : type == DeviceType::integrated_gpu ? 3 : type == DeviceType::cpu ? 0 : 2;
    }
    // A tie keeps the device found first, so the driver's order decides between two equal GPUs.
    if (rank <= best_rank) continue;
    best_rank = rank;
    best = std::make_shared<AdapterShared>();
    // The adapter keeps the instance alive, as its VkPhysicalDevice is valid only as long as the
    // instance exists.
    best->instance = shared_;
    best->physical = physical;
    best->info.name = props.deviceName;
    best->info.device_type = type;
    VkPhysicalDeviceDriverProperties driver{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES};
    VkPhysicalDeviceProperties2 p2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
    p2.pNext = &driver;
    vkGetPhysicalDeviceProperties2(physical, &p2);
    best->info.driver = driver.driverName;
    best->queue_family = *family;
    // A queue family with 0 valid bits cannot write timestamps at all, and without a period ticks
    // could not be turned into time.
    const bool timestamps = families[*family].timestampValidBits > 0 && props.limits.timestampPeriod > 0.0f;
    best->features.timestamp_query = timestamps;
    best->features.timestamp_query_inside_encoders = timestamps;
    best->timestamp_period = props.limits.timestampPeriod;
  }
  if (!best) {
    return std::unexpected(GpuErrorCases::NoAdapter{rejected.empty() ? "no Vulkan device found" : rejected});
  }
  return Adapter{std::move(best)};
}

bool Adapter::can_present(const Surface& surface) const {
  // Vulkan handles belong to one instance, so a surface from another must not reach the driver
  // call below.
  if (!surface.shared_ || surface.shared_->instance != shared_->instance) return false;
  VkBool32 present = VK_FALSE;
  if (vkGetPhysicalDeviceSurfaceSupportKHR(shared_->physical, shared_->queue_family, surface.shared_->surface,
                                           &present) != VK_SUCCESS) {
    return false;
  }
  return present == VK_TRUE;
}

const AdapterInfo& Adapter::info() const { return shared_->info; }
Features Adapter::features() const { return shared_->features; }
// Gives the fixed defaults of `Limits` rather than values read from the driver, so callers see the
// same limits on each adapter.
Limits Adapter::limits() const { return Limits{}; }

// Opens the logical device, its single queue and the timeline that numbers submissions, then hands
// all of it to a `DeviceOwner`. Features are checked first, before anything has been created.
std::expected<Device, GpuError> Adapter::request_device(const DeviceDescriptor& descriptor) const {
  if ((descriptor.required_features.timestamp_query && !shared_->features.timestamp_query) ||
      (descriptor.required_features.timestamp_query_inside_encoders &&
       !shared_->features.timestamp_query_inside_encoders)) {
    return std::unexpected(GpuErrorCases::Unsupported{"timestamp queries"});
  }
  auto device = std::make_shared<DeviceShared>();
  device->adapter = shared_;
  // Holds what was asked for, not all that the adapter has: a device made without timestamps
  // reports none even if the GPU supports them.
  device->features = descriptor.required_features;
  device->label = descriptor.label;
  device->stencil8_format = pick_stencil8(shared_->physical);
  vkGetPhysicalDeviceMemoryProperties(shared_->physical, &device->memory);

  std::uint32_t count = 0;
  vkEnumerateDeviceExtensionProperties(shared_->physical, nullptr, &count, nullptr);
  std::vector<VkExtensionProperties> available(count);
  vkEnumerateDeviceExtensionProperties(shared_->physical, nullptr, &count, available.data());
  std::vector<const char*> extensions;
  // Without the swapchain extension the device is still made and can render to textures.
  if (has_extension(available, VK_KHR_SWAPCHAIN_EXTENSION_NAME)) {
    extensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
  }

  VkPhysicalDeviceFeatures supported{};
  vkGetPhysicalDeviceFeatures(shared_->physical, &supported);
  VkPhysicalDeviceVulkan13Features f13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
  f13.dynamicRendering = VK_TRUE;
  f13.synchronization2 = VK_TRUE;
  VkPhysicalDeviceVulkan12Features f12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
  f12.timelineSemaphore = VK_TRUE;
  f12.pNext = &f13;
  VkPhysicalDeviceFeatures2 f2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
  // Copied from what the GPU supports, because asking for an absent feature makes vkCreateDevice
  // fail.
  f2.features.independentBlend = supported.independentBlend;
  f2.features.samplerAnisotropy = VK_FALSE;
  // Features go through this chain, so `pEnabledFeatures` in the create info has to stay null;
  // Vulkan forbids using both.
  f2.pNext = &f12;

  const float priority = 1.0f;
  VkDeviceQueueCreateInfo queue{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
  queue.queueFamilyIndex = shared_->queue_family;
  queue.queueCount = 1;
  queue.pQueuePriorities = &priority;
  VkDeviceCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
  info.pNext = &f2;
  info.queueCreateInfoCount = 1;
  info.pQueueCreateInfos = &queue;
  info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
  info.ppEnabledExtensionNames = extensions.data();
  if (VkResult r = vkCreateDevice(shared_->physical, &info, nullptr, &device->device); r != VK_SUCCESS) {
    return std::unexpected(vk_error("creating the Vulkan device", r));
  }
  vkGetDeviceQueue(device->device, shared_->queue_family, 0, &device->queue);

  VkSemaphoreTypeCreateInfo type{VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO};
  type.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
  // Starting at 0 leaves 0 to mean "nothing submitted yet", which `poll` relies on when it skips
  // the wait for a target of 0.
  type.initialValue = 0;
  VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
  semaphore.pNext = &type;
  if (VkResult r = vkCreateSemaphore(device->device, &semaphore, nullptr, &device->timeline); r != VK_SUCCESS) {
    // Returning drops the last reference to `device`, and its destructor destroys the VkDevice
    // made above.
    return std::unexpected(vk_error("creating the queue's timeline semaphore", r));
  }
  device->open_pipeline_cache(descriptor.pipeline_cache_path);
  device->name_object(VK_OBJECT_TYPE_DEVICE, reinterpret_cast<std::uint64_t>(device->device), descriptor.label);
  device->name_object(VK_OBJECT_TYPE_SEMAPHORE, reinterpret_cast<std::uint64_t>(device->timeline),
                      "queue timeline");
  // The public handles share the owner, not `DeviceShared` itself. So the final wait and cache
  // save happen when the last handle goes, even if other objects still hold the shared part.
  auto owner = std::make_shared<DeviceOwner>();
  owner->shared = std::move(device);
  return Device{std::move(owner)};
}

// --- Device: queries, polling and errors

Queue Device::queue() const { return Queue{owner_}; }
Limits Device::limits() const { return Limits{}; }
Features Device::features() const { return owner_->shared->features; }
const AdapterInfo& Device::adapter_info() const { return owner_->shared->adapter->info; }

std::string_view Device::stencil8_storage() const {
  switch (owner_->shared->stencil8_format) {
    case VK_FORMAT_S8_UINT: return "S8_UINT";
    case VK_FORMAT_D24_UNORM_S8_UINT: return "D24_UNORM_S8_UINT";
    case VK_FORMAT_D32_SFLOAT_S8_UINT: return "D32_SFLOAT_S8_UINT";
    default: return "none";
  }
}

PipelineCacheCounts Device::pipeline_cache_counts() const {
  const DeviceShared& device = *owner_->shared;
  // The two counters are loaded one after the other, so while another thread builds pipelines they
  // may not belong to the same moment.
  return {device.pipeline_cache_loaded, device.pipelines_compiled.load(), device.pipelines_from_cache.load()};
}

std::expected<void, std::string> Device::save_pipeline_cache() const { return owner_->shared->save_pipeline_cache(); }

SubmissionIndex Device::last_submission() const { return {owner_->shared->last_submitted.load()}; }

// An empty handler is allowed and brings back logging in `report`.
void Device::set_uncaptured_error_handler(UncapturedErrorHandler handler) const {
  std::lock_guard lock(owner_->shared->handler_mutex);
  owner_->shared->error_handler = std::move(handler);
}

void Device::report_error(const GpuError& error) const { owner_->shared->report(error); }

SubmissionIndex Device::completed_submission() const { return {owner_->shared->completed_value()}; }

DeviceObjectCounts Device::object_counts() const {
  DeviceShared& device = *owner_->shared;
  // Both lists change under this mutex. The two creation counters are atomics that are raised
  // outside it.
  std::lock_guard lock(device.state_mutex);
  return {device.pools_made.load(), device.semaphores_made.load(), device.in_flight.size(),
          device.pending_maps.size()};
}

// Waits if asked to, then retires finished work and runs the due map callbacks on this thread.
// Errors return before anything is retired.
std::expected<PollStatus, GpuError> Device::poll(const Maintain& maintain) const {
  DeviceShared& device = *owner_->shared;
  const std::uint64_t last = device.last_submitted.load();
  std::uint64_t target = 0;
  if (maintain.kind == Maintain::Kind::wait) target = last;
  if (maintain.kind == Maintain::Kind::wait_for_index) {
    // The timeline may never reach an index that was not submitted, so waiting for it could hang.
    // With 5 as the latest, 6 is refused and 5 is waited for.
    if (maintain.index.value > last) {
      return std::unexpected(GpuErrorCases::WrongSubmissionIndex{maintain.index.value, last});
    }
    target = maintain.index.value;
  }
  // A plain poll, or a wait before the first submission, leaves the target at 0 and goes straight
  // on to retiring.
  if (target > 0) {
    VkSemaphoreWaitInfo wait{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
    wait.semaphoreCount = 1;
    wait.pSemaphores = &device.timeline;
    wait.pValues = &target;
    // The count is passed on as nanoseconds, the unit vkWaitSemaphores takes. A negative one
    // becomes 0, which tests the timeline without waiting; no timeout at all means waiting as long
    // as it takes.
    const std::uint64_t timeout =
        maintain.timeout ? static_cast<std::uint64_t>(std::max<std::int64_t>(maintain.timeout->count(), 0))
                         : std::numeric_limits<std::uint64_t>::max();
    const VkResult r = vkWaitSemaphores(device.device, &wait, timeout);
    if (r == VK_TIMEOUT) return std::unexpected(GpuErrorCases::PollTimeout{});
    if (r != VK_SUCCESS) return std::unexpected(vk_error("waiting for the queue", r));
  }
  const std::uint64_t completed = device.completed_value();
  // `retire` has released its lock by the time the first callback runs, so callbacks may use the
  // device again.
  for (auto& callback : device.retire(completed)) callback();
  // The latest index is read again because a callback or another thread may have submitted since:
  // with 5 completed and 6 just submitted, the answer is work_pending.
  return completed >= device.last_submitted.load() ? PollStatus::queue_empty : PollStatus::work_pending;
}

}  // namespace florn::gpu
