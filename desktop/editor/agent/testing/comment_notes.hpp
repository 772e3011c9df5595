#pragma once
// Comment notes put straight into a scene for the comments' tests.

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "domain/scene/note.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace florn::renderer::window::testing {

// A comment numbered `number` in `scene`: on `node` at `point` in its
// space, or free at the scene point; its id.
inline domain::NodeId comment_at(domain::Scene& scene, std::uint32_t number, base::Vec2 point,
                                 std::optional<domain::NodeId> node = std::nullopt, bool resolved = false) {
  domain::Note note;
  note.kind = domain::NoteKind::Comment;
  note.number = number;
  note.target = domain::CommentTarget{node, point};
  note.state = resolved ? domain::CommentState::Resolved : domain::CommentState::Open;
  domain::Node made =
      scene_draw::new_node_owned_name(fmt::format("Comment #{}", number), domain::NodeData{std::move(note)});
  const domain::NodeId id = made.id;
  EXPECT_TRUE(scene.insert(scene.root(), std::move(made), std::numeric_limits<std::uint64_t>::max()));
  return id;
}

}  // namespace florn::renderer::window::testing
