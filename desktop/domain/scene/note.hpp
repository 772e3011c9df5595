#pragma once
// `Note`: the payload of a note node, a numbered card on the canvas holding
// a text and, for comments, a thread of messages; it may point at a place
// (`CommentTarget`). `Note::body` gives the text payload the card draws.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/text_payload.hpp"

namespace florn::domain {

// Document words "comment", "prompt", "context". Only a comment carries a
// thread.
enum class NoteKind : std::uint8_t { Comment, Prompt, Context };

// Where a note points: a point and, optionally, the node it belongs to.
struct CommentTarget {
  std::optional<NodeId> node;
  base::Vec2 point;
  friend bool operator==(const CommentTarget&, const CommentTarget&) = default;
};

struct Note {
  NoteKind kind = NoteKind::Comment;
  std::string text;
  std::vector<CommentMessage> thread;
  std::optional<CommentTarget> target;
  CommentState state = CommentState::Open;
  std::uint32_t number = 0;

  // The card's text: one span of the note's text in "Inter" 13, regular,
  // upright, no letter spacing, dark grey (0.1, 0.1, 0.1, 1), no style
  // reference; line height auto, no paragraph spacing, left and top, auto
  // height, 268 wide.
  [[nodiscard]] Text body() const;

  friend bool operator==(const Note&, const Note&) = default;
};

}  // namespace florn::domain
