/*
 * Holds the name tables and record specs for sizing, auto layout and constraints, plus the names
 * for restack order and path combination. Each table, spec and union reader is a function-local
 * static, built on the first call and reused afterwards. Specs reach the tables through their
 * functions, so a table is ready whenever a spec is being built, whatever the order of calls.
 * Larger records nest smaller ones through their member types: auto layout, for example, holds a
 * padding with a spec of its own.
 */
#include "mcp/session_params/layout_arguments.hpp"

namespace florn::mcp::session_params {

// A gap or padding side: 0 to 1000000, 0 by default.
template <typename T>
params::Field<T> layout_gap(params::Field<T> field) {
  // The default is the JSON integer 0 rather than 0.0, in line with the zeros spelled out in the
  // padding default further down.
  return std::move(field).default_value(json::Value::unsigned_integer(0)).range(0, 1000000);
}

// --- sizing

const json::Names<SetSizingSizingWidthMode>& sizing_mode_names() {
  using M = SetSizingSizingWidthMode;
  // The strings are the spelling callers send, so changing one changes the tool's interface, while
  // renaming an enumerator does not.
  static const json::Names<M> names{{"fixed", M::Fixed}, {"fill", M::Fill}, {"hug", M::Hug}};
  return names;
}

json::Value SetSizingSizingWidthMin::json_schema(params::SchemaGenerator&) {
  // The length form is wrapped to admit null first and described second, so the description sits
  // on the outer form.
  json::Value form = params::nullable_form(length_form());
  params::set_description(form, "A floor the resolved size may not go under. Omit for none.");
  return form;
}

json::Value SetSizingSizingWidthMax::json_schema(params::SchemaGenerator&) {
  // Unlike the floor, the ceiling publishes no description of its own.
  return params::nullable_form(length_form());
}

json::Read<SetSizingSizingWidthMin> SetSizingSizingWidthMin::read_json(json::Source& in) {
  // The static holds the reader and not a result: it is set up once, and each call passes its own
  // source through it.
  static const auto reader = params::untagged_union<SetSizingSizingWidthMin>("SetSizingSizingWidthMin");
  return reader(in);
}

json::Read<SetSizingSizingWidthMax> SetSizingSizingWidthMax::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<SetSizingSizingWidthMax>("SetSizingSizingWidthMax");
  return reader(in);
}

