// The one translation unit that compiles the reader's implementation.
// The writer half of the reader uses file streams even without file access.
#include <fstream>
#define TINYGLTF_IMPLEMENTATION
#include "renderer/passes/import/internal/tinygltf_reader.hpp"

namespace florn::renderer::import::internal {

namespace {

bool refuse_exists(const std::string&, void*) { return false; }
std::string keep_path(const std::string& path, void*) { return path; }
bool refuse_read(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  if (err) *err += "reading `" + path + "` is not allowed\n";
  return false;
}
bool refuse_write(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "writing is not allowed\n";
  return false;
}
// Images are never decoded: meshes take only geometry and factors.
bool skip_image(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  return true;
}

}  // namespace

bool read_gltf(std::span<const std::uint8_t> bytes, bool binary, tinygltf::Model& model, std::string& error) {
  tinygltf::TinyGLTF loader;
  loader.SetFsCallbacks(tinygltf::FsCallbacks{&refuse_exists, &keep_path, &refuse_read, &refuse_write, nullptr});
  loader.SetImageLoader(&skip_image, nullptr);
  std::string warning;
  if (binary) {
    return loader.LoadBinaryFromMemory(&model, &error, &warning, bytes.data(),
                                       static_cast<unsigned int>(bytes.size()), "");
  }
  return loader.LoadASCIIFromString(&model, &error, &warning, reinterpret_cast<const char*>(bytes.data()),
                                    static_cast<unsigned int>(bytes.size()), "");
}

}  // namespace florn::renderer::import::internal
