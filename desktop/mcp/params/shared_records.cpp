/*
 * Builds the specs from which the parameter records get their decoders and schemas, and describes
 * the handle by hand. Each spec() returns a reference to a function-local static, which is built
 * on first use and shared by later calls.
 */
#include "mcp/params/shared_records.hpp"

namespace florn::mcp::params {

json::Value Handle::json_schema(SchemaGenerator&) {
  json::Value form = string_form();
  // The pattern is written because string_form() has the type "string"; on a form without it the
  // call would change nothing.
  add_keyword_for_type(form, "string", "pattern", json::Value::string(std::string(kHandlePattern)));
  return form;
}

json::Read<Handle> Handle::read_json(json::Source& in) {
  auto text = json::read_text(in);
  if (!text) return std::unexpected(std::move(text).error());
  return Handle{std::move(*text)};
}

const RecordSpec<Empty>& Empty::spec() {
  static const RecordSpec<Empty> spec{"Empty", "florn::mcp::params::Empty", {}};
  return spec;
}

const RecordSpec<Frame>& Frame::spec() {
  // The order of these entries is part of the input format: an array argument fills them by
  // position, so ["s"] sets scene and ["s","n"] sets both.
  static const RecordSpec<Frame> spec{"Frame", "florn::mcp::params::Frame", {
      optional("scene", &Frame::scene),
      optional("node", &Frame::node),
  }};
  return spec;
}

const RecordSpec<Nodes>& Nodes::spec() {
  static const RecordSpec<Nodes> spec{"Nodes", "florn::mcp::params::Nodes", {
      optional("under", &Nodes::under).description("List this node and its descendants instead of the scene."),
  }};
  return spec;
}

const RecordSpec<Select>& Select::spec() {
  // The length limits are published as minItems and maxItems because nodes is a list; the decoder
  // still takes an empty one.
  static const RecordSpec<Select> spec{"Select", "florn::mcp::params::Select", {
      required("nodes", &Select::nodes)
          .description("Handles from get_nodes, in the order they should be selected.")
          .length(1, 1024),
  }};
  return spec;
}

const RecordSpec<Activate>& Activate::spec() {
  // The published maximum is 9007199254740991, yet the decoder takes a larger index such as
  // 9007199254740992.
  static const RecordSpec<Activate> spec{"Activate", "florn::mcp::params::Activate", {
      required("index", &Activate::index)
          .description("Index into list_scenes, counting from zero.")
          .minimum(json::Value::unsigned_integer(0))
          .maximum(json::Value::unsigned_integer(kMaxSafeInteger)),
  }};
  return spec;
}

const RecordSpec<Screenshot>& Screenshot::spec() {
  static const RecordSpec<Screenshot> spec{"Screenshot", "florn::mcp::params::Screenshot", {
      optional("frame", &Screenshot::frame),
      optional("maxWidth", &Screenshot::max_width)
          .description("Viewport capture width limit; with frame, long-edge size (default 512, maximum 1024).")
          .minimum(json::Value::unsigned_integer(16))
          .maximum(json::Value::unsigned_integer(8192)),
  }};
  return spec;
}

}  // namespace florn::mcp::params
