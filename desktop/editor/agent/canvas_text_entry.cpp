// Native text entry on the canvas: begin on a text node, each change
// written into the document as the node's spans inside one open gesture per
// run, the run committed after a pause, a change of kind or a caret move,
// and the entry ended when the keyboard goes elsewhere or the node changed
// under it.

#include "editor/agent/canvas_text_entry.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include <spdlog/spdlog.h>

#include "editor/agent/agent_state.hpp"
#include "editor/panels/layer_rows.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/documents/selection_changes.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/panels/picker_sync.hpp"
#include "editor/screens/playback.hpp"
#include "editor/workers/pending_jobs.hpp"
#include "editor/documents/document_edits.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/interaction/hit/hit_index.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::window {

namespace {

// Tests one bit of the modifier mask, so other modifiers held at the same time do not matter.
bool held(shell::Modifiers modifiers, shell::Modifiers bit) { return (modifiers & bit) != 0; }

// False for a key that carries a character instead of a name, as the variant then holds the other
// type.
bool named(const shell::LogicalKey& key, shell::NamedKey which) {
  const auto* n = std::get_if<shell::NamedKey>(&key);
  return n != nullptr && *n == which;
}

bool modifier_key(const shell::LogicalKey& key) {
  return named(key, shell::NamedKey::control) || named(key, shell::NamedKey::shift) ||
         named(key, shell::NamedKey::alt) || named(key, shell::NamedKey::super);
}

// Null when the node is missing or is no text. The pointer goes into the scene's own data, so it
// is good only while that scene is alive and unchanged.
const domain::Text* text_of(const domain::Scene& scene, const domain::NodeId& node) {
  const domain::Node* found = scene.node(node);
  return found != nullptr ? found->data.get_if<domain::Text>() : nullptr;
}

// The caret motion a named key gives, after the modifiers.
std::optional<text::CaretMotion> motion_of(const shell::LogicalKey& key, bool command, bool alt) {
  using M = text::CaretMotion;
  // Command is tested before Alt and wins when both are held: Ctrl+Alt+Left gives LineStart,
  // Alt+Left WordLeft. Alt does nothing for Up and Down, and Home and End ignore both.
  if (named(key, shell::NamedKey::arrow_down)) return command ? M::TextEnd : M::Down;
  if (named(key, shell::NamedKey::arrow_up)) return command ? M::TextStart : M::Up;
  if (named(key, shell::NamedKey::arrow_left)) return command ? M::LineStart : alt ? M::WordLeft : M::Left;
  if (named(key, shell::NamedKey::arrow_right)) return command ? M::LineEnd : alt ? M::WordRight : M::Right;
  if (named(key, shell::NamedKey::end)) return M::LineEnd;
  if (named(key, shell::NamedKey::home)) return M::LineStart;
  return std::nullopt;
}

}  // namespace

// ------------------------------------------------------------ begin, end

void CanvasTextEntry::begin(const domain::NodeId& node) {
  // Has to come before the gesture check: an entry still open may hold a typing run, whose gesture
  // would make the check below refuse the new entry.
  end();
  if (context_.session.gesture() || work_.save_commit_pending() || playback_.running ||
      window_.gizmo_drag)
    return;
  const domain::Scene* scene =
      context_.session.open_scene() ? context_.session.document().scene(*context_.session.open_scene()) : nullptr;
  if (scene == nullptr || scene->kind() != domain::SceneKind::TwoD) return;
  const domain::Text* stored = text_of(*scene, node);
  if (stored == nullptr) return;
  // The drawn form of the node can differ from the stored one. Shaping and placing use what is
  // drawn, while the stored spans are kept as the base that edits start from and fits() compares
  // with.
  const domain::MaybeOwnedScene drawn = context_.session.document().drawn(*scene, domain::Overrides{});
  const domain::Text* shown = text_of(*drawn, node);
  const std::optional<hit::Hit> placed = hit::hit_for(*drawn, node);
  if (shown == nullptr || !placed) return;

  // Shaped at the scale the node is seen with.
  const float scale = placed->transform.x_axis().length() * context_.view.camera.zoom;
  // The scale joins the node's own scaling and the zoom: a node scaled by 2 at zoom 1.5 is shaped
  // at 3. It is fixed for the whole entry, which is why a change of zoom ends it.
  text::ShapeRequest request =
      text::measure::shape_runs_for(*shown, placed->bounds.width, placed->bounds.height, scale);
  // Done only after the last check that can refuse, so a refused begin does not switch the input
  // method on.
  if (const auto& native = window_.native_window) native->set_ime_allowed(true);
  composer_.set_omnibar_focus(false);

  auto entry = std::make_unique<TextEntry>();
  entry->shaper = std::make_unique<text::Shaper>();
  entry->session = std::make_unique<text::Session>(*entry->shaper, std::move(request));
  entry->session->activate();
  // The caret starts behind the last character with nothing selected.
  entry->session->navigate(*entry->shaper, text::CaretMotion::TextEnd, false);
  entry->base_spans = stored->spans;
  entry->drawn_spans = shown->spans;
  entry->scene = *context_.session.open_scene();
  entry->node = node;
  entry->zoom = context_.view.camera.zoom;
  entry->scale = scale;
  entry_ = std::move(entry);
  open_ = true;
  // No run is open yet; the gesture starts with the first edit, so entering and leaving without
  // typing adds no undo step.
  run_instant_.reset();
  spdlog::info("text entry began node={}", node.to_string());
  place_ime_cursor();
}

