/*
 * Defines the vocabulary in which GPU resources, pipelines, surfaces and waits are described. The
 * descriptors and states are aggregates with default member values, so a caller sets just the
 * fields that differ, and larger ones nest smaller ones, as a colour target holds an optional
 * blend state made of two components. Usages, shader stages and colour writes are bit masks over
 * plain integers, combined with `|`. Most types only carry data; the small format helpers, blend
 * presets and `Maintain` factories are the exceptions.
 */
#pragma once
// Plain values of the GPU layer: formats, usages, descriptors and states.
// They follow the WebGPU object model, so renderer code reads as it would
// against that standard.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace florn::gpu {

// The helpers below classify formats by explicit lists, not by position, so the order here carries
// no meaning for them. A new entry needs a look at each helper.
enum class TextureFormat : std::uint8_t {
  r8unorm,
  rgba8unorm,
  rgba8unorm_srgb,
  bgra8unorm,
  bgra8unorm_srgb,
  rgba16float,
  r32float,
  depth32float,
  stencil8,
  depth24plus_stencil8,
};

std::string_view format_name(TextureFormat format);
bool is_srgb(TextureFormat format);
// The same format without its sRGB encoding (formats without a twin keep their own).
TextureFormat without_srgb(TextureFormat format);
bool has_depth(TextureFormat format);
bool has_stencil(TextureFormat format);
// Bytes per texel of a colour format; 0 for depth and stencil formats.
std::uint32_t bytes_per_texel(TextureFormat format);

struct Extent3d {
  // Sizes start at 1, not 0, so an extent with just a width and height set still covers one layer.
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint32_t depth_or_array_layers = 1;
  bool operator==(const Extent3d&) const = default;
};

struct Origin3d {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t z = 0;
};

using BufferUsages = std::uint32_t;
namespace BufferUsage {
// Flags combine with `|`: copy_dst | vertex is 8 + 32 = 40. The alias is a plain integer, so the
// compiler accepts a texture flag here by mistake.
inline constexpr BufferUsages map_read = 1u << 0;
inline constexpr BufferUsages map_write = 1u << 1;
inline constexpr BufferUsages copy_src = 1u << 2;
inline constexpr BufferUsages copy_dst = 1u << 3;
inline constexpr BufferUsages index = 1u << 4;
inline constexpr BufferUsages vertex = 1u << 5;
inline constexpr BufferUsages uniform = 1u << 6;
inline constexpr BufferUsages storage = 1u << 7;
inline constexpr BufferUsages indirect = 1u << 8;
inline constexpr BufferUsages query_resolve = 1u << 9;
}  // namespace BufferUsage

using TextureUsages = std::uint32_t;
namespace TextureUsage {
// Numbered independently of the buffer flags: copy_src is 1 here but 4 for buffers, where 1 means
// map_read. The two sets must not be mixed.
inline constexpr TextureUsages copy_src = 1u << 0;
inline constexpr TextureUsages copy_dst = 1u << 1;
inline constexpr TextureUsages texture_binding = 1u << 2;
inline constexpr TextureUsages storage_binding = 1u << 3;
inline constexpr TextureUsages render_attachment = 1u << 4;
}  // namespace TextureUsage

using ShaderStages = std::uint32_t;
namespace ShaderStage {
// A binding seen by both stages has visibility vertex | fragment, which is 3.
inline constexpr ShaderStages vertex = 1u << 0;
inline constexpr ShaderStages fragment = 1u << 1;
}  // namespace ShaderStage

