/*
 * Binds the arguments of the tools that set one property of a node, with the node first in every
 * record and the new value last. The node and the value are required, apart from autoLayout, whose
 * absence carries a meaning of its own. List lengths and descriptions attached here feed the
 * published schema.
 */
#include "mcp/session_params/property_records.hpp"

namespace florn::mcp::session_params {

const RecordSpec<SetSizing>& SetSizing::spec() {
  static const RecordSpec<SetSizing> spec{"SetSizing", "florn::mcp::session_params::SetSizing", {
      params::required("node", &SetSizing::node),
      params::required("sizing", &SetSizing::sizing),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetConstraints>& SetConstraints::spec() {
  using R = SetConstraints;
  // The optional position sits between two required members. A caller using the array form must
  // therefore hold its place with null, as in ["n", null, {}].
  static const RecordSpec<R> spec{"SetConstraints", "florn::mcp::session_params::SetConstraints", {
      params::required("node", &R::node),
      params::optional("position", &R::position, constraint_position_names()),
      params::required("constraints", &R::constraints),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetAutoLayout>& SetAutoLayout::spec() {
  // The JSON name is autoLayout while the C++ member is auto_layout; callers depend on the first.
  static const RecordSpec<SetAutoLayout> spec{"SetAutoLayout", "florn::mcp::session_params::SetAutoLayout", {
      params::required("node", &SetAutoLayout::node),
      params::optional("autoLayout", &SetAutoLayout::auto_layout),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetFrameScroll>& SetFrameScroll::spec() {
  // Scroll is required although it may be null: null is a value the caller must state, and leaving
  // the member out is an error.
  static const RecordSpec<SetFrameScroll> spec{"SetFrameScroll", "florn::mcp::session_params::SetFrameScroll", {
      params::required("node", &SetFrameScroll::node),
      params::required("scroll", &SetFrameScroll::scroll),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetNodeFill>& SetNodeFill::spec() {
  // There is an upper limit but no lower one, so the schema admits an empty list of colours.
  static const RecordSpec<SetNodeFill> spec{"SetNodeFill", "florn::mcp::session_params::SetNodeFill", {
      params::required("node", &SetNodeFill::node),
      params::required("colors", &SetNodeFill::colors).max_items(64).description(std::string(kColorsDescription)),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetNodeStrokes>& SetNodeStrokes::spec() {
  static const RecordSpec<SetNodeStrokes> spec{"SetNodeStrokes", "florn::mcp::session_params::SetNodeStrokes", {
      params::required("node", &SetNodeStrokes::node),
      params::required("strokes", &SetNodeStrokes::strokes).max_items(8),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetNodeEffects>& SetNodeEffects::spec() {
  static const RecordSpec<SetNodeEffects> spec{"SetNodeEffects", "florn::mcp::session_params::SetNodeEffects", {
      params::required("node", &SetNodeEffects::node),
      params::required("effects", &SetNodeEffects::effects)
          .max_items(16)
          .description("Applied bottom to top, as the inspector lists them in reverse."),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetNodeExports>& SetNodeExports::spec() {
  // With three settings in the list, export_node reaches the last one as index 2. Reordering the
  // list therefore changes what an index refers to.
  static const RecordSpec<SetNodeExports> spec{"SetNodeExports", "florn::mcp::session_params::SetNodeExports", {
      params::required("node", &SetNodeExports::node),
      params::required("exports", &SetNodeExports::exports)
          .max_items(8)
          .description("In the order export_node indexes them, counting from zero."),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetNodeCornerRadius>& SetNodeCornerRadius::spec() {
  using R = SetNodeCornerRadius;
  // The radius is a union, so a list of three numbers is refused with the union's text instead of
  // a length error.
  static const RecordSpec<R> spec{"SetNodeCornerRadius", "florn::mcp::session_params::SetNodeCornerRadius", {
      params::required("node", &R::node),
      params::required("radius", &R::radius),
  }, params::kArgumentRecord};
  return spec;
}

}  // namespace florn::mcp::session_params
