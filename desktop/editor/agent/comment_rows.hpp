#pragma once
// The parts of the comment requests that need no window: a thread's
// activity word, the reply's time text, a node's comment note and the rule
// for a client name that may sign a reply. The listing is
// `ReadQueries::comment_threads` (read_queries.cpp), the writes
// `CommentThreads::append_comment_reply` and `set_comment_resolved`
// (comments.cpp).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/scene/interaction.hpp"

namespace florn::domain {
struct Node;
struct Note;
}  // namespace florn::domain

namespace florn::renderer::window {

enum class AgentTurnState : std::uint8_t { Running, Done, Stopped, Failed };

// The state of the agent panel's turn with this id; none when not listed.
using AgentTurnLookup = std::function<std::optional<AgentTurnState>(std::string_view turn)>;

// "running" or "failed" from the newest message whose turn is listed (a
// done or stopped turn decides nothing); else "done" when anyone but
// "person" wrote, "waiting" otherwise (no messages included).
[[nodiscard]] std::string_view comment_activity(const std::vector<domain::CommentMessage>& messages,
                                                const AgentTurnLookup& turn_state);

// The same thread as a comment card shows it: "Running" or "Failed" from
// the newest listed turn as above, else "Done · N replies" with N the
// messages anyone but "person" wrote, else "Waiting for you".
[[nodiscard]] std::string thread_card_status(const std::vector<domain::CommentMessage>& messages,
                                             const AgentTurnLookup& turn_state);

// "HH:MM UTC" of the UTC wall clock; a time before the epoch counts as 0.
[[nodiscard]] std::string utc_minute_text(std::int64_t unix_seconds);

// The comment a node holds; none for a node that holds no comment note.
[[nodiscard]] const domain::Note* comment_note(const domain::Node& node);

// Present, not blank, and neither "you" nor "person" exactly.
[[nodiscard]] bool usable_client_name(const std::optional<std::string>& name);

}  // namespace florn::renderer::window
