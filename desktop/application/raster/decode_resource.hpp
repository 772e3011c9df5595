#pragma once
// DecodeResource: what a raster limit counts (time, memory, bytes, sides,
// pixels). Each resource has a message word, used in refusal texts, and a
// wire name, used when a refusal crosses the worker pipe.

#include <array>
#include <optional>
#include <string_view>

namespace florn::application::images {

enum class DecodeResource {
  DecodeTime,
  WorkerMemory,
  EncodedBytes,
  Width,
  Height,
  Pixels,
  DecodedBytes,
};

// Every resource in declaration order.
inline constexpr std::array<DecodeResource, 7> kDecodeResources = {
    DecodeResource::DecodeTime, DecodeResource::WorkerMemory, DecodeResource::EncodedBytes,
    DecodeResource::Width,      DecodeResource::Height,       DecodeResource::Pixels,
    DecodeResource::DecodedBytes,
};

// The word a limit message uses: "width", "pixel count", ...
std::string_view message_word(DecodeResource resource);

// The variant name written on the worker pipe: "Width", "Pixels", ...
std::string_view wire_name(DecodeResource resource);

// The resource with that wire name (case-sensitive), or none.
std::optional<DecodeResource> resource_from_wire_name(std::string_view name);

}  // namespace florn::application::images