// The limits every device reports: WebGPU's defaults, whatever the driver
// allows, so size checks and their texts are the same on every machine.
struct Limits {
  std::uint32_t max_texture_dimension_2d = 8192;
  std::uint32_t max_texture_array_layers = 256;
  std::uint32_t max_bind_groups = 4;
  std::uint32_t max_bindings_per_bind_group = 1000;
  // The byte limits are 64 KiB for a uniform binding, 128 MiB for a storage binding and 256 MiB
  // for a whole buffer, so one storage binding can cover at most half of the largest buffer.
  std::uint64_t max_uniform_buffer_binding_size = 65536;
  std::uint64_t max_storage_buffer_binding_size = 134217728;
  // Offsets of bindings must be multiples of this. Records of 80 bytes selected by offset in one
  // uniform buffer therefore sit 256 bytes apart, at 0, 256, 512.
  std::uint32_t min_uniform_buffer_offset_alignment = 256;
  std::uint32_t min_storage_buffer_offset_alignment = 256;
  std::uint32_t max_vertex_buffers = 8;
  std::uint64_t max_buffer_size = 268435456;
  std::uint32_t max_vertex_attributes = 16;
  std::uint32_t max_vertex_buffer_array_stride = 2048;
  std::uint32_t max_color_attachments = 8;
};

struct Features {
  bool timestamp_query = false;
  // Timestamps written on a command encoder, outside any pass.
  bool timestamp_query_inside_encoders = false;
};

enum class PowerPreference : std::uint8_t { none, low_power, high_performance };
enum class DeviceType : std::uint8_t { other, integrated_gpu, discrete_gpu, virtual_gpu, cpu };

struct AdapterInfo {
  std::string name;
  std::string backend = "vulkan";
  DeviceType device_type = DeviceType::other;
  std::string driver;
};
std::string_view device_type_name(DeviceType type);

struct BufferDescriptor {
  std::string label;
  std::uint64_t size = 0;
  BufferUsages usage = 0;
  // In WebGPU such a buffer starts out mapped, so its first contents can be written even without
  // map_write in its usage.
  bool mapped_at_creation = false;
};

enum class MapMode : std::uint8_t { read, write };
// In WebGPU a map request moves a buffer from unmapped to pending, and to mapped once it succeeds;
// unmapping leads back to the start.
enum class MapState : std::uint8_t { unmapped, pending, mapped };

struct TextureDescriptor {
  std::string label;
  Extent3d size;
  std::uint32_t mip_level_count = 1;
  std::uint32_t sample_count = 1;
  TextureFormat format = TextureFormat::rgba8unorm;
  TextureUsages usage = 0;
  // Other formats views of the texture may take (the sRGB twin of the format).
  std::vector<TextureFormat> view_formats;
};

enum class TextureAspect : std::uint8_t { all, stencil_only, depth_only };
enum class TextureViewDimension : std::uint8_t { d2, d2_array };

struct TextureViewDescriptor {
  std::string label;
  // Left empty, a WebGPU view takes the format of its texture. A different one has to be listed in
  // the texture's view_formats.
  std::optional<TextureFormat> format;
  TextureViewDimension dimension = TextureViewDimension::d2;
  TextureAspect aspect = TextureAspect::all;
  // Base and count select a range: in a texture of 5 levels, base 2 with count 0 covers levels 2,
  // 3 and 4, while count 1 covers level 2 alone.
  std::uint32_t base_mip_level = 0;
  std::uint32_t mip_level_count = 0;  // 0: every level from the base
  std::uint32_t base_array_layer = 0;
  std::uint32_t array_layer_count = 0;  // 0: every layer from the base
};

enum class AddressMode : std::uint8_t { clamp_to_edge, repeat, mirror_repeat };
enum class FilterMode : std::uint8_t { nearest, linear };
enum class CompareFunction : std::uint8_t {
  never, less, equal, less_equal, greater, not_equal, greater_equal, always
};

struct SamplerDescriptor {
  std::string label;
  AddressMode address_mode_u = AddressMode::clamp_to_edge;
  AddressMode address_mode_v = AddressMode::clamp_to_edge;
  AddressMode address_mode_w = AddressMode::clamp_to_edge;
  FilterMode mag_filter = FilterMode::nearest;
  FilterMode min_filter = FilterMode::nearest;
  FilterMode mipmap_filter = FilterMode::nearest;
  float lod_min_clamp = 0.0f;
  // High enough to leave the chain unclamped: a texture of 8192 texels, the largest side in
  // `Limits`, has 14 levels, 0 to 13.
  float lod_max_clamp = 32.0f;
  // Set for a comparison sampler (shadow maps).
  std::optional<CompareFunction> compare;
};

