/*
 * Builds the argument specs of the three tools and maps a state to its request word. Each spec
 * ties argument names to struct members, is constructed on first call and is then returned by
 * reference. Member order matters, because a record can also arrive as an array matched by
 * position.
 */
#include "mcp/comments/comment_records.hpp"

#include <utility>

namespace florn::mcp::comments {

const params::RecordSpec<ListComments>& ListComments::spec() {
  // The array ["resolved"] fills state, the first member, and leaves scene absent. The default is
  // declared here but not stored: an omitted state stays empty.
  static const params::RecordSpec<ListComments> spec{"ListComments", "florn::mcp::comments::ListComments", {
      params::optional("state", &ListComments::state, session_params::comment_state_names())
          .default_value(json::Value::string("open"))
          .description("Which comments to list: open, resolved or all."),
      params::optional("scene", &ListComments::scene).description("Only comments of this scene."),
  }, params::kArgumentRecord};
  return spec;
}

const params::RecordSpec<ResolveComment>& ResolveComment::spec() {
  static const params::RecordSpec<ResolveComment> spec{"ResolveComment", "florn::mcp::comments::ResolveComment", {
      params::required("comment", &ResolveComment::comment).description("A comment handle from list_comments."),
      params::optional("resolved", &ResolveComment::resolved)
          .default_value(json::Value::boolean(true))
          .description("True resolves the comment; false reopens it."),
  }, params::kArgumentRecord};
  return spec;
}

const params::RecordSpec<ReplyComment>& ReplyComment::spec() {
  // The array ["c", "t", ["a"]] is read as comment, text, activity, so reordering these entries
  // changes what such a call means.
  static const params::RecordSpec<ReplyComment> spec{"ReplyComment", "florn::mcp::comments::ReplyComment", {
      params::required("comment", &ReplyComment::comment).description("A comment handle from list_comments."),
      params::required("text", &ReplyComment::text).description("The reply; it must not be blank."),
      params::optional("activity", &ReplyComment::activity)
          .description("Activity lines shown with the reply, in order."),
  }, params::kArgumentRecord};
  return spec;
}

std::string_view state_word(session_params::State state) {
  switch (state) {
    case session_params::State::Open:
      return "open";
    case session_params::State::Resolved:
      return "resolved";
    case session_params::State::All:
      return "all";
  }
  // Without a default label a compiler can warn about an enumerator that has no word yet; getting
  // here at run time is undefined behaviour.
  std::unreachable();
}

}  // namespace florn::mcp::comments
