// The window's side of the panels: their upkeep from the document, the
// intents they hand back, their tooltips and keyboard; and the least of the
// agent panel, the omnibar context and the onboarding screen that the
// window's loop calls.

#include <algorithm>
#include <array>
#include <bit>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "base/hash/siphash.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "editor/editor_window.hpp"
#include "editor/lifecycle/window_fit.hpp"
#include "editor/tooltip/shortcut_legend.hpp"
#include "editor/workers/font_threads.hpp"
#include "renderer/core/gpu/gpu.hpp"

namespace florn::renderer::window {

namespace {

namespace cmd = domain::command;

constexpr std::uint32_t kOnboardingWidth = 720;
constexpr std::uint32_t kOnboardingHeight = 480;

template <typename Bytes>
void feed(std::vector<std::uint8_t>& out, const Bytes& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void feed_u64(std::vector<std::uint8_t>& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The tools of the top bar's buttons (select, comment, shape, frame, text,
// pen); the image button asks for the image panel instead.
std::optional<protocol::Tool> top_bar_tool(std::uint8_t code) {
  switch (code) {
    case 0: return protocol::Tool::Select;
    case 2: return protocol::Tool::Comment;
    case 3: return protocol::Tool::Rectangle;
    case 4: return protocol::Tool::Frame;
    case 5: return protocol::Tool::Text;
    case 6: return protocol::Tool::Pen;
    default: return std::nullopt;
  }
}

// The shape flyout's choices in order: rectangle, ellipse, polygon, star,
// then the line for anything past 3.
protocol::Tool shape_tool(std::uint8_t shape) {
  static constexpr std::array<protocol::Tool::Value, 4> kShapes = {
      protocol::Tool::Rectangle, protocol::Tool::Ellipse, protocol::Tool::Polygon, protocol::Tool::Star};
  return shape < kShapes.size() ? protocol::Tool(kShapes[shape]) : protocol::Tool(protocol::Tool::Line);
}

}  // namespace

// ----------------------------------------------------------------- upkeep

void EditorWindow::sync_bands() {
  band_clock_ms_ = panel_clock_ms();
  BandsSource source;
  source.document = &document_;
  source.open_scene = open_scene_;
  source.selection = selection_;
  source.revision = revision_;
  if (package_) source.project_name = project_identity().project;
  source.tool = std::string(tool_.word());
  source.dark = palette_is_dark();
  source.prototype_mode = prototype_running_;
  source.export_section = band_export_section();
  // The panels fill the surface the frame draws on.
  shell::PhysicalSize size = window_size_;
  if (gpu_) size = {gpu_->configuration().width, gpu_->configuration().height};
  source.width = static_cast<float>(size.width / scale_factor_);
  source.height = static_cast<float>(size.height / scale_factor_);
  if (bands_.sync(source)) request_redraw();
}

bool EditorWindow::band_pointer(const ui::PointerEvent& event) {
  Bands::Routed routed = bands_.pointer(event);
  if (!routed.intents.empty()) apply_band_intents(std::move(routed.intents));
  if (routed.consumed) request_redraw();
  return routed.consumed;
}

bool EditorWindow::band_key(const ui::KeyEvent& event) {
  Bands::Routed routed = bands_.key(event);
  if (!routed.intents.empty()) apply_band_intents(std::move(routed.intents));
  if (routed.consumed) request_redraw();
  return routed.consumed;
}

// ---------------------------------------------------------------- intents

void EditorWindow::apply_band_intents(std::vector<ui::Intent> intents) {
  if (welcome_) {
    handle_welcome_intents(std::move(intents));
    return;
  }
  for (ui::Intent& intent : intents) {
    if (!apply_band_intent(intent)) {
      ++band_intents_left_;
      spdlog::debug("panel intent not carried out in this build index={}", intent.kind.index());
    }
  }
  // An intent may have moved the selection or the open scene from under
  // the colour picker.
  sync_colour_picker();
  request_redraw();
}

std::vector<domain::NodeId> EditorWindow::selection_in_open_scene() const {
  std::vector<domain::NodeId> out;
  const domain::Scene* scene = open_scene_ ? document_.scene(*open_scene_) : nullptr;
  if (scene == nullptr) return out;
  for (const domain::NodeId& id : selection_) {
    if (scene->node(id) != nullptr) out.push_back(id);
  }
  return out;
}

void EditorWindow::apply_to_selection(const std::function<cmd::Command(const domain::SceneId&, const domain::Node&)>& make) {
  const domain::Scene* scene = open_scene_ ? document_.scene(*open_scene_) : nullptr;
  if (scene == nullptr) return;
  std::vector<cmd::Command> commands;
  for (const domain::NodeId& id : selection_in_open_scene()) commands.push_back(make(*open_scene_, *scene->node(id)));
  if (commands.empty()) return;
  auto applied = commands.size() == 1 ? apply_command(std::move(commands.front()))
                                      : apply_command(cmd::Batch(std::move(commands)));
  if (!applied) spdlog::warn("panel edit refused error={}", applied.error().message());
}

bool EditorWindow::apply_band_intent(const ui::Intent& intent) {
  using I = ui::Intent;
  if (bands_.take_host_intent(intent)) return true;
  if (const auto* row = intent.get_if<ui::Intent::ContextAction>()) {
    choose_context_row(row->context, row->action);
    return true;
  }
  if (intent.get_if<ui::Intent::ContextActionDisabled>() != nullptr) return true;
  if (apply_export_intent(intent)) return true;
  const auto open_index = open_scene_index();
  const auto in_open_scene = [&](std::uint64_t scene) { return open_index && *open_index == scene; };

  if (const auto* select = intent.get_if<I::SelectLayer>()) {
    if (!in_open_scene(select->scene)) return true;
    const domain::Scene* scene = document_.scene(*open_scene_);
    if (scene == nullptr || scene->node(select->node) == nullptr) return true;
    const ui::Modifiers mods{(select->modifiers & 0xFFU) != 0, (select->modifiers & 0xFF00U) != 0};
    if (mods.shift || mods.command) {
      const auto found = std::ranges::find(selection_, select->node);
      if (found != selection_.end() && mods.command) {
        selection_.erase(found);
      } else if (found == selection_.end()) {
        selection_.push_back(select->node);
      }
    } else {
      selection_ = {select->node};
    }
    if (path_edit_) settle_path_edit();
    request_redraw();
    return true;
  }
  if (const auto* chosen = intent.get_if<I::SelectScene>()) {
    const auto& scenes = document_.scenes();
    if (chosen->index >= scenes.size()) return true;
    if (open_scene_ != scenes[chosen->index].id()) {
      abandon_gesture();
      open_scene_ = scenes[chosen->index].id();
      open_scene_last_index_ = chosen->index;
      reset_interaction_state();
      outbox_.post(protocol::Event{protocol::Event::SceneActivated{chosen->index}});
    }
    return true;
  }
  if (const auto* rename = intent.get_if<I::RenameLayer>()) {
    if (!in_open_scene(rename->scene)) return true;
    auto applied = apply_command(cmd::SetName{*open_scene_, rename->node, rename->name});
    if (!applied) spdlog::warn("layer rename refused error={}", applied.error().message());
    return true;
  }
  if (const auto* shown = intent.get_if<I::SetLayerVisible>()) {
    if (!in_open_scene(shown->scene)) return true;
    auto applied = apply_command(cmd::SetVisible{*open_scene_, shown->node, shown->visible});
    if (!applied) spdlog::warn("layer visibility refused error={}", applied.error().message());
    return true;
  }
  if (const auto* lock = intent.get_if<I::SetLayerLocked>()) {
    if (!in_open_scene(lock->scene)) return true;
    auto applied = apply_command(cmd::SetLocked{*open_scene_, lock->node, lock->locked});
    if (!applied) spdlog::warn("layer lock refused error={}", applied.error().message());
    return true;
  }
  if (const auto* rename = intent.get_if<I::RenameSelection>()) {
    apply_to_selection([&](const domain::SceneId& s, const domain::Node& n) -> cmd::Command {
      return cmd::SetName{s, n.id, rename->name};
    });
    return true;
  }
  if (const auto* opacity = intent.get_if<I::SetOpacity>()) {
    const float fraction = std::clamp(opacity->fraction, 0.0F, 1.0F);
    apply_to_selection([&](const domain::SceneId& s, const domain::Node& n) -> cmd::Command {
      return cmd::SetOpacity{s, n.id, fraction};
    });
    return true;
  }
  if (const auto* visible = intent.get_if<I::SetVisible>()) {
    apply_to_selection([&](const domain::SceneId& s, const domain::Node& n) -> cmd::Command {
      return cmd::SetVisible{s, n.id, visible->on};
    });
    return true;
  }
  if (const auto* locked = intent.get_if<I::SetLocked>()) {
    apply_to_selection([&](const domain::SceneId& s, const domain::Node& n) -> cmd::Command {
      return cmd::SetLocked{s, n.id, locked->on};
    });
    return true;
  }
  if (const auto* position = intent.get_if<I::SetPosition>()) {
    apply_to_selection([&](const domain::SceneId& s, const domain::Node& n) -> cmd::Command {
      domain::Transform3 moved = n.transform;
      if (position->x) moved.translation.x = *position->x;
      if (position->y) moved.translation.y = *position->y;
      return cmd::SetTransform{s, n.id, moved};
    });
    return true;
  }
  if (const auto* size = intent.get_if<I::SetSize>()) {
    apply_to_selection([&](const domain::SceneId& s, const domain::Node& n) -> cmd::Command {
      const base::Vec2 now = n.data.stored_size().value_or(base::Vec2{0.0F, 0.0F});
      return cmd::SetSize{s, n.id, size->width.value_or(now.x), size->height.value_or(now.y)};
    });
    return true;
  }
  if (const auto* tool = intent.get_if<I::SetTool>()) {
    const std::optional<protocol::Tool> chosen = top_bar_tool(tool->tool);
    if (!chosen) return false;
    (void)control(protocol::Request{protocol::Command{protocol::Command::SelectTool{*chosen}}});
    return true;
  }
  if (const auto* shape = intent.get_if<I::SetShapeTool>()) {
    (void)control(protocol::Request{protocol::Command{protocol::Command::SelectTool{shape_tool(shape->shape)}}});
    return true;
  }
  if (intent.get_if<I::BeginGesture>() != nullptr) {
    if (auto begun = begin_gesture(); !begun) spdlog::warn("panel gesture refused error={}", begun.error().message());
    return true;
  }
  if (intent.get_if<I::CommitGesture>() != nullptr) {
    if (auto done = commit_gesture(); !done) spdlog::warn("panel gesture refused error={}", done.error().message());
    return true;
  }
  if (intent.get_if<I::AbortGesture>() != nullptr) {
    abandon_gesture();
    return true;
  }
  if (const auto* paint = intent.get_if<I::EditPaint>()) {
    // The row's top: the pressed control's when the panel names it, else
    // half a row above the pointer.
    const double scale = std::max(scale_factor_, 0.1);
    const auto x = static_cast<float>(cursor_position_.x / scale);
    const auto y = static_cast<float>(cursor_position_.y / scale);
    float row_y = std::max(y - 14.0F, 0.0F);
    if (const std::optional<ui::Target> pressed = bands_.hovered_control(x, y)) row_y = pressed->anchor.y;
    // A node keeps at most 8 strokes.
    if (paint->list != 0 && paint->owner >= 8) return true;
    const std::int32_t slot = paint->list == 0 ? -1 : static_cast<std::int32_t>(paint->owner);
    open_colour_picker(ColourPickerRequest{paint->index, slot, row_y});
    return true;
  }
  if (const auto* edit_mesh = intent.get_if<I::EditMeshGradient>()) {
    const auto list = edit_mesh->list == 0 ? path_edit::MeshPaintList::Fills : path_edit::MeshPaintList::Strokes;
    begin_mesh_point_edit(list, edit_mesh->owner, edit_mesh->index);
    return true;
  }
  return false;
}

// -------------------------------------------------------- tooltips, keys

std::optional<ui::Target> EditorWindow::panel_tooltip_target(float x, float y) const {
  std::optional<ui::Target> target = bands_.tooltip_target(x, y);
  if (!target) return std::nullopt;
  // The font family control shows its own font list instead.
  if (target->role == "inspector/text/family" || target->role.starts_with("inspector/text/family/")) {
    return std::nullopt;
  }
  attach_shortcut_legend(*target);
  return target;
}

bool EditorWindow::panel_holds_keyboard() const { return bands_.holds_keyboard(); }

void EditorWindow::close_floating_widgets() {
  if (bands_.close_floating()) request_redraw();
}

// ------------------------------------------------------ context events

std::uint64_t EditorWindow::context_fingerprint() const {
  std::vector<std::uint8_t> bytes;
  feed(bytes, project_id_.bytes);
  feed_u64(bytes, revision_);
  feed_u64(bytes, open_scene_ ? 1 : 0);
  if (open_scene_) feed(bytes, open_scene_->bytes());
  for (const domain::NodeId& id : selection_) feed(bytes, id.bytes());
  return base::siphash13(0, 0, bytes);
}

protocol::Event EditorWindow::omnibar_context() const {
  protocol::Event::Layers layers;
  const std::optional<std::size_t> index = open_scene_index();
  if (!index) return protocol::Event{std::move(layers)};
  const ui::left_panel::LeftPanelModel model = left_panel_model_of(document_, open_scene_, selection_);
  const std::uint64_t fingerprint = context_fingerprint();
  const domain::Scene* scene = document_.scene(*open_scene_);
  for (const ui::left_panel::LayerRow& row : model.rows) {
    const domain::Node* node = scene != nullptr ? scene->node(row.node) : nullptr;
    protocol::Layer layer;
    layer.view = fingerprint;
    layer.visible = row.visible;
    layer.locked = row.locked;
    if (row.has_children) layer.expanded = row.expanded;
    layer.name = row.name;
    layer.icon = node != nullptr ? std::string(node->data.kind_name()) : std::string("frame");
    layer.depth = static_cast<std::uint8_t>(std::min<std::uint64_t>(row.depth, 255));
    layer.selected = row.selected;
    layers.rows.push_back(std::move(layer));
  }
  return protocol::Event{std::move(layers)};
}

protocol::Event EditorWindow::inspector_key() const {
  std::vector<std::uint8_t> bytes;
  feed(bytes, project_id_.bytes);
  feed_u64(bytes, revision_);
  feed_u64(bytes, open_scene_ ? 1 : 0);
  if (open_scene_) feed(bytes, open_scene_->bytes());
  feed(bytes, prototype_token_.bytes);
  bytes.push_back(prototype_running_ ? 1 : 0);
  protocol::Event::PrototypeMode key;
  key.view = base::siphash13(0, 0, bytes);
  // No open scene travels as the all-ones index (−1 as a signed value).
  key.index = open_scene_index().value_or(static_cast<std::uint64_t>(-1));
  key.running = prototype_running_;
  return protocol::Event{key};
}

// ------------------------------------------------- agent panel (least)

void EditorWindow::send_agent_prompt() {
  const bool blank = std::ranges::all_of(agent_.omnibar_text, [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
  if (blank) return;
  // No agent provider serves in this build: the prompt is only noted.
  if (!agent_.port || agent_.port->unavailable_reason()) {
    note_omnibar_without_agent();
    return;
  }
  // The agent port has no turn to start yet: say why and keep the prompt.
  std::string reason = "Agent backend unavailable. The editor works offline.";
  if (agent_.port) {
    if (auto why = agent_.port->unavailable_reason()) reason = *why;
  }
  spdlog::info("agent prompt not sent reason={}", reason);
  if (canvas_chrome::Toast::validate(reason)) toast_.show(true, reason, true, std::chrono::steady_clock::now());
  request_redraw();
}

void EditorWindow::start_font_warm_up(std::shared_ptr<shell::Window> /*window*/) {
  // The native window's own redraw request is main-thread only; the font
  // thread asks through the loop instead.
  start_font_warmup(proxy_ ? redraw_through(*proxy_) : FontRedraw{});
}

// ------------------------------------------------------------ onboarding

void EditorWindow::open_onboarding() {
  if (text_entry_open_) {
    commit_text_entry();
    text_entry_open_ = false;
    if (native_window_) native_window_->set_ime_allowed(false);
  }
  close_floating_widgets();
  onboarding_open_ = true;
  if (native_window_) {
    const double scale = scale_factor_;
    native_window_->request_inner_size(
        shell::PhysicalSize{static_cast<std::uint32_t>(kOnboardingWidth * scale),
                            static_cast<std::uint32_t>(kOnboardingHeight * scale)});
    const auto [x, y] = welcome_position(native_window_->display_bounds(), scale);
    native_window_->set_position(x, y);
  }
  rebuild_overlay_bands();
  request_redraw();
}

void EditorWindow::open_local_editor() {
  if (!onboarding_open_ && screen_kind_ != ScreenKind::Onboarding) return;
  onboarding_open_ = false;
  if (screen_kind_ == ScreenKind::Onboarding) screen_kind_ = ScreenKind::None;
  // A fresh local document; unsaved work is never thrown away for it.
  const protocol::Reply created = new_document(false, "Untitled");
  if (const auto* refused = std::get_if<protocol::Reply::Refused>(&created.value)) {
    spdlog::warn("could not open a local document reason={}", refused->message);
  }
  if (welcome_) fit_window_to_screen();
  request_redraw();
}

}  // namespace florn::renderer::window