// One list joins what WebGPU splits into buffer, sampler and texture layouts, so the type decides
// which other fields of a layout entry have a meaning.
enum class BindingType : std::uint8_t {
  uniform_buffer,
  storage_buffer,
  read_only_storage_buffer,
  filtering_sampler,
  non_filtering_sampler,
  comparison_sampler,
  float_texture,
  unfilterable_float_texture,
  depth_texture,
  uint_texture,
};

struct BindGroupLayoutEntry {
  std::uint32_t binding = 0;
  ShaderStages visibility = 0;
  BindingType type = BindingType::uniform_buffer;
  // Concerns the buffer types; the two fields after it concern the texture types.
  bool has_dynamic_offset = false;
  TextureViewDimension view_dimension = TextureViewDimension::d2;
  bool multisampled = false;
};

// The suffix gives the component count. Unorm formats reach the shader as floats from 0 to 1, so a
// byte of 255 in unorm8x4 reads as 1.0, whereas uint8x4 delivers the integer 255.
enum class VertexFormat : std::uint8_t {
  float32, float32x2, float32x3, float32x4,
  uint32, uint32x2, uint32x3, uint32x4,
  sint32, sint32x2,
  uint8x4, unorm8x4, uint16x2, uint16x4, unorm16x2, float16x2, float16x4,
};
enum class VertexStepMode : std::uint8_t { vertex, instance };

struct VertexAttribute {
  VertexFormat format = VertexFormat::float32;
  std::uint64_t offset = 0;
  std::uint32_t shader_location = 0;
};

struct VertexBufferLayout {
  // Bytes from one element to the next. A float32x2 at offset 0 followed by a float32x4 at offset
  // 8 needs a stride of 24. With 0, WebGPU reads the same element each time.
  std::uint64_t array_stride = 0;
  VertexStepMode step_mode = VertexStepMode::vertex;
  std::vector<VertexAttribute> attributes;
};

enum class PrimitiveTopology : std::uint8_t {
  point_list, line_list, line_strip, triangle_list, triangle_strip
};
enum class IndexFormat : std::uint8_t { uint16, uint32 };
enum class FrontFace : std::uint8_t { ccw, cw };
enum class CullMode : std::uint8_t { none, front, back };

struct PrimitiveState {
  PrimitiveTopology topology = PrimitiveTopology::triangle_list;
  FrontFace front_face = FrontFace::ccw;
  CullMode cull_mode = CullMode::none;
};

enum class BlendFactor : std::uint8_t {
  zero, one, src, one_minus_src, src_alpha, one_minus_src_alpha, dst, one_minus_dst,
  dst_alpha, one_minus_dst_alpha, src_alpha_saturated, constant, one_minus_constant
};
enum class BlendOperation : std::uint8_t { add, subtract, reverse_subtract, min, max };

// The defaults compute src × 1 + dst × 0, so the source simply replaces the destination.
struct BlendComponent {
  BlendFactor src_factor = BlendFactor::one;
  BlendFactor dst_factor = BlendFactor::zero;
  BlendOperation operation = BlendOperation::add;
};

struct BlendState {
  BlendComponent color;
  BlendComponent alpha;
  // Source over destination with premultiplied alpha.
  static BlendState premultiplied_alpha_blending();
  // colour = src × src alpha + dst × (1 − src alpha); alpha = src + dst × (1 − src alpha).
  static BlendState alpha_blending();
};

using ColorWrites = std::uint8_t;
namespace ColorWrite {
inline constexpr ColorWrites red = 1, green = 2, blue = 4, alpha = 8, all = 15;
}

struct ColorTargetState {
  TextureFormat format = TextureFormat::rgba8unorm;
  // Empty means the colour is written without blending; write_mask still applies.
  std::optional<BlendState> blend;
  ColorWrites write_mask = ColorWrite::all;
};

enum class StencilOperation : std::uint8_t {
  keep, zero, replace, invert, increment_clamp, decrement_clamp, increment_wrap, decrement_wrap
};

