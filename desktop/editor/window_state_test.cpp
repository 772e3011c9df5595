// The window's state at construction, and the welcome screen shown twice:
// what the window composes from its areas when it starts (the session over
// its document and design size, the agent's composer, the screens).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/scene/scene.hpp"
#include "editor/editor_areas.hpp"
#include "editor/testing/scene_documents.hpp"
#include "editor/testing/window_testing.hpp"

namespace FLORN_UNIT {
namespace {

namespace window = florn::renderer::window;
namespace domain = florn::domain;

// A default config with an untitled document gives the session no scene to open, so selection,
// revision and dirty flag are checked at their starting values. The composer already names an
// agent while its status still reads offline.
TEST(EditorWindowState, AnUntitledWindowStartsEmptyAndOffline) {
  auto w = window::EditorWindow::create(window::WindowConfig{}, domain::Document::untitled());
  EXPECT_FALSE(w->context().session.open_scene().has_value());
  EXPECT_TRUE(w->context().session.selection().empty());
  EXPECT_EQ(w->context().session.revision(), 0U);
  EXPECT_FALSE(w->context().session.dirty());
  EXPECT_EQ(w->areas().agent_state.composer().status, "Codex · Offline");
  EXPECT_EQ(w->areas().agent_state.composer().agent, "codex");
  EXPECT_EQ(w->context().session.project_id().version(), 7);
  EXPECT_EQ(w->areas().screens.kind(), window::ScreenKind::None);
}

TEST(EditorWindowState, TheFirst2dSceneOpensAndADesignSizeOfZeroBecomesOne) {
  // The 3D scene sits at index 0 and the 2D scene at index 1, so a window that simply opened the
  // first scene would fail the checks below.
  auto mixed = window::document_of_kinds({domain::SceneKind::ThreeD, domain::SceneKind::TwoD});
  // The id is copied out before the document is moved into the window, because `mixed` must not be
  // read after that.
  const auto second = mixed.scenes()[1].id();
  auto w = window::EditorWindow::create(window::WindowConfig{}, std::move(mixed));
  EXPECT_EQ(w->context().session.open_scene(), second);
  EXPECT_EQ(w->context().session.open_scene_index(), 1U);

  window::WindowConfig zero;
  // Each zero side is expected to come out as 1, giving a 1 by 1 viewport. The document holds a
  // lone 3D scene, so this window must also start with no open scene.
  zero.design = {0.0f, 0.0f};
  auto only_3d = window::EditorWindow::create(zero, window::document_of_kinds({domain::SceneKind::ThreeD}));
  EXPECT_FALSE(only_3d->context().session.open_scene().has_value());
  EXPECT_EQ(only_3d->context().view.viewport, (window::DesignSize{1.0f, 1.0f}));
}

TEST(EditorWindowState, ShowingWelcomeTwiceKeepsOnlyTheSecondAccessAndQueue) {
  auto w = window::EditorWindow::create(window::WindowConfig{}, domain::Document::untitled());
  w->show_welcome(nullptr);
  // This copy of the sender outlives the first screen, so the test can still ask about the first
  // queue's receiver once the second call has replaced that screen.
  auto first_sender = w->areas().screens.welcome()->jobs;
  // Marks the first screen, so a second call that kept the old state would fail the empty message
  // check.
  w->areas().screens.set_welcome_message("left over");
  w->show_welcome(nullptr);
  EXPECT_EQ(w->areas().screens.kind(), window::ScreenKind::Welcome);
  EXPECT_EQ(w->areas().screens.welcome()->message, "") << "a fresh welcome screen";
  EXPECT_FALSE(first_sender.receiver_alive()) << "the first queue's receiving end was released";
  EXPECT_TRUE(w->areas().screens.welcome()->jobs.receiver_alive());
}

}  // namespace
}  // namespace FLORN_UNIT
