#pragma once
// `ImportPorts`: the ports the image and file imports go through.

#include <memory>

namespace florn::application::assets {
class AssetImportSource;
class AssetWorkspaceFactory;
}  // namespace florn::application::assets
namespace florn::application::images {
class PngDecoder;
}  // namespace florn::application::images
namespace florn::application::zqv {
class ZqvImporter;
}  // namespace florn::application::zqv

namespace florn::renderer::window {

// The import ports, installed and released together; with them the run
// starts the image worker.
struct ImportPorts {
  std::shared_ptr<const application::assets::AssetImportSource> import_source;
  std::shared_ptr<const application::assets::AssetWorkspaceFactory> workspaces;
  std::shared_ptr<const application::images::PngDecoder> decoder;
  std::shared_ptr<const application::zqv::ZqvImporter> zqv;
};

}  // namespace florn::renderer::window
