#pragma once
// The paint-like arguments: colour records, the paint union with its mesh,
// solid, gradient and image records, effects (blurs and shadows) and export
// backgrounds. Paints come in two families of the same shapes, told apart
// only by the names their refusals carry: the batch edits' family here
// (`ApplyEditsEditsItemV14PaintsItem`) and the node tools' family
// (nodes/node_paints.hpp). Start at `PaintItem`.
//
// Decoders apply no defaults and check no bounds: a channel of 3 or an
// empty stop list pass unchanged.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/value_names.hpp"
#include "mcp/params/argument_readers.hpp"
#include "mcp/params/record_spec.hpp"
#include "mcp/params/shared_records.hpp"

namespace florn::mcp::session_params {

using params::Handle;
using params::Null;
using params::RecordSpec;
using params::Tag;

// "florn::mcp::session_params::Name": a type's schema id.
std::string type_id(std::string_view module, std::string_view name);

// Descriptions the paint forms share.
inline constexpr std::string_view kPaintsDescription = "Paints from bottom to top. An empty list draws no fill.";
inline constexpr std::string_view kColorsDescription = "Solid paints from bottom to top. An empty list draws no fill.";
inline constexpr std::string_view kPaintEnabledDescription =
    "Whether this layer is drawn. Switching it off is not a delete: the paint keeps its place in the stack, reads "
    "back, and survives save and open.";

// {"maximum": 1, "minimum": 0, "type": "number"}: a colour channel or a
// normalised coordinate.
json::Value unit_form();
// {"maximum": 1000000, "minimum": 0, "type": "number"}: a width, height,
// size, corner radius or dash run.
json::Value length_form();

enum class GradientType { Linear, Radial, Angular };
const json::Names<GradientType>& gradient_type_names();

enum class ImageFit { Stretch, Fill, Fit };
const json::Names<ImageFit>& image_fit_names();

// The names a paint family gives its types.
struct EditsPaintFamily {
  static constexpr std::string_view kModule = "florn::mcp::session_params";
  static constexpr std::string_view kPaint = "ApplyEditsEditsItemV14PaintsItem";
  static constexpr std::string_view kColor = "ApplyEditsEditsItemV13ColorsItem";
};

struct NodePaintFamily {
  static constexpr std::string_view kModule = "florn::mcp::nodes";
  static constexpr std::string_view kPaint = "SetNodePaintsPaintsItem";
  static constexpr std::string_view kColor = "SetNodePaintsPaintsItemV0PointsItemItem1";
};

// A paint's "enabled": true by default, with its description.
template <typename T>
params::Field<T> enabled_member(params::Field<T> field) {
  return std::move(field).default_value(json::Value::boolean(true)).description(std::string(kPaintEnabledDescription));
}

// "red", "green", "blue" and an optional "alpha"; array form of 3 or 4.
template <typename Family>
struct PaintColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  std::optional<double> alpha;

  static const RecordSpec<PaintColor>& spec() {
    static const RecordSpec<PaintColor> spec{Family::kColor, type_id(Family::kModule, Family::kColor), {
        params::required("red", &PaintColor::red).range(0, 1),
        params::required("green", &PaintColor::green).range(0, 1),
        params::required("blue", &PaintColor::blue).range(0, 1),
        params::optional("alpha", &PaintColor::alpha).range(0, 1).default_value(json::Value::unsigned_integer(1)),
    }, params::kArgumentRecord};
    return spec;
  }
  bool operator==(const PaintColor&) const = default;
};

// One mesh point: [[x, y], colour].
template <typename Family>
struct MeshPoint {
  std::array<double, 2> position{};
  PaintColor<Family> color;

  static json::Read<MeshPoint> read_json(json::Source& in) {
    static const auto pair = json::tuple("a tuple of size 2", &params::read_f64_pair, PaintColor<Family>::spec().reader());
    auto read = pair(in);
    if (!read) return std::unexpected(std::move(read).error());
    return MeshPoint{std::get<0>(*read), std::move(std::get<1>(*read))};
  }
  static std::string_view schema_name() {
    static const std::string name = std::string(Family::kPaint) + "V0PointsItem";
    return name;
  }
  static std::string_view schema_id() {
    static const std::string id = type_id(Family::kModule, schema_name());
    return id;
  }
  // [[x, y] of unit coordinates, colour] as a closed pair.
  static json::Value json_schema(params::SchemaGenerator& generator) {
    return params::tuple_form({params::tuple_form({unit_form(), unit_form()}),
                               generator.subschema_for<PaintColor<Family>>()});
  }
  // [[x, y], {colour}], never an object.
  json::Value to_json() const { return json::Value::array({params::write_value(position), params::write_value(color)}); }
  bool operator==(const MeshPoint&) const = default;
};

