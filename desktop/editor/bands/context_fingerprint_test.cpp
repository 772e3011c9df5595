// `PanelController`'s context fingerprint, on the desk alone
// (bands/testing/panel_controller_fixture.hpp): what a change of the session's
// revision, open scene and selection order does to it.

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/scene.hpp"
#include "editor/bands/testing/panel_controller_fixture.hpp"
#include "editor/testing/session_testing.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using renderer::window::PanelControllerFixture;

// Two 2D scenes, the first holding frames "A" and "B".
struct TwoPages {
  // The document is built in a local and moved into `staged` at the end; the ids are noted on the
  // way, since each frame and scene is moved from once it is added.
  TwoPages() {
    domain::Document document = domain::Document::untitled();
    for (int p = 0; p < 2; ++p) {
      domain::Scene scene = domain::Scene::new_with_root("Page " + std::to_string(p + 1),
                                                         domain::SceneCamera{domain::SceneCamera::Orthographic{}});
      if (p == 0) {
        for (const char* name : {"A", "B"}) {
          domain::Node frame =
              renderer::scene_draw::new_node_owned_name(name, domain::NodeData{domain::Frame::with_size(100, 50)});
          // Read before the insert below, which moves the frame into the scene.
          nodes.push_back(frame.id);
          // A constructor cannot use gtest's ASSERT macros, which return from the function, so a
          // refused insert is reported and building goes on.
          EXPECT_TRUE(scene.insert(scene.root(), std::move(frame), std::numeric_limits<std::uint64_t>::max()));
        }
      }
      scenes.push_back(scene.id());
      document.add_scene(std::move(scene));
    }
    staged = std::move(document);
  }

  // Moved out by the test; the ids below are copies and stay usable afterwards.
  domain::Document staged = domain::Document::untitled();
  std::vector<domain::SceneId> scenes;
  std::vector<domain::NodeId> nodes;
};

TEST(ContextFingerprint, FollowsRevisionOpenSceneAndSelectionOrder) {
  TwoPages page;
  PanelControllerFixture f(std::move(page.staged));
  renderer::window::DocumentSession& session = f.session();
  session.put_selection({page.nodes[0], page.nodes[1]});
  const std::uint64_t first = f.desk.context_fingerprint();
  // Two reads with no change between them must agree, or the inequalities below would prove
  // nothing.
  EXPECT_EQ(f.desk.context_fingerprint(), first);
  session.put_selection({page.nodes[1], page.nodes[0]});
  const std::uint64_t swapped = f.desk.context_fingerprint();
  EXPECT_NE(swapped, first) << "the selection's order counts";
  // The rename touches neither the selection nor the open scene, so a difference from `swapped`
  // comes from the edit itself.
  ASSERT_TRUE(session.apply_command(domain::command::SetName{page.scenes.front(), page.nodes[0], "X"}, {}));
  EXPECT_NE(f.desk.context_fingerprint(), swapped) << "every change bumps the revision";
  // A fresh baseline: measured against `swapped`, the last check would pass on the rename alone,
  // even if opening "Page 2" changed nothing.
  const std::uint64_t edited = f.desk.context_fingerprint();
  renderer::window::open_listed_scene(session, page.scenes[1]);
  EXPECT_NE(f.desk.context_fingerprint(), edited);
}

}  // namespace
}  // namespace FLORN_UNIT
