// Present without a native window: which open scene a request asks Present
// for, and the close that ends the playback Present ran.

#include "editor/present/presenter.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

#include "domain/document/document.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/images/image_store.hpp"
#include "editor/input/canvas_pointer.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/present/present_window.hpp"
#include "editor/screens/playback.hpp"
#include "editor/screens/prototype_player.hpp"
#include "editor/screens/screens.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "editor/workers/background_work.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/interaction/prototype/testing/playback_document.hpp"
#include "renderer/passes/grid/grid_renderer.hpp"
#include "renderer/passes/import/imported_meshes.hpp"
#include "ui/palette.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using prototype::testing::PlaybackDocument;

// The window as playback and Present see it: a phone-sized window, nothing
// held on the canvas, and the authoring view handed back counted.
struct Host final : PlaybackHost, PanelRequestsStub, KeyboardFocus {
  int returned = 0;

  [[nodiscard]] shell::PhysicalSize window_size() const override { return {375, 812}; }
  [[nodiscard]] bool left_panel_shown() const override { return false; }
  [[nodiscard]] bool authoring_gesture() const override { return false; }
  AuthoringView leave_authoring() override { return {}; }
  void return_to_authoring(AuthoringView) override { ++returned; }
  void restore_keyboard_focus() override {}
  void focus_omnibar() override {}
  protocol::Reply unbound_key(const shell::LogicalKey&) override { return protocol::Reply::refused("unbound"); }
  [[nodiscard]] Instant window_now() const override { return {}; }
};

// The editor's pointer, whose modifiers follow Present's while it plays.
struct Pointer final : CanvasPointer {
  [[nodiscard]] const PointerState& pointer() const override { return state; }
  void move_cursor(CursorPosition at) override { state.cursor = at; }
  void set_modifiers(shell::Modifiers modifiers) override { state.modifiers = modifiers; }
  void hold_pan_key() override { state.space_held = true; }
  void release_pan_key() override { state.space_held = false; }
  PointerState state;
};

// The playback document with a 3D scene beside its page.
struct Desk {
  PlaybackDocument doc;
  domain::SceneId space;
  ContextFixture parts;
  BackgroundWork work;
  Playback playback;
  Screens screens;
  std::unique_ptr<Gpu> gpu;
  PresentWindowDevice present_device{screens.present()};
  ImageStore images{parts.session, parts.camera, work, playback, present_device, gpu};
  Host host;
  PrototypePlayer player{playback, parts.context, work, host, host, host};
  ui::Palette palette = ui::Palette::light();
  import::ImportedMeshes meshes;
  Pointer pointer;
  GridStyle grid;
  Presenter desk{parts.context, screens, playback, player, images, palette, meshes, pointer, grid};

  Desk() : space(add_space(doc)), parts(doc.document) {}

  static domain::SceneId add_space(PlaybackDocument& doc) {
    const domain::Scene flat =
        domain::Scene::new_with_root("Space", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    return doc.document.add_scene(domain::Scene(flat.id(), "Space", domain::SceneKind::ThreeD, flat.camera(),
                                                flat.prototype_device(), flat.root(), flat.nodes()));
  }
};

// Present plays 2D scenes only; without its window the editor's is drawn
// again either way.
TEST(Presenter, IsAskedForOnlyWhileA2dSceneIsOpen) {
  enum class Open { nothing, page, space };
  const struct {
    Open open;
    bool requested;
  } cases[] = {{Open::nothing, false}, {Open::page, true}, {Open::space, false}};
  for (const auto& c : cases) {
    Desk d;
    std::optional<domain::SceneId> open;
    if (c.open == Open::page) open = d.doc.page;
    if (c.open == Open::space) open = d.space;
    d.parts.session.put_open_scene(open);
    d.desk.request();
    EXPECT_EQ(d.desk.requested(), c.requested) << static_cast<int>(c.open);
    EXPECT_EQ(d.parts.redraws.count, 1) << static_cast<int>(c.open);
    EXPECT_EQ(d.desk.native_window(), nullptr);
  }
}

// Closing stops the session Present started and hands the authoring view
// back; a second close finds nothing left to stop.
TEST(Presenter, ClosingStopsThePlaybackPresentRan) {
  Desk d;
  d.parts.session.put_open_scene(d.doc.page);
  ASSERT_TRUE(d.player.start(d.doc.page, d.doc.home));
  ASSERT_TRUE(d.playback.running);
  d.desk.close();
  EXPECT_FALSE(d.playback.running);
  EXPECT_EQ(d.host.returned, 1);
  d.desk.close();
  EXPECT_EQ(d.host.returned, 1);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