// Keeps what was typed: an open run is committed, not rolled back. While edit() holds the entry in
// a local, entry_ is null and a call from inside the document write only clears open_, which
// put_back sets again; the run's gesture stays open.
void CanvasTextEntry::end() {
  if (!entry_) {
    open_ = false;
    return;
  }
  entry_->session->end();
  commit();
  if (const auto& native = window_.native_window) native->set_ime_allowed(false);
  entry_.reset();
  open_ = false;
  shown_.moved();
}

// run_instant_ doubles as the mark of an open gesture, so without a run this does nothing and can
// be called freely. It is cleared before the commit, so a failed commit is logged once and not
// tried again.
void CanvasTextEntry::commit() {
  if (!run_instant_) return;
  run_instant_.reset();
  if (auto committed = document_.commit_gesture(); !committed) {
    spdlog::error("text run could not commit reason={}", committed.error().message());
  }
}

// Tells whether the document and view are still the ones the entry was shaped for. Spans that
// differ from the base mean that something else, such as an undo, changed the text. An empty
// selection passes, since all_of holds for no elements; another selected node does not.
bool CanvasTextEntry::fits() const {
  if (!entry_ || !context_.session.open_scene() || *context_.session.open_scene() != entry_->scene) return false;
  if (context_.view.camera.zoom != entry_->zoom) return false;
  const domain::Scene* scene = context_.session.document().scene(*context_.session.open_scene());
  if (scene == nullptr) return false;
  const domain::Text* text = text_of(*scene, entry_->node);
  if (text == nullptr || text->spans != entry_->base_spans) return false;
  return std::ranges::all_of(context_.session.selection(),
                             [&](const domain::NodeId& id) { return id == entry_->node; });
}

// ------------------------------------------------------------ changes

