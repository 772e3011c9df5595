/*
 * Turns decoded editor replies into the JSON result objects of the asset tools. shaped_reply tests
 * which alternative the reply holds and either builds the object itself or hands over to a helper:
 * state_json searches the events of a state reply, and status_json maps an asset's readiness to an
 * object with a "kind". 64-bit amounts leave as decimal strings and coordinates that are not
 * finite leave as null. No state is kept between calls, and a reply that fits no shape gives
 * nullopt, so the caller can treat it in its own way.
 */
#include "mcp/assets/asset_replies.hpp"

#include <cmath>
#include <string>
#include <variant>

#include "mcp/assets/asset_requests.hpp"

namespace florn::mcp::assets {

namespace {

using json::Value;
using protocol::AssetReadiness;
using protocol::Reply;

// Inherits the call operators of all the lambdas it is built from, so std::visit picks one by the
// type of the held alternative. Neither visit below has a catch-all lambda, so a new alternative
// must get its own before the code compiles.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// A string and not a number, since many JSON readers hold numbers as doubles, which are exact only
// up to 2^53; 18446744073709551615 would come back rounded.
Value decimal(std::uint64_t amount) { return Value::string(std::to_string(amount)); }

Value strings(const std::vector<std::string>& texts) {
  Value::Array out;
  out.reserve(texts.size());
  for (const std::string& text : texts) out.push_back(Value::string(text));
  return Value::array(std::move(out));
}

// JSON has no infinity or NaN, so such a coordinate becomes null while its member stays in place.
Value coordinate(float value) { return std::isfinite(value) ? Value::floating(value) : Value::null(); }

Value point(base::Vec2 at) { return point_json(at.x, at.y); }

// A segment carries its control points and its end "to", but not where it begins: that is the end
// of the segment before it, or the subpath's "start" for the first one. The order of the array
// therefore matters.
Value segment_json(const domain::Segment& segment) {
  return std::visit(
      Overloaded{
          [](const domain::Segment::Line& line) {
            return Value::object({{"to", point(line.to)}, {"type", Value::string("line")}});
          },
          [](const domain::Segment::Quadratic& quadratic) {
            return Value::object({{"control", point(quadratic.control)},
                                  {"to", point(quadratic.to)},
                                  {"type", Value::string("quadratic")}});
          },
          [](const domain::Segment::Cubic& cubic) {
            return Value::object({{"control1", point(cubic.control1)},
                                  {"control2", point(cubic.control2)},
                                  {"to", point(cubic.to)},
                                  {"type", Value::string("cubic")}});
          },
      },
      segment.kind);
}

Value path_json(const protocol::PathView& path, const NodeWriter& node_json) {
  Value bounds = Value::null();
  // Missing bounds give null for the whole member. Bounds with one infinite side stay an object in
  // which only that side is null.
  if (path.local_bounds) {
    // The names bind by position, so they must follow the order in which LocalBounds declares its
    // fields: bounds of 0, 0, infinity, 8 print maxX as null and maxY as 8.0.
    const auto& [min_x, min_y, max_x, max_y] = *path.local_bounds;
    bounds = Value::object({{"maxX", coordinate(max_x)},
                            {"maxY", coordinate(max_y)},
                            {"minX", coordinate(min_x)},
                            {"minY", coordinate(min_y)}});
  }
  Value::Array subpaths;
  for (const domain::Subpath& subpath : path.subpaths) {
    Value::Array segments;
    for (const domain::Segment& segment : subpath.segments) segments.push_back(segment_json(segment));
    subpaths.push_back(Value::object({{"closed", Value::boolean(subpath.closed)},
                                      {"segments", Value::array(std::move(segments))},
                                      {"start", point(subpath.start)}}));
  }
  return Value::object({{"localBounds", std::move(bounds)},
                        {"node", node_json(path.node)},
                        {"subpaths", Value::array(std::move(subpaths))}});
}

std::optional<Value> state_json(const Reply::State& state, const NodeWriter& node_json) {
  // Paths get a pass of their own over all events before any catalogue is looked at. In a single
  // loop, a catalogue standing ahead of the path would be returned first.
  for (const protocol::Event& event : state.events) {
    if (const auto* path = std::get_if<protocol::Event::Path>(&event.value)) return path_json(*path->path, node_json);
  }
  for (const protocol::Event& event : state.events) {
    const auto* themes = std::get_if<protocol::Event::ThemeLibrary>(&event.value);
    if (themes == nullptr) continue;
    Value out = Value::object({{"activeTheme", themes->active ? Value::string(*themes->active) : Value::null()},
                               {"names", strings(themes->names)},
                               {"view", decimal(themes->view)}});
    // Starts again from the first event, because the export may stand before or after the
    // catalogue. The first package found is kept; with none, the "package" member is left out, not
    // set to null.
    for (const protocol::Event& other : state.events) {
      if (const auto* package = std::get_if<protocol::Event::ThemeExport>(&other.value)) {
        out.set("package", Value::string(package->package));
        break;
      }
    }
    return out;
  }
  return std::nullopt;
}

std::string_view resource_name(protocol::LimitResource resource) {
  using R = protocol::LimitResource;
  // There is no default label, so a compiler can warn when an enumerator lacks a name. The value
  // must be one of the enumerators, since control may not reach the end.
  switch (resource) {
    case R::DecodeTime:
      return "decode-time";
    case R::DecoderMemory:
      return "decoder-memory";
    case R::EncodedBytes:
      return "encoded-bytes";
    case R::Width:
      return "width";
    case R::Height:
      return "height";
    case R::Pixels:
      return "pixels";
    case R::DecodedBytes:
      return "decoded-bytes";
  }
  std::unreachable();
}

// Wraps an error in two levels: the outer "kind" is always "error" and the inner one tells which.
// error_of("missing") gives {"error":{"kind":"missing"},"kind":"error"}.
Value error_of(std::string_view kind, Value::Object members = {}) {
  members.push_back({"kind", Value::string(std::string(kind))});
  return Value::object({{"error", Value::object(std::move(members))}, {"kind", Value::string("error")}});
}

// Unloaded, loading and ready have a "kind" of their own at the top level; the other alternatives
// are failures and go through error_of with the details they carry.
Value status_json(const AssetReadiness& readiness) {
  using A = AssetReadiness;
  return std::visit(
      Overloaded{
          [](const A::Unloaded&) { return Value::object({{"kind", Value::string("unloaded")}}); },
          [](const A::Loading&) { return Value::object({{"kind", Value::string("loading")}}); },
          [](const A::Ready& ready) {
            // The pixel format is a constant, not read from the reply. At four bytes a pixel, an
            // image 4 wide and 2 high has 32 decoded bytes.
            return Value::object(
                {{"kind", Value::string("ready")},
                 {"metadata", Value::object({{"decodedBytes", decimal(ready.decoded_bytes)},
                                             {"height", Value::unsigned_integer(ready.height)},
                                             {"pixelFormat", Value::string("rgba8-srgb-straight")},
                                             {"width", Value::unsigned_integer(ready.width)}})}});
          },
          [](const A::Missing&) { return error_of("missing"); },
          [](const A::Unreadable& e) { return error_of("unreadable", {{"reason", Value::string(e.message)}}); },
          [](const A::Corrupt& e) { return error_of("corrupt", {{"actual", Value::string(e.actual.to_string())}}); },
          [](const A::Unsupported& e) { return error_of("unsupported", {{"reason", Value::string(e.message)}}); },
          [](const A::Invalid& e) { return error_of("invalid", {{"reason", Value::string(e.message)}}); },
          [](const A::Limit& e) {
            // The actual amount is optional in the reply, and null tells the client that none was
            // given, which differs from "0".
            return error_of("limit", {{"actual", e.actual ? decimal(*e.actual) : Value::null()},
                                      {"limit", decimal(e.limit)},
                                      {"resource", Value::string(std::string(resource_name(e.resource)))}});
          },
          [](const A::CacheBudget& e) {
            return error_of("cacheBudget", {{"bytes", decimal(e.needed)}, {"limit", decimal(e.limit)}});
          },
          [](const A::AdapterEdge& e) {
            return error_of("adapterEdge", {{"height", Value::unsigned_integer(e.height)},
                                            {"limit", Value::unsigned_integer(e.edge)},
                                            {"width", Value::unsigned_integer(e.width)}});
          },
      },
      readiness.value);
}

}  // namespace

std::optional<json::Value> shaped_reply(const protocol::Reply& reply, const NodeWriter& node_json) {
  if (const auto* icons = std::get_if<Reply::Icons>(&reply.value)) {
    return Value::object({{"names", strings(icons->names)}, {"total", Value::unsigned_integer(icons->total)}});
  }
  // A state reply ends here whatever state_json finds, so its nullopt goes straight to the caller.
  if (const auto* state = std::get_if<Reply::State>(&reply.value)) return state_json(*state, node_json);
  if (const auto* instances = std::get_if<Reply::SceneInstances>(&reply.value)) {
    // A scene without instances gives an empty "instances" array, not nullopt, so the reply still
    // counts as covered.
    Value::Array rows;
    for (const protocol::SceneInstanceRow& row : instances->rows) {
      rows.push_back(Value::object({{"name", Value::string(row.name)},
                                    {"node", Value::string(row.node.to_string())},
                                    {"overrides", Value::unsigned_integer(row.overrides)},
                                    {"scene", Value::string(row.scene.to_string())}}));
    }
    return Value::object({{"instances", Value::array(std::move(rows))}});
  }
  if (const auto* html = std::get_if<Reply::HtmlExported>(&reply.value)) {
    // Some members are named differently from the fields they come from: "diagnostics" holds the
    // warnings and "path" the folder.
    return Value::object({{"bytes", decimal(html->bytes)},
                          {"contentHash", Value::string(html->content_hash.to_string())},
                          {"diagnostics", strings(html->warnings)},
                          {"kind", Value::string("htmlExported")},
                          {"path", Value::string(html->folder)},
                          {"root", decimal(html->root.value())}});
  }
  if (const auto* status = std::get_if<Reply::AssetStatus>(&reply.value)) {
    return Value::object({{"asset", Value::string(status->asset.to_string())}, {"status", status_json(status->readiness)}});
  }
  return std::nullopt;
}

}  // namespace florn::mcp::assets
