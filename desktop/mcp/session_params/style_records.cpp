/*
 * Builds the record specs for creating and changing shared styles, putting them on nodes and
 * taking them off, and overriding a node inside an instance. Setting and clearing share the slot
 * words; creating and changing share one value type, so a change to that type reaches both tools.
 */
#include "mcp/session_params/style_records.hpp"

namespace florn::mcp::session_params {

const RecordSpec<CreateStyle>& CreateStyle::spec() {
  static const RecordSpec<CreateStyle> spec{"CreateStyle", "florn::mcp::session_params::CreateStyle", {
      params::required("value", &CreateStyle::value),
      params::required("name", &CreateStyle::name)
          .max_length(256)
          .description("What a person picks from a list. Not required to be unique."),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetStyle>& SetStyle::spec() {
  static const RecordSpec<SetStyle> spec{"SetStyle", "florn::mcp::session_params::SetStyle", {
      params::required("style", &SetStyle::style),
      params::required("value", &SetStyle::value),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetNodeStyle>& SetNodeStyle::spec() {
  static const RecordSpec<SetNodeStyle> spec{"SetNodeStyle", "florn::mcp::session_params::SetNodeStyle", {
      params::optional("slot", &SetNodeStyle::slot, color_style_slot_names()),
      params::required("node", &SetNodeStyle::node),
      params::required("style", &SetNodeStyle::style),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ClearNodeStyle>& ClearNodeStyle::spec() {
  // Clearing takes no style handle, so kind has to say which sort of style to remove. Color in the
  // struct is only an initial value and does not stand in for a missing kind.
  static const RecordSpec<ClearNodeStyle> spec{"ClearNodeStyle", "florn::mcp::session_params::ClearNodeStyle", {
      params::optional("slot", &ClearNodeStyle::slot, color_style_slot_names()),
      params::required("node", &ClearNodeStyle::node),
      params::required("kind", &ClearNodeStyle::kind, style_kind_names()),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetOverride>& SetOverride::spec() {
  // The path ends with the overridden node, hence at least one item. For a node T directly inside
  // the instance it is [T]; if T sits in a nested instance B, it is [B, T]. The outer instance
  // goes in `instance`, not in the path.
  static const RecordSpec<SetOverride> spec{"SetOverride", "florn::mcp::session_params::SetOverride", {
      params::required("instance", &SetOverride::instance),
      params::required("path", &SetOverride::path)
          .min_items(1)
          .description("Handles from get_instance_nodes, not from get_nodes: instance handles inside the main, "
                       "outermost first, with the overridden node last."),
      params::required("value", &SetOverride::value),
  }, params::kArgumentRecord};
  return spec;
}

}  // namespace florn::mcp::session_params
