// Window surfaces: a swapchain per configuration, acquisition that reports
// a changed window size as "outdated", and presentation.

#include "gpu/internal/core.hpp"

namespace florn::gpu {

using namespace internal;

namespace {

// Formats outside this list give nullopt, and capabilities() then leaves them out of what it
// offers.
std::optional<TextureFormat> texture_format(VkFormat format) {
  switch (format) {
    case VK_FORMAT_B8G8R8A8_SRGB: return TextureFormat::bgra8unorm_srgb;
    case VK_FORMAT_B8G8R8A8_UNORM: return TextureFormat::bgra8unorm;
    case VK_FORMAT_R8G8B8A8_SRGB: return TextureFormat::rgba8unorm_srgb;
    case VK_FORMAT_R8G8B8A8_UNORM: return TextureFormat::rgba8unorm;
    case VK_FORMAT_R16G16B16A16_SFLOAT: return TextureFormat::rgba16float;
    default: return std::nullopt;
  }
}

// A requested mode is used only if the surface lists it; otherwise the result is FIFO, the one
// mode Vulkan requires every surface to support. For example, mailbox with only FIFO and immediate
// available gives FIFO, not immediate.
VkPresentModeKHR vk_present_mode(PresentMode mode, const std::vector<VkPresentModeKHR>& available) {
  const auto has = [&](VkPresentModeKHR m) { return std::ranges::find(available, m) != available.end(); };
  switch (mode) {
    case PresentMode::immediate:
      if (has(VK_PRESENT_MODE_IMMEDIATE_KHR)) return VK_PRESENT_MODE_IMMEDIATE_KHR;
      break;
    case PresentMode::mailbox:
      if (has(VK_PRESENT_MODE_MAILBOX_KHR)) return VK_PRESENT_MODE_MAILBOX_KHR;
      break;
    case PresentMode::fifo_relaxed:
    // Both modes ask for relaxed FIFO, which shows a late frame at once instead of holding it for
    // the next vertical blank.
    case PresentMode::auto_vsync:
      if (has(VK_PRESENT_MODE_FIFO_RELAXED_KHR)) return VK_PRESENT_MODE_FIFO_RELAXED_KHR;
      break;
    case PresentMode::fifo: break;
  }
  return VK_PRESENT_MODE_FIFO_KHR;
}

}  // namespace

namespace internal {

// Callers hold the surface's mutex or, as the destructor does, the last reference. Without a
// device no swapchain was ever made, so there is nothing to release.
void SurfaceShared::destroy_swapchain() {
  if (!device) return;
  vkDeviceWaitIdle(device->device);
  // With the device idle, all submitted work counts as completed. The callbacks that retire()
  // hands back run here, before the semaphores and images go.
  for (auto& callback : device->retire(device->completed_value())) callback();
  for (VkSemaphore semaphore : present_semaphores) vkDestroySemaphore(device->device, semaphore, nullptr);
  present_semaphores.clear();
  for (auto& image : images) {
    // A held surface texture must not wait on an acquisition that is gone.
    if (image->acquire_semaphore != VK_NULL_HANDLE) {
      std::lock_guard lock(device->state_mutex);
      device->free_semaphores.push_back(image->acquire_semaphore);
      image->acquire_semaphore = VK_NULL_HANDLE;
    }
    // A SurfaceTexture may still share this object, so its handle is cleared: the VkImage belongs
    // to the swapchain and dies with it below.
    image->image = VK_NULL_HANDLE;
  }
  images.clear();
  if (swapchain != VK_NULL_HANDLE) vkDestroySwapchainKHR(device->device, swapchain, nullptr);
  swapchain = VK_NULL_HANDLE;
}

SurfaceShared::~SurfaceShared() {
  // Vulkan requires a surface's swapchains to be destroyed before the surface itself.
  destroy_swapchain();
  if (surface != VK_NULL_HANDLE) vkDestroySurfaceKHR(instance->instance, surface, nullptr);
}

}  // namespace internal

std::expected<Surface, GpuError> Instance::create_surface(const SurfaceFactory& factory) const {
  auto made = factory(shared_->instance);
  if (!made) return std::unexpected(GpuErrorCases::Unsupported{made.error()});
  auto surface = std::make_shared<SurfaceShared>();
  // Sharing the instance keeps it alive until the destructor has passed it to vkDestroySurfaceKHR.
  surface->instance = shared_;
  surface->surface = reinterpret_cast<VkSurfaceKHR>(*made);
  return Surface{std::move(surface)};
}

SurfaceCapabilities Surface::capabilities(const Adapter& adapter) const {
  SurfaceCapabilities caps;
  const VkPhysicalDevice physical = adapter.shared_->physical;
  std::uint32_t count = 0;
  // Called first without an array to learn the count, then again to fill one of that size. The
  // present modes below are read the same way.
  vkGetPhysicalDeviceSurfaceFormatsKHR(physical, shared_->surface, &count, nullptr);
  std::vector<VkSurfaceFormatKHR> formats(count);
  vkGetPhysicalDeviceSurfaceFormatsKHR(physical, shared_->surface, &count, formats.data());
  for (const VkSurfaceFormatKHR& f : formats) {
    // configure() always creates swapchains in this color space, so a format offered only with
    // another one would be of no use.
    if (f.colorSpace != VK_COLOR_SPACE_SRGB_NONLINEAR_KHR) continue;
    // The driver's order is kept, and a format it lists twice is added once.
    if (auto format = texture_format(f.format); format && std::ranges::find(caps.formats, *format) == caps.formats.end()) {
      caps.formats.push_back(*format);
    }
  }
  vkGetPhysicalDeviceSurfacePresentModesKHR(physical, shared_->surface, &count, nullptr);
  std::vector<VkPresentModeKHR> modes(count);
  vkGetPhysicalDeviceSurfacePresentModesKHR(physical, shared_->surface, &count, modes.data());
  for (VkPresentModeKHR m : modes) {
    if (m == VK_PRESENT_MODE_FIFO_KHR) caps.present_modes.push_back(PresentMode::fifo);
    if (m == VK_PRESENT_MODE_FIFO_RELAXED_KHR) caps.present_modes.push_back(PresentMode::fifo_relaxed);
    if (m == VK_PRESENT_MODE_IMMEDIATE_KHR) caps.present_modes.push_back(PresentMode::immediate);
    if (m == VK_PRESENT_MODE_MAILBOX_KHR) caps.present_modes.push_back(PresentMode::mailbox);
  }
  VkSurfaceCapabilitiesKHR surface_caps{};
  vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical, shared_->surface, &surface_caps);
  const VkCompositeAlphaFlagsKHR alpha = surface_caps.supportedCompositeAlpha;
  if (alpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR) caps.alpha_modes.push_back(CompositeAlphaMode::opaque);
  if (alpha & VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR) caps.alpha_modes.push_back(CompositeAlphaMode::premultiplied);
  if (alpha & VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR) caps.alpha_modes.push_back(CompositeAlphaMode::postmultiplied);
  if (alpha & VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR) caps.alpha_modes.push_back(CompositeAlphaMode::inherit);
  return caps;
}

