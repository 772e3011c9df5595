/*
 * Maps each resource to its two texts by switch, and reads a wire name back by searching
 * kDecodeResources with wire_name itself, so writing and reading share one table of names.
 */
#include "application/raster/decode_resource.hpp"

#include <utility>

namespace florn::application::images {

std::string_view message_word(DecodeResource resource) {
  switch (resource) {
    case DecodeResource::DecodeTime: return "decode time (milliseconds)";
    case DecodeResource::WorkerMemory: return "decoder memory";
    case DecodeResource::EncodedBytes: return "encoded bytes";
    case DecodeResource::Width: return "width";
    case DecodeResource::Height: return "height";
    case DecodeResource::Pixels: return "pixel count";
    case DecodeResource::DecodedBytes: return "decoded bytes";
  }
  // A value outside the enum is undefined behaviour here and in wire_name, so a new resource needs
  // a case in both switches.
  std::unreachable();
}

std::string_view wire_name(DecodeResource resource) {
  switch (resource) {
    case DecodeResource::DecodeTime: return "DecodeTime";
    case DecodeResource::WorkerMemory: return "WorkerMemory";
    case DecodeResource::EncodedBytes: return "EncodedBytes";
    case DecodeResource::Width: return "Width";
    case DecodeResource::Height: return "Height";
    case DecodeResource::Pixels: return "Pixels";
    case DecodeResource::DecodedBytes: return "DecodedBytes";
  }
  std::unreachable();
}

std::optional<DecodeResource> resource_from_wire_name(std::string_view name) {
  // A resource left out of kDecodeResources would still be written but never read back; "width"
  // matches nothing, since "Width" is compared byte for byte.
  for (const DecodeResource resource : kDecodeResources) {
    if (wire_name(resource) == name) return resource;
  }
  return std::nullopt;
}

}  // namespace florn::application::images
