/*
 * Reads JSON tool arguments into typed records and unions, and writes the tagged unions and the
 * scroll axis back. A record's spec pairs member names with fields, and enum fields go through
 * name tables. A tagged union's read_json picks the variant by its tag and hands the members to
 * that variant's spec; to_json writes through the same spec, so both directions share one set of
 * names. Specs, tables and readers are function-local statics, built on first call and then handed
 * out or reused.
 */
#include "mcp/prototype/prototype_arguments.hpp"

namespace florn::mcp::prototype {

namespace {
// Shared by the Position, Start and Background readers, so the three tagged unions follow one set
// of options.
constexpr json::UnionOptions kTaggedArgument{.null_word = json::NullWord::Arguments};

// A tagged union's variant written back: its members, then its tag.
template <typename Record>
json::Value tagged(std::string_view tag, const Record* record) {
  // A null record stands for a variant without members and starts from an empty object:
  // tagged<Sticky>("fixed", nullptr) gives {"type":"fixed"}. The template argument must be spelled
  // out there, since nullptr cannot deduce it, and its spec is not used.
  json::Value object = record == nullptr ? json::Value::object({}) : Record::spec().write(*record);
  object.set("type", json::Value::string(std::string(tag)));
  return object;
}

}  // namespace

json::Value Position::to_json() const {
  // The case numbers follow the order of alternatives in Position::Base, so reordering that list
  // would change the tag written for a value. The default case relies on Sticky being the one
  // alternative left; std::get throws if another is held.
  switch (index()) {
    case 0:
      return tagged<Sticky>("scrollWithParent", nullptr);
    case 1:
      return tagged<Sticky>("fixed", nullptr);
    default:
      return tagged("sticky", &std::get<Sticky>(*this));
  }
}

json::Value Start::to_json() const {
  // Whatever is not a Layer is written as "top". A layer with node "N" becomes
  // {"node":"N","type":"layer"}.
  if (const auto* layer = std::get_if<Layer>(this)) return tagged("layer", layer);
  return tagged<Layer>("top", nullptr);
}

json::Value Background::to_json() const {
  // The colour is nested under its own member, so an array such as [1, 0, 0, 0.5] on input comes
  // back as an object with four named channels.
  if (const auto* color = std::get_if<ColorBackground>(this)) return tagged("color", color);
  return tagged<ColorBackground>("transparent", nullptr);
}

// --- start screen

const RecordSpec<StartPrototypeScreenV0>& StartPrototypeScreenV0::spec() {
  // The order of members is also the order of the array form: ["scene", "S"] fills type, then
  // scene. The fixed tag keeps this form apart from the artboard one.
  static const RecordSpec<StartPrototypeScreenV0> spec{
      "StartPrototypeScreenV0", "florn::mcp::prototype::StartPrototypeScreenV0", {
          params::required("type", &StartPrototypeScreenV0::type, params::tag("scene")),
          params::required("scene", &StartPrototypeScreenV0::scene).pattern(params::kHandlePattern),
      }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<StartPrototypeScreenV1>& StartPrototypeScreenV1::spec() {
  // Node is required, so an artboard without one fits neither form, just as a scene with a node
  // does not.
  static const RecordSpec<StartPrototypeScreenV1> spec{
      "StartPrototypeScreenV1", "florn::mcp::prototype::StartPrototypeScreenV1", {
          params::required("type", &StartPrototypeScreenV1::type, params::tag("artboard")),
          params::required("scene", &StartPrototypeScreenV1::scene).pattern(params::kHandlePattern),
          params::required("node", &StartPrototypeScreenV1::node).pattern(params::kHandlePattern),
      }, params::kArgumentRecord};
  return spec;
}

json::Read<StartPrototypeScreen> StartPrototypeScreen::read_json(json::Source& in) {
  // When neither record fits, the refusal names the union alone and drops the reason each record
  // gave.
  static const auto reader = params::untagged_union<StartPrototypeScreen>("StartPrototypeScreen");
  return reader(in);
}

// --- scroll axis

const json::Names<SetFrameScrollScrollV0>& scroll_axis_names() {
  using A = SetFrameScrollScrollV0;
  // Matching is exact in case: "vertical" is read, "Vertical" is refused. The reader, the schema
  // and to_json share this table, so a new axis is added in one place.
  static const json::Names<A> names{{"horizontal", A::Horizontal}, {"vertical", A::Vertical}, {"both", A::Both}};
  return names;
}

json::Value SetFrameScrollScroll::json_schema(params::SchemaGenerator&) {
  return params::nullable_form(params::string_enum_form(scroll_axis_names().names()));
}

json::Read<SetFrameScrollScroll> SetFrameScrollScroll::read_json(json::Source& in) {
  // At most one alternative can fit, as null is no axis name. The order here matches the
  // variant's: a name gives index 0, null gives index 1.
  static const json::UntaggedUnion<SetFrameScrollScroll> reader{"SetFrameScrollScroll", {
      json::alternative<SetFrameScrollScroll>(scroll_axis_names()),
      json::alternative<SetFrameScrollScroll>(&Null::read_json),
  }};
  return reader(in);
}

json::Value SetFrameScrollScroll::to_json() const {
  // An axis given as {"both": null} is held as the enum value alone and so is written as the plain
  // string "both".
  if (const auto* axis = std::get_if<SetFrameScrollScrollV0>(this)) {
    return json::Value::string(std::string(scroll_axis_names().name(*axis)));
  }
  return json::Value::null();
}

// --- scroll position

const json::Names<StickyEdge>& sticky_edge_names() {
  static const json::Names<StickyEdge> names{
      {"top", StickyEdge::Top}, {"bottom", StickyEdge::Bottom}, {"left", StickyEdge::Left}, {"right", StickyEdge::Right}};
  return names;
}

const json::Names<StickyUntil>& sticky_until_names() {
  static const json::Names<StickyUntil> names{
      {"parentEnds", StickyUntil::ParentEnds}, {"frameEnds", StickyUntil::FrameEnds}};
  return names;
}

const RecordSpec<Sticky>& Sticky::spec() {
  // In the array form the members follow the tag in this order: ["sticky", "top", 1.5,
  // "frameEnds"]. Reordering them changes what such arrays mean. The tag is not a member here; the
  // union reads it and tagged() adds it.
  static const RecordSpec<Sticky> spec{"Position::Sticky", "florn::mcp::prototype::Sticky", {
      params::required("edge", &Sticky::edge, sticky_edge_names()),
      params::required("offset", &Sticky::offset),
      params::required("until", &Sticky::until, sticky_until_names()),
  }, params::kArgumentVariant};
  return spec;
}

json::Read<Position> Position::read_json(json::Source& in) {
  // The variants without members ignore extra object members, so {"type": "fixed", "edge": "top"}
  // is read as Fixed, but refuse extra array elements, as in ["fixed", 1].
  static const json::Union<Position> reader{"Position", {
      json::unit_variant<Position>("scrollWithParent", Position(ScrollWithParent{})),
      json::unit_variant<Position>("fixed", Position(Fixed{})),
      json::variant<Position>("sticky", Sticky::spec().reader()),
  }, kTaggedArgument};
  return reader(in);
}

// --- scroll behaviour

const json::Names<BehaviourSnap>& behaviour_snap_names() {
  // A refusal lists the names in table order: `off`, `children`, `page`.
  static const json::Names<BehaviourSnap> names{
      {"off", BehaviourSnap::Off}, {"children", BehaviourSnap::Children}, {"page", BehaviourSnap::Page}};
  return names;
}

const json::Names<BehaviourScrollbars>& behaviour_scrollbars_names() {
  using S = BehaviourScrollbars;
  static const json::Names<S> names{
      {"whileScrolling", S::WhileScrolling}, {"always", S::Always}, {"never", S::Never}};
  return names;
}

const RecordSpec<Layer>& Layer::spec() {
  // The quoted "Start::Layer" shows up in refusals: ["layer"] has length 0 after its tag, and the
  // message expects struct variant Start::Layer with 1 element.
  static const RecordSpec<Layer> spec{"Start::Layer", "florn::mcp::prototype::Layer", {
      params::required("node", &Layer::node),
  }, params::kArgumentVariant};
  return spec;
}

json::Read<Start> Start::read_json(json::Source& in) {
  static const json::Union<Start> reader{"Start", {
      json::unit_variant<Start>("top", Start(Top{})),
      json::variant<Start>("layer", Layer::spec().reader()),
  }, kTaggedArgument};
  return reader(in);
}

const RecordSpec<Behaviour>& Behaviour::spec() {
  // None of the four has a fallback when left out, although the struct gives its fields default
  // values. The array form needs all four, in this order.
  static const RecordSpec<Behaviour> spec{"Behaviour", "florn::mcp::prototype::Behaviour", {
      params::required("snap", &Behaviour::snap, behaviour_snap_names()),
      params::required("scrollbars", &Behaviour::scrollbars, behaviour_scrollbars_names()),
      params::required("bounce", &Behaviour::bounce),
      params::required("start", &Behaviour::start),
  }, params::kArgumentRecord};
  return spec;
}

// --- device

const json::Names<DeviceOrientation>& device_orientation_names() {
  static const json::Names<DeviceOrientation> names{
      {"portrait", DeviceOrientation::Portrait}, {"landscape", DeviceOrientation::Landscape}};
  return names;
}

const json::Names<DeviceShow>& device_show_names() {
  static const json::Names<DeviceShow> names{
      {"deviceFrame", DeviceShow::DeviceFrame}, {"screenOnly", DeviceShow::ScreenOnly}};
  return names;
}

const json::Names<DeviceStatusBar>& device_status_bar_names() {
  static const json::Names<DeviceStatusBar> names{
      {"simulated", DeviceStatusBar::Simulated}, {"hidden", DeviceStatusBar::Hidden}};
  return names;
}

const RecordSpec<Color>& Color::spec() {
  // Channels are not limited to 0 to 1: a red of 2 is accepted and kept. Three values are refused,
  // since alpha is not assumed.
  static const RecordSpec<Color> spec{"Color", "florn::mcp::prototype::Color", {
      params::required("red", &Color::red),
      params::required("green", &Color::green),
      params::required("blue", &Color::blue),
      params::required("alpha", &Color::alpha),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<ColorBackground>& ColorBackground::spec() {
  static const RecordSpec<ColorBackground> spec{"Background::Color", "florn::mcp::prototype::ColorBackground", {
      params::required("color", &ColorBackground::color),
  }, params::kArgumentVariant};
  return spec;
}

json::Read<Background> Background::read_json(json::Source& in) {
  static const json::Union<Background> reader{"Background", {
      json::unit_variant<Background>("transparent", Background(Transparent{})),
      json::variant<Background>("color", ColorBackground::spec().reader()),
  }, kTaggedArgument};
  return reader(in);
}

const RecordSpec<Device>& Device::spec() {
  // Model and background may both be left out of an object, but differ in an array. Model comes
  // first, so its place must be filled, with null if need be; background comes last and may be
  // dropped. Five elements are therefore accepted and four refused.
  static const RecordSpec<Device> spec{"Device", "florn::mcp::prototype::Device", {
      params::positional("model", &Device::model),
      params::required("finish", &Device::finish),
      params::required("orientation", &Device::orientation, device_orientation_names()),
      params::required("show", &Device::show, device_show_names()),
      params::required("statusBar", &Device::status_bar, device_status_bar_names()),
      params::optional("background", &Device::background),
  }, params::kArgumentRecord};
  return spec;
}

}  // namespace florn::mcp::prototype