std::expected<void, GpuError> Surface::configure(const Device& device, const SurfaceConfiguration& config) const {
  SurfaceShared& s = *shared_;
  std::lock_guard lock(s.mutex);
  const auto& dev = device.owner_->shared;
  // Checked before any Vulkan call, so a refused size leaves the current swapchain in place and
  // usable.
  if (config.width == 0 || config.height == 0) {
    return std::unexpected(GpuErrorCases::Validation{"a surface is configured with a non-zero size"});
  }
  // 8192 itself is accepted; 8193 in either direction is refused.
  if (config.width > 8192 || config.height > 8192) {
    return std::unexpected(GpuErrorCases::TextureTooLarge{config.width, config.height, 8192});
  }
  const VkPhysicalDevice physical = dev->adapter->physical;
  VkSurfaceCapabilitiesKHR caps{};
  if (VkResult r = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical, s.surface, &caps); r != VK_SUCCESS) {
    return std::unexpected(vk_error("reading the surface's capabilities", r));
  }
  std::uint32_t count = 0;
  vkGetPhysicalDeviceSurfacePresentModesKHR(physical, s.surface, &count, nullptr);
  std::vector<VkPresentModeKHR> modes(count);
  vkGetPhysicalDeviceSurfacePresentModesKHR(physical, s.surface, &count, modes.data());

  const VkSwapchainKHR old = s.swapchain;
  // The device that made the old swapchain finishes its work first. It may be a different device
  // from the one passed in.
  if (s.device) {
    vkDeviceWaitIdle(s.device->device);
  }
  VkSwapchainCreateInfoKHR info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
  info.surface = s.surface;
  // One image more than the wanted latency, at most 3 unless the surface needs more. Latency 1
  // asks for 2 images and latency 5 for 3; a surface minimum of 4 raises both to 4.
  info.minImageCount = std::max(caps.minImageCount, std::min(config.desired_maximum_frame_latency + 1, 3u));
  // A maxImageCount of 0 means the surface sets no upper limit, so it must not be used as one.
  if (caps.maxImageCount != 0) info.minImageCount = std::min(info.minImageCount, caps.maxImageCount);
  info.imageFormat = vk_format(config.format);
  info.imageColorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
  // The size is brought into the surface's range: 5000 becomes 4096 where that is the maximum.
  // Taking at least 1 as the upper bound keeps the extent from becoming zero when the surface
  // reports a maximum of 0.
  info.imageExtent = {std::clamp(config.width, caps.minImageExtent.width, std::max(caps.maxImageExtent.width, 1u)),
                      std::clamp(config.height, caps.minImageExtent.height, std::max(caps.maxImageExtent.height, 1u))};
  info.imageArrayLayers = 1;
  // Surfaces always support use as a color attachment; the copy usages are added only where
  // reported, since asking for an unsupported one is invalid.
  info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT |
                    (caps.supportedUsageFlags & (VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT));
  info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.preTransform = caps.currentTransform;
  // Opaque is used when supported. Otherwise x & -x keeps the lowest supported bit, because
  // exactly one may be passed: premultiplied (2) with inherit (8) is 10, and 10 & -10 is 2.
  info.compositeAlpha = (caps.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR)
                            ? VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR
                            : static_cast<VkCompositeAlphaFlagBitsKHR>(caps.supportedCompositeAlpha &
                                                                       -caps.supportedCompositeAlpha);
  info.presentMode = vk_present_mode(config.present_mode, modes);
  // Every pixel is rendered, also where other windows cover the surface:
  // an image that comes back keeps the whole picture it showed.
  info.clipped = VK_FALSE;
  // A window can have only one active swapchain, so the old one is named here to be retired as its
  // successor is created. On the first configuration it is null.
  info.oldSwapchain = old;
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  if (VkResult r = vkCreateSwapchainKHR(dev->device, &info, nullptr, &swapchain); r != VK_SUCCESS) {
    return std::unexpected(vk_error("creating the swapchain", r));
  }
  // The old swapchain must still exist during creation, so it goes only now. This also has to come
  // before the assignments below: it works on s.device and resets s.swapchain, and it empties the
  // image and semaphore lists that are refilled further down.
  s.destroy_swapchain();
  s.device = dev;
  s.swapchain = swapchain;
  s.configuration = config;
  // The size actually created is stored, not the one asked for. get_current_texture() compares it
  // with the window, and an unclamped value would keep reporting the surface as outdated.
  s.configuration.width = info.imageExtent.width;
  s.configuration.height = info.imageExtent.height;

  // The driver may create more images than the minimum asked for, so the count is read back.
  vkGetSwapchainImagesKHR(dev->device, swapchain, &count, nullptr);
  std::vector<VkImage> images(count);
  vkGetSwapchainImagesKHR(dev->device, swapchain, &count, images.data());
  for (VkImage image : images) {
    auto texture = std::make_shared<TextureShared>();
    texture->device = dev;
    texture->image = image;
    texture->owned = false;
    texture->vk_format = info.imageFormat;
    texture->descriptor.label = "surface texture";
    texture->descriptor.size = {info.imageExtent.width, info.imageExtent.height, 1};
    texture->descriptor.format = config.format;
    texture->descriptor.usage = config.usage | TextureUsage::render_attachment;
    s.images.push_back(std::move(texture));
    VkSemaphoreCreateInfo semaphore_info{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    VkSemaphore semaphore = VK_NULL_HANDLE;
    vkCreateSemaphore(dev->device, &semaphore_info, nullptr, &semaphore);
    // One semaphore per image, at the same position as in s.images, so that an image index selects
    // both.
    s.present_semaphores.push_back(semaphore);
  }
  return {};
}

