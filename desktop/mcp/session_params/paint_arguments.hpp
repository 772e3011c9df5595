#pragma once
// The paint-like arguments: colour records, the paint union with its mesh,
// solid, gradient and image records, effects (blurs and shadows) and export
// backgrounds. Paints come in two families of the same shapes, told apart
// only by the names their refusals carry: the batch edits' family here
// (`ApplyEditsEditsItemV14PaintsItem`) and the node tools' family
// (nodes/node_paints.hpp). Start at `PaintItem`.
//
// Decoders apply no defaults and check no bounds: a channel of 3 or an
// empty stop list pass unchanged. The records' members (`spec()`) are in
// paint_arguments.cpp, which compiles both families' readers and forms once
// for every unit that uses them.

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

  static const RecordSpec<PaintColor>& spec();
  bool operator==(const PaintColor&) const = default;
};

// One mesh point: [[x, y], colour].
template <typename Family>
struct MeshPoint {
  std::array<double, 2> position{};
  PaintColor<Family> color;

  static json::Read<MeshPoint> read_json(json::Source& in);
  static std::string_view schema_name();
  static std::string_view schema_id();
  // [[x, y] of unit coordinates, colour] as a closed pair.
  static json::Value json_schema(params::SchemaGenerator& generator);
  // [[x, y], {colour}], never an object.
  json::Value to_json() const;
  bool operator==(const MeshPoint&) const = default;
};

template <typename Family>
struct MeshPaint {
  Tag type;
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  std::vector<MeshPoint<Family>> points;
  std::optional<bool> enabled;

  static const RecordSpec<MeshPaint>& spec();
  bool operator==(const MeshPaint&) const = default;
};

template <typename Family>
struct SolidPaint {
  Tag type;
  PaintColor<Family> color;
  std::optional<bool> enabled;

  static const RecordSpec<SolidPaint>& spec();
  bool operator==(const SolidPaint&) const = default;
};

template <typename Family>
struct GradientStop {
  PaintColor<Family> color;
  double position = 0;

  static const RecordSpec<GradientStop>& spec();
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

  static const RecordSpec<Gradient>& spec();
  bool operator==(const Gradient&) const = default;
};

template <typename Family>
struct GradientPaint {
  Tag type;
  Gradient<Family> gradient;
  std::optional<bool> enabled;

  static const RecordSpec<GradientPaint>& spec();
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

  static const RecordSpec<ImagePaint>& spec();
  bool operator==(const ImagePaint&) const = default;
};

// One paint of a stack: tried as mesh gradient, solid, gradient, image.
template <typename Family>
struct PaintItem : std::variant<MeshPaint<Family>, SolidPaint<Family>, GradientPaint<Family>, ImagePaint<Family>> {
  using Base = std::variant<MeshPaint<Family>, SolidPaint<Family>, GradientPaint<Family>, ImagePaint<Family>>;
  using Base::Base;

  static json::Read<PaintItem> read_json(json::Source& in);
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

// Both families' members compile once, in paint_arguments.cpp.
extern template struct PaintColor<EditsPaintFamily>;
extern template struct MeshPoint<EditsPaintFamily>;
extern template struct MeshPaint<EditsPaintFamily>;
extern template struct SolidPaint<EditsPaintFamily>;
extern template struct GradientStop<EditsPaintFamily>;
extern template struct Gradient<EditsPaintFamily>;
extern template struct GradientPaint<EditsPaintFamily>;
extern template struct ImagePaint<EditsPaintFamily>;
extern template struct PaintItem<EditsPaintFamily>;
extern template struct PaintColor<NodePaintFamily>;
extern template struct MeshPoint<NodePaintFamily>;
extern template struct MeshPaint<NodePaintFamily>;
extern template struct SolidPaint<NodePaintFamily>;
extern template struct GradientStop<NodePaintFamily>;
extern template struct Gradient<NodePaintFamily>;
extern template struct GradientPaint<NodePaintFamily>;
extern template struct ImagePaint<NodePaintFamily>;
extern template struct PaintItem<NodePaintFamily>;

// --- effects
// A blur: "layer blur" (V0) or "background blur" (V3).
template <int N>
struct BlurEffect {
  static_assert(N == 0 || N == 3);
  Tag kind;
  double radius = 0;
  std::optional<bool> enabled;

  static const RecordSpec<BlurEffect>& spec();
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

  static const RecordSpec<ShadowEffect>& spec();
  bool operator==(const ShadowEffect&) const = default;
};

using CreateStyleValueV2EffectsItemV0 = BlurEffect<0>;
using CreateStyleValueV2EffectsItemV1 = ShadowEffect<1>;
using CreateStyleValueV2EffectsItemV2 = ShadowEffect<2>;
using CreateStyleValueV2EffectsItemV3 = BlurEffect<3>;

// The four effects' members compile once, in paint_arguments.cpp.
extern template struct BlurEffect<0>;
extern template struct ShadowEffect<1>;
extern template struct ShadowEffect<2>;
extern template struct BlurEffect<3>;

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
