// Creation and release of buffers, textures, samplers, bind groups,
// pipelines and query sets, and buffer mapping.

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>

#include <spdlog/spdlog.h>

#include "gpu/internal/core.hpp"

namespace florn::gpu {
namespace internal {

// Buffer handle first, memory second, because the memory must outlive what is bound to it. Either
// handle may still be null: create_buffer puts this object together step by step, and an early
// error return leaves the clean-up to this destructor. Nothing here waits for the GPU, so the last
// reference may only go once submitted work has finished with the buffer.
BufferShared::~BufferShared() {
  if (buffer != VK_NULL_HANDLE) vkDestroyBuffer(device->device, buffer, nullptr);
  if (memory != VK_NULL_HANDLE) vkFreeMemory(device->device, memory, nullptr);
}

// With owned false the image and its memory belong to someone else, so both handles are left
// alone. Otherwise the order is as for buffers: the image goes before the memory it is bound to.
TextureShared::~TextureShared() {
  if (!owned) return;
  if (image != VK_NULL_HANDLE) vkDestroyImage(device->device, image, nullptr);
  if (memory != VK_NULL_HANDLE) vkFreeMemory(device->device, memory, nullptr);
}

// The device is reached through the texture. Members are destroyed only after this body has run,
// so the texture the view refers to is still there when its view is destroyed.
TextureViewShared::~TextureViewShared() {
  if (view != VK_NULL_HANDLE) vkDestroyImageView(texture->device->device, view, nullptr);
}

// No null check is needed here or in the destructors below, since Vulkan's destroy calls ignore a
// null handle. That covers objects dropped because their create call failed.
SamplerShared::~SamplerShared() { vkDestroySampler(device->device, sampler, nullptr); }
BindGroupLayoutShared::~BindGroupLayoutShared() { vkDestroyDescriptorSetLayout(device->device, layout, nullptr); }
// Destroying the pool also frees the one descriptor set allocated from it, so the set is never
// freed by itself.
BindGroupShared::~BindGroupShared() { vkDestroyDescriptorPool(device->device, pool, nullptr); }
PipelineLayoutShared::~PipelineLayoutShared() { vkDestroyPipelineLayout(device->device, layout, nullptr); }
ShaderModuleShared::~ShaderModuleShared() { vkDestroyShaderModule(device->device, module, nullptr); }
// The handle is atomic because ensure_built stores it some time after the object was made. It is
// still null, and the call does nothing, when the pipeline was never built or its build failed.
RenderPipelineShared::~RenderPipelineShared() { vkDestroyPipeline(device->device, pipeline.load(), nullptr); }
QuerySetShared::~QuerySetShared() { vkDestroyQueryPool(device->device, pool, nullptr); }

namespace {

// Serves samplers, the depth test and both stencil faces. The return after the switch catches a
// value that matches no enumerator, which then passes every comparison.
VkCompareOp vk_compare(CompareFunction f) {
  switch (f) {
    case CompareFunction::never: return VK_COMPARE_OP_NEVER;
    case CompareFunction::less: return VK_COMPARE_OP_LESS;
    case CompareFunction::equal: return VK_COMPARE_OP_EQUAL;
    case CompareFunction::less_equal: return VK_COMPARE_OP_LESS_OR_EQUAL;
    case CompareFunction::greater: return VK_COMPARE_OP_GREATER;
    case CompareFunction::not_equal: return VK_COMPARE_OP_NOT_EQUAL;
    case CompareFunction::greater_equal: return VK_COMPARE_OP_GREATER_OR_EQUAL;
    case CompareFunction::always: return VK_COMPARE_OP_ALWAYS;
  }
  return VK_COMPARE_OP_ALWAYS;
}

// clamp_to_edge leaves the switch and shares the final return with values that match no
// enumerator, so clamping is also the fallback.
VkSamplerAddressMode vk_address(AddressMode mode) {
  switch (mode) {
    case AddressMode::repeat: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    case AddressMode::mirror_repeat: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    case AddressMode::clamp_to_edge: break;
  }
  return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
}

VkStencilOp vk_stencil_op(StencilOperation op) {
  switch (op) {
    case StencilOperation::keep: return VK_STENCIL_OP_KEEP;
    case StencilOperation::zero: return VK_STENCIL_OP_ZERO;
    case StencilOperation::replace: return VK_STENCIL_OP_REPLACE;
    case StencilOperation::invert: return VK_STENCIL_OP_INVERT;
    case StencilOperation::increment_clamp: return VK_STENCIL_OP_INCREMENT_AND_CLAMP;
    case StencilOperation::decrement_clamp: return VK_STENCIL_OP_DECREMENT_AND_CLAMP;
    case StencilOperation::increment_wrap: return VK_STENCIL_OP_INCREMENT_AND_WRAP;
    case StencilOperation::decrement_wrap: return VK_STENCIL_OP_DECREMENT_AND_WRAP;
  }
  return VK_STENCIL_OP_KEEP;
}

// The same table serves the colour and the alpha half of a blend state. In the alpha equation
// Vulkan reads the *_COLOR factors as their alpha component, so src there means source alpha and
// needs no separate mapping.
VkBlendFactor vk_blend_factor(BlendFactor f) {
  switch (f) {
    case BlendFactor::zero: return VK_BLEND_FACTOR_ZERO;
    case BlendFactor::one: return VK_BLEND_FACTOR_ONE;
    case BlendFactor::src: return VK_BLEND_FACTOR_SRC_COLOR;
    case BlendFactor::one_minus_src: return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case BlendFactor::src_alpha: return VK_BLEND_FACTOR_SRC_ALPHA;
    case BlendFactor::one_minus_src_alpha: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::dst: return VK_BLEND_FACTOR_DST_COLOR;
    case BlendFactor::one_minus_dst: return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    case BlendFactor::dst_alpha: return VK_BLEND_FACTOR_DST_ALPHA;
    case BlendFactor::one_minus_dst_alpha: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    case BlendFactor::src_alpha_saturated: return VK_BLEND_FACTOR_SRC_ALPHA_SATURATE;
    case BlendFactor::constant: return VK_BLEND_FACTOR_CONSTANT_COLOR;
    case BlendFactor::one_minus_constant: return VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR;
  }
  return VK_BLEND_FACTOR_ONE;
}

VkBlendOp vk_blend_op(BlendOperation op) {
  switch (op) {
    case BlendOperation::add: return VK_BLEND_OP_ADD;
    case BlendOperation::subtract: return VK_BLEND_OP_SUBTRACT;
    case BlendOperation::reverse_subtract: return VK_BLEND_OP_REVERSE_SUBTRACT;
    case BlendOperation::min: return VK_BLEND_OP_MIN;
    case BlendOperation::max: return VK_BLEND_OP_MAX;
  }
  return VK_BLEND_OP_ADD;
}

// The format fixes how many bytes are fetched and how the shader sees them: unorm8x4 turns a byte
// of 255 into 1.0, while uint8x4 hands over the integer 255. A value that matches no enumerator
// gives VK_FORMAT_UNDEFINED instead of some format of a wrong size.
VkFormat vk_vertex_format(VertexFormat f) {
  switch (f) {
    case VertexFormat::float32: return VK_FORMAT_R32_SFLOAT;
    case VertexFormat::float32x2: return VK_FORMAT_R32G32_SFLOAT;
    case VertexFormat::float32x3: return VK_FORMAT_R32G32B32_SFLOAT;
    case VertexFormat::float32x4: return VK_FORMAT_R32G32B32A32_SFLOAT;
    case VertexFormat::uint32: return VK_FORMAT_R32_UINT;
    case VertexFormat::uint32x2: return VK_FORMAT_R32G32_UINT;
    case VertexFormat::uint32x3: return VK_FORMAT_R32G32B32_UINT;
    case VertexFormat::uint32x4: return VK_FORMAT_R32G32B32A32_UINT;
    case VertexFormat::sint32: return VK_FORMAT_R32_SINT;
    case VertexFormat::sint32x2: return VK_FORMAT_R32G32_SINT;
    case VertexFormat::uint8x4: return VK_FORMAT_R8G8B8A8_UINT;
    case VertexFormat::unorm8x4: return VK_FORMAT_R8G8B8A8_UNORM;
    case VertexFormat::uint16x2: return VK_FORMAT_R16G16_UINT;
    case VertexFormat::uint16x4: return VK_FORMAT_R16G16B16A16_UINT;
    case VertexFormat::unorm16x2: return VK_FORMAT_R16G16_UNORM;
    case VertexFormat::float16x2: return VK_FORMAT_R16G16_SFLOAT;
    case VertexFormat::float16x4: return VK_FORMAT_R16G16B16A16_SFLOAT;
  }
  return VK_FORMAT_UNDEFINED;
}

// Yields the flags for descriptor set layouts. pipeline_stages translates the same bits for
// synchronization, so a stage added to one has to be added to the other. A visibility of 0 gives 0
// in both.
VkShaderStageFlags vk_stages(ShaderStages stages) {
  VkShaderStageFlags flags = 0;
  if (stages & ShaderStage::vertex) flags |= VK_SHADER_STAGE_VERTEX_BIT;
  if (stages & ShaderStage::fragment) flags |= VK_SHADER_STAGE_FRAGMENT_BIT;
  return flags;
}

VkPipelineStageFlags2 pipeline_stages(ShaderStages stages) {
  VkPipelineStageFlags2 flags = 0;
  if (stages & ShaderStage::vertex) flags |= VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT;
  if (stages & ShaderStage::fragment) flags |= VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT;
  return flags;
}

// Layout creation, pool sizing and descriptor writes all call this, which keeps the three in
// agreement as Vulkan demands. Writable and read-only storage buffers share a descriptor type;
// their difference shows only in the access that create_bind_group records. Whatever is neither a
// buffer nor a sampler counts as a sampled texture.
VkDescriptorType vk_descriptor_type(const BindGroupLayoutEntry& entry) {
  switch (entry.type) {
    case BindingType::uniform_buffer:
      return entry.has_dynamic_offset ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC : VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    case BindingType::storage_buffer:
    case BindingType::read_only_storage_buffer:
      return entry.has_dynamic_offset ? VK_DESCRIPTOR_TYPE_STORAGE_BUFFER_DYNAMIC : VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    case BindingType::filtering_sampler:
    case BindingType::non_filtering_sampler:
    case BindingType::comparison_sampler: return VK_DESCRIPTOR_TYPE_SAMPLER;
    default: return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
  }
}

// Together with is_sampler_binding this decides which alternative of an entry's resource
// create_bind_group expects. A type that satisfies neither is taken for a texture view, so a new
// buffer or sampler type must be added here as well as in vk_descriptor_type.
bool is_buffer_binding(BindingType type) {
  return type == BindingType::uniform_buffer || type == BindingType::storage_buffer ||
         type == BindingType::read_only_storage_buffer;
}

bool is_sampler_binding(BindingType type) {
  return type == BindingType::filtering_sampler || type == BindingType::non_filtering_sampler ||
         type == BindingType::comparison_sampler;
}

}  // namespace
}  // namespace internal

using namespace internal;

// --- buffers

std::expected<Buffer, GpuError> Device::create_buffer(const BufferDescriptor& d) const {
  // Buffers made through the public call are zeroed. Only internal callers can pass false, and
  // they take on the duty of filling the buffer themselves.
  return internal::create_buffer(owner_->shared, d, true);
}

// Checks the descriptor, then creates the Vulkan buffer, allocates memory to its requirements,
// binds the two, and finally zeroes and maps as asked. The order is fixed: the memory requirements
// are known only once the buffer exists, and the contents can be written only after memory is
// there. Each failure returns an error instead of a half-made buffer.
std::expected<Buffer, GpuError> internal::create_buffer(const std::shared_ptr<DeviceShared>& device,
                                                        const BufferDescriptor& d, bool zeroed) {
  // The limits come from a default-constructed Limits, not from a query of this device, so the
  // same sizes are accepted on every GPU.
  const Limits limits;
  if (d.size > limits.max_buffer_size) {
    return std::unexpected(GpuErrorCases::BufferTooLarge{d.size, limits.max_buffer_size});
  }
  if ((d.usage & BufferUsage::map_read) && (d.usage & BufferUsage::map_write)) {
    return std::unexpected(validation("a buffer cannot be mapped both for reading and for writing"));
  }
  if (d.mapped_at_creation && d.size % 4 != 0) {
    return std::unexpected(validation(
        fmt::format("a buffer mapped at creation needs a size that is a multiple of 4, got {}", d.size)));
  }
  // The shared object exists before any Vulkan handle and receives each one as it is made. A
  // return from any later step therefore releases what was created so far through ~BufferShared.
  auto buffer = std::make_shared<BufferShared>();
  buffer->device = device;
  buffer->size = d.size;
  buffer->usage = d.usage;
  buffer->label = d.label;

  VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
  // Vulkan refuses a buffer of size 0, so a request for 0 to 3 bytes gets a 4-byte VkBuffer.
  // buffer->size keeps the requested number, and all later range checks work with that one.
  info.size = std::max<std::uint64_t>(d.size, 4);
  // Every buffer can be copied to and from, so the layer can zero and stage it.
  info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
  if (d.usage & BufferUsage::index) info.usage |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
  if (d.usage & BufferUsage::vertex) info.usage |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
  if (d.usage & BufferUsage::uniform) info.usage |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
  if (d.usage & BufferUsage::storage) info.usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
  if (d.usage & BufferUsage::indirect) info.usage |= VK_BUFFER_USAGE_INDIRECT_BUFFER_BIT;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  if (VkResult r = vkCreateBuffer(device->device, &info, nullptr, &buffer->buffer); r != VK_SUCCESS) {
    return std::unexpected(vk_error("creating a buffer", r));
  }
  VkMemoryRequirements req{};
  vkGetBufferMemoryRequirements(device->device, buffer->buffer, &req);
  // mapped_at_creation alone is enough to ask for host-visible memory, even when the usage has
  // neither map bit. Such a buffer can be filled once through mapped_range, but map_async will
  // refuse it later.
  const bool host_visible =
      d.mapped_at_creation || (d.usage & (BufferUsage::map_read | BufferUsage::map_write)) != 0;
  FLORN_TRY(auto memory, device->allocate(req, host_visible));
  buffer->memory = memory.first;
  buffer->host = static_cast<std::byte*>(memory.second);
  if (VkResult r = vkBindBufferMemory(device->device, buffer->buffer, buffer->memory, 0); r != VK_SUCCESS) {
    return std::unexpected(vk_error("binding buffer memory", r));
  }
  // Attaches the label to the handle. Vulkan's object naming takes handles as 64-bit integers,
  // hence the cast, which the other create functions repeat.
  device->name_object(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<std::uint64_t>(buffer->buffer), d.label);
  // New buffers read as zero.
  if (!zeroed) {
    // The caller overwrites every byte it lets the GPU read.
  } else if (buffer->host != nullptr) {
    // Clears the d.size bytes the caller knows about. For a request below 4 bytes the padding in
    // the VkBuffer is left as it is.
    std::memset(buffer->host, 0, d.size);
  } else {
    // Without a host pointer the CPU cannot write the zeros, so the buffer joins pending_fills to
    // be cleared on the GPU. submit_mutex guards that list.
    std::lock_guard lock(device->submit_mutex);
    device->pending_fills.push_back(buffer);
  }
  // The whole buffer starts out mapped, so mapped_range works at once and map_async reports an
  // error until unmap is called. The state is set without state_mutex because no Buffer handle has
  // been handed out yet.
  if (d.mapped_at_creation) {
    buffer->map_state = MapState::mapped;
    buffer->mapped_offset = 0;
    buffer->mapped_size = d.size;
  }
  return Buffer{std::move(buffer)};
}

// The size that was asked for, which for requests under 4 bytes is less than the size of the
// VkBuffer.
std::uint64_t Buffer::size() const { return shared_->size; }
BufferUsages Buffer::usage() const { return shared_->usage; }

// Reads under state_mutex, the lock that map_async and unmap change the state under. The answer
// may be out of date as soon as the lock is released.
MapState Buffer::map_state() const {
  std::lock_guard lock(shared_->device->state_mutex);
  return shared_->map_state;
}

// Never calls the callback and returns nothing. Both outcomes are queued on pending_maps: a valid
// request with the buffer set to pending, a refused one with its error. Callers therefore learn of
// a bad argument in the same way as of a finished mapping, and must not expect the range to be
// mapped when this returns.
void Buffer::map_async(MapMode mode, std::uint64_t offset, std::uint64_t size, MapCallback callback) const {
  BufferShared& buffer = *shared_;
  DeviceShared& device = *buffer.device;
  // A size of 0 means everything from offset on: offset 64 in a 256-byte buffer gives 192. With an
  // offset past the end the size stays 0, which avoids an unsigned wrap here and leaves the
  // refusal to the checks below.
  if (size == 0 && offset <= buffer.size) size = buffer.size - offset;
  std::optional<GpuError> error;
  const BufferUsages needed = mode == MapMode::read ? BufferUsage::map_read : BufferUsage::map_write;
  if ((buffer.usage & needed) == 0) {
    error = validation(fmt::format("buffer \"{}\" was not created to be mapped for {}", buffer.label,
                                   mode == MapMode::read ? "reading" : "writing"));
  } else if (offset % 8 != 0 || size % 4 != 0) {
    error = validation(fmt::format("a mapping needs an offset that is a multiple of 8 and a size that is a "
                                   "multiple of 4, got offset {} and size {}", offset, size));
  } else if (offset > buffer.size || size > buffer.size - offset) {
    // The test compares size with buffer.size - offset instead of adding the two, so a huge size
    // cannot wrap around and pass. The offset is tested first, which keeps the subtraction from
    // going below zero. For 256 bytes, offset 128 and size 192 fail because only 128 bytes remain.
    error = GpuErrorCases::BufferRange{"mapping", offset, size, buffer.size};
  }
  // The checks so far read only what is fixed at creation and need no lock. From here on the map
  // state is read and changed, and the lock is held until the request is queued, so that two
  // threads cannot both find the buffer unmapped.
  std::lock_guard lock(device.state_mutex);
  // The state is looked at only when the arguments were fine, so the first error found is the one
  // reported.
  if (!error && buffer.map_state != MapState::unmapped) {
    error = validation(fmt::format("buffer \"{}\" is already mapped or being mapped", buffer.label));
  }
  PendingMap map;
  map.buffer = shared_;
  map.callback = std::move(callback);
  // A refused request leaves the buffer's state and range untouched. A mapping that is already in
  // place stays usable while the error is on its way to the callback.
  if (error) {
    map.error = std::move(error);
  } else {
    buffer.map_state = MapState::pending;
    buffer.map_aborted = false;
    buffer.mapped_offset = offset;
    buffer.mapped_size = size;
    // Takes last_use as it stands at this moment. A use recorded afterwards does not move the
    // point this request waits for.
    map.ready = buffer.last_use.load();
  }
  device.pending_maps.push_back(std::move(map));
}

// Offsets count from the start of the buffer, not of the mapping. With bytes 64 to 192 mapped,
// offset 100 and size 0 give the 92 bytes up to the end, while offset 0 gives an empty span. An
// empty span is the only sign of failure. The span points straight into the buffer's memory and
// does not keep it alive, so it must not be used after the buffer is gone.
std::span<std::byte> Buffer::mapped_range(std::uint64_t offset, std::uint64_t size) const {
  BufferShared& buffer = *shared_;
  std::lock_guard lock(buffer.device->state_mutex);
  if (buffer.map_state != MapState::mapped || buffer.host == nullptr) return {};
  const std::uint64_t end_of_mapping = buffer.mapped_offset + buffer.mapped_size;
  // An offset equal to the end is let through and yields a span of length 0. Past this line
  // end_of_mapping - offset cannot wrap.
  if (offset < buffer.mapped_offset || offset > end_of_mapping) return {};
  if (size == 0) size = end_of_mapping - offset;
  if (size > end_of_mapping - offset) return {};
  return {buffer.host + offset, static_cast<std::size_t>(size)};
}

// For a request still pending, the queued entry stays in pending_maps; map_aborted marks that the
// buffer was unmapped in the meantime. On a buffer that is not mapped the call changes nothing.
// The host pointer is kept, since mapped_range checks the state before it looks at the pointer.
void Buffer::unmap() const {
  BufferShared& buffer = *shared_;
  std::lock_guard lock(buffer.device->state_mutex);
  if (buffer.map_state == MapState::pending) buffer.map_aborted = true;
  buffer.map_state = MapState::unmapped;
}

// --- textures

std::expected<Texture, GpuError> Device::create_texture(const TextureDescriptor& d) const {
  // Size, sample count, mip levels and usage are all checked before any object is made. The view
  // formats are checked further down, while their list is put together, but still before the image
  // is created.
  const auto& device = owner_->shared;
  const Limits limits;
  if (d.size.width > limits.max_texture_dimension_2d || d.size.height > limits.max_texture_dimension_2d) {
    return std::unexpected(
        GpuErrorCases::TextureTooLarge{d.size.width, d.size.height, limits.max_texture_dimension_2d});
  }
  if (d.size.width == 0 || d.size.height == 0 || d.size.depth_or_array_layers == 0) {
    return std::unexpected(validation(fmt::format("texture \"{}\" has an empty size {}x{}x{}", d.label,
                                                  d.size.width, d.size.height, d.size.depth_or_array_layers)));
  }
  if (d.size.depth_or_array_layers > limits.max_texture_array_layers) {
    return std::unexpected(validation(fmt::format("texture \"{}\" has {} layers, above the limit of {}", d.label,
                                                  d.size.depth_or_array_layers, limits.max_texture_array_layers)));
  }
  if (d.sample_count != 1 && d.sample_count != 4) {
    return std::unexpected(validation(fmt::format("sample count {} is not 1 or 4", d.sample_count)));
  }
  // Vulkan allows only one mip level for multisampled images. Render attachment usage is required
  // too, because rasterization is what fills the separate samples.
  if (d.sample_count == 4 && (d.mip_level_count != 1 || (d.usage & TextureUsage::render_attachment) == 0)) {
    return std::unexpected(validation("a multisampled texture needs one mip level and render attachment usage"));
  }
  // The longer side decides how often the size can be halved before it reaches 1. bit_width counts
  // these steps including the full size: 1024x512 allows 11 levels, and 5x3 allows 3, with long
  // sides of 5, 2 and 1.
  const std::uint32_t max_levels = std::bit_width(std::max(d.size.width, d.size.height));
  if (d.mip_level_count == 0 || d.mip_level_count > max_levels) {
    return std::unexpected(validation(fmt::format("mip level count {} is not between 1 and {}", d.mip_level_count,
                                                  max_levels)));
  }
  // Tests what the caller asked for. The transfer bits added below would otherwise turn an empty
  // usage into an image Vulkan accepts but nobody can bind or render to.
  if (d.usage == 0) return std::unexpected(validation("a texture needs at least one usage"));

  auto texture = std::make_shared<TextureShared>();
  texture->device = device;
  // The whole descriptor is kept because create_view checks levels, layers, usage and view formats
  // against it, and the getters answer from it.
  texture->descriptor = d;
  // Vulkan does not oblige a device to support a pure stencil format, so stencil8 maps to a format
  // held by the device. build_render_pipeline makes the same substitution; the two must agree, or
  // pipelines would not match their attachments.
  texture->vk_format = d.format == TextureFormat::stencil8 ? device->stencil8_format : vk_format(d.format);

  const bool depth_stencil = has_depth(d.format) || has_stencil(d.format);
  VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
  info.imageType = VK_IMAGE_TYPE_2D;
  info.format = texture->vk_format;
  // The third dimension becomes the number of array layers and never a depth: 256x256x6 is six
  // layers of 256x256, not a volume.
  info.extent = {d.size.width, d.size.height, 1};
  info.mipLevels = d.mip_level_count;
  info.arrayLayers = d.size.depth_or_array_layers;
  info.samples = d.sample_count == 4 ? VK_SAMPLE_COUNT_4_BIT : VK_SAMPLE_COUNT_1_BIT;
  info.tiling = VK_IMAGE_TILING_OPTIMAL;
  // Copies in both directions are always allowed, so the layer can zero it.
  info.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  if (d.usage & TextureUsage::texture_binding) info.usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
  if (d.usage & TextureUsage::storage_binding) info.usage |= VK_IMAGE_USAGE_STORAGE_BIT;
  if (d.usage & TextureUsage::render_attachment) {
    info.usage |= depth_stencil ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  }
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  // The image starts without a layout and without defined contents, so it has to be transitioned
  // before its first use.
  info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  // Both objects live outside the if because info.pNext and the list inside it point at them until
  // vkCreateImage returns.
  std::vector<VkFormat> view_formats;
  VkImageFormatListCreateInfo format_list{VK_STRUCTURE_TYPE_IMAGE_FORMAT_LIST_CREATE_INFO};
  if (!d.view_formats.empty()) {
    // The texture's own format goes first, since the list has to name each format a view will use,
    // including the ordinary one.
    view_formats.push_back(texture->vk_format);
    for (TextureFormat f : d.view_formats) {
      // Formats are compared with their sRGB encoding stripped, so a view may differ from its
      // texture in that encoding and in nothing else.
      if (without_srgb(f) != without_srgb(d.format)) {
        return std::unexpected(validation(fmt::format("view format {} is not a twin of {}", format_name(f),
                                                      format_name(d.format))));
      }
      view_formats.push_back(vk_format(f));
    }
    // The flag permits views in another format. The list then tells the driver which formats to
    // expect, so that it need not prepare the image for any compatible one.
    info.flags |= VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT;
    format_list.viewFormatCount = static_cast<std::uint32_t>(view_formats.size());
    format_list.pViewFormats = view_formats.data();
    info.pNext = &format_list;
  }
  if (VkResult r = vkCreateImage(device->device, &info, nullptr, &texture->image); r != VK_SUCCESS) {
    return std::unexpected(vk_error("creating a texture", r));
  }
  VkMemoryRequirements req{};
  vkGetImageMemoryRequirements(device->device, texture->image, &req);
  // Textures never ask for host-visible memory: with optimal tiling the texel order is private to
  // the driver, so their contents go in and out through copies.
  FLORN_TRY(auto memory, device->allocate(req, false));
  texture->memory = memory.first;
  if (VkResult r = vkBindImageMemory(device->device, texture->image, texture->memory, 0); r != VK_SUCCESS) {
    return std::unexpected(vk_error("binding texture memory", r));
  }
  device->name_object(VK_OBJECT_TYPE_IMAGE, reinterpret_cast<std::uint64_t>(texture->image), d.label);
  return Texture{std::move(texture)};
}

Extent3d Texture::size() const { return shared_->descriptor.size; }
TextureFormat Texture::format() const { return shared_->descriptor.format; }
std::uint32_t Texture::sample_count() const { return shared_->descriptor.sample_count; }
std::uint32_t Texture::mip_level_count() const { return shared_->descriptor.mip_level_count; }
TextureUsages Texture::usage() const { return shared_->descriptor.usage; }
// A relaxed load gives the number and nothing more. It does not make other writes of the thread
// that raised the version visible to the caller.
std::uint64_t Texture::content_version() const { return shared_->content_version.load(std::memory_order_relaxed); }
TextureFormat TextureView::format() const { return shared_->format; }

// Fills in the defaults, checks them against the descriptor stored by create_texture and creates
// the image view. Format and layers follow the texture where the descriptor leaves them open, so
// an empty descriptor fits a texture with a single layer.
std::expected<TextureView, GpuError> Texture::create_view(const TextureViewDescriptor& d) const {
  TextureShared& texture = *shared_;
  const TextureDescriptor& td = texture.descriptor;
  const TextureFormat format = d.format.value_or(td.format);
  // Another format is allowed only if it was declared in view_formats when the texture was
  // created, because the Vulkan image was made for just those formats.
  if (format != td.format && std::ranges::find(td.view_formats, format) == td.view_formats.end()) {
    return std::unexpected(validation(fmt::format("texture \"{}\" cannot be viewed as {}", td.label,
                                                  format_name(format))));
  }
  // A count of 0 means the rest: base level 2 of 5 leaves 3. The min keeps a base beyond the end
  // from wrapping the subtraction; base 7 of 5 gives 0, which the check below refuses. Layers are
  // handled the same way.
  const std::uint32_t levels = d.mip_level_count == 0 ? td.mip_level_count - std::min(d.base_mip_level, td.mip_level_count)
                                                      : d.mip_level_count;
  const std::uint32_t layers = d.array_layer_count == 0
                                   ? td.size.depth_or_array_layers - std::min(d.base_array_layer, td.size.depth_or_array_layers)
                                   : d.array_layer_count;
  if (levels == 0 || d.base_mip_level + levels > td.mip_level_count || layers == 0 ||
      d.base_array_layer + layers > td.size.depth_or_array_layers) {
    return std::unexpected(validation(fmt::format("view of texture \"{}\" is outside its levels or layers", td.label)));
  }
  auto view = std::make_shared<TextureViewShared>();
  view->texture = shared_;
  view->format = format;
  // The texture's own Vulkan format is reused rather than translated again, because for stencil8
  // it may be the device's substitute.
  view->vk_format = format == td.format ? texture.vk_format : vk_format(format);
  // The extent is that of the view's first level, with each side held at 1 or more: a 300x5
  // texture seen from level 3 is 37x1. The third number is the view's layer count. The shifts rely
  // on the level check above.
  view->extent = {std::max(td.size.width >> d.base_mip_level, 1u), std::max(td.size.height >> d.base_mip_level, 1u),
                  layers};
  VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
  info.image = texture.image;
  info.viewType = d.dimension == TextureViewDimension::d2_array ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D;
  // An array texture viewed with a layer count of 0 covers all its remaining layers, so a d2 view
  // of it has to ask for one layer explicitly unless the base is the last layer.
  if (d.dimension == TextureViewDimension::d2 && layers != 1) {
    return std::unexpected(validation("a 2D view covers exactly one layer"));
  }
  info.format = view->vk_format;
  VkImageAspectFlags aspect = aspect_mask(view->vk_format);
  // A stencil8 stored with a depth aspect is viewed through its stencil alone.
  if (td.format == TextureFormat::stencil8 || d.aspect == TextureAspect::stencil_only) {
    aspect &= VK_IMAGE_ASPECT_STENCIL_BIT;
  } else if (d.aspect == TextureAspect::depth_only) {
    aspect &= VK_IMAGE_ASPECT_DEPTH_BIT;
  }
  // Masking removes everything when the requested aspect does not exist, for instance depth_only
  // on a colour format or stencil_only on a format without stencil.
  if (aspect == 0) return std::unexpected(validation("the view's aspect is not part of the texture's format"));
  // Sampled views of combined depth-stencil formats may only name one aspect.
  if ((td.usage & TextureUsage::texture_binding) && aspect == (VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT)) {
    // Depth wins when both aspects are left, so a view that is to sample the stencil has to ask
    // for stencil_only.
    aspect = VK_IMAGE_ASPECT_DEPTH_BIT;
  }
  info.subresourceRange = {aspect, d.base_mip_level, levels, d.base_array_layer, layers};
  if (VkResult r = vkCreateImageView(texture.device->device, &info, nullptr, &view->view); r != VK_SUCCESS) {
    return std::unexpected(vk_error("creating a texture view", r));
  }
  // A view without a label carries its texture's label.
  texture.device->name_object(VK_OBJECT_TYPE_IMAGE_VIEW, reinterpret_cast<std::uint64_t>(view->view),
                              d.label.empty() ? td.label : d.label);
  return TextureView{std::move(view)};
}

// --- samplers, layouts, bind groups

std::expected<Sampler, GpuError> Device::create_sampler(const SamplerDescriptor& d) const {
  const auto& device = owner_->shared;
  auto sampler = std::make_shared<SamplerShared>();
  sampler->device = device;
  // Fields not assigned below stay zero, which leaves anisotropic filtering off and the LOD bias
  // at 0.
  VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
  info.magFilter = d.mag_filter == FilterMode::linear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
  info.minFilter = d.min_filter == FilterMode::linear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
  info.mipmapMode = d.mipmap_filter == FilterMode::linear ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
  info.addressModeU = vk_address(d.address_mode_u);
  info.addressModeV = vk_address(d.address_mode_v);
  info.addressModeW = vk_address(d.address_mode_w);
  info.minLod = d.lod_min_clamp;
  info.maxLod = d.lod_max_clamp;
  // Only a sampler with a compare function becomes a comparison sampler. Without one,
  // compareEnable keeps its zero value and lookups return plain texels.
  if (d.compare) {
    info.compareEnable = VK_TRUE;
    info.compareOp = vk_compare(*d.compare);
  }
  if (VkResult r = vkCreateSampler(device->device, &info, nullptr, &sampler->sampler); r != VK_SUCCESS) {
    return std::unexpected(vk_error("creating a sampler", r));
  }
  device->name_object(VK_OBJECT_TYPE_SAMPLER, reinterpret_cast<std::uint64_t>(sampler->sampler), d.label);
  return Sampler{std::move(sampler)};
}

std::expected<BindGroupLayout, GpuError> Device::create_bind_group_layout(const BindGroupLayoutDescriptor& d) const {
  const auto& device = owner_->shared;
  auto layout = std::make_shared<BindGroupLayoutShared>();
  layout->device = device;
  // The entries are kept in their own form next to the Vulkan bindings: create_bind_group matches
  // resources against them, and pipeline_recipe uses them to recognise layouts that are defined
  // alike.
  layout->entries = d.entries;
  for (const BindGroupLayoutEntry& e : d.entries) {
    VkDescriptorSetLayoutBinding b{};
    b.binding = e.binding;
    b.descriptorType = vk_descriptor_type(e);
    b.descriptorCount = 1;
    b.stageFlags = vk_stages(e.visibility);
    layout->bindings.push_back(b);
  }
  VkDescriptorSetLayoutCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
  info.bindingCount = static_cast<std::uint32_t>(layout->bindings.size());
  info.pBindings = layout->bindings.data();
  if (VkResult r = vkCreateDescriptorSetLayout(device->device, &info, nullptr, &layout->layout); r != VK_SUCCESS) {
    return std::unexpected(vk_error("creating a bind group layout", r));
  }
  device->name_object(VK_OBJECT_TYPE_DESCRIPTOR_SET_LAYOUT, reinterpret_cast<std::uint64_t>(layout->layout), d.label);
  return BindGroupLayout{std::move(layout)};
}

// Each bind group has a descriptor pool of its own, sized for exactly one set, so groups can be
// released in any order without sharing a pool. The entries are checked one by one while the
// writes are collected. An error part-way drops the group, and its destructor frees pool and set
// before anything was written to the set.
std::expected<BindGroup, GpuError> Device::create_bind_group(const BindGroupDescriptor& d) const {
  const auto& device = owner_->shared;
  if (!d.layout.shared_) return std::unexpected(validation("a bind group needs a layout"));
  const auto& layout_entries = d.layout.shared_->entries;
  auto group = std::make_shared<BindGroupShared>();
  group->device = device;
  group->layout = d.layout.shared_;

  std::vector<VkDescriptorPoolSize> sizes;
  // Adds up descriptors by type, as a pool is sized that way. Two uniform buffers and a sampler
  // give the entries uniform 2 and sampler 1.
  for (const BindGroupLayoutEntry& e : layout_entries) {
    const VkDescriptorType type = vk_descriptor_type(e);
    auto it = std::ranges::find_if(sizes, [&](const VkDescriptorPoolSize& s) { return s.type == type; });
    if (it == sizes.end()) {
      sizes.push_back({type, 1});
    } else {
      ++it->descriptorCount;
    }
  }
  // A layout without entries leaves nothing to count. One descriptor that stays unused gives the
  // pool a size entry even then.
  if (sizes.empty()) sizes.push_back({VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1});
  VkDescriptorPoolCreateInfo pool_info{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
  pool_info.maxSets = 1;
  pool_info.poolSizeCount = static_cast<std::uint32_t>(sizes.size());
  pool_info.pPoolSizes = sizes.data();
  if (VkResult r = vkCreateDescriptorPool(device->device, &pool_info, nullptr, &group->pool); r != VK_SUCCESS) {
    return std::unexpected(vk_error("creating a bind group", r));
  }
  VkDescriptorSetAllocateInfo alloc{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
  alloc.descriptorPool = group->pool;
  alloc.descriptorSetCount = 1;
  alloc.pSetLayouts = &d.layout.shared_->layout;
  if (VkResult r = vkAllocateDescriptorSets(device->device, &alloc, &group->set); r != VK_SUCCESS) {
    return std::unexpected(vk_error("allocating a bind group", r));
  }

  std::vector<VkDescriptorBufferInfo> buffer_infos;
  std::vector<VkDescriptorImageInfo> image_infos;
  // The writes point into these two vectors, so they must never reallocate while entries are
  // added. Each entry adds at most one element to one of them, so reserving d.entries.size() is
  // enough; without it an earlier write could point at freed memory.
  buffer_infos.reserve(d.entries.size());
  image_infos.reserve(d.entries.size());
  std::vector<VkWriteDescriptorSet> writes;
  for (const BindGroupEntry& entry : d.entries) {
    // Entries are matched by binding number, so their order need not follow the layout's.
    auto it = std::ranges::find_if(layout_entries, [&](const BindGroupLayoutEntry& e) { return e.binding == entry.binding; });
    if (it == layout_entries.end()) {
      return std::unexpected(validation(fmt::format("bind group \"{}\" names binding {} that its layout lacks",
                                                    d.label, entry.binding)));
    }
    VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.dstSet = group->set;
    write.dstBinding = entry.binding;
    write.descriptorCount = 1;
    write.descriptorType = vk_descriptor_type(*it);
    const VkPipelineStageFlags2 stages = pipeline_stages(it->visibility);
    if (is_buffer_binding(it->type)) {
      const auto* binding = std::get_if<BufferBinding>(&entry.resource);
      if (binding == nullptr || !binding->buffer) {
        return std::unexpected(validation(fmt::format("binding {} of \"{}\" needs a buffer", entry.binding, d.label)));
      }
      // A size of 0 binds the rest of the buffer: offset 64 of 256 gives 192. An offset at or past
      // the end gives 0 instead of wrapping.
      const std::uint64_t size = binding->size == 0 ? binding->buffer.size() - std::min(binding->offset, binding->buffer.size())
                                                    : binding->size;
      // The offset is tested before it is subtracted, so the remaining length cannot wrap. A size
      // still 0 at this point means nothing is left to bind, and Vulkan does not accept an empty
      // range.
      if (binding->offset > binding->buffer.size() || size > binding->buffer.size() - binding->offset || size == 0) {
        return std::unexpected(GpuErrorCases::BufferRange{"binding", binding->offset, size, binding->buffer.size()});
      }
      buffer_infos.push_back({binding->buffer.shared_->buffer, binding->offset, size});
      write.pBufferInfo = &buffer_infos.back();
      // The access is stored beside the buffer in group->buffers. It records which shader stages
      // touch the buffer and how, which a descriptor set cannot be asked for later.
      Access access;
      access.stage = stages;
      access.access = it->type == BindingType::uniform_buffer ? VK_ACCESS_2_UNIFORM_READ_BIT
                                                               : VK_ACCESS_2_SHADER_STORAGE_READ_BIT;
      // This is where writable and read-only storage part ways. Only the writable kind sets the
      // write flag, so read-only bindings are not recorded as writes.
      if (it->type == BindingType::storage_buffer) {
        access.access |= VK_ACCESS_2_SHADER_STORAGE_WRITE_BIT;
        access.write = true;
      }
      group->buffers.emplace_back(binding->buffer.shared_, access);
    } else if (is_sampler_binding(it->type)) {
      const auto* sampler = std::get_if<Sampler>(&entry.resource);
      if (sampler == nullptr || !sampler->shared_) {
        return std::unexpected(validation(fmt::format("binding {} of \"{}\" needs a sampler", entry.binding, d.label)));
      }
      // For a plain sampler descriptor Vulkan ignores the image view and the layout, so they stay
      // empty.
      image_infos.push_back({sampler->shared_->sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED});
      write.pImageInfo = &image_infos.back();
      // A Vulkan descriptor set does not hold on to what it names, so the group notes the sampler
      // itself.
      group->keep.push_back(sampler->shared_);
    } else {
      const auto* view = std::get_if<TextureView>(&entry.resource);
      if (view == nullptr || !view->shared_) {
        return std::unexpected(validation(fmt::format("binding {} of \"{}\" needs a texture view", entry.binding, d.label)));
      }
      if ((view->shared_->texture->descriptor.usage & TextureUsage::texture_binding) == 0) {
        return std::unexpected(validation(fmt::format("texture \"{}\" was not created to be sampled",
                                                      view->shared_->texture->descriptor.label)));
      }
      // The layout written here is a promise that the image will be in that layout when the shader
      // reads it. It has to equal access.layout below, which records the same requirement with the
      // texture.
      image_infos.push_back({VK_NULL_HANDLE, view->shared_->view, VK_IMAGE_LAYOUT_READ_ONLY_OPTIMAL});
      write.pImageInfo = &image_infos.back();
      Access access;
      access.stage = stages;
      access.access = VK_ACCESS_2_SHADER_SAMPLED_READ_BIT;
      access.layout = VK_IMAGE_LAYOUT_READ_ONLY_OPTIMAL;
      // The texture is recorded with its access, while the view goes to keep, because the
      // descriptor names the view's handle and not the image's.
      group->textures.emplace_back(view->shared_->texture, access);
      group->keep.push_back(view->shared_);
    }
    writes.push_back(write);
  }
  // All writes go out in one call after the last entry has passed its checks. The info vectors
  // must still be alive here, as the writes only point into them.
  vkUpdateDescriptorSets(device->device, static_cast<std::uint32_t>(writes.size()), writes.data(), 0, nullptr);
  device->name_object(VK_OBJECT_TYPE_DESCRIPTOR_SET, reinterpret_cast<std::uint64_t>(group->set), d.label);
  return BindGroup{std::move(group)};
}

std::expected<PipelineLayout, GpuError> Device::create_pipeline_layout(const PipelineLayoutDescriptor& d) const {
  const auto& device = owner_->shared;
  auto layout = std::make_shared<PipelineLayoutShared>();
  layout->device = device;
  std::vector<VkDescriptorSetLayout> sets;
  // The position in the list becomes the set number in the shaders, so the order matters: the
  // first layout is set 0. Each element must hold a layout, as its handle is read directly. The
  // layouts are also kept in groups, where pipeline_recipe reads their entries.
  for (const BindGroupLayout& group : d.bind_group_layouts) {
    layout->groups.push_back(group.shared_);
    sets.push_back(group.shared_->layout);
  }
  VkPipelineLayoutCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
  info.setLayoutCount = static_cast<std::uint32_t>(sets.size());
  info.pSetLayouts = sets.data();
  if (VkResult r = vkCreatePipelineLayout(device->device, &info, nullptr, &layout->layout); r != VK_SUCCESS) {
    return std::unexpected(vk_error("creating a pipeline layout", r));
  }
  device->name_object(VK_OBJECT_TYPE_PIPELINE_LAYOUT, reinterpret_cast<std::uint64_t>(layout->layout), d.label);
  return PipelineLayout{std::move(layout)};
}

std::expected<ShaderModule, GpuError> Device::create_shader_module(const ShaderModuleDescriptor& d) const {
  const auto& device = owner_->shared;
  // Without a library the lookup counts as a miss, so both cases end in the same ShaderNotFound
  // error.
  const EmbeddedShader* shader = d.library != nullptr ? d.library->find(d.name) : nullptr;
  if (shader == nullptr) return std::unexpected(GpuErrorCases::ShaderNotFound{d.name});
  auto module = std::make_shared<ShaderModuleShared>();
  module->device = device;
  // Library and name are what identify a shader in pipeline_recipe. Two modules made from the same
  // embedded shader therefore lead to the same pipeline, although their Vulkan handles differ.
  module->library = d.library;
  module->name = d.name;
  VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
  // Vulkan wants the code size in bytes but the code as 32-bit words: 100 words are passed as 400.
  info.codeSize = shader->words.size_bytes();
  info.pCode = shader->words.data();
  if (VkResult r = vkCreateShaderModule(device->device, &info, nullptr, &module->module); r != VK_SUCCESS) {
    return std::unexpected(vk_error("creating a shader module", r));
  }
  device->name_object(VK_OBJECT_TYPE_SHADER_MODULE, reinterpret_cast<std::uint64_t>(module->module),
                      d.label.empty() ? d.name : d.label);
  return ShaderModule{std::move(module)};
}

namespace {

// A pipeline drawn with a stencil attachment takes its stencil test from
// the pass (`RenderPass::set_stencil_settled`).
bool stencil_test_dynamic(const RenderPipelineDescriptor& d) {
  return d.depth_stencil && has_stencil(d.depth_stencil->format);
}

// Whether the pipeline only tests the stencil, keeping it as it is, with a
// test that every sample holding the reference passes.
bool stencil_test_only(const RenderPipelineDescriptor& d) {
  // A pipeline without a stencil attachment has no test at all and does not count as one that only
  // tests.
  if (!stencil_test_dynamic(d)) return false;
  const DepthStencilState& ds = *d.depth_stencil;
  // Both faces have to qualify, since front and back triangles of one draw may use different
  // states. The comparison is judged for a stored value equal to the reference, say 3 against 3:
  // equal, always, less_equal and greater_equal pass, while less, greater, not_equal and never
  // fail. The read mask does not matter, as it is applied to both sides.
  return std::ranges::all_of(std::array{ds.stencil_front, ds.stencil_back}, [](const StencilFaceState& f) {
    const bool passes_reference = f.compare == CompareFunction::equal || f.compare == CompareFunction::always ||
                                  f.compare == CompareFunction::less_equal ||
                                  f.compare == CompareFunction::greater_equal;
    return passes_reference && f.fail_op == StencilOperation::keep && f.depth_fail_op == StencilOperation::keep &&
           f.pass_op == StencilOperation::keep;
  });
}

// The bytes of what decides a pipeline's build, its label left out: the
// shaders by library and name, the bind group layouts by their entries and
// the fixed state. Equal bytes build the same pipeline, and pipeline
// layouts made of identically defined bind group layouts are compatible,
// so either descriptor's layout serves the other's bind groups.
class RecipeWriter {
 public:
  template <typename T>
    requires std::is_trivially_copyable_v<T>
  RecipeWriter& put(const T& value) {
    // Copies the raw bytes of the value. Pass single fields and not whole structs: padding between
    // members has no defined content and could make equal descriptors look different.
    out_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
  }
  // The length goes first so that neighbouring strings cannot run together. Without it, "ab"
  // followed by "c" would give the same bytes as "a" followed by "bc".
  RecipeWriter& text(const std::string& value) {
    put(value.size());
    out_ += value;
    return *this;
  }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// Makes the key under which create_render_pipeline looks for an existing pipeline. A new
// descriptor field that affects the build must be written here too, or two different pipelines
// would share one key. Lists are preceded by their length and optional parts by a flag, so that no
// two descriptors read as the same bytes. The key contains pointer values and means nothing
// outside the running process.
std::string pipeline_recipe(const RenderPipelineDescriptor& d) {
  RecipeWriter w;
  const auto& groups = d.layout.shared_->groups;
  w.put(groups.size());
  for (const auto& group : groups) {
    w.put(group->entries.size());
    for (const BindGroupLayoutEntry& e : group->entries) {
      w.put(e.binding).put(e.visibility).put(e.type).put(e.has_dynamic_offset).put(e.view_dimension).put(e.multisampled);
    }
  }
  const auto module = [&](const ShaderModule& m, const std::string& entry) {
    // The library goes in by address, so the same shader name in two libraries gives two keys.
    w.put(m.shared_->library).text(m.shared_->name).text(entry);
  };
  module(d.vertex.module, d.vertex.entry_point);
  w.put(d.vertex.buffers.size());
  for (const VertexBufferLayout& b : d.vertex.buffers) {
    w.put(b.array_stride).put(b.step_mode).put(b.attributes.size());
    for (const VertexAttribute& a : b.attributes) w.put(a.format).put(a.offset).put(a.shader_location);
  }
  w.put(d.primitive.topology).put(d.primitive.front_face).put(d.primitive.cull_mode);
  w.put(d.depth_stencil.has_value());
  if (d.depth_stencil) {
    const DepthStencilState& ds = *d.depth_stencil;
    w.put(ds.format).put(ds.depth_write_enabled).put(ds.depth_compare);
    for (const StencilFaceState& f : {ds.stencil_front, ds.stencil_back}) {
      w.put(f.compare).put(f.fail_op).put(f.depth_fail_op).put(f.pass_op);
    }
    w.put(ds.stencil_read_mask).put(ds.stencil_write_mask).put(ds.depth_bias).put(ds.depth_bias_slope_scale);
    w.put(ds.depth_bias_clamp);
  }
  w.put(d.multisample.count).put(d.multisample.mask).put(d.multisample.alpha_to_coverage_enabled);
  w.put(d.fragment.has_value());
  if (d.fragment) {
    module(d.fragment->module, d.fragment->entry_point);
    w.put(d.fragment->targets.size());
    for (const ColorTargetState& t : d.fragment->targets) {
      w.put(t.format).put(t.write_mask).put(t.blend.has_value());
      if (t.blend) {
        for (const BlendComponent& c : {t.blend->color, t.blend->alpha}) {
          w.put(c.src_factor).put(c.dst_factor).put(c.operation);
        }
      }
    }
  }
  return w.take();
}

// Translates the descriptor into Vulkan's structures and compiles the pipeline, which can be slow.
// Those structures are locals that point at each other and into d, so all of them must stay in
// place until vkCreateGraphicsPipelines returns. The raw handle belongs to the caller;
// ensure_built stores it. The layout and shader modules must be present, which
// create_render_pipeline checks beforehand.
std::expected<VkPipeline, GpuError> build_render_pipeline(DeviceShared& device_shared,
                                                          const RenderPipelineDescriptor& d) {
  DeviceShared* device = &device_shared;
  std::vector<VkPipelineShaderStageCreateInfo> stages;
  VkPipelineShaderStageCreateInfo vs{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
  vs.stage = VK_SHADER_STAGE_VERTEX_BIT;
  vs.module = d.vertex.module.shared_->module;
  vs.pName = d.vertex.entry_point.c_str();
  stages.push_back(vs);
  // Without a fragment stage there are no colour targets either, which leaves a pipeline that
  // writes only depth or stencil.
  if (d.fragment) {
    VkPipelineShaderStageCreateInfo fs{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
    fs.stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    fs.module = d.fragment->module.shared_->module;
    fs.pName = d.fragment->entry_point.c_str();
    stages.push_back(fs);
  }

  std::vector<VkVertexInputBindingDescription> bindings;
  std::vector<VkVertexInputAttributeDescription> attributes;
  // The position of a buffer layout is its binding slot, and each attribute names the slot it
  // reads from. Shader locations are taken as given and are independent of the slot.
  for (std::uint32_t slot = 0; slot < d.vertex.buffers.size(); ++slot) {
    const VertexBufferLayout& layout = d.vertex.buffers[slot];
    bindings.push_back({slot, static_cast<std::uint32_t>(layout.array_stride),
                        layout.step_mode == VertexStepMode::instance ? VK_VERTEX_INPUT_RATE_INSTANCE
                                                                     : VK_VERTEX_INPUT_RATE_VERTEX});
    for (const VertexAttribute& a : layout.attributes) {
      attributes.push_back({a.shader_location, slot, vk_vertex_format(a.format), static_cast<std::uint32_t>(a.offset)});
    }
  }
  VkPipelineVertexInputStateCreateInfo vertex_input{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
  vertex_input.vertexBindingDescriptionCount = static_cast<std::uint32_t>(bindings.size());
  vertex_input.pVertexBindingDescriptions = bindings.data();
  vertex_input.vertexAttributeDescriptionCount = static_cast<std::uint32_t>(attributes.size());
  vertex_input.pVertexAttributeDescriptions = attributes.data();

  VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
  switch (d.primitive.topology) {
    case PrimitiveTopology::point_list: assembly.topology = VK_PRIMITIVE_TOPOLOGY_POINT_LIST; break;
    case PrimitiveTopology::line_list: assembly.topology = VK_PRIMITIVE_TOPOLOGY_LINE_LIST; break;
    case PrimitiveTopology::line_strip: assembly.topology = VK_PRIMITIVE_TOPOLOGY_LINE_STRIP; break;
    case PrimitiveTopology::triangle_list: assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST; break;
    case PrimitiveTopology::triangle_strip: assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP; break;
  }
  VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
  // Only the counts are fixed here. The rectangles themselves are dynamic state, so they must be
  // set while recording before a draw.
  viewport.viewportCount = 1;
  viewport.scissorCount = 1;
  VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
  raster.polygonMode = VK_POLYGON_MODE_FILL;
  raster.cullMode = d.primitive.cull_mode == CullMode::front  ? VK_CULL_MODE_FRONT_BIT
                    : d.primitive.cull_mode == CullMode::back ? VK_CULL_MODE_BACK_BIT
                                                              : VK_CULL_MODE_NONE;
  // With the flipped viewport, clip space maps to the framebuffer as in
  // WebGPU, so the winding names carry over unchanged.
  raster.frontFace = d.primitive.front_face == FrontFace::ccw ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
  // Has to be set, as 0 is not a valid width, and any width other than 1.0 needs a device feature
  // for wide lines.
  raster.lineWidth = 1.0f;
  VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
  // A count of 4 selects four samples, and any other value means one. It has to match the
  // attachments, which create_texture limits to the same two counts.
  multisample.rasterizationSamples = d.multisample.count == 4 ? VK_SAMPLE_COUNT_4_BIT : VK_SAMPLE_COUNT_1_BIT;
  // Vulkan takes the mask by pointer, so the copy must live until the pipeline is created. One
  // 32-bit word covers up to 32 samples, more than the 4 used here.
  const VkSampleMask mask = d.multisample.mask;
  multisample.pSampleMask = &mask;
  multisample.alphaToCoverageEnable = d.multisample.alpha_to_coverage_enabled ? VK_TRUE : VK_FALSE;

  VkPipelineDepthStencilStateCreateInfo depth{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
  VkPipelineRenderingCreateInfo rendering{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
  if (d.depth_stencil) {
    const DepthStencilState& ds = *d.depth_stencil;
    const bool depth_aspect = has_depth(ds.format);
    const bool stencil_aspect = has_stencil(ds.format);
    // Vulkan writes depth only while the depth test is enabled. A state that always passes but
    // writes depth therefore still needs the test switched on; only always without writes can turn
    // it off.
    depth.depthTestEnable = depth_aspect && (ds.depth_compare != CompareFunction::always || ds.depth_write_enabled);
    depth.depthWriteEnable = depth_aspect && ds.depth_write_enabled;
    depth.depthCompareOp = vk_compare(ds.depth_compare);
    // The two faces have their own operations but share the read and write masks. The reference
    // stays 0 here because it is dynamic state.
    auto face = [&](const StencilFaceState& f) {
      VkStencilOpState s{};
      s.failOp = vk_stencil_op(f.fail_op);
      s.passOp = vk_stencil_op(f.pass_op);
      s.depthFailOp = vk_stencil_op(f.depth_fail_op);
      s.compareOp = vk_compare(f.compare);
      s.compareMask = ds.stencil_read_mask;
      s.writeMask = ds.stencil_write_mask;
      return s;
    };
    // When the format has a stencil, the enable flag is also listed as dynamic state below, and
    // Vulkan then ignores the value given here.
    depth.stencilTestEnable = stencil_aspect ? VK_TRUE : VK_FALSE;
    depth.front = face(ds.stencil_front);
    depth.back = face(ds.stencil_back);
    // A constant or a slope bias turns depth bias on. A clamp alone does not, as there would be
    // nothing to clamp.
    raster.depthBiasEnable = ds.depth_bias != 0 || ds.depth_bias_slope_scale != 0.0f;
    raster.depthBiasConstantFactor = static_cast<float>(ds.depth_bias);
    raster.depthBiasSlopeFactor = ds.depth_bias_slope_scale;
    raster.depthBiasClamp = ds.depth_bias_clamp;
    const VkFormat format = ds.format == TextureFormat::stencil8 ? device->stencil8_format : vk_format(ds.format);
    // A combined format is named for both attachments. For stencil8 only the stencil attachment is
    // named, even if the device's substitute format also carries depth.
    if (depth_aspect) rendering.depthAttachmentFormat = format;
    if (stencil_aspect) rendering.stencilAttachmentFormat = format;
  }

  std::vector<VkFormat> color_formats;
  std::vector<VkPipelineColorBlendAttachmentState> blends;
  if (d.fragment) {
    // The index of a target is both its attachment index and the fragment output location. Formats
    // and blend states grow together, which keeps their counts equal as Vulkan requires.
    for (const ColorTargetState& target : d.fragment->targets) {
      color_formats.push_back(vk_format(target.format));
      VkPipelineColorBlendAttachmentState b{};
      if (target.blend) {
        b.blendEnable = VK_TRUE;
        b.srcColorBlendFactor = vk_blend_factor(target.blend->color.src_factor);
        b.dstColorBlendFactor = vk_blend_factor(target.blend->color.dst_factor);
        b.colorBlendOp = vk_blend_op(target.blend->color.operation);
        b.srcAlphaBlendFactor = vk_blend_factor(target.blend->alpha.src_factor);
        b.dstAlphaBlendFactor = vk_blend_factor(target.blend->alpha.dst_factor);
        b.alphaBlendOp = vk_blend_op(target.blend->alpha.operation);
      }
      // The mask is passed on without translation, so its bits must have the same values as
      // Vulkan's colour component flags.
      b.colorWriteMask = target.write_mask;
      blends.push_back(b);
    }
  }
  // The attachment formats stand in for a render pass object, which dynamic rendering does
  // without. A pass may use the pipeline only if its attachments have these formats.
  rendering.colorAttachmentCount = static_cast<std::uint32_t>(color_formats.size());
  rendering.pColorAttachmentFormats = color_formats.data();
  VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
  blend.attachmentCount = static_cast<std::uint32_t>(blends.size());
  blend.pAttachments = blends.data();

  // With a stencil attachment the pass sets the stencil test
  // (`RenderPass::set_stencil_settled`).
  const VkDynamicState dynamic_states[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
                                           VK_DYNAMIC_STATE_STENCIL_REFERENCE, VK_DYNAMIC_STATE_BLEND_CONSTANTS,
                                           VK_DYNAMIC_STATE_STENCIL_TEST_ENABLE};
  VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
  // The stencil enable must remain last in the array, because a pipeline without a stencil
  // attachment leaves it out by counting one entry fewer.
  dynamic.dynamicStateCount = stencil_test_dynamic(d) ? 5 : 4;
  dynamic.pDynamicStates = dynamic_states;

  VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
  info.pNext = &rendering;
  info.stageCount = static_cast<std::uint32_t>(stages.size());
  info.pStages = stages.data();
  info.pVertexInputState = &vertex_input;
  info.pInputAssemblyState = &assembly;
  info.pViewportState = &viewport;
  info.pRasterizationState = &raster;
  info.pMultisampleState = &multisample;
  info.pDepthStencilState = d.depth_stencil ? &depth : nullptr;
  info.pColorBlendState = &blend;
  info.pDynamicState = &dynamic;
  info.layout = d.layout.shared_->layout;

  // The driver says whether the cache served the pipeline; one it did not
  // flag (or could not tell about) counts as compiled.
  std::vector<VkPipelineCreationFeedback> stage_feedback(stages.size());
  // Starts zeroed, so if the driver writes nothing the valid bit is unset and the pipeline counts
  // as compiled.
  VkPipelineCreationFeedback whole{};
  VkPipelineCreationFeedbackCreateInfo feedback{VK_STRUCTURE_TYPE_PIPELINE_CREATION_FEEDBACK_CREATE_INFO};
  feedback.pPipelineCreationFeedback = &whole;
  feedback.pipelineStageCreationFeedbackCount = static_cast<std::uint32_t>(stage_feedback.size());
  feedback.pPipelineStageCreationFeedbacks = stage_feedback.data();
  // Completes the chain from info through rendering to feedback. info already points at rendering,
  // so the late assignment is still seen by the create call.
  rendering.pNext = &feedback;

  VkPipeline pipeline = VK_NULL_HANDLE;
  if (VkResult r = vkCreateGraphicsPipelines(device->device, device->pipeline_cache, 1, &info, nullptr, &pipeline);
      r != VK_SUCCESS) {
    return std::unexpected(vk_error(fmt::format("creating render pipeline \"{}\"", d.label), r));
  }
  // The other feedback bits mean something only when the valid bit is set, so the cache hit is
  // believed only together with it.
  const bool valid = (whole.flags & VK_PIPELINE_CREATION_FEEDBACK_VALID_BIT) != 0;
  if (valid && (whole.flags & VK_PIPELINE_CREATION_FEEDBACK_APPLICATION_PIPELINE_CACHE_HIT_BIT) != 0) {
    device->pipelines_from_cache.fetch_add(1);
  } else {
    device->pipelines_compiled.fetch_add(1);
    device->compiled_unsaved.fetch_add(1);
    spdlog::info("render pipeline compiled label=\"{}\" cache=miss", d.label);
  }
  device->name_object(VK_OBJECT_TYPE_PIPELINE, reinterpret_cast<std::uint64_t>(pipeline), d.label);
  return pipeline;
}

}  // namespace

// The acquire load pairs with the release store in ensure_built, so a thread that sees the handle
// also sees the work done before it was stored. Null covers both a pipeline not built yet and one
// whose build failed.
VkPipeline internal::RenderPipelineShared::built() const { return pipeline.load(std::memory_order_acquire); }

// Builds the pipeline on first need and afterwards returns the stored handle without locking.
// build_mutex makes threads that arrive together wait for a single build. On failure the error
// goes to the device and the caller gets null, so callers must be ready for a null handle.
VkPipeline internal::RenderPipelineShared::ensure_built() {
  if (VkPipeline ready = built(); ready != VK_NULL_HANDLE) return ready;
  std::lock_guard lock(build_mutex);
  // An empty recipe means another thread took it while this one waited, or an earlier call did.
  // The stored handle is then the final answer, and it is null if that build failed.
  if (!recipe) return built();
  // Taking the recipe out allows exactly one attempt. A failed build is reported once, and later
  // calls return null quietly instead of trying again. The descriptor is dropped when this
  // function ends.
  const RenderPipelineDescriptor d = *std::exchange(recipe, std::nullopt);
  auto made = build_render_pipeline(*device, d);
  if (!made) {
    device->report(made.error());
    return VK_NULL_HANDLE;
  }
  pipeline.store(*made, std::memory_order_release);
  return *made;
}

// Compiles nothing. It either returns a live pipeline with the same recipe or registers a new one
// that ensure_built compiles later, so success here does not mean the driver accepts the pipeline.
// Since the label is not part of the recipe, a shared pipeline keeps the label of whoever created
// it first.
std::expected<RenderPipeline, GpuError> Device::create_render_pipeline(const RenderPipelineDescriptor& d) const {
  const auto& device = owner_->shared;
  if (!d.layout.shared_ || !d.vertex.module.shared_) {
    return std::unexpected(validation(fmt::format("render pipeline \"{}\" needs a layout and a vertex shader", d.label)));
  }
  if (d.fragment && !d.fragment->module.shared_) {
    return std::unexpected(validation(fmt::format("render pipeline \"{}\" names a fragment stage without a shader", d.label)));
  }
  std::string recipe = pipeline_recipe(d);
  // Held from the lookup to the insertion, so two threads asking for the same recipe cannot each
  // register a pipeline.
  std::lock_guard lock(device->pipeline_mutex);
  if (const auto found = device->pipelines.find(recipe); found != device->pipelines.end()) {
    // The map holds weak references, so an entry may outlive its pipeline. lock() then gives null
    // and a new pipeline is made below.
    if (auto same = found->second.lock()) return RenderPipeline{std::move(same)};
  }
  // Each miss also sweeps out entries whose pipeline is gone, which keeps the map from growing
  // with recipes no longer in use.
  std::erase_if(device->pipelines, [](const auto& entry) { return entry.second.expired(); });
  auto pipeline = std::make_shared<RenderPipelineShared>();
  pipeline->device = device;
  pipeline->layout = d.layout.shared_;
  // Keeps the whole descriptor, label included, until ensure_built consumes it. It is set before
  // the pipeline enters the map, where build_pipelines_ahead can find it.
  pipeline->recipe = d;
  pipeline->stencil_test_dynamic = stencil_test_dynamic(d);
  pipeline->stencil_test_only = stencil_test_only(d);
  device->pipelines.insert_or_assign(std::move(recipe), pipeline);
  return RenderPipeline{std::move(pipeline)};
}

// Compiles registered pipelines before a draw needs them, those with a colour target of format
// first ahead of the others. go_on is asked before each one, so the caller can stop between two
// builds but not during one. Returns how many ended up built; failures are reported by
// ensure_built and not counted.
std::size_t Device::build_pipelines_ahead(TextureFormat first, const std::function<bool()>& go_on) const {
  const auto& device = owner_->shared;
  std::vector<std::shared_ptr<RenderPipelineShared>> waiting;
  {
    // Only collects under the lock. Compiling with it held would block every
    // create_render_pipeline call for as long as the builds take.
    std::lock_guard lock(device->pipeline_mutex);
    for (const auto& [recipe, held] : device->pipelines) {
      // The strong references keep the collected pipelines alive after the lock is released, even
      // if their last user drops them meanwhile.
      if (auto pipeline = held.lock(); pipeline && pipeline->built() == VK_NULL_HANDLE) waiting.push_back(std::move(pipeline));
    }
  }
  // Reads the recipe under build_mutex, because ensure_built empties it under that lock. If a
  // build is running, this waits for it to end, then finds no recipe and sorts the pipeline among
  // the later ones.
  const auto draws_into_first = [first](RenderPipelineShared& pipeline) {
    std::lock_guard lock(pipeline.build_mutex);
    if (!pipeline.recipe || !pipeline.recipe->fragment) return false;
    return std::ranges::any_of(pipeline.recipe->fragment->targets,
                               [first](const ColorTargetState& target) { return target.format == first; });
  };
  std::vector<std::shared_ptr<RenderPipelineShared>> ordered;
  std::vector<std::shared_ptr<RenderPipelineShared>> later;
  for (auto& pipeline : waiting) (draws_into_first(*pipeline) ? ordered : later).push_back(std::move(pipeline));
  ordered.insert(ordered.end(), std::make_move_iterator(later.begin()), std::make_move_iterator(later.end()));
  std::size_t built = 0;
  for (const auto& pipeline : ordered) {
    if (!go_on()) break;
    // Another thread may have built this one since it was collected. It is skipped and not
    // counted.
    if (pipeline->built() != VK_NULL_HANDLE) continue;
    if (pipeline->ensure_built() != VK_NULL_HANDLE) ++built;
  }
  return built;
}

std::expected<QuerySet, GpuError> Device::create_query_set(const QuerySetDescriptor& d) const {
  const auto& device = owner_->shared;
  // The feature must have been requested with the device, since timestamps are the only kind of
  // query these sets hold.
  if (!device->features.timestamp_query) {
    return std::unexpected(validation("timestamp queries were not requested for this device"));
  }
  if (d.count == 0 || d.count > 4096) {
    return std::unexpected(validation(fmt::format("a query set holds 1 to 4096 queries, got {}", d.count)));
  }
  auto set = std::make_shared<QuerySetShared>();
  set->device = device;
  set->count = d.count;
  VkQueryPoolCreateInfo info{VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
  // Vulkan leaves new queries in an undefined state, so each has to be reset before its first
  // timestamp is written.
  info.queryType = VK_QUERY_TYPE_TIMESTAMP;
  info.queryCount = d.count;
  if (VkResult r = vkCreateQueryPool(device->device, &info, nullptr, &set->pool); r != VK_SUCCESS) {
    return std::unexpected(vk_error("creating a query set", r));
  }
  device->name_object(VK_OBJECT_TYPE_QUERY_POOL, reinterpret_cast<std::uint64_t>(set->pool), d.label);
  return QuerySet{std::move(set)};
}

std::uint32_t QuerySet::count() const { return shared_->count; }

}  // namespace florn::gpu
