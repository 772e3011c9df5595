#pragma once
// The glTF reader: tinygltf with every file access refused and images left
// undecoded, so it reads nothing beyond the bytes it is given.

#include <cstdint>
#include <span>
#include <string>

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

namespace florn::renderer::import::internal {

// Reads a binary container (`binary`) or glTF JSON into `model`; false with
// the reader's own error text when it refuses.
bool read_gltf(std::span<const std::uint8_t> bytes, bool binary, tinygltf::Model& model, std::string& error);

}  // namespace florn::renderer::import::internal