template <typename Family>
struct MeshPaint {
  Tag type;
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  std::vector<MeshPoint<Family>> points;
  std::optional<bool> enabled;

  static const RecordSpec<MeshPaint>& spec() {
    static const std::string name = std::string(Family::kPaint) + "V0";
    static const RecordSpec<MeshPaint> spec{name, type_id(Family::kModule, name), {
        params::required("type", &MeshPaint::type, params::tag("meshGradient")),
        params::required("columns", &MeshPaint::columns).range(2, 4),
        params::required("rows", &MeshPaint::rows).range(2, 4),
        params::required("points", &MeshPaint::points).min_items(4).max_items(16),
        enabled_member(params::optional("enabled", &MeshPaint::enabled)),
    }, params::kArgumentRecord};
    return spec;
  }
  bool operator==(const MeshPaint&) const = default;
};

template <typename Family>
struct SolidPaint {
  Tag type;
  PaintColor<Family> color;
  std::optional<bool> enabled;

  static const RecordSpec<SolidPaint>& spec() {
    static const std::string name = std::string(Family::kPaint) + "V1";
    static const RecordSpec<SolidPaint> spec{name, type_id(Family::kModule, name), {
        params::required("type", &SolidPaint::type, params::tag("solid")),
        params::required("color", &SolidPaint::color),
        enabled_member(params::optional("enabled", &SolidPaint::enabled)),
    }, params::kArgumentRecord};
    return spec;
  }
  bool operator==(const SolidPaint&) const = default;
};

template <typename Family>
struct GradientStop {
  PaintColor<Family> color;
  double position = 0;

  static const RecordSpec<GradientStop>& spec() {
    static const std::string name = std::string(Family::kPaint) + "V2GradientStopsItem";
    static const RecordSpec<GradientStop> spec{name, type_id(Family::kModule, name), {
        params::required("color", &GradientStop::color),
        params::required("position", &GradientStop::position).range(0, 1).description("0 is the ramp's start and 1 its end."),
    }, params::kArgumentRecord};
    return spec;
  }
  bool operator==(const GradientStop&) const = default;
};

// "center", "size" and "rotation" may be left out of the array form only as
// nulls, since "stops" comes after them.
template <typename Family>
struct Gradient {
  GradientType gradient_type = GradientType::Linear;
  std::optional<std::array<double, 2>> center;
  std::optional<std::array<double, 2>> size;
  std::optional<double> rotation;
  std::vector<GradientStop<Family>> stops;

  static const RecordSpec<Gradient>& spec() {
    static const std::string name = std::string(Family::kPaint) + "V2Gradient";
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
  bool operator==(const Gradient&) const = default;
};

template <typename Family>
struct GradientPaint {
  Tag type;
  Gradient<Family> gradient;
  std::optional<bool> enabled;

  static const RecordSpec<GradientPaint>& spec() {
    static const std::string name = std::string(Family::kPaint) + "V2";
    static const RecordSpec<GradientPaint> spec{name, type_id(Family::kModule, name), {
        params::required("type", &GradientPaint::type, params::tag("gradient")),
        params::required("gradient", &GradientPaint::gradient),
        enabled_member(params::optional("enabled", &GradientPaint::enabled)),
    }, params::kArgumentRecord};
    return spec;
  }
  bool operator==(const GradientPaint&) const = default;
};

template <typename Family>
struct ImagePaint {
  Tag type;
  // The content hash of an imported image.
  std::optional<std::string> asset;
  ImageFit fit = ImageFit::Stretch;
  std::optional<bool> enabled;
  std::optional<double> opacity;

  static const RecordSpec<ImagePaint>& spec() {
    static const std::string name = std::string(Family::kPaint) + "V3";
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
  bool operator==(const ImagePaint&) const = default;
};

// One paint of a stack: tried as mesh gradient, solid, gradient, image.
template <typename Family>
struct PaintItem : std::variant<MeshPaint<Family>, SolidPaint<Family>, GradientPaint<Family>, ImagePaint<Family>> {
  using Base = std::variant<MeshPaint<Family>, SolidPaint<Family>, GradientPaint<Family>, ImagePaint<Family>>;
  using Base::Base;