void CanvasTextEntry::edit(TextEntryEdit kind, std::string_view typed, bool by_word, bool commit_after, Instant now) {
  if (!entry_) return;
  // A change joins the open run only if it is of the same kind and comes sooner than kRunPause
  // after the last one. Otherwise the run is closed here and a new gesture opens below, which
  // makes it a separate undo step. A commit_after change never joins an earlier run.
  if (run_instant_ && (commit_after || kind != entry_->run_kind || now - *run_instant_ >= kRunPause)) {
    commit();
  }
  // Out of the desk while the change is written: `ProtocolEdits` ends any
  // entry it finds, and this one goes on.
  std::unique_ptr<TextEntry> entry = std::move(entry_);
  // Must run on each way out that keeps the entry alive; leaving without it destroys the entry
  // along with the local pointer.
  const auto put_back = [&] {
    entry_ = std::move(entry);
    open_ = true;
    place_ime_cursor();
  };
  // Opened before the session is touched, so a refusal leaves the session's text equal to the
  // document's.
  if (!run_instant_) {
    if (auto opened = document_.begin_gesture(); !opened) {
      spdlog::warn("text edit refused reason={}", opened.error().message());
      put_back();
      return;
    }
    entry->run_kind = kind;
    run_instant_ = now;
  }
  const std::optional<text::TextEdit> changed =
      kind == TextEntryEdit::Insert
          ? entry->session->commit_text(*entry->shaper, typed)
          : entry->session->delete_text(*entry->shaper, kind == TextEntryEdit::DeleteForward, by_word);
  // Without a value the session's text did not change, and nothing is written to the document.
  if (changed) {
    std::vector<domain::TextSpan> spans =
        spans_from_session(*entry->session, entry->base_spans, entry->base_spans.size());
    const std::optional<protocol::Reply> reply =
        edits_.apply_edit(protocol::Edit{protocol::Edit::TextSpans{entry->node, spans}});
    const auto* refused = reply ? std::get_if<protocol::Reply::Refused>(&reply->value) : nullptr;
    // The session already holds the text that the document refused, so the two no longer agree and
    // the entry cannot go on. It is dropped with the local pointer; the commit closes the gesture
    // with the run's earlier changes in it.
    if (refused != nullptr) {
      spdlog::warn("text replacement refused reason={}", refused->message);
      commit();
      if (const auto& native = window_.native_window) native->set_ime_allowed(false);
      open_ = false;
      shown_.moved();
      return;
    }
    // Moves the base along with the document. If it stayed behind, fits() would take the entry's
    // own edit for a foreign one and end the entry at the next key.
    entry->base_spans = std::move(spans);
    entry->run_kind = kind;
    // The pause counts from the latest change, not from the start of the run, so steady typing
    // stays one step however long it lasts.
    run_instant_ = now;
    selection_.set_selection({entry->node});
    pickers_.sync_colour_picker();
    layer_rows_.post_view();
  }
  if (commit_after) commit();
  put_back();
}

// ------------------------------------------------------------ input method

bool CanvasTextEntry::composition(const shell::WindowEvent& event) {
  const auto* preedit = std::get_if<shell::events::ImePreedit>(&event);
  const auto* committed = std::get_if<shell::events::ImeCommit>(&event);
  if (!entry_ || (preedit == nullptr && committed == nullptr)) return false;
  if (!fits()) {
    end();
    return false;
  }
  TextEntry& entry = *entry_;
  if (preedit != nullptr) {
    // A selected range that does not fit its text is a broken event: the
    // marked text and the typing run stay as they were.
    const std::optional<text::MarkedRange> range = composition_range(preedit->text, preedit->cursor);
    // A preedit without any cursor is still valid and goes on with an empty range.
    if (preedit->cursor && !range) return true;
    // Composing ends the typing run before it: the commit is a step of its own.
    commit();
    // An empty preedit means that the composition was withdrawn, so the marked text goes and the
    // document is not written.
    if (preedit->text.empty()) {
      if (entry.composing) entry.session->cancel_marked();
      entry.composing = false;
    } else {
      entry.session->set_marked(*entry.shaper, preedit->text, range);
      entry.composing = true;
    }
    place_ime_cursor();
    return true;
  }
  if (committed->text.empty()) {
    if (entry.composing) entry.session->cancel_marked();
    entry.composing = false;
    shown_.moved();
    return true;
  }
  entry_->composing = false;
  // Asks for commit_after, so each text the input method delivers is one undo step, apart from the
  // typing before and after it.
  edit(TextEntryEdit::Insert, committed->text, false, true, host_.window_now());
  return true;
}

void CanvasTextEntry::place_ime_cursor() {
  // Comes before the early returns, so the picture is refreshed even when there is no caret to
  // place.
  shown_.moved();
  if (!entry_ || !context_.session.open_scene()) return;
  const domain::Scene* scene = context_.session.document().scene(*context_.session.open_scene());
  if (scene == nullptr) return;
  const domain::MaybeOwnedScene drawn = context_.session.document().drawn(*scene, domain::Overrides{});
  const std::optional<hit::Hit> placed = hit::hit_for(*drawn, entry_->node);
  const text::SessionPicture picture = entry_->session->picture();
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // scales; the scale is a divisor below.
  if (!placed || !picture.caret || !(entry_->scale > 0.0F)) return;
  const float k = entry_->scale;
  // The caret is in shaped units, so it is divided by the scale before the node's transform
  // applies: with scale 2, a caret at x 30 in bounds starting at 10 lies at 10 + 15 = 25. The
  // height passed below is not divided, as the shaping already includes the zoom.
  const base::Vec2 top = placed->transform.transform_point(
      {placed->bounds.x + picture.caret->x / k, placed->bounds.y + picture.caret->y / k});
  const std::array<std::int32_t, 4> area =
      candidate_area(context_.view.camera.scene_to_screen(top), picture.caret->height);
  entry_->candidate_area = area;
  if (const auto& native = window_.native_window)
    native->set_ime_cursor_area(shell::Rect{area[0], area[1], area[2], area[3]});
}

