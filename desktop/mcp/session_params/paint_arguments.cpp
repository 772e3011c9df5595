/*
 * Builds the readers and schema forms for colours, paints, effects and export backgrounds. Each
 * record type lists its members once in `spec()`, and that list drives decoding, in object and
 * array form alike. `PaintItem` and the other unions try their alternatives in variant order and
 * give one text when none fits, so a member's own error does not reach the caller. The specs, name
 * tables and readers are function-local statics, built on first use and shared afterwards. Ranges,
 * item limits and defaults belong to the advertised form: decoding neither enforces nor fills them
 * in.
 */
#include "mcp/session_params/paint_arguments.hpp"

namespace florn::mcp::session_params {

// Joins the two parts with "::". For the node family's mesh point, "florn::mcp::nodes" and
// "SetNodePaintsPaintsItemV0PointsItem" give
// "florn::mcp::nodes::SetNodePaintsPaintsItemV0PointsItem".
std::string type_id(std::string_view module, std::string_view name) {
  std::string id(module);
  id += "::";
  id += name;
  return id;
}

namespace {
// Adds inclusive limits to the plain number form. The lower limit is fixed at 0 and `most` is
// unsigned, so a signed quantity such as a shadow offset cannot use this and sets `range` on its
// member instead.
json::Value bounded_number_form(std::uint64_t most) {
  json::Value form = params::number_form();
  form.set("minimum", json::Value::unsigned_integer(0));
  form.set("maximum", json::Value::unsigned_integer(most));
  return form;
}
}  // namespace

json::Value unit_form() { return bounded_number_form(1); }
json::Value length_form() { return bounded_number_form(1000000); }

// The strings are the exact spellings a caller may send: "conic" is refused. A new enumerator
// needs an entry here before it can be decoded.
const json::Names<GradientType>& gradient_type_names() {
  static const json::Names<GradientType> names{
      {"linear", GradientType::Linear}, {"radial", GradientType::Radial}, {"angular", GradientType::Angular}};
  return names;
}

// `fit` accepts these spellings only, so "cover" is refused.
const json::Names<ImageFit>& image_fit_names() {
  static const json::Names<ImageFit> names{
      {"stretch", ImageFit::Stretch}, {"fill", ImageFit::Fill}, {"fit", ImageFit::Fit}};
  return names;
}

// --- paints
template <typename Family>
const RecordSpec<PaintColor<Family>>& PaintColor<Family>::spec() {
  // The order of the members is also the order of the array form: [1, 0.5, 0] reads as red, green,
  // blue. `alpha` is optional and last, so an array of 3 is enough, while 5 elements are too many.
  // The colour's name shows up in refusals such as "expected struct
  // ApplyEditsEditsItemV13ColorsItem with 4 elements".
  static const RecordSpec<PaintColor> spec{Family::kColor, type_id(Family::kModule, Family::kColor), {
      params::required("red", &PaintColor::red).range(0, 1),
      params::required("green", &PaintColor::green).range(0, 1),
      params::required("blue", &PaintColor::blue).range(0, 1),
      params::optional("alpha", &PaintColor::alpha).range(0, 1).default_value(json::Value::unsigned_integer(1)),
  }, params::kArgumentRecord};
  return spec;
}

template <typename Family>
json::Read<MeshPoint<Family>> MeshPoint<Family>::read_json(json::Source& in) {
  // A point is a tuple and not a record, so it has a handwritten reader in place of a `spec()`.
  // [[0, 0], [1, 1, 1]] decodes; a third coordinate or a left-out colour is refused.
  static const auto pair = json::tuple("a tuple of size 2", &params::read_f64_pair, PaintColor<Family>::spec().reader());
  auto read = pair(in);
  // The tuple's error is passed on as it is. Inside a paint it is then replaced by the union's
  // single text.
  if (!read) return std::unexpected(std::move(read).error());
  return MeshPoint{std::get<0>(*read), std::move(std::get<1>(*read))};
}

template <typename Family>
std::string_view MeshPoint<Family>::schema_name() {
  // The function returns a view, so the string must outlive the call; a plain local would leave
  // the view dangling.
  static const std::string name = std::string(Family::kPaint) + "V0PointsItem";
  return name;
}

template <typename Family>
std::string_view MeshPoint<Family>::schema_id() {
  // Static for the same reason as the name. It is built from `schema_name()`, so the id follows
  // when the name changes.
  static const std::string id = type_id(Family::kModule, schema_name());
  return id;
}

// Must describe the same shape that `read_json` accepts, as nothing ties the two together. The 0
// to 1 limits on the coordinates are stated here only; the reader takes other numbers too.
template <typename Family>
json::Value MeshPoint<Family>::json_schema(params::SchemaGenerator& generator) {
  return params::tuple_form({params::tuple_form({unit_form(), unit_form()}),
                             generator.subschema_for<PaintColor<Family>>()});
}

// Writes position first and colour second, the order `read_json` expects, so a written point can
// be read back.
template <typename Family>
json::Value MeshPoint<Family>::to_json() const {
  return json::Value::array({params::write_value(position), params::write_value(color)});
}

template <typename Family>
const RecordSpec<MeshPaint<Family>>& MeshPaint<Family>::spec() {
  // Declared before `spec`, whose initialiser uses it. The V number in these names is the
  // alternative's index in `PaintItem`, here 0.
  static const std::string name = std::string(Family::kPaint) + "V0";
  // The item limits follow from the grid limits: 2 by 2 is 4 points and 4 by 4 is 16. Change them
  // together. A 1 by 1 mesh with one point still decodes, since these are limits of the form.
  static const RecordSpec<MeshPaint> spec{name, type_id(Family::kModule, name), {
      params::required("type", &MeshPaint::type, params::tag("meshGradient")),
      params::required("columns", &MeshPaint::columns).range(2, 4),
      params::required("rows", &MeshPaint::rows).range(2, 4),
      params::required("points", &MeshPaint::points).min_items(4).max_items(16),
      enabled_member(params::optional("enabled", &MeshPaint::enabled)),
  }, params::kArgumentRecord};
  return spec;
}

template <typename Family>
const RecordSpec<SolidPaint<Family>>& SolidPaint<Family>::spec() {
  static const std::string name = std::string(Family::kPaint) + "V1";
  // The tag is what sets this record apart from the other paints. Members not listed are refused,
  // so a solid paint carrying "opacity" matches no alternative.
  static const RecordSpec<SolidPaint> spec{name, type_id(Family::kModule, name), {
      params::required("type", &SolidPaint::type, params::tag("solid")),
      params::required("color", &SolidPaint::color),
      enabled_member(params::optional("enabled", &SolidPaint::enabled)),
  }, params::kArgumentRecord};
  return spec;
}

template <typename Family>
const RecordSpec<GradientStop<Family>>& GradientStop<Family>::spec() {
  static const std::string name = std::string(Family::kPaint) + "V2GradientStopsItem";
  // Colour comes before position, so a stop in array form is [[1, 0, 0], 0].
  static const RecordSpec<GradientStop> spec{name, type_id(Family::kModule, name), {
      params::required("color", &GradientStop::color),
      params::required("position", &GradientStop::position).range(0, 1).description("0 is the ramp's start and 1 its end."),
  }, params::kArgumentRecord};
  return spec;
}

template <typename Family>
const RecordSpec<Gradient<Family>>& Gradient<Family>::spec() {
  static const std::string name = std::string(Family::kPaint) + "V2Gradient";
  // `stops` is required but follows three optional members, which fixes its place in the array
  // form at index 4. In ["linear", [[[1, 0, 0], 0]]] the list lands on `center`, which wants two
  // numbers, and the gradient is refused. Moving a member here changes what existing arrays mean.
  static const RecordSpec<Gradient> spec{name, type_id(Family::kModule, name), {
      params::required("gradientType", &Gradient::gradient_type, gradient_type_names()),
      params::optional("center", &Gradient::center, &params::read_f64_pair)
          .default_value(json::Value::array({json::Value::floating(0.5), json::Value::floating(0.5)}))
          .description("Normalized to the node's box; 0,0 is its top left."),
      params::optional("size", &Gradient::size, &params::read_f64_pair)
          .default_value(json::Value::array({json::Value::unsigned_integer(1), json::Value::unsigned_integer(1)}))
          .description("Normalized to the node's box. Linear reads only the height, which is the ramp's length; "
                       "radial reads both as a diameter per axis; angular reads neither."),
      params::optional("rotation", &Gradient::rotation)
          .default_value(json::Value::unsigned_integer(0))
          .description("Degrees clockwise."),
      params::required("stops", &Gradient::stops)
          .min_items(1)
          .max_items(32)
          .description("Bottom of the ramp first. Positions must NOT decrease: an out-of-order list is refused by "
                       "name rather than sorted, because sorting would make the readback disagree with what was "
                       "sent."),
  }, params::kArgumentRecord};
  return spec;
}

template <typename Family>
const RecordSpec<GradientPaint<Family>>& GradientPaint<Family>::spec() {
  static const std::string name = std::string(Family::kPaint) + "V2";
  // The ramp is nested under its own "gradient" member, so the layer's `enabled` stays beside the
  // tag and out of the ramp's array form.
  static const RecordSpec<GradientPaint> spec{name, type_id(Family::kModule, name), {
      params::required("type", &GradientPaint::type, params::tag("gradient")),
      params::required("gradient", &GradientPaint::gradient),
      enabled_member(params::optional("enabled", &GradientPaint::enabled)),
  }, params::kArgumentRecord};
  return spec;
}

template <typename Family>
const RecordSpec<ImagePaint<Family>>& ImagePaint<Family>::spec() {
  static const std::string name = std::string(Family::kPaint) + "V3";
  // `asset` may be absent but `fit` may not: {"type": "image", "fit": "fill"} decodes, and
  // ["image", "b3"] is refused. An array without an asset holds null in its place, as in ["image",
  // null, "fit", true, 0.5].
  static const RecordSpec<ImagePaint> spec{name, type_id(Family::kModule, name), {
      params::required("type", &ImagePaint::type, params::tag("image")),
      params::optional("asset", &ImagePaint::asset)
          .pattern(params::kAssetIdPattern)
          .description("A content hash from import_png."),
      params::required("fit", &ImagePaint::fit, image_fit_names()),
      enabled_member(params::optional("enabled", &ImagePaint::enabled)),
      params::optional("opacity", &ImagePaint::opacity).range(0, 1).default_value(json::Value::unsigned_integer(1)),
  }, params::kArgumentRecord};
  return spec;
}

template <typename Family>
json::Read<PaintItem<Family>> PaintItem<Family>::read_json(json::Source& in) {
  // There is one static reader per family, because each instantiation has its own copy.
  // `Family::kPaint` is the enum name in the refusal, which is how a caller can tell the two
  // families apart.
  static const auto reader = params::untagged_union<PaintItem>(Family::kPaint);
  return reader(in);
}

// The two paint families, each compiled here only.
template struct PaintColor<EditsPaintFamily>;
// This list has to match the `extern template` lines in the header. Those stop other units from
// instantiating the members, so a type left out here ends in undefined symbols at link time.
template struct MeshPoint<EditsPaintFamily>;
template struct MeshPaint<EditsPaintFamily>;
template struct SolidPaint<EditsPaintFamily>;
template struct GradientStop<EditsPaintFamily>;
template struct Gradient<EditsPaintFamily>;
template struct GradientPaint<EditsPaintFamily>;
template struct ImagePaint<EditsPaintFamily>;
template struct PaintItem<EditsPaintFamily>;
template struct PaintColor<NodePaintFamily>;
template struct MeshPoint<NodePaintFamily>;
template struct MeshPaint<NodePaintFamily>;
template struct SolidPaint<NodePaintFamily>;
template struct GradientStop<NodePaintFamily>;
template struct Gradient<NodePaintFamily>;
template struct GradientPaint<NodePaintFamily>;
template struct ImagePaint<NodePaintFamily>;
template struct PaintItem<NodePaintFamily>;

// --- effects
template <int N>
const RecordSpec<BlurEffect<N>>& BlurEffect<N>::spec() {
  // `N` is both the suffix of the name and the choice of tag. The header's assertion admits 0 and
  // 3 only, so the else branch of the tag means 3.
  static const std::string name = "CreateStyleValueV2EffectsItemV" + std::to_string(N);
  static const RecordSpec<BlurEffect> spec{name, type_id(EditsPaintFamily::kModule, name), {
      params::required("kind", &BlurEffect::kind, params::tag(N == 0 ? "layer blur" : "background blur")),
      params::required("radius", &BlurEffect::radius).range(0, 256),
      params::optional("enabled", &BlurEffect::enabled).default_value(json::Value::boolean(true)),
  }, params::kArgumentRecord};
  return spec;
}

template <int N>
const RecordSpec<ShadowEffect<N>>& ShadowEffect<N>::spec() {
  // Here `N` is 1 or 2, so any value but 1 is the inner shadow. The numbers fit between the two
  // blurs' 0 and 3 and give the four effects distinct names.
  static const std::string name = "CreateStyleValueV2EffectsItemV" + std::to_string(N);
  // `spread` stands before the required `color`, so an array has to fill its place: ["drop
  // shadow", 0, 2, 4, null, [0, 0, 0]]. Offsets and spread may be negative, while the form limits
  // `blur` to 0 and above.
  static const RecordSpec<ShadowEffect> spec{name, type_id(EditsPaintFamily::kModule, name), {
      params::required("kind", &ShadowEffect::kind, params::tag(N == 1 ? "drop shadow" : "inner shadow")),
      params::required("offsetX", &ShadowEffect::offset_x).range(-1000000, 1000000),
      params::required("offsetY", &ShadowEffect::offset_y).range(-1000000, 1000000),
      params::required("blur", &ShadowEffect::blur).range(0, 256),
      params::optional("spread", &ShadowEffect::spread)
          .default_value(json::Value::unsigned_integer(0))
          .range(-10000, 10000),
      params::required("color", &ShadowEffect::color),
      params::optional("enabled", &ShadowEffect::enabled).default_value(json::Value::boolean(true)),
  }, params::kArgumentRecord};
  return spec;
}

// These match the header's `extern template` lines for the effects, in the order of the union's
// alternatives.
template struct BlurEffect<0>;
template struct ShadowEffect<1>;
template struct ShadowEffect<2>;
template struct BlurEffect<3>;

json::Read<CreateStyleValueV2EffectsItem> CreateStyleValueV2EffectsItem::read_json(json::Source& in) {
  // The tag "kind" decides between records of equal shape: both blurs have the same members, and
  // so do both shadows.
  static const auto reader = params::untagged_union<CreateStyleValueV2EffectsItem>("CreateStyleValueV2EffectsItem");
  return reader(in);
}

const RecordSpec<ExportPngBackgroundV0>& ExportPngBackgroundV0::spec() {
  // The tag is the only member, yet the value is still a record: the bare string "transparent" is
  // refused.
  static const RecordSpec<ExportPngBackgroundV0> spec{
      "ExportPngBackgroundV0", "florn::mcp::session_params::ExportPngBackgroundV0", {
          params::required("type", &ExportPngBackgroundV0::type, params::tag("transparent")),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ExportPngBackgroundV1Color>& ExportPngBackgroundV1Color::spec() {
  // A separate type from `PaintColor`, so that "alpha" is an unknown member here and gets the
  // background refused.
  static const RecordSpec<ExportPngBackgroundV1Color> spec{
      "ExportPngBackgroundV1Color", "florn::mcp::session_params::ExportPngBackgroundV1Color", {
          params::required("red", &ExportPngBackgroundV1Color::red).range(0, 1),
          params::required("green", &ExportPngBackgroundV1Color::green).range(0, 1),
          params::required("blue", &ExportPngBackgroundV1Color::blue).range(0, 1),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ExportPngBackgroundV1>& ExportPngBackgroundV1::spec() {
  // The tag is "solid" although the member is called "color"; a "type" of "color" matches nothing.
  static const RecordSpec<ExportPngBackgroundV1> spec{
      "ExportPngBackgroundV1", "florn::mcp::session_params::ExportPngBackgroundV1", {
          params::required("type", &ExportPngBackgroundV1::type, params::tag("solid")),
          params::required("color", &ExportPngBackgroundV1::color),
      }, params::kArgumentRecord};
  return spec;
}

json::Read<ExportPngBackground> ExportPngBackground::read_json(json::Source& in) {
  // The alternatives are shared with `ExportNodeBackground`, and only the name given here, seen in
  // the refusal, differs.
  static const auto reader = params::untagged_union<ExportPngBackground>("ExportPngBackground");
  return reader(in);
}

json::Read<ExportNodeBackground> ExportNodeBackground::read_json(json::Source& in) {
  // Null is not handled here. It is accepted where the argument is wrapped in `std::optional`.
  static const auto reader = params::untagged_union<ExportNodeBackground>("ExportNodeBackground");
  return reader(in);
}

}  // namespace florn::mcp::session_params
