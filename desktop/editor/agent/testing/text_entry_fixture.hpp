#pragma once
// `CanvasTextEntry` without a window: a real document session over a
// page of two texts and a frame, and a host answering the desk's roles (the
// gestures, `ProtocolEdits`' span replacements and the selection go straight
// to the session; the rest is recorded nowhere and answered as nothing).

#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "domain/document/document.hpp"
#include "editor/agent/canvas_text_entry.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/panels/agent_shared_state.hpp"
#include "editor/panels/layer_rows.hpp"
#include "editor/panels/picker_sync.hpp"
#include "editor/screens/playback.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "editor/workers/pending_jobs.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace florn::renderer::window {

// The text "Type" at (100, 100), the text "More" at (100, 400) and a frame
// (300, 300)–(400, 400) on a page, opened, at zoom 1 with the view centred
// on (400, 300) of 800 × 600 (scene points are pixels) and the clock held at
// `start`; the host takes gestures and `ProtocolEdits`' span replacements
// straight to the session and the selection the desk sets into it.
struct TextEntryFixture : TextEntryHost, KeyboardFocus, ProtocolEdits, PanelRequestsStub, SelectionChangesStub, PickerSync, DocumentEditsStub {
  TextEntryFixture() : editor(page()) {
    editor.camera = camera::Camera2d{{400, 300}, {800, 600}, 1.0F};
    editor.session.put_open_scene(scene);
    editor.clock.hold_at(start);
  }
  domain::Document page() {
    scene_draw::testing::SceneFixture fixture;
    text = fixture.add(scene_draw::testing::at(scene_draw::testing::text("Type", 24), 100, 100));
    more = fixture.add(scene_draw::testing::at(scene_draw::testing::text("More", 24), 100, 400));
    frame = fixture.add(scene_draw::testing::at(scene_draw::testing::frame(100, 100), 300, 300));
    scene = fixture.scene.id();
    domain::Document document = domain::Document::untitled();
    document.add_scene(fixture.scene);
    return document;
  }

  [[nodiscard]] std::expected<void, MutationError> begin_gesture() override {
    return editor.session.begin_gesture(SessionLocks{});
  }
  [[nodiscard]] std::expected<void, MutationError> commit_gesture() override {
    DocumentChange change;
    return editor.session.commit_gesture(change);
  }
  void set_selection(std::vector<domain::NodeId> nodes) override { editor.session.put_selection(std::move(nodes)); }
  void sync_colour_picker() override {}
  void restore_keyboard_focus() override {}
  void focus_omnibar() override {}
  protocol::Reply unbound_key(const shell::LogicalKey&) override { return protocol::Reply::refused("unbound"); }
  [[nodiscard]] Instant window_now() const override { return editor.clock.now(); }
  [[nodiscard]] std::optional<protocol::Reply> apply_edit(protocol::Edit edit) override {
    auto& spans = std::get<protocol::Edit::TextSpans>(edit.value);
    auto applied = editor.session.apply_command(
        domain::command::SetTextSpans{scene, spans.node, std::move(spans.spans)}, SessionLocks{});
    if (!applied) return protocol::Reply::refused("not applied");
    return protocol::Reply{protocol::Reply::Ok{}};
  }
  void reorder_selection(std::uint8_t /*direction*/) override {}

  // A key pressed `after` the start.
  bool press(std::string typed, std::chrono::milliseconds after) {
    shell::events::KeyboardInput key;
    if (typed == "Backspace") {
      key.key = shell::NamedKey::backspace;
    } else {
      key.key = typed;
      key.text = typed;
    }
    key.pressed = true;
    key.at = start + after;
    return desk.key(key);
  }
  // A chord as a hand presses it: the modifier key goes down first, and
  // the key after it carries the modifier.
  bool chord(shell::NamedKey modifier_key, shell::Modifiers modifiers, std::string typed, std::chrono::milliseconds after) {
    shell::events::KeyboardInput down;
    down.key = modifier_key;
    down.pressed = true;
    down.modifiers = modifiers;
    down.at = start + after;
    if (!desk.key(down)) return false;
    shell::events::KeyboardInput key = down;
    key.key = std::move(typed);
    return desk.key(key);
  }
  // A key as a client's key command or a key name hands it on: pressed,
  // with the character it types, timed by the clock when it is read.
  bool key(shell::LogicalKey pressed, shell::Modifiers modifiers = 0) {
    shell::events::KeyboardInput key;
    if (const auto* character = std::get_if<std::string>(&pressed)) key.text = *character;
    key.key = std::move(pressed);
    key.pressed = true;
    key.modifiers = modifiers;
    return desk.key(key);
  }
  // Keys one after the other, each as `key` hands it on.
  void keys(const std::vector<shell::LogicalKey>& pressed) {
    for (const shell::LogicalKey& one : pressed) (void)key(one);
  }
  // The clock moves on by `by`.
  void later(std::chrono::milliseconds by) {
    now += by;
    editor.clock.hold_at(now);
  }
  [[nodiscard]] std::string content() const { return content_of(text); }
  [[nodiscard]] std::string content_of(const domain::NodeId& node) const {
    return editor.session.document().scene(scene)->node(node)->data.get_if<domain::Text>()->content();
  }
  // The newest step undone; false when none was.
  bool undo() {
    auto undone = editor.session.undo(SessionLocks{});
    return undone.has_value() && undone->has_value();
  }
  [[nodiscard]] std::size_t steps() const { return editor.session.history().undo_entries().size(); }

  Instant start = Instant{} + std::chrono::hours(1);
  Instant now = start;
  domain::SceneId scene;
  domain::NodeId text, more, frame;
  ContextFixture editor;
  PendingJobs work;
  Playback playback;
  ComposerPromptStub composer;
  LayerRows rows{editor.session, editor.outbox, *this};
  std::shared_ptr<shell::Window> no_window;
  bool gizmo_drag = false;
  CanvasTextEntry desk{editor.context, work,  playback, *this, *this, rows, composer, *this, *this, *this,
                     TextEntryWindowState{gizmo_drag, no_window}, *this};
};

}  // namespace florn::renderer::window
