// Native text entry, the window's side: begin on a text node, each change
// written into the document as the node's spans inside one open gesture per
// run, the run committed after a pause, a change of kind or a caret move,
// and the entry ended when the keyboard goes elsewhere or the node changed
// under it. The canvas keys reach it through `text_entry_key`.

#include "editor/agent/text_entry.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include <spdlog/spdlog.h>

#include "editor/editor_window.hpp"
#include "renderer/interaction/hit/hit_index.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::window {

namespace {

constexpr std::chrono::milliseconds kRunPause{750};

bool held(shell::Modifiers modifiers, shell::Modifiers bit) { return (modifiers & bit) != 0; }

bool named(const shell::LogicalKey& key, shell::NamedKey which) {
  const auto* n = std::get_if<shell::NamedKey>(&key);
  return n != nullptr && *n == which;
}

const domain::Text* text_of(const domain::Scene& scene, const domain::NodeId& node) {
  const domain::Node* found = scene.node(node);
  return found != nullptr ? found->data.get_if<domain::Text>() : nullptr;
}

// The caret motion a named key gives, after the modifiers.
std::optional<text::CaretMotion> motion_of(const shell::LogicalKey& key, bool command, bool alt) {
  using M = text::CaretMotion;
  if (named(key, shell::NamedKey::arrow_down)) return command ? M::TextEnd : M::Down;
  if (named(key, shell::NamedKey::arrow_up)) return command ? M::TextStart : M::Up;
  if (named(key, shell::NamedKey::arrow_left)) return command ? M::LineStart : alt ? M::WordLeft : M::Left;
  if (named(key, shell::NamedKey::arrow_right)) return command ? M::LineEnd : alt ? M::WordRight : M::Right;
  if (named(key, shell::NamedKey::end)) return M::LineEnd;
  if (named(key, shell::NamedKey::home)) return M::LineStart;
  return std::nullopt;
}

}  // namespace

std::vector<domain::TextSpan> spans_from_session(const text::Session& session,
                                                 const std::vector<domain::TextSpan>& base, std::size_t count) {
  std::vector<std::string> texts = session.span_texts();
  const std::size_t kept = std::min({texts.size(), count, base.size()});
  std::vector<domain::TextSpan> spans;
  spans.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i) {
    spans.push_back(domain::TextSpan{std::move(texts[i]), base[i].style, base[i].color_style});
  }
  return spans;
}

std::optional<text::MarkedRange> composition_range(std::string_view text,
                                                   const std::optional<std::pair<std::size_t, std::size_t>>& cursor) {
  if (!cursor) return std::nullopt;
  const auto [start, end] = *cursor;
  const auto boundary = [&](std::size_t at) {
    return at == text.size() || (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80);
  };
  if (start > end || end > text.size() || !boundary(start) || !boundary(end)) return std::nullopt;
  return text::MarkedRange{start, end};
}

std::array<std::int32_t, 4> candidate_area(base::Vec2 top, float height) {
  const auto whole = [](float v) {
    if (std::isnan(v)) return std::int32_t{0};
    const double rounded = std::round(static_cast<double>(v));
    return static_cast<std::int32_t>(std::clamp(rounded, -2147483648.0, 2147483647.0));
  };
  const auto tall = [](float h) {
    if (!(h >= 1.0F)) return std::int32_t{1};
    return static_cast<std::int32_t>(std::min(std::trunc(static_cast<double>(h)), 2147483647.0));
  };
  return {whole(top.x), whole(top.y), 1, tall(height)};
}

std::vector<scene_draw::QuadDraw> text_entry_quads(const text::SessionPicture& picture, const base::Affine2& world,
                                                   base::Vec2 origin, float scale, const std::array<float, 4>& caret,
                                                   const std::array<float, 4>& highlight) {
  std::vector<scene_draw::QuadDraw> quads;
  if (!(scale > 0.0F) || !std::isfinite(scale)) return quads;
  const auto put = [&](const text::SessionRect& r, const std::array<float, 4>& color, float min_width) {
    const base::Vec2 corner = world.transform_point({origin.x + r.x / scale, origin.y + r.y / scale});
    scene_draw::QuadDraw q;
    q.axes = {world.a, world.b, world.c, world.d};
    q.place = {corner.x, corner.y, std::max(r.width / scale, min_width), r.height / scale};
    q.color = color;
    quads.push_back(q);
  };
  for (const text::SessionRect& r : picture.selection) put(r, highlight, 0.0F);
  // Marked text is underlined: a bar under each of its rectangles.
  for (const text::SessionRect& r : picture.marked) {
    const float thick = std::max(r.height / 16.0F, 1.0F);
    put(text::SessionRect{r.x, r.y + r.height - thick, r.width, thick}, caret, 0.0F);
  }
  if (picture.caret) put(*picture.caret, caret, 0.0F);
  return quads;
}