std::expected<SurfaceTexture, SurfaceError> Surface::get_current_texture() const {
  SurfaceShared& s = *shared_;
  std::lock_guard lock(s.mutex);
  if (s.swapchain == VK_NULL_HANDLE) return std::unexpected(SurfaceErrorCases::Other{"the surface is not configured"});
  DeviceShared& device = *s.device;
  VkSurfaceCapabilitiesKHR caps{};
  VkResult r = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device.adapter->physical, s.surface, &caps);
  if (r == VK_ERROR_SURFACE_LOST_KHR) return std::unexpected(SurfaceErrorCases::Lost{});
  // A window whose size changed no longer fits the swapchain.
  if (r == VK_SUCCESS && caps.currentExtent.width != 0xFFFFFFFFu &&
      (caps.currentExtent.width != s.configuration.width || caps.currentExtent.height != s.configuration.height)) {
    // A current width of 0xFFFFFFFF means the swapchain decides the window's size, so nothing is
    // compared then. Otherwise a swapchain of 800x600 in a window now 1024x600 ends here, and the
    // caller has to configure again.
    return std::unexpected(SurfaceErrorCases::Outdated{});
  }
  const VkSemaphore semaphore = device.take_semaphore();
  std::uint32_t image_index = 0;
  // Waits at most one second, given in nanoseconds. A suboptimal result still delivers an image
  // and signals the semaphore, so it counts as success and is only flagged in the returned
  // texture.
  r = vkAcquireNextImageKHR(device.device, s.swapchain, 1'000'000'000ull, semaphore, VK_NULL_HANDLE, &image_index);
  if (r != VK_SUCCESS && r != VK_SUBOPTIMAL_KHR) {
    // Nothing was signalled, so the semaphore can be used again.
    {
      std::lock_guard state_lock(device.state_mutex);
      device.free_semaphores.push_back(semaphore);
    }
    switch (r) {
      case VK_TIMEOUT:
      case VK_NOT_READY: return std::unexpected(SurfaceErrorCases::Timeout{});
      case VK_ERROR_OUT_OF_DATE_KHR: return std::unexpected(SurfaceErrorCases::Outdated{});
      case VK_ERROR_SURFACE_LOST_KHR: return std::unexpected(SurfaceErrorCases::Lost{});
      case VK_ERROR_OUT_OF_HOST_MEMORY:
      case VK_ERROR_OUT_OF_DEVICE_MEMORY: return std::unexpected(SurfaceErrorCases::OutOfMemory{});
      default: return std::unexpected(SurfaceErrorCases::Other{vk_result_name(r)});
    }
  }
  const std::shared_ptr<TextureShared>& texture = s.images[image_index];
  {
    // present_locked() reads and changes the image's state under this same mutex.
    std::lock_guard submit_lock(device.submit_mutex);
    // An image this swapchain presented comes back with what it showed
    // (its layout moves on from the presentation's); any other holds
    // nothing of ours.
    if (texture->state.layout != VK_IMAGE_LAYOUT_PRESENT_SRC_KHR) {
      texture->state = {};
      texture->initialized = false;
      texture->content_version.fetch_add(1, std::memory_order_relaxed);
    }
    // The image may not be ready yet when the acquisition returns. The semaphore travels with the
    // texture so that a submission can wait on it.
    texture->acquire_semaphore = semaphore;
  }
  SurfaceTexture out;
  out.texture = Texture{texture};
  out.suboptimal = r == VK_SUBOPTIMAL_KHR;
  out.surface_ = shared_;
  out.image_index_ = image_index;
  return out;
}

