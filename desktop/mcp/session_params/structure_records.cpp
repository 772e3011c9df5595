#include "mcp/session_params/structure_records.hpp"

namespace florn::mcp::session_params {

const RecordSpec<CreateSceneInstance>& CreateSceneInstance::spec() {
  using R = CreateSceneInstance;
  static const RecordSpec<R> spec{"CreateSceneInstance", "florn::mcp::session_params::CreateSceneInstance", {
      params::required("target", &R::target),
      params::optional("parent", &R::parent),
      params::required("index", &R::index).range(0, static_cast<double>(params::kMaxSafeInteger)),
      params::required("x", &R::x).range(-1000000, 1000000),
      params::required("y", &R::y).range(-1000000, 1000000),
      params::required("width", &R::width).range(0, 1000000),
      params::required("height", &R::height).range(0, 1000000),
      params::optional("name", &R::name)
          .description("Shown in the layer tree. Defaults to 'Scene Instance'.")
          .max_length(256),
  }, params::kArgumentRecord};
  return spec;
}

}  // namespace florn::mcp::session_params