// ------------------------------------------------------------ begin, end

void EditorWindow::begin_text_entry(const domain::NodeId& node) {
  end_text_entry();
  if (session_.gesture() || work_.save_commit_pending() || screens_.playback().running || gizmo_drag_) return;
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr || scene->kind() != domain::SceneKind::TwoD) return;
  const domain::Text* stored = text_of(*scene, node);
  if (stored == nullptr) return;
  const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
  const domain::Text* shown = text_of(*drawn, node);
  const std::optional<hit::Hit> placed = hit::hit_for(*drawn, node);
  if (shown == nullptr || !placed) return;

  // Shaped at the scale the node is seen with.
  const float scale = placed->transform.x_axis().length() * camera_.zoom;
  text::ShapeRequest request =
      text::measure::shape_runs_for(*shown, placed->bounds.width, placed->bounds.height, scale);
  if (native_window_) native_window_->set_ime_allowed(true);
  agent_desk_.composer().omnibar_focus = false;

  auto entry = std::make_unique<TextEntry>();
  entry->shaper = std::make_unique<text::Shaper>();
  entry->session = std::make_unique<text::Session>(*entry->shaper, std::move(request));
  entry->session->activate();
  entry->session->navigate(*entry->shaper, text::CaretMotion::TextEnd, false);
  entry->base_spans = stored->spans;
  entry->drawn_spans = shown->spans;
  entry->scene = *session_.open_scene();
  entry->node = node;
  entry->zoom = camera_.zoom;
  entry->scale = scale;
  text_entry_ = std::move(entry);
  text_entry_open_ = true;
  text_entry_instant_.reset();
  spdlog::info("text entry began node={}", node.to_string());
  place_ime_cursor();
  request_redraw();
}

void EditorWindow::end_text_entry() {
  if (!text_entry_) {
    text_entry_open_ = false;
    return;
  }
  text_entry_->session->end();
  commit_text_entry();
  if (native_window_) native_window_->set_ime_allowed(false);
  text_entry_.reset();
  text_entry_open_ = false;
  request_redraw();
}

void EditorWindow::commit_text_entry() {
  if (!text_entry_instant_) return;
  text_entry_instant_.reset();
  if (auto committed = commit_gesture(); !committed) {
    spdlog::error("text run could not commit reason={}", committed.error().message());
  }
}

bool EditorWindow::text_entry_fits() const {
  if (!text_entry_ || !session_.open_scene() || *session_.open_scene() != text_entry_->scene) return false;
  if (camera_.zoom != text_entry_->zoom) return false;
  const domain::Scene* scene = session_.document().scene(*session_.open_scene());
  if (scene == nullptr) return false;
  const domain::Text* text = text_of(*scene, text_entry_->node);
  if (text == nullptr || text->spans != text_entry_->base_spans) return false;
  return std::ranges::all_of(session_.selection(), [&](const domain::NodeId& id) { return id == text_entry_->node; });
}

// ------------------------------------------------------------ changes

void EditorWindow::edit_text_entry(TextEntryEdit kind, std::string_view typed, bool by_word, bool commit_after,
                                   Instant now) {
  if (!text_entry_) return;
  if (text_entry_instant_ &&
      (commit_after || kind != text_entry_->run_kind || now - *text_entry_instant_ >= kRunPause)) {
    commit_text_entry();
  }
  // Out of the window while the change is written: the edit road ends any
  // entry it finds, and this one goes on.
  std::unique_ptr<TextEntry> entry = std::move(text_entry_);
  const auto put_back = [&] {
    text_entry_ = std::move(entry);
    text_entry_open_ = true;
    place_ime_cursor();
    request_redraw();
  };
  if (!text_entry_instant_) {
    if (auto opened = begin_gesture(); !opened) {
      spdlog::warn("text edit refused reason={}", opened.error().message());
      put_back();
      return;
    }
    entry->run_kind = kind;
    text_entry_instant_ = now;
  }
  const std::optional<text::TextEdit> changed =
      kind == TextEntryEdit::Insert
          ? entry->session->commit_text(*entry->shaper, typed)
          : entry->session->delete_text(*entry->shaper, kind == TextEntryEdit::DeleteForward, by_word);
  if (changed) {
    std::vector<domain::TextSpan> spans =
        spans_from_session(*entry->session, entry->base_spans, entry->base_spans.size());
    const std::optional<protocol::Reply> reply =
        verbs_.apply_edit(protocol::Edit{protocol::Edit::TextSpans{entry->node, spans}});
    const auto* refused = reply ? std::get_if<protocol::Reply::Refused>(&reply->value) : nullptr;
    if (refused != nullptr) {
      spdlog::warn("text replacement refused reason={}", refused->message);
      commit_text_entry();
      if (native_window_) native_window_->set_ime_allowed(false);
      text_entry_open_ = false;
      request_redraw();
      return;
    }
    entry->base_spans = std::move(spans);
    entry->run_kind = kind;
    text_entry_instant_ = now;
    set_selection({entry->node});
    sync_colour_picker();
    layer_rows_.post_view();
  }
  if (commit_after) commit_text_entry();
  put_back();
}

