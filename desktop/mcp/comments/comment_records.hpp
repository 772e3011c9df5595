#pragma once
// The parameter records of the three comment tools: which comments to list,
// a comment to resolve or reopen, and a reply to append. Each record is
// declared once in its spec, which gives both its decoder and its schema.

#include <optional>
#include <string>
#include <vector>

#include "mcp/params/record_spec.hpp"
#include "mcp/params/shared_records.hpp"
#include "mcp/session_params/target_arguments.hpp"

namespace florn::mcp::comments {

// list_comments. An absent state means "open"; an absent scene, every scene.
struct ListComments {
  std::optional<session_params::State> state;
  std::optional<params::Handle> scene;
  static const params::RecordSpec<ListComments>& spec();
  bool operator==(const ListComments&) const = default;
};

// resolve_comment. An absent `resolved` resolves.
struct ResolveComment {
  params::Handle comment;
  std::optional<bool> resolved;
  static const params::RecordSpec<ResolveComment>& spec();
  bool operator==(const ResolveComment&) const = default;
};

// reply_to_comment. The text is sent as given; no activity means none.
struct ReplyComment {
  params::Handle comment;
  std::string text;
  std::optional<std::vector<std::string>> activity;
  static const params::RecordSpec<ReplyComment>& spec();
  bool operator==(const ReplyComment&) const = default;
};

// The word the editor's "comments" request carries for a state.
std::string_view state_word(session_params::State state);

}  // namespace florn::mcp::comments
