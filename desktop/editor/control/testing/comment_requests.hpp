#pragma once
// The comments over the control protocol without a window: the agent
// pump's fixture (a real request dispatcher, comment threads and agent
// state over one session) on a page holding the frames "A" and "B" and a
// comment note "#1" by "person", whose dispatcher asks the real comment
// threads for a client's reply and resolve, as the window's wiring does.

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/uuid/uuid.hpp"
#include "domain/scene/note.hpp"
#include "editor/agent/testing/agent_pump_fixture.hpp"
#include "editor/testing/session_testing.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace florn::renderer::window {

struct CommentRequestsRig : AgentPumpFixture {
  CommentRequestsRig() : AgentPumpFixture(2) {
    domain::Note note;
    note.kind = domain::NoteKind::Comment;
    note.number = 1;
    note.thread.push_back(domain::CommentMessage{"person", "09:00 UTC", "Bigger?", {}, std::nullopt});
    domain::Node pin = scene_draw::new_node_owned_name("Comment", domain::NodeData{std::move(note)});
    comment = pin.id;
    EXPECT_TRUE(staged_page().insert(staged_page().root(), std::move(pin), std::numeric_limits<std::uint64_t>::max()));
    control.agent.on_reply = [this](const base::Uuid& id, const std::string& text,
                                    const std::vector<std::string>& activity) {
      return threads.append_comment_reply(id, text, activity);
    };
    control.agent.on_resolve = [this](const base::Uuid& id, bool resolved) {
      return threads.set_comment_resolved(id, resolved);
    };
  }

  // The comment's thread as the document holds it.
  [[nodiscard]] const std::vector<domain::CommentMessage>& thread() {
    return node(comment).data.get_if<domain::Note>()->thread;
  }

  domain::NodeId comment;
};

}  // namespace florn::renderer::window