// ------------------------------------------------------------ keys

bool CanvasTextEntry::key(const shell::events::KeyboardInput& key) {
  if (!entry_) return false;
  const bool command = held(key.modifiers, shell::Modifier::command);
  const bool shift = held(key.modifiers, shell::Modifier::shift);
  const bool alt = held(key.modifiers, shell::Modifier::alt);
  if (!fits()) {
    end();
    return false;
  }
  // Leaves the entry but keeps the text, since end() commits the open run.
  if (named(key.key, shell::NamedKey::escape)) {
    end();
    keys_.restore_keyboard_focus();
    return true;
  }
  // Ctrl, Shift, Alt or Super going down is no key of the text: it is
  // held for the key that follows (Ctrl for Ctrl+A), so the entry goes on.
  if (modifier_key(key.key)) return true;
  TextEntry& entry = *entry_;
  if (const std::optional<text::CaretMotion> motion = motion_of(key.key, command, alt)) {
    // Closes the run first, so that typing before and after a caret move is undone separately.
    commit();
    entry.session->navigate(*entry.shaper, *motion, shift);
    place_ime_cursor();
    return true;
  }
  if (command) {
    const auto* character = std::get_if<std::string>(&key.key);
    // Shift or Caps Lock gives the upper-case form, so both are accepted.
    if (character != nullptr && (*character == "a" || *character == "A")) {
      commit();
      entry.session->select_all(*entry.shaper);
      place_ime_cursor();
      return true;
    }
    // Any other command combination, Ctrl+Z for instance, is a shortcut of the editor: the run is
    // committed and the key handed on. The entry reference is dead after this call.
    end();
    return false;
  }
  // A run is timed by when its keys were pressed: keys typed quickly but
  // read late behind a long frame stay one run.
  const Instant at = key.at.value_or(host_.window_now());
  if (named(key.key, shell::NamedKey::enter)) {
    edit(TextEntryEdit::Insert, "\n", false, false, at);
  } else if (named(key.key, shell::NamedKey::tab)) {
    edit(TextEntryEdit::Insert, "\t", false, false, at);
  } else if (named(key.key, shell::NamedKey::backspace)) {
    // Alt turns deleting one character into deleting a word, matching the word motion of Alt with
    // the arrows.
    edit(TextEntryEdit::DeleteBackward, {}, alt, false, at);
  } else if (named(key.key, shell::NamedKey::delete_key)) {
    edit(TextEntryEdit::DeleteForward, {}, alt, false, at);
  } else if (key.text && !key.text->empty()) {
    edit(TextEntryEdit::Insert, *key.text, false, false, at);
  }
  // Also reached by keys that give no text; they are swallowed while the entry is open.
  return true;
}

// ------------------------------------------------------------ the tools

std::optional<TypedText> CanvasTextEntry::typed_text() const {
  if (!entry_) return std::nullopt;
  return TypedText{entry_->scene, entry_->node};
}

// Needs an open entry, which a value from typed_text() shows. The point is multiplied by the scale
// to reach shaped units, so 5 at scale 2 becomes 10. No bounds offset is taken off, so it must be
// measured from the corner of the text's box.
void CanvasTextEntry::place_caret(bool extend, base::Vec2 local) {
  commit();
  const float k = entry_->scale;
  entry_->session->place_caret(*entry_->shaper, extend, local.x * k, local.y * k);
}

// ------------------------------------------------------------ idle runs

void CanvasTextEntry::commit_idle_run(Instant now) {
  // Uses the same boundary as edit(): at exactly kRunPause after the last change the run is over
  // in both.
  if (const std::optional<Instant> due = idle_deadline(); due && now >= *due) commit();
}

// The moment by which commit_idle_run has to be called for the open run; empty when there is no
// run, and then nothing needs a timed wake.
std::optional<Instant> CanvasTextEntry::idle_deadline() const {
  if (!open_ || !run_instant_) return std::nullopt;
  return *run_instant_ + kRunPause;
}

}  // namespace florn::renderer::window
