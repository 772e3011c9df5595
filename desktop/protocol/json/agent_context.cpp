/*
 * Converts a resolved agent context to JSON and back. Reading goes through three nested record
 * tables, with the context's table using those for nodes and notes; writing is a hand-written walk
 * over the same members. The two sides share no key list, so a renamed, added or reordered member
 * has to be changed in both.
 */
#include "protocol/json/agent_context.hpp"

#include "base/json/decode.hpp"
#include "base/json/record.hpp"
#include "infrastructure/format/enum_names.hpp"
#include "infrastructure/format/id_json.hpp"
#include "protocol/json/body_writer.hpp"

namespace florn::protocol {

namespace {

using infrastructure::format::names_of;
using infrastructure::format::read_node_id;

// The order of the entries is also the order of the array form: a node reads from
// ["<id>",null,false] as handle, name, vanished. The null must hold the name's place there, since
// ["<id>",false] would offer false as the name and be refused.
const json::Record<ResolvedAgentNode>& node_reader() {
  static const json::Record<ResolvedAgentNode> record{
      "ResolvedAgentNode",
      {json::required("handle", &ResolvedAgentNode::handle, &read_node_id),
       json::optional("name", &ResolvedAgentNode::name), json::required("vanished", &ResolvedAgentNode::vanished)}};
  return record;
}

// The kind is looked up in the same names_of table that name_member writes from, so both
// directions agree on the words.
const json::Record<AgentContextNote>& note_reader() {
  static const json::Record<AgentContextNote> record{
      "AgentContextNote",
      {json::required("frame", &AgentContextNote::frame, &read_node_id),
       json::required("handle", &AgentContextNote::handle, &read_node_id),
       json::required("kind", &AgentContextNote::kind, names_of<domain::NoteKind>()),
       json::required("text", &AgentContextNote::text)}};
  return record;
}

// Built on the first call, which builds the node and note tables too; later calls return the same
// object.
const json::Record<ResolvedAgentContext>& context_reader() {
  static const json::Record<ResolvedAgentContext> record{
      "ResolvedAgentContext",
      {json::required("sceneExists", &ResolvedAgentContext::scene_exists),
       json::required("sceneOpen", &ResolvedAgentContext::scene_open),
       json::required("nodes", &ResolvedAgentContext::nodes, json::list(node_reader())),
       json::required("notes", &ResolvedAgentContext::notes, json::list(note_reader()))}};
  return record;
}

}  // namespace

std::string agent_context_to_json(const ResolvedAgentContext& context) {
  json::Writer out = body_writer();
  out.begin_object();
  bool_member(out, "sceneExists", context.scene_exists);
  bool_member(out, "sceneOpen", context.scene_open);
  out.key("nodes");
  out.begin_array();
  for (const ResolvedAgentNode& node : context.nodes) {
    out.begin_object();
    id_member(out, "handle", node.handle);
    // An absent name leaves out the key itself rather than writing null; the reader takes both as
    // no name.
    if (node.name) string_member(out, "name", *node.name);
    bool_member(out, "vanished", node.vanished);
    out.end_object();
  }
  out.end_array();
  out.key("notes");
  out.begin_array();
  for (const AgentContextNote& note : context.notes) {
    out.begin_object();
    id_member(out, "frame", note.frame);
    id_member(out, "handle", note.handle);
    name_member(out, "kind", note.kind);
    string_member(out, "text", note.text);
    out.end_object();
  }
  out.end_array();
  out.end_object();
  return out.take();
}

base::Result<ResolvedAgentContext, json::Error> agent_context_from_json(std::string_view text) {
  return json::decode_text(text, context_reader());
}

}  // namespace florn::protocol
