/*
 * Runs one request through a `RequestDispatcher` on the test's own thread and turns the result
 * into something a test can compare. `post` packs the request with a fresh channel and claim,
 * `run` hands the event over and reads the reply straight away, and `answer` shortens that to the
 * refusal's text. Nothing waits, so a request still unanswered when the dispatcher returns gives
 * none. `flow_document` supplies the starting document together with the ids needed to aim
 * requests at its nodes.
 */
#pragma once
// What the claimed-run and control-read tests share: a request posted to the
// request dispatcher as the listener posts it and its answer, and the "Flow"
// document they start from (two frames and a comment). No window: the
// window's tests reach the same through their own helper in editor/testing.

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "base/uuid/uuid_generator.hpp"
#include "domain/scene/note.hpp"
#include "editor/agent/comment_rows.hpp"
#include "editor/requests/intake.hpp"
#include "editor/requests/request_dispatcher.hpp"
#include "editor/control/read_queries.hpp"
#include "editor/path_edit/path_edit_session.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace florn::renderer::window::claimed_run_testing {

using protocol::ClaimState;
using protocol::Command;
using protocol::ControlOutcome;
using protocol::ReadRequest;
using protocol::Reply;
using protocol::Request;

inline constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

// The event is moved into the dispatcher, while the receiver and the claim stay behind with the
// test, which can still read both afterwards.
struct Posted {
  ControlEvent event;
  base::Receiver<ControlOutcome> reply;
  SharedClaim claim;
};

inline Posted post(Request request, std::optional<protocol::ProjectVersion> version = std::nullopt) {
  auto [sender, receiver] = base::channel<ControlOutcome>();
  auto claim = protocol::ControlClaim::posted();
  // The claim is copied into the event and kept here too, so both sides see one state. The sender
  // is moved, which leaves the event holding the only one.
  return Posted{ControlEvent{protocol::RequestEnvelope{std::move(request), version}, std::move(sender), claim},
                std::move(receiver), claim};
}

// The whole versioned answer of one request through the intake.
inline std::optional<ControlOutcome::Versioned> run(RequestDispatcher& road, Request request,
                                             std::optional<protocol::ProjectVersion> version = std::nullopt) {
  Posted posted = post(std::move(request), version);
  road.handle_control_event(std::move(posted.event));
  auto outcome = posted.reply.try_recv();
  if (!outcome) return std::nullopt;
  auto* versioned = std::get_if<ControlOutcome::Versioned>(&outcome->value);
  // An outcome of another kind also gives none, so the caller cannot tell it from a request not
  // yet answered.
  if (versioned == nullptr) return std::nullopt;
  // A versioned answer must come with a finished claim. A mismatch fails the test but still
  // returns the answer.
  EXPECT_EQ(posted.claim->state(), ClaimState::Done);
  return std::move(*versioned);
}

// Empty for every reply that is not a refusal, whatever data it carries.
inline std::string refusal(const Reply& reply) {
  const auto* refused = std::get_if<Reply::Refused>(&reply.value);
  return refused ? refused->message : "";
}

inline std::string answer(RequestDispatcher& road, Request request, std::optional<protocol::ProjectVersion> version = std::nullopt) {
  auto versioned = run(road, std::move(request), version);
  // Kept apart from the empty string, which means the request was answered and not refused.
  if (!versioned) return "<none>";
  return refusal(versioned->reply);
}

inline Request property(protocol::Property value) { return Request{Command{Command::SetProperty{std::move(value)}}}; }
// The bool lands in the field `control` reads as `active`, so the default posts an activity that
// is not active.
inline Request agent_activity(std::string text, bool refused = false) {
  return property(protocol::Property{protocol::Property::AgentActivity{refused, std::move(text)}});
}
inline Request opacity(float value) { return property(protocol::Property{protocol::Property::Opacity{value}}); }

inline const Request kSelection{ReadRequest{ReadRequest::Selection{}}};
inline const Request kScenes{ReadRequest{ReadRequest::Scenes{}}};

// One 2D scene "Flow" with the frames "Home" and "Details", and a comment
// note "#1" by "person" at the origin.
struct Flow {
  domain::Document document = domain::Document::untitled();
  domain::SceneId scene;
  domain::NodeId home, details, comment;
};

inline Flow flow_document() {
  Flow flow;
  domain::Scene scene = domain::Scene::new_with_root("Flow", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  // Both frames are 390 wide and start 500 apart, which leaves 110 between them, so they never
  // overlap.
  for (const auto& [name, x] : {std::pair{"Home", 0.0F}, std::pair{"Details", 500.0F}}) {
    domain::Node node = scene_draw::new_node_owned_name(name, domain::NodeData{domain::Frame::with_size(390, 844)});
    node.transform.translation = {x, 0, 0};
    (std::string_view(name) == "Home" ? flow.home : flow.details) = node.id;
    // The id has to be taken before this line, since the node is moved into the scene here.
    EXPECT_TRUE(scene.insert(scene.root(), std::move(node), kEnd).has_value());
  }
  domain::Note note;
  note.kind = domain::NoteKind::Comment;
  note.number = 1;
  note.thread.push_back(domain::CommentMessage{"person", "09:00 UTC", "Bigger?", {}, std::nullopt});
  domain::Node comment = scene_draw::new_node_owned_name("Comment", domain::NodeData{std::move(note)});
  flow.comment = comment.id;
  EXPECT_TRUE(scene.insert(scene.root(), std::move(comment), kEnd).has_value());
  flow.scene = flow.document.add_scene(std::move(scene));
  return flow;
}

}  // namespace florn::renderer::window::claimed_run_testing
