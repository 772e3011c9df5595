// Stand-in for the outside-tool import routine until it lands.

#include <string>

#include "renderer/window/persistence_worker.hpp"

namespace florn::renderer::window {

std::expected<ZqvImported, std::string> run_zqv_import(const ZqvImportRequest&) {
  return std::unexpected(std::string("the Tovrek importer is unavailable"));
}

}  // namespace florn::renderer::window