const RecordSpec<SetSizingSizingWidth>& SetSizingSizingWidth::spec() {
  // Each member is optional, so an empty object is a valid width, with "fixed" as its declared
  // mode and no floor or ceiling. The default has to be a word from sizing_mode_names().
  static const RecordSpec<SetSizingSizingWidth> spec{
      "SetSizingSizingWidth", "florn::mcp::session_params::SetSizingSizingWidth", {
          params::optional("mode", &SetSizingSizingWidth::mode, sizing_mode_names())
              .default_value(json::Value::string("fixed")),
          params::optional("min", &SetSizingSizingWidth::min),
          params::optional("max", &SetSizingSizingWidth::max),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetSizingSizing>& SetSizingSizing::spec() {
  // Both axes must be present, although the width may itself be an empty object.
  static const RecordSpec<SetSizingSizing> spec{"SetSizingSizing", "florn::mcp::session_params::SetSizingSizing", {
      params::required("width", &SetSizingSizing::width),
      params::required("height", &SetSizingSizing::height),
  }, params::kArgumentRecord};
  return spec;
}

// --- auto layout

const json::Names<SetAutoLayoutAutoLayoutV0Direction>& layout_direction_names() {
  using D = SetAutoLayoutAutoLayoutV0Direction;
  static const json::Names<D> names{{"horizontal", D::Horizontal}, {"vertical", D::Vertical}};
  return names;
}

const json::Names<SetAutoLayoutAutoLayoutV0Primary>& layout_primary_names() {
  using P = SetAutoLayoutAutoLayoutV0Primary;
  // "space between" is spelled with a space, not with a hyphen or an underscore.
  static const json::Names<P> names{
      {"start", P::Start}, {"center", P::Center}, {"end", P::End}, {"space between", P::SpaceBetween}};
  return names;
}

const json::Names<SetAutoLayoutAutoLayoutV0Cross>& layout_cross_names() {
  using C = SetAutoLayoutAutoLayoutV0Cross;
  // This axis offers "stretch" where the primary one offers "space between"; the other three words
  // are the same.
  static const json::Names<C> names{{"start", C::Start}, {"center", C::Center}, {"end", C::End}, {"stretch", C::Stretch}};
  return names;
}

const RecordSpec<SetAutoLayoutAutoLayoutV0Padding>& SetAutoLayoutAutoLayoutV0Padding::spec() {
  using P = SetAutoLayoutAutoLayoutV0Padding;
  // Read by position, the sides run clockwise from the top: [1, 2, 3, 4] means top 1, right 2,
  // bottom 3, left 4. Reordering the fields would silently move the values of callers who use the
  // array form.
  static const RecordSpec<P> spec{
      "SetAutoLayoutAutoLayoutV0Padding", "florn::mcp::session_params::SetAutoLayoutAutoLayoutV0Padding", {
          layout_gap(params::optional("top", &P::top)),
          layout_gap(params::optional("right", &P::right)),
          layout_gap(params::optional("bottom", &P::bottom)),
          layout_gap(params::optional("left", &P::left)),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<SetAutoLayoutAutoLayoutV0>& SetAutoLayoutAutoLayoutV0::spec() {
  using L = SetAutoLayoutAutoLayoutV0;
  // Each member has a declared default, so an empty object is a valid layout: horizontal, no gap,
  // zero padding, both alignments at "start" and no wrapping. The padding default is written out
  // as a whole object and has to stay in step with the zeros that layout_gap gives the single
  // sides. Its keys are in alphabetical order, which is not the positional order of the sides.
  static const RecordSpec<L> spec{
      "SetAutoLayoutAutoLayoutV0", "florn::mcp::session_params::SetAutoLayoutAutoLayoutV0", {
          params::optional("direction", &L::direction, layout_direction_names())
              .default_value(json::Value::string("horizontal")),
          layout_gap(params::optional("gap", &L::gap)),
          params::optional("padding", &L::padding).default_value(json::Value::object({
              {"bottom", json::Value::unsigned_integer(0)},
              {"left", json::Value::unsigned_integer(0)},
              {"right", json::Value::unsigned_integer(0)},
              {"top", json::Value::unsigned_integer(0)},
          })),
          params::optional("primary", &L::primary, layout_primary_names()).default_value(json::Value::string("start")),
          params::optional("cross", &L::cross, layout_cross_names()).default_value(json::Value::string("start")),
          params::optional("wrap", &L::wrap).default_value(json::Value::boolean(false)),
      }, params::kArgumentRecord};
  return spec;
}

json::Read<SetAutoLayoutAutoLayout> SetAutoLayoutAutoLayout::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<SetAutoLayoutAutoLayout>("SetAutoLayoutAutoLayout");
  return reader(in);
}

// --- constraints and node-tool names

const json::Names<SetConstraintsConstraintsHorizontal>& constraint_names() {
  using C = SetConstraintsConstraintsHorizontal;
  // One table serves both the horizontal and the vertical constraint, which is why the words are
  // "start" and "end" rather than the names of sides.
  static const json::Names<C> names{
      {"start", C::Start}, {"end", C::End}, {"center", C::Center}, {"stretch", C::Stretch}, {"scale", C::Scale}};
  return names;
}

const RecordSpec<SetConstraintsConstraints>& SetConstraintsConstraints::spec() {
  using C = SetConstraintsConstraints;
  // Both axes are optional and default to "start", so a caller can name just the one that differs.
  static const RecordSpec<C> spec{
      "SetConstraintsConstraints", "florn::mcp::session_params::SetConstraintsConstraints", {
          params::optional("horizontal", &C::horizontal, constraint_names()).default_value(json::Value::string("start")),
          params::optional("vertical", &C::vertical, constraint_names()).default_value(json::Value::string("start")),
      }, params::kArgumentRecord};
  return spec;
}

const json::Names<SetConstraintsPosition>& constraint_position_names() {
  static const json::Names<SetConstraintsPosition> names{
      {"auto", SetConstraintsPosition::Auto}, {"absolute", SetConstraintsPosition::Absolute}};
  return names;
}

const json::Names<RestackNodeOrder>& restack_order_names() {
  using O = RestackNodeOrder;
  // "forward" and "front" are different orders, as are "backward" and "back", so the words cannot
  // be shortened or merged.
  static const json::Names<O> names{
      {"forward", O::Forward}, {"backward", O::Backward}, {"front", O::Front}, {"back", O::Back}};
  return names;
}

const json::Names<CombinePathsOperation>& combine_operation_names() {
  using O = CombinePathsOperation;
  static const json::Names<O> names{
      {"union", O::Union}, {"subtract", O::Subtract}, {"intersect", O::Intersect}, {"exclude", O::Exclude}};
  return names;
}

}  // namespace florn::mcp::session_params
