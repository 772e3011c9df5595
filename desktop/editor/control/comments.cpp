// Comments over the control protocol: the listing with each thread's
// activity word, a client's reply (one undo step under the client's name)
// and resolving or reopening a thread.

#include "editor/agent/comment_rows.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/text/format.hpp"
#include "base/text/unicode.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/note.hpp"
#include "editor/agent/comment_threads.hpp"
#include "editor/control/control_connection.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/document_edits.hpp"

namespace florn::renderer::window {

using protocol::Reply;

// --------------------------------------------------------------- free parts

namespace {

// The newest message whose turn the panel lists decides while that turn
// runs or failed; a finished or stopped turn ends the search undecided.
std::optional<std::string_view> word_of_turns(const std::vector<domain::CommentMessage>& messages,
                                              const AgentTurnLookup& turn_state) {
  // Walks from the newest message back to the oldest. A message without a turn, or with a turn the
  // lookup does not know, is skipped, so an older turn can still decide. A done or stopped turn
  // does decide: for a thread whose older turn runs and whose newer turn is done, the result is
  // empty, not "running".
  for (auto message = messages.rbegin(); message != messages.rend(); ++message) {
    if (!message->turn) continue;
    const auto state = turn_state(*message->turn);
    if (!state) continue;
    switch (*state) {
      case AgentTurnState::Running:
        return "running";
      case AgentTurnState::Failed:
        return "failed";
      case AgentTurnState::Done:
      case AgentTurnState::Stopped:
        return std::nullopt;
    }
    // The switch returns for each state it names, so a new `AgentTurnState` value needs its own
    // case; reaching this line is undefined behaviour.
    std::unreachable();
  }
  return std::nullopt;
}

}  // namespace

// When no turn decides, authorship does: one message by anybody but "person" gives "done". An
// empty list has no such message and gives "waiting".
std::string_view comment_activity(const std::vector<domain::CommentMessage>& messages,
                                   const AgentTurnLookup& turn_state) {
  if (auto word = word_of_turns(messages, turn_state)) return *word;
  const bool answered = std::ranges::any_of(messages, [](const auto& m) { return m.author != "person"; });
  return answered ? "done" : "waiting";
}

std::string thread_card_status(const std::vector<domain::CommentMessage>& messages,
                               const AgentTurnLookup& turn_state) {
  if (messages.empty()) return "Waiting for you";
  // `word_of_turns` yields "running" or "failed" and nothing else, so whatever is not "running"
  // shows as "Failed". A further word there needs a branch here.
  if (auto word = word_of_turns(messages, turn_state)) return *word == "running" ? "Running" : "Failed";
  // Counts messages, not authors: a thread by "person", "helper" and "helper" reads as 2 replies.
  const auto replies = std::ranges::count_if(messages, [](const auto& m) { return m.author != "person"; });
  return replies > 0 ? fmt::format("Done \u00b7 {} replies", replies) : "Waiting for you";
}

// The time of day without its date. For 90061 seconds, 90061 % 86400 leaves 3661, which is one
// hour and 61 seconds: "01:01 UTC".
std::string utc_minute_text(std::int64_t unix_seconds) {
  // The remainder of a negative number is negative in C++, so times before the epoch are raised to
  // 0 and read "00:00 UTC".
  const std::int64_t seconds = std::max<std::int64_t>(unix_seconds, 0);
  const std::int64_t of_day = seconds % 86400;
  return fmt::format("{:02}:{:02} UTC", of_day / 3600, (of_day % 3600) / 60);
}

const domain::Note* comment_note(const domain::Node& node) {
  const auto* note = node.data.get_if<domain::Note>();
  return note != nullptr && note->kind == domain::NoteKind::Comment ? note : nullptr;
}

// "person" marks the messages that do not count as replies above, so a client writing under that
// name would leave its thread "waiting".
bool usable_client_name(const std::optional<std::string>& name) {
  if (!name) return false;
  if (base::trim_white_space(*name).empty()) return false;
  return *name != "you" && *name != "person";
}

// ---------------------------------------------------------------- the window

namespace {

// Both pointers are set or both are null. They point into the document, so they are used before a
// command changes it, not kept after.
struct FoundComment {
  const domain::Scene* scene = nullptr;
  const domain::Node* node = nullptr;
};

// Searches scene by scene and stops at the first one that holds the id; the scene is returned too
// because the commands below need its id.
FoundComment find_handle(const domain::Document& document, const domain::NodeId& id) {
  for (const auto& scene : document.scenes()) {
    if (const domain::Node* node = scene.node(id)) return {&scene, node};
  }
  return {};
}

constexpr std::string_view kUnknownComment = "Unknown comment handle; call list_comments for a current comment handle.";
constexpr std::string_view kNotAComment = "That handle is not a comment; call list_comments and use a comment handle.";

}  // namespace

Reply CommentThreads::append_comment_reply(const base::Uuid& comment, const std::string& text,
                                         const std::vector<std::string>& activity) {
  const auto id = domain::NodeId::from_uuid(comment);
  FoundComment found = find_handle(context_.session.document(), id);
  if (found.node == nullptr) return Reply::refused(std::string(kUnknownComment));
  if (comment_note(*found.node) == nullptr) return Reply::refused(std::string(kNotAComment));
  if (base::trim_white_space(text).empty()) return Reply::refused("Reply text is empty; provide non-empty text.");
  if (!usable_client_name(control_.client_name())) {
    return Reply::refused("Identify the calling agent with a non-empty clientInfo.name before replying.");
  }
  found = find_handle(context_.session.document(), id);
  const domain::Note* note = found.node == nullptr ? nullptr : found.node->data.get_if<domain::Note>();
  if (note == nullptr) return Reply::refused("Comment is unavailable; call list_comments for a current comment handle.");

  const auto now = std::chrono::system_clock::now().time_since_epoch();
  domain::CommentMessage message;
  message.author = *control_.client_name();
  message.time = utc_minute_text(std::chrono::duration_cast<std::chrono::seconds>(now).count());
  message.text = text;
  message.activity = activity;
  // The fresh UUID gives each reply a turn of its own, even on the same comment. The id goes into
  // both the message and the command, so it is copied into `message.turn` before it is moved away.
  std::string turn = fmt::format("mcp-comment-{}-{}", id.to_string(), base::new_v7().to_string());
  message.turn = turn;
  // `note` points into the document, so the thread's length is read here, while the command is
  // being built and before it is applied.
  auto applied = document_.apply_command(domain::command::SetTurnMessage{found.scene->id(), id, std::move(turn),
                                                               note->thread.size(), std::move(message)});
  if (!applied) return Reply::refused(applied.error().message());
  return Reply{Reply::Ok{}};
}

// Unlike a reply, this asks for no client name; the handle and the note's kind are the whole check
// before the command is applied.
Reply CommentThreads::set_comment_resolved(const base::Uuid& comment, bool resolved) {
  const auto id = domain::NodeId::from_uuid(comment);
  const FoundComment found = find_handle(context_.session.document(), id);
  if (found.node == nullptr) return Reply::refused(std::string(kUnknownComment));
  if (comment_note(*found.node) == nullptr) return Reply::refused(std::string(kNotAComment));
  auto applied = document_.apply_command(domain::command::SetCommentState{
      found.scene->id(), id, resolved ? domain::CommentState::Resolved : domain::CommentState::Open});
  if (!applied) return Reply::refused(applied.error().message());
  return Reply{Reply::Ok{}};
}

}  // namespace florn::renderer::window