// ------------------------------------------------------------ input method

bool EditorWindow::text_entry_composition(const shell::WindowEvent& event) {
  const auto* preedit = std::get_if<shell::events::ImePreedit>(&event);
  const auto* commit = std::get_if<shell::events::ImeCommit>(&event);
  if (!text_entry_ || (preedit == nullptr && commit == nullptr)) return false;
  if (!text_entry_fits()) {
    end_text_entry();
    return false;
  }
  TextEntry& entry = *text_entry_;
  if (preedit != nullptr) {
    // Composing ends the typing run before it: the commit is a step of its own.
    commit_text_entry();
    if (preedit->text.empty()) {
      if (entry.composing) entry.session->cancel_marked();
      entry.composing = false;
    } else {
      entry.session->set_marked(*entry.shaper, preedit->text, composition_range(preedit->text, preedit->cursor));
      entry.composing = true;
    }
    place_ime_cursor();
    request_redraw();
    return true;
  }
  if (commit->text.empty()) {
    if (entry.composing) entry.session->cancel_marked();
    entry.composing = false;
    request_redraw();
    return true;
  }
  text_entry_->composing = false;
  edit_text_entry(TextEntryEdit::Insert, commit->text, false, true, window_now());
  return true;
}

// The input method's candidates open beside the caret (window pixels).
void EditorWindow::place_ime_cursor() {
  if (!text_entry_ || !session_.open_scene()) return;
  const domain::Scene* scene = session_.document().scene(*session_.open_scene());
  if (scene == nullptr) return;
  const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
  const std::optional<hit::Hit> placed = hit::hit_for(*drawn, text_entry_->node);
  const text::SessionPicture picture = text_entry_->session->picture();
  if (!placed || !picture.caret || !(text_entry_->scale > 0.0F)) return;
  const float k = text_entry_->scale;
  const base::Vec2 top = placed->transform.transform_point(
      {placed->bounds.x + picture.caret->x / k, placed->bounds.y + picture.caret->y / k});
  const std::array<std::int32_t, 4> area = candidate_area(camera_.scene_to_screen(top), picture.caret->height);
  text_entry_->candidate_area = area;
  if (native_window_) native_window_->set_ime_cursor_area(shell::Rect{area[0], area[1], area[2], area[3]});
}

// ------------------------------------------------------------ keys

bool EditorWindow::text_entry_key(const shell::events::KeyboardInput& key) {
  if (!text_entry_) return false;
  const bool command = held(key.modifiers, shell::Modifier::command);
  const bool shift = held(key.modifiers, shell::Modifier::shift);
  const bool alt = held(key.modifiers, shell::Modifier::alt);
  if (!text_entry_fits()) {
    end_text_entry();
    return false;
  }
  if (named(key.key, shell::NamedKey::escape)) {
    end_text_entry();
    restore_keyboard_focus();
    return true;
  }
  TextEntry& entry = *text_entry_;
  if (const std::optional<text::CaretMotion> motion = motion_of(key.key, command, alt)) {
    commit_text_entry();
    entry.session->navigate(*entry.shaper, *motion, shift);
    place_ime_cursor();
    request_redraw();
    return true;
  }
  if (command) {
    const auto* character = std::get_if<std::string>(&key.key);
    if (character != nullptr && (*character == "a" || *character == "A")) {
      commit_text_entry();
      entry.session->select_all(*entry.shaper);
      place_ime_cursor();
      request_redraw();
      return true;
    }
    end_text_entry();
    return false;
  }
  // A run is timed by when its keys were pressed: keys typed quickly but
  // read late behind a long frame stay one run.
  const Instant at = key.at.value_or(window_now());
  if (named(key.key, shell::NamedKey::enter)) {
    edit_text_entry(TextEntryEdit::Insert, "\n", false, false, at);
  } else if (named(key.key, shell::NamedKey::tab)) {
    edit_text_entry(TextEntryEdit::Insert, "\t", false, false, at);
  } else if (named(key.key, shell::NamedKey::backspace)) {
    edit_text_entry(TextEntryEdit::DeleteBackward, {}, alt, false, at);
  } else if (named(key.key, shell::NamedKey::delete_key)) {
    edit_text_entry(TextEntryEdit::DeleteForward, {}, alt, false, at);
  } else if (key.text && !key.text->empty()) {
    edit_text_entry(TextEntryEdit::Insert, *key.text, false, false, at);
  }
  return true;
}

}  // namespace florn::renderer::window
