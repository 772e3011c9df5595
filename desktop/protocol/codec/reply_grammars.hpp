#pragma once
// The grammars of the replies, one reader and one writer each, shared by the
// files of the reply codec. Readers are handed the whole reply text and give
// nothing on any violation; writers append to the text being built.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/codec/reply.hpp"
#include "protocol/wire/fields.hpp"

namespace florn::protocol::reply_grammar {

// A counted list: the header cut at US, the records at RS. The declared
// count must equal the records the text holds.
struct CountedList {
  FieldIter header;
  FieldIter records;
};
// Cuts `text` and checks that the header's first field is `verb`.
std::optional<CountedList> open_list(std::string_view text, std::string_view verb);
// The header's next field as a count equal to the number of records.
std::optional<std::uint64_t> record_count(CountedList& list);

// An approved root's identity.
inline std::optional<RootId> parse_root(std::string_view text) { return RootId::from_str(text); }

std::optional<Reply> read_scene_list(std::string_view text);
std::optional<Reply> read_scene_instances(std::string_view text);
std::optional<Reply> read_styles(std::string_view text);
std::optional<Reply> read_roots(std::string_view text);
std::optional<Reply> read_recovery(std::string_view text);
std::optional<Reply> read_project(std::string_view text);
std::optional<Reply> read_icons(std::string_view text);
void write(std::string& out, const Reply::SceneList& reply);
void write(std::string& out, const Reply::SceneInstances& reply);
void write(std::string& out, const Reply::Styles& reply);
void write(std::string& out, const Reply::ProjectRoots& reply);
void write(std::string& out, const Reply::Recovery& reply);
void write(std::string& out, const Reply::Project& reply);
void write(std::string& out, const Reply::Icons& reply);

std::optional<Reply> read_capabilities(std::string_view text);
std::optional<Reply> read_diagnostics(std::string_view text);
std::optional<Reply> read_shot(std::string_view text);
std::optional<Reply> read_asset_status(std::string_view text);
std::optional<Reply> read_exported(std::string_view text);
std::optional<Reply> read_html_exported(std::string_view text);
void write(std::string& out, const Reply::Capabilities& reply);
void write(std::string& out, const Reply::Diagnostics& reply);
void write(std::string& out, const Reply::Shot& reply);
void write(std::string& out, const Reply::AssetStatus& reply);
void write(std::string& out, const Reply::Exported& reply);
void write(std::string& out, const Reply::HtmlExported& reply);

std::optional<Reply> read_agent_prompt(std::string_view text);
std::optional<Reply> read_comments(std::string_view text);
std::optional<Reply> read_prototype_settings(std::string_view text);
std::optional<Reply> read_prototype(std::string_view text);
void write(std::string& out, const Reply::AgentPrompt& reply);
void write(std::string& out, const Reply::Comments& reply);
void write(std::string& out, const Reply::PrototypeSettings& reply);
void write(std::string& out, const Reply::Prototype& reply);

}  // namespace florn::protocol::reply_grammar
