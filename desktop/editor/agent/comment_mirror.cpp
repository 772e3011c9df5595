/*
 * Turns client-written comment replies into panel items by walking all scenes, their nodes and
 * each comment's thread, reading the document without changing it. A message passes on its turn
 * prefix alone; its prompt and target name are then looked up from the same note, and the list is
 * built afresh on every call.
 */
#include "editor/agent/comment_mirror.hpp"

#include <string>
#include <string_view>

#include "domain/scene/note.hpp"
#include "domain/scene/scene.hpp"

namespace florn::renderer::window {

namespace {

constexpr std::string_view kClientTurn = "mcp-comment-";

bool client_turn(const std::optional<std::string>& turn) { return turn && turn->starts_with(kClientTurn); }

// The nearest earlier message by the person, else the note's number.
std::string prompt_before(const domain::Note& note, std::size_t message) {
  // The index read is i - 1, so a message is never its own prompt and the unsigned counter stops
  // at 0: for message 2 it reads 1, then 0.
  for (std::size_t i = message; i > 0; --i) {
    if (note.thread[i - 1].author == "person") return note.thread[i - 1].text;
  }
  return "Comment #" + std::to_string(note.number);
}

std::vector<std::string> target_context(const domain::Scene& scene, const domain::Note& note) {
  if (!note.target || !note.target->node) return {};
  const domain::Node* target = scene.node(*note.target->node);
  if (target == nullptr) return {};
  return {target->name};
}

}  // namespace

std::vector<MirroredComment> mirrored_comments(const domain::Document& document) {
  std::vector<MirroredComment> items;
  for (const domain::Scene& scene : document.scenes()) {
    for (const auto& entry : scene.nodes()) {
      const domain::Node& node = *entry.node;
      const auto* note = node.data.get_if<domain::Note>();
      if (note == nullptr || note->kind != domain::NoteKind::Comment) continue;
      for (std::size_t i = 0; i < note->thread.size(); ++i) {
        const domain::CommentMessage& message = note->thread[i];
        if (!client_turn(message.turn)) continue;
        // The prefix test has already ruled out an unset turn, so it can be dereferenced here.
        MirroredComment item{*message.turn, prompt_before(*note, i), target_context(scene, *note), message.activity};
        item.lines.push_back(message.text);
        items.push_back(std::move(item));
      }
    }
  }
  return items;
}

}  // namespace florn::renderer::window
