#include "mcp/session_params/property_records.hpp"

namespace florn::mcp::session_params {

const RecordSpec<SetNodeCornerRadius>& SetNodeCornerRadius::spec() {
  using R = SetNodeCornerRadius;
  static const RecordSpec<R> spec{"SetNodeCornerRadius", "florn::mcp::session_params::SetNodeCornerRadius", {
      params::required("node", &R::node),
      params::required("radius", &R::radius),
  }, params::kArgumentRecord};
  return spec;
}

}  // namespace florn::mcp::session_params
