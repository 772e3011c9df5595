/*
 * Answers questions about texture formats and device types from the enums alone and builds the two
 * stock blend states. Nothing here keeps state or touches a device, so every call is a pure lookup
 * and order does not matter. The format helpers each hold their own list of formats, so a new
 * enumerator has to be considered in each of them.
 */
#include "gpu/types.hpp"

namespace florn::gpu {

// The switch has no default, so a compiler can warn when an enumerator lacks a name; a value
// outside the enum falls through to "unknown".
std::string_view format_name(TextureFormat format) {
  switch (format) {
    case TextureFormat::r8unorm: return "r8unorm";
    case TextureFormat::rgba8unorm: return "rgba8unorm";
    case TextureFormat::rgba8unorm_srgb: return "rgba8unorm-srgb";
    case TextureFormat::bgra8unorm: return "bgra8unorm";
    case TextureFormat::bgra8unorm_srgb: return "bgra8unorm-srgb";
    case TextureFormat::rgba16float: return "rgba16float";
    case TextureFormat::r32float: return "r32float";
    case TextureFormat::depth32float: return "depth32float";
    case TextureFormat::stencil8: return "stencil8";
    case TextureFormat::depth24plus_stencil8: return "depth24plus-stencil8";
  }
  return "unknown";
}

bool is_srgb(TextureFormat format) {
  return format == TextureFormat::rgba8unorm_srgb || format == TextureFormat::bgra8unorm_srgb;
}

TextureFormat without_srgb(TextureFormat format) {
  switch (format) {
    case TextureFormat::rgba8unorm_srgb: return TextureFormat::rgba8unorm;
    case TextureFormat::bgra8unorm_srgb: return TextureFormat::bgra8unorm;
    default: return format;
  }
}

bool has_depth(TextureFormat format) {
  return format == TextureFormat::depth32float || format == TextureFormat::depth24plus_stencil8;
}

bool has_stencil(TextureFormat format) {
  return format == TextureFormat::stencil8 || format == TextureFormat::depth24plus_stencil8;
}

std::uint32_t bytes_per_texel(TextureFormat format) {
  switch (format) {
    case TextureFormat::r8unorm: return 1;
    case TextureFormat::rgba8unorm:
    case TextureFormat::rgba8unorm_srgb:
    case TextureFormat::bgra8unorm:
    case TextureFormat::bgra8unorm_srgb:
    case TextureFormat::r32float: return 4;
    case TextureFormat::rgba16float: return 8;
    // Depth and stencil formats land here, and so would a new colour format without a case, which
    // would turn size calculations built on the result into 0.
    default: return 0;
  }
}

std::string_view device_type_name(DeviceType type) {
  switch (type) {
    case DeviceType::integrated_gpu: return "integrated";
    case DeviceType::discrete_gpu: return "discrete";
    case DeviceType::virtual_gpu: return "virtual";
    case DeviceType::cpu: return "cpu";
    case DeviceType::other: break;
  }
  return "other";
}

// The source colour is already scaled by its alpha, hence factor one. White at alpha 0.5 arrives
// as 0.5, and over a destination of 0.2 gives 0.5 + 0.2 × 0.5 = 0.6.
BlendState BlendState::premultiplied_alpha_blending() {
  return {{BlendFactor::one, BlendFactor::one_minus_src_alpha, BlendOperation::add},
          {BlendFactor::one, BlendFactor::one_minus_src_alpha, BlendOperation::add}};
}

// Colour is scaled here, so unscaled white at alpha 0.5 over 0.2 also gives 0.6. Alpha keeps
// factor one, because src_alpha would square it: 0.25 instead of 0.5 over an empty destination.
BlendState BlendState::alpha_blending() {
  return {{BlendFactor::src_alpha, BlendFactor::one_minus_src_alpha, BlendOperation::add},
          {BlendFactor::one, BlendFactor::one_minus_src_alpha, BlendOperation::add}};
}

}  // namespace florn::gpu