void SurfaceTexture::present() {
  // Each path through present_locked() resets surface_, so a second call does nothing.
  if (!surface_) return;
  // What the queue finished meanwhile goes back once the surface is let go.
  if (const std::shared_ptr<DeviceShared> device = present_locked()) device->retire_finished();
}

std::shared_ptr<DeviceShared> SurfaceTexture::present_locked() {
  SurfaceShared& s = *surface_;
  std::lock_guard lock(s.mutex);
  // The index alone is not enough: after a reconfiguration, index 1 may exist again but name a new
  // texture. Comparing the shared pointers tells the two apart.
  if (s.swapchain == VK_NULL_HANDLE || image_index_ >= s.images.size() ||
      s.images[image_index_] != texture.shared_) {
    surface_.reset();
    return nullptr;  // the surface was reconfigured since; the texture is gone
  }
  std::shared_ptr<DeviceShared> presenting = s.device;
  DeviceShared& device = *presenting;
  TextureShared& image = *texture.shared_;
  CommandPoolPtr pool = device.take_pool();
  VkCommandBuffer cmd = device.begin_command_buffer(*pool);

  // Held to the end of the function, so the image state, the submission index and the queue, which
  // Vulkan lets only one thread use at a time, stay consistent through submission and
  // presentation.
  std::lock_guard submit_lock(device.submit_mutex);
  Access present{VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, VK_ACCESS_2_NONE, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, false};
  VkImageMemoryBarrier2 barrier = image_barrier(image, image.state, present);
  barrier.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
  dep.imageMemoryBarrierCount = 1;
  dep.pImageMemoryBarriers = &barrier;
  vkCmdPipelineBarrier2(cmd, &dep);
  vkEndCommandBuffer(cmd);
  // The next acquisition of this image looks for this layout to decide that its contents are still
  // valid.
  image.state = present;

  // Only meaningful under the submit lock: with 41 submitted last, this frame is 42, and no other
  // submission can claim that number in between.
  const std::uint64_t index = device.last_submitted.load() + 1;
  InFlight entry;
  entry.index = index;
  // The command pool and the texture are handed over with the submission, because the GPU still
  // uses them after this function returns.
  entry.pools.push_back(std::move(pool));
  entry.keep.push_back(texture.shared_);
  std::vector<VkSemaphoreSubmitInfo> waits;
  take_acquire_wait(image, waits, entry);
  VkCommandBufferSubmitInfo command{VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO};
  command.commandBuffer = cmd;
  // The submission signals the image's present semaphore and the presentation below waits on it,
  // so the image is shown only after the layout change. If submitting fails, nothing would signal
  // it, so presentation is skipped.
  if (!submit_locked(device, {command}, waits, s.present_semaphores[image_index_], std::move(entry),
                     "submitting a frame for presentation")) {
    surface_.reset();
    return presenting;
  }
  VkPresentInfoKHR info{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
  info.waitSemaphoreCount = 1;
  info.pWaitSemaphores = &s.present_semaphores[image_index_];
  info.swapchainCount = 1;
  info.pSwapchains = &s.swapchain;
  info.pImageIndices = &image_index_;
  // An outdated or lost surface shows up at the next acquisition.
  vkQueuePresentKHR(device.queue, &info);
  surface_.reset();
  return presenting;
}

}  // namespace florn::gpu
