#include "mcp/assets/icon_arguments.hpp"

namespace florn::mcp::assets {

json::Read<CreateIconParent> CreateIconParent::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<CreateIconParent>("CreateIconParent");
  return reader(in);
}

json::Read<CreateIconStrokeWidth> CreateIconStrokeWidth::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<CreateIconStrokeWidth>("CreateIconStrokeWidth");
  return reader(in);
}

const params::RecordSpec<CreateIconColor>& CreateIconColor::spec() {
  static const params::RecordSpec<CreateIconColor> spec{"CreateIconColor", "florn::mcp::assets::CreateIconColor", {
      params::required("red", &CreateIconColor::red),
      params::required("green", &CreateIconColor::green),
      params::required("blue", &CreateIconColor::blue),
      params::optional("alpha", &CreateIconColor::alpha),
  }, params::kArgumentRecord};
  return spec;
}

}  // namespace florn::mcp::assets
