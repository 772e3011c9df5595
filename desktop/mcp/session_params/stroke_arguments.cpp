/*
 * Holds the JSON words for stroke alignment, cap and join, and the record specs through which
 * strokes are read. StrokeShape's spec draws on the three word tables and serves three strokes
 * that differ in name, first member and element type; create_path has a smaller spec, reached
 * through its union reader. Tables, specs and readers are function-local statics built on first
 * use, so one can call for another without depending on initialisation order.
 */
#include "mcp/session_params/stroke_arguments.hpp"

namespace florn::mcp::session_params {

const json::Names<StrokeAlignment>& stroke_alignment_names() {
  static const json::Names<StrokeAlignment> names{
      {"inside", StrokeAlignment::Inside}, {"center", StrokeAlignment::Center}, {"outside", StrokeAlignment::Outside}};
  return names;
}

const json::Names<StrokeCap>& stroke_cap_names() {
  // Case counts, and a refusal lists the words in this order: `Round` yields "expected one of
  // `butt`, `round`, `square`".
  static const json::Names<StrokeCap> names{
      {"butt", StrokeCap::Butt}, {"round", StrokeCap::Round}, {"square", StrokeCap::Square}};
  return names;
}

const json::Names<StrokeJoin>& stroke_join_names() {
  static const json::Names<StrokeJoin> names{
      {"miter", StrokeJoin::Miter}, {"round", StrokeJoin::Round}, {"bevel", StrokeJoin::Bevel}};
  return names;
}

template <typename Names, typename Element>
const RecordSpec<StrokeShape<Names, Element>>& StrokeShape<Names, Element>::spec() {
  // Member order is part of the contract: the array [[], 2, "inside"] fills paints, width and
  // alignment by position. Reading does not apply the width range or the paints minimum, and null
  // dashes stay nullopt although [] is the stated default.
  static const RecordSpec<StrokeShape> spec{Names::kName, type_id(Names::kModule, Names::kName), {
      params::required(Names::kFirst, &StrokeShape::paints)
          .min_items(1)
          .max_items(64)
          .description(std::string(Names::kFirst == "paints" ? kPaintsDescription : kColorsDescription)),
      params::required("width", &StrokeShape::width).range(0, 1000000),
      params::required("alignment", &StrokeShape::alignment, stroke_alignment_names()),
      params::optional("cap", &StrokeShape::cap, stroke_cap_names()).default_value(json::Value::string("butt")),
      params::optional("join", &StrokeShape::join, stroke_join_names()).default_value(json::Value::string("miter")),
      params::optional("miterLimit", &StrokeShape::miter_limit)
          .default_value(json::Value::unsigned_integer(4))
          .range(1, 1000),
      params::optional("dashes", &StrokeShape::dashes)
          .items([](json::Value& run) { run = length_form(); })
          .default_value(json::Value::array({}))
          .max_items(16),
      params::optional("dashOffset", &StrokeShape::dash_offset)
          .default_value(json::Value::unsigned_integer(0))
          .range(-1000000, 1000000),
  }, params::kArgumentRecord};
  return spec;
}

// spec() is defined only in this file, so a further stroke needs its own instantiation here and a
// matching extern declaration in the header.
template struct StrokeShape<SetNodeStrokesStrokesItemNames, ApplyEditsEditsItemV14PaintsItem>;
template struct StrokeShape<SetNodeStrokePaintsStrokeV0Names, PaintItem<NodePaintFamily>>;
template struct StrokeShape<SetNodeStrokeStrokeV0Names, PaintColor<NodePaintFamily>>;

const RecordSpec<CreatePathStrokeV0>& CreatePathStrokeV0::spec() {
  static const RecordSpec<CreatePathStrokeV0> spec{
      "CreatePathStrokeV0", "florn::mcp::session_params::CreatePathStrokeV0", {
          params::required("color", &CreatePathStrokeV0::color),
          params::required("width", &CreatePathStrokeV0::width).exclusive_range(0, 1000000),
      }, params::kArgumentRecord};
  return spec;
}

json::Read<CreatePathStroke> CreatePathStroke::read_json(json::Source& in) {
  static const auto reader = params::untagged_union<CreatePathStroke>("CreatePathStroke");
  return reader(in);
}

}  // namespace florn::mcp::session_params
