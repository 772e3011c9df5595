// Posted control requests and a control client leaving, on
// `RequestDispatcher` without a window (the window hands it each posted ControlEvent and
// ControllerLeft): a withdrawn request is dropped unrun, a posted one
// claimed, run and answered; a leaving client's gesture and recorded drag
// are rewound, a person's gesture stays.

#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "base/channel/channel.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/scene.hpp"
#include "editor/requests/testing/request_dispatcher_fixture.hpp"
#include "editor/testing/scene_documents.hpp"
#include "editor/testing/session_testing.hpp"
#include "renderer/testing/log_capture.hpp"

namespace FLORN_UNIT {
namespace {

namespace window = florn::renderer::window;
namespace domain = florn::domain;
namespace protocol = florn::protocol;
using florn::base::RecvError;

TEST(PostedControl, AWithdrawnRequestIsDroppedUnrun) {
  window::RequestDispatcherFixture f(window::one_scene_document());
  auto [sender, receiver] = florn::base::channel<protocol::ControlOutcome>();
  auto claim = protocol::ControlClaim::posted();
  ASSERT_TRUE(claim->move(protocol::ClaimState::Posted, protocol::ClaimState::Withdrawn));
  f.road.handle_control_event(window::ControlEvent{
      protocol::RequestEnvelope{protocol::Request{protocol::Command{protocol::Command::BeginGesture{}}}, std::nullopt},
      sender, claim});
  EXPECT_FALSE(f.session().gesture().has_value()) << "the request did not run";
  EXPECT_EQ(claim->state(), protocol::ClaimState::Withdrawn);
  EXPECT_EQ(receiver.try_recv().error(), RecvError::Empty);
}

TEST(PostedControl, APostedRequestIsClaimedRunAndAnswered) {
  window::RequestDispatcherFixture f(window::one_scene_document());
  auto [sender, receiver] = florn::base::channel<protocol::ControlOutcome>();
  auto claim = protocol::ControlClaim::posted();
  // A gesture changes the document: it comes under the current version.
  f.road.handle_control_event(window::ControlEvent{
      protocol::RequestEnvelope{protocol::Request{protocol::Command{protocol::Command::BeginGesture{}}},
                                f.session().project_version()},
      sender, claim});
  EXPECT_TRUE(f.session().gesture().has_value());
  EXPECT_EQ(claim->state(), protocol::ClaimState::Done);
  auto answer = receiver.try_recv();
  ASSERT_TRUE(answer.has_value());
}

// The rewind puts the transforms back on the session and hands the change
// to `DocumentEdits`' fan-out (which journals it: `DocumentChanges`'
// own tests); the window hands the posted ControllerLeft to
// `handle_controller_left`.
TEST(PostedControllerLeft, RecordedTransformsAreRestoredInOrderAndAFailureIsLoggedAndSkipped) {
  florn::renderer::testing::LogCapture log;
  window::RequestDispatcherFixture f(window::one_scene_document());
  domain::Document& document = window::staged_document(f.session());
  const auto scene_id = document.scenes()[0].id();
  const auto root = document.scenes()[0].root();
  domain::Transform3 moved;
  moved.translation = {40.0f, 25.0f, 0.0f};
  ASSERT_TRUE(domain::set_transform(*document.scene_mut(scene_id), root, moved).has_value());

  domain::Transform3 original;
  original.translation = {3.0f, 4.0f, 0.0f};
  f.road.record_controller_drag(
      window::ControllerDrag{scene_id, {{domain::NodeId::fresh(), original}, {root, original}}, false});
  const auto before = f.session().revision();
  f.road.handle_controller_left();

  const domain::Node* node = f.session().document().scene(scene_id)->node(root);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->transform.translation.x, 3.0f);
  EXPECT_EQ(node->transform.translation.y, 4.0f);
  EXPECT_FALSE(f.road.controller_drag().has_value());
  EXPECT_EQ(log.count("could not rewind an abandoned controller drag"), 1) << "the missing node";
  EXPECT_EQ(log.count("abandoned a disconnected controller's drag nodes=2"), 1);
  EXPECT_GT(f.session().revision(), before) << "the rewind is a change like any other";
  EXPECT_TRUE(f.session().dirty());
  EXPECT_EQ(f.document.changes.size(), 1U) << "handed to the document road's fan-out";
}

// Without a recorded drag, a client's leaving abandons the gesture the
// client began and nothing else: a gesture a person holds open (a typing
// run, a drag) is the person's work and stays, with what it changed.
TEST(PostedControllerLeft, WithoutARecordedDragOnlyTheClientsOwnGestureIsAbandoned) {
  for (const bool clients : {true, false}) {
    SCOPED_TRACE(clients ? "the client's gesture" : "a person's gesture");
    florn::renderer::testing::LogCapture log;
    window::RequestDispatcherFixture f(window::one_scene_document());
    const auto scene = *f.session().open_scene();
    if (clients) {
      const protocol::Reply begun = f.road.run_command(protocol::Command{protocol::Command::BeginGesture{}});
      ASSERT_TRUE(std::holds_alternative<protocol::Reply::Ok>(begun.value));
    } else {
      ASSERT_TRUE(f.document.begin_gesture().has_value());
    }
    ASSERT_TRUE(f.session().apply_command(domain::command::RenameScene{scene, "dragging"}, f.document.locks).has_value());
    f.road.handle_controller_left();
    EXPECT_EQ(f.session().gesture().has_value(), !clients);
    EXPECT_EQ(f.session().document().scenes()[0].name(), clients ? "Scene 1" : "dragging");
    EXPECT_EQ(f.document.abandoned, clients ? 1 : 0) << "the document road abandons the client's gesture";
    EXPECT_EQ(log.count("control client left"), 1);
    EXPECT_EQ(log.count("abandoned a disconnected controller's drag"), 0);
  }
}

}  // namespace
}  // namespace FLORN_UNIT
