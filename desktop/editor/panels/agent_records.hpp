#pragma once
// The agent panel's records: one conversation turn as the window shows it
// (`AgentTurnRecord` with its `TurnStatus`), the merged undo step of one
// agent turn (`AgentUndoGroup`), one queued run of a prompt
// (`QueuedPrompt`), the composer's label table (`ComposerLabels`) and the
// bindings of turns to comment threads.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/scene/command/command.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/control/agent_turns.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::domain {
struct Note;
}  // namespace florn::domain

namespace florn::renderer::window {

struct TurnStatus {
  enum class Kind : std::uint8_t { Running, Done, Stopped, Failed };
  Kind kind = Kind::Running;
  std::string message;  // `Failed` only

  static TurnStatus running() { return {Kind::Running, {}}; }
  static TurnStatus done() { return {Kind::Done, {}}; }
  static TurnStatus stopped() { return {Kind::Stopped, {}}; }
  static TurnStatus failed(std::string message) { return {Kind::Failed, std::move(message)}; }
  bool operator==(const TurnStatus&) const = default;
};

// Approval states as the back end words them; a new approval waits.
inline constexpr std::string_view kApprovalWaiting = "pending";
inline constexpr std::string_view kApprovalAllowed = "allow";
inline constexpr std::string_view kApprovalDenied = "deny";
inline constexpr std::string_view kApprovalAlways = "always";
inline constexpr std::string_view kApprovalTimedOut = "timed_out";

struct AgentTurnRecord {
  std::vector<protocol::AgentApproval> approvals;
  std::string id;
  std::string title;
  std::vector<std::string> context;  // names of the nodes the prompt named
  std::vector<std::string> lines;
  TurnStatus status;
  bool operator==(const AgentTurnRecord&) const = default;
};

// Lines of at least 10 bytes beginning "Agent did:" (the tool call lines).
[[nodiscard]] bool is_activity_line(std::string_view line);

// The one merged undo step of the agent turn that edited last.
struct AgentUndoGroup {
  std::string group;
  std::vector<domain::command::Command> commands;
  base::Uuid session;
  domain::DocumentId document;
  std::uint64_t revision = 0;
};

// What a prompt is about: the open scene and the selected nodes with their
// names, in selection order (the record the control line carries).
using AgentContext = protocol::PromptSelection;

// One run of a prompt waiting in the window's prompt queue.
struct QueuedPrompt {
  std::string prompt;  // as typed, not trimmed
  std::optional<AgentContext> context;
  std::optional<std::string> skill;
  std::uint64_t turn = 0;
  protocol::ProjectVersion project;
  std::optional<protocol::AgentRun> run;
  bool started = false;
  bool thread_reply = false;
  std::optional<std::pair<domain::SceneId, domain::NodeId>> thread_target;
};

// "native-" followed by the turn number.
[[nodiscard]] std::string native_turn_id(std::uint64_t turn);
// The number after "native-" (decimal digits after an optional "+"); none
// for ids of another form or past 64 bits.
[[nodiscard]] std::optional<std::uint64_t> native_turn_number(std::string_view id);

// "Comment #<number> thread so far:" and a new line, then every message but
// the last: author, ": ", text, a new line and its activity lines, the
// messages a blank line apart.
[[nodiscard]] std::string comment_thread_so_far(const domain::Note& note);

// A prompt is at most this many bytes as typed.
inline constexpr std::size_t kPromptLimit = 4096;
// Whether nothing but Unicode white space is in `text`.
[[nodiscard]] bool is_blank_prompt(std::string_view text);

// One agent's five status labels: the name, then " · Running", " · Done",
// " · Failed" and " · Offline" after it.
struct ComposerLabels {
  enum Index : std::uint8_t { Name = 0, Running = 1, Done = 2, Failed = 3, Offline = 4 };
  std::array<std::string, 5> texts;

  static ComposerLabels named(std::string_view name);
  static ComposerLabels codex() { return named("Codex"); }
  static ComposerLabels opus() { return named("Opus 5.5"); }
  static ComposerLabels sonnet() { return named("Sonnet 5.5"); }
  static ComposerLabels agent() { return named("Agent"); }
  [[nodiscard]] const std::string& operator[](Index index) const { return texts[index]; }
  bool operator==(const ComposerLabels&) const = default;
};

// Where the mirror writes a turn: the agent's display name and the time of
// the person's reply, and the comment note.
struct AgentThreadBinding {
  std::string author;
  domain::SceneId scene;
  domain::NodeId note;
  std::string time;
};

// A reply sent to the outside agent whose turn id is not known yet: the
// prompt and the ids the turn list held when it was sent.
struct PendingThreadBinding {
  std::string prompt;
  std::set<std::string> known;
};

// A comment note's whole thread as the agent's side writes it.
struct CommentThreadWrite {
  domain::SceneId scene;
  domain::NodeId note;
  std::vector<domain::CommentMessage> thread;
};
// Writes one thread into the document outside the undo history; false
// when the note could not take it.
using CommentThreadWriter = std::function<bool(CommentThreadWrite)>;

}  // namespace florn::renderer::window