  static json::Read<PaintItem> read_json(json::Source& in) {
    static const auto reader = params::untagged_union<PaintItem>(Family::kPaint);
    return reader(in);
  }
};

using ApplyEditsEditsItemV13ColorsItem = PaintColor<EditsPaintFamily>;
using ApplyEditsEditsItemV14PaintsItemV0PointsItem = MeshPoint<EditsPaintFamily>;
using ApplyEditsEditsItemV14PaintsItemV0 = MeshPaint<EditsPaintFamily>;
using ApplyEditsEditsItemV14PaintsItemV1 = SolidPaint<EditsPaintFamily>;
using ApplyEditsEditsItemV14PaintsItemV2GradientStopsItem = GradientStop<EditsPaintFamily>;
using ApplyEditsEditsItemV14PaintsItemV2Gradient = Gradient<EditsPaintFamily>;
using ApplyEditsEditsItemV14PaintsItemV2 = GradientPaint<EditsPaintFamily>;
using ApplyEditsEditsItemV14PaintsItemV3 = ImagePaint<EditsPaintFamily>;
using ApplyEditsEditsItemV14PaintsItem = PaintItem<EditsPaintFamily>;

// --- effects
// A blur: "layer blur" (V0) or "background blur" (V3).
template <int N>
struct BlurEffect {
  static_assert(N == 0 || N == 3);
  Tag kind;
  double radius = 0;
  std::optional<bool> enabled;

  static const RecordSpec<BlurEffect>& spec() {
    static const std::string name = "CreateStyleValueV2EffectsItemV" + std::to_string(N);
    static const RecordSpec<BlurEffect> spec{name, type_id(EditsPaintFamily::kModule, name), {
        params::required("kind", &BlurEffect::kind, params::tag(N == 0 ? "layer blur" : "background blur")),
        params::required("radius", &BlurEffect::radius).range(0, 256),
        params::optional("enabled", &BlurEffect::enabled).default_value(json::Value::boolean(true)),
    }, params::kArgumentRecord};
    return spec;
  }
  bool operator==(const BlurEffect&) const = default;
};

// A shadow: "drop shadow" (V1) or "inner shadow" (V2). A negative spread
// shrinks it.
template <int N>
struct ShadowEffect {
  static_assert(N == 1 || N == 2);
  Tag kind;
  double offset_x = 0;
  double offset_y = 0;
  double blur = 0;
  std::optional<double> spread;
  ApplyEditsEditsItemV13ColorsItem color;
  std::optional<bool> enabled;

  static const RecordSpec<ShadowEffect>& spec() {
    static const std::string name = "CreateStyleValueV2EffectsItemV" + std::to_string(N);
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
  bool operator==(const ShadowEffect&) const = default;
};

using CreateStyleValueV2EffectsItemV0 = BlurEffect<0>;
using CreateStyleValueV2EffectsItemV1 = ShadowEffect<1>;
using CreateStyleValueV2EffectsItemV2 = ShadowEffect<2>;
using CreateStyleValueV2EffectsItemV3 = BlurEffect<3>;

struct CreateStyleValueV2EffectsItem
    : std::variant<CreateStyleValueV2EffectsItemV0, CreateStyleValueV2EffectsItemV1,
                   CreateStyleValueV2EffectsItemV2, CreateStyleValueV2EffectsItemV3> {
  using Base = std::variant<CreateStyleValueV2EffectsItemV0, CreateStyleValueV2EffectsItemV1,
                            CreateStyleValueV2EffectsItemV2, CreateStyleValueV2EffectsItemV3>;
  using Base::Base;
  static json::Read<CreateStyleValueV2EffectsItem> read_json(json::Source& in);
};

// --- export backgrounds
struct ExportPngBackgroundV0 {
  Tag type;
  static const RecordSpec<ExportPngBackgroundV0>& spec();
  bool operator==(const ExportPngBackgroundV0&) const = default;
};

// Three channels, no alpha.
struct ExportPngBackgroundV1Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  static const RecordSpec<ExportPngBackgroundV1Color>& spec();
  bool operator==(const ExportPngBackgroundV1Color&) const = default;
};

// The colour background: its tag is "solid".
struct ExportPngBackgroundV1 {
  Tag type;
  ExportPngBackgroundV1Color color;
  static const RecordSpec<ExportPngBackgroundV1>& spec();
  bool operator==(const ExportPngBackgroundV1&) const = default;
};

struct ExportPngBackground : std::variant<ExportPngBackgroundV0, ExportPngBackgroundV1> {
  using Base = std::variant<ExportPngBackgroundV0, ExportPngBackgroundV1>;
  using Base::Base;
  static json::Read<ExportPngBackground> read_json(json::Source& in);
};

// The same alternatives under export_node's name; the member is optional.
struct ExportNodeBackground : std::variant<ExportPngBackgroundV0, ExportPngBackgroundV1> {
  using Base = std::variant<ExportPngBackgroundV0, ExportPngBackgroundV1>;
  using Base::Base;
  static json::Value schema_default() { return json::Value::object({{"type", json::Value::string("transparent")}}); }
  static json::Read<ExportNodeBackground> read_json(json::Source& in);
};

}  // namespace florn::mcp::session_params