// The defaults pass every test and keep the stored value, so a face left alone has no effect on
// the stencil.
struct StencilFaceState {
  CompareFunction compare = CompareFunction::always;
  StencilOperation fail_op = StencilOperation::keep;
  StencilOperation depth_fail_op = StencilOperation::keep;
  StencilOperation pass_op = StencilOperation::keep;
};

// By default each fragment passes and no depth is written; a pipeline that should hide covered
// surfaces has to set both depth_write_enabled and depth_compare.
struct DepthStencilState {
  TextureFormat format = TextureFormat::depth32float;
  bool depth_write_enabled = false;
  CompareFunction depth_compare = CompareFunction::always;
  StencilFaceState stencil_front;
  StencilFaceState stencil_back;
  std::uint32_t stencil_read_mask = 0xFF;
  std::uint32_t stencil_write_mask = 0xFF;
  std::int32_t depth_bias = 0;
  float depth_bias_slope_scale = 0.0f;
  float depth_bias_clamp = 0.0f;
};

struct MultisampleState {
  std::uint32_t count = 1;
  // One bit per sample; all bits set lets every sample be written.
  std::uint32_t mask = 0xFFFFFFFF;
  bool alpha_to_coverage_enabled = false;
};

enum class LoadOp : std::uint8_t { clear, load };
enum class StoreOp : std::uint8_t { store, discard };

struct Color {
  double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
};

enum class QueryType : std::uint8_t { timestamp };

struct ImageDataLayout {
  std::uint64_t offset = 0;
  // In WebGPU, copies between buffers and textures need this to be a multiple of 256: 100 texels
  // of rgba8unorm take 400 bytes, so the row is padded to 512. It may stay empty when the data has
  // a single row.
  std::optional<std::uint32_t> bytes_per_row;
  std::optional<std::uint32_t> rows_per_image;
};

// Index of one queue submission; they grow by one per submission from 1.
struct SubmissionIndex {
  // The default 0 precedes every real submission, so it compares as less than each index handed
  // out.
  std::uint64_t value = 0;
  auto operator<=>(const SubmissionIndex&) const = default;
};

// What `Device::poll` does.
struct Maintain {
  enum class Kind : std::uint8_t { poll, wait, wait_for_index };
  Kind kind = Kind::poll;
  // Has a meaning for wait_for_index alone; the other factories leave it at 0.
  SubmissionIndex index;
  std::optional<std::chrono::nanoseconds> timeout;

  static Maintain poll() { return {}; }
  static Maintain wait(std::optional<std::chrono::nanoseconds> timeout = std::nullopt) {
    // The braces fill the members by position, so kind, index and timeout must keep their declared
    // order.
    return {Kind::wait, {}, timeout};
  }
  static Maintain wait_for(SubmissionIndex index,
                           std::optional<std::chrono::nanoseconds> timeout = std::nullopt) {
    return {Kind::wait_for_index, index, timeout};
  }
};

enum class PollStatus : std::uint8_t { queue_empty, work_pending };

enum class PresentMode : std::uint8_t { fifo, fifo_relaxed, immediate, mailbox, auto_vsync };
// The first entry is called auto_mode because `auto` is a C++ keyword.
enum class CompositeAlphaMode : std::uint8_t { auto_mode, opaque, premultiplied, postmultiplied, inherit };

struct SurfaceCapabilities {
  std::vector<TextureFormat> formats;
  std::vector<PresentMode> present_modes;
  std::vector<CompositeAlphaMode> alpha_modes;
};

// The format, present mode and alpha mode have to suit the surface, whose supported choices
// `SurfaceCapabilities` lists.
struct SurfaceConfiguration {
  TextureUsages usage = TextureUsage::render_attachment;
  TextureFormat format = TextureFormat::bgra8unorm_srgb;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  PresentMode present_mode = PresentMode::auto_vsync;
  std::uint32_t desired_maximum_frame_latency = 2;
  CompositeAlphaMode alpha_mode = CompositeAlphaMode::auto_mode;
  std::vector<TextureFormat> view_formats;
};

}  // namespace florn::gpu
