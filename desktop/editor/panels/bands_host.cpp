// The panel host: models from the document, places in the window, the
// frame's band views and input routed to the band under the pointer.

#include "editor/panels/bands_host.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <map>
#include <utility>

#include <spdlog/spdlog.h>

#include "base/text/format.hpp"
#include "editor/panels/agent_menus.hpp"
#include "editor/panels/layer_walk.hpp"
#include "editor/panels/chrome_palette.hpp"
#include "editor/panels/input_rules.hpp"
#include "editor/panels/omnibar_field.hpp"
#include "renderer/canvas/icons/icon.hpp"
#include "renderer/canvas/overlays/overlay_prepare.hpp"
#include "renderer/canvas/widgets/surface/surface.hpp"
#include "renderer/passes/text/measure.hpp"
#include "ui/roles.hpp"

namespace florn::renderer::window {

namespace {

using ui::left_panel::LayerKind;
using ui::left_panel::LayerRow;

constexpr std::string_view kUnavailableSuffix = " \u2014 unavailable";

float finite_or_zero(float v) { return std::isfinite(v) && v > 0.0F ? v : 0.0F; }

// Whether the floating band's answer ends it: anything but the gesture
// intents of a dragged field (a chosen item, a dismissal).
bool closes_menu(const std::vector<ui::Intent>& intents) {
  return std::ranges::any_of(intents, [](const ui::Intent& intent) {
    return !intent.is<ui::Intent::BeginGesture>() && !intent.is<ui::Intent::CommitGesture>();
  });
}

LayerKind layer_kind(const domain::NodeData& data) {
  if (data.get_if<domain::Note>() != nullptr) return LayerKind::Note;
  if (data.get_if<domain::Frame>() != nullptr) return LayerKind::Frame;
  if (data.get_if<domain::Text>() != nullptr) return LayerKind::Text;
  if (data.get_if<domain::Path>() != nullptr) return LayerKind::Path;
  if (data.get_if<domain::Image>() != nullptr) return LayerKind::Image;
  if (data.get_if<domain::Group>() != nullptr) return LayerKind::Group;
  if (data.get_if<domain::SceneInstance>() != nullptr) return LayerKind::SceneInstance;
  // Meshes, lights, cameras, environments and kinds this build does not
  // know show the frame icon.
  return LayerKind::Frame;
}

// One row per node, in the layer list's order.
void layer_rows(const domain::Scene& scene, std::span<const domain::NodeId> selection, std::vector<LayerRow>& out) {
  const NodeMembership selected(selection);
  walk_layers(scene, [&](const domain::Node& node, std::uint64_t depth) {
    LayerRow row;
    row.name = node.name;
    row.depth = depth;
    row.node = node.id;
    row.has_children = !node.children.empty();
    row.expanded = true;
    row.visible = node.visible;
    row.locked = node.locked;
    row.mask = node.mask;
    row.selected = selected.contains(node.id);
    row.kind = layer_kind(node.data);
    out.push_back(std::move(row));
  });
}

// Prototype mode with nothing selected: the open scene's own prototype
// settings (its device and background) under the scene's name.
ui::inspector::SelectionModel scene_prototype_model(const domain::Scene& scene) {
  ui::inspector::SelectionModel model = ui::inspector::SelectionModel::of_kind(ui::inspector::SelectionKind::Other);
  model.common.count = 0;
  model.common.name = scene.name();
  model.common.prototype.device = scene.prototype_device();
  return model;
}

// The shape the rectangle button shows for the current tool's word.
// The shape flyout's choice a tool stands for; none for the other tools.
std::optional<std::uint8_t> shape_of_tool(std::string_view tool) {
  if (tool == "rectangle") return 0;
  if (tool == "ellipse") return 1;
  if (tool == "polygon") return 2;
  if (tool == "star") return 3;
  if (tool == "line") return 4;
  return std::nullopt;
}

// A tool flyout's list: 168 wide, as high as its rows.
float flyout_list_height(const ui::top_bar::ShapeFlyout& flyout) {
  return flyout.kind == ui::top_bar::FlyoutKind::Shape ? 176.0F : 74.0F;
}

}  // namespace

// ------------------------------------------------------------------ models

std::optional<domain::Path> BandIcons::icon(std::string_view name) const {
  const std::optional<icons::Icon> found = icons::icon(name);
  if (!found) return std::nullopt;
  // The panels stroke icons themselves; 16 units is their grid.
  return found->path(16.0F, domain::Rgba{0.0F, 0.0F, 0.0F, 1.0F});
}

BandGeometry band_geometry(float width, float height, bool left_panel_shown) {
  const float w = finite_or_zero(width);
  const float h = finite_or_zero(height);
  BandGeometry g;
  g.top_bar = std::min(h, Bands::kTopBarHeight);
  g.left = left_panel_shown ? std::min(w, Bands::kPanelWidth) : 0.0F;
  g.inspector = std::min(std::max(w - std::min(w, Bands::kPanelWidth), 0.0F), Bands::kPanelWidth);
  return g;
}

ui::Rect place_floating(const ui::Rect& anchor, float width, float height, float window_width, float window_height) {
  const float ww = finite_or_zero(window_width);
  const float wh = finite_or_zero(window_height);
  const float sw = std::min(finite_or_zero(width), ww);
  const float sh = std::min(finite_or_zero(height), wh);
  float x = anchor.x;
  float y = anchor.y + std::max(anchor.height, 0.0F);
  if (x + sw > ww) x = anchor.x - sw;
  if (y + sh > wh) y = anchor.y - sh;
  x = std::clamp(x, 0.0F, ww - sw);
  y = std::clamp(y, 0.0F, wh - sh);
  return {x, y, sw, sh};
}

std::vector<ui::thread::ThreadTurn> thread_turns_of(std::span<const AgentTurnRecord> turns) {
  using ui::thread::ApprovalState;
  using ui::thread::TurnOutcome;
  const auto state_of = [](std::string_view word) {
    if (word == kApprovalWaiting) return ApprovalState::Waiting;
    if (word == kApprovalAllowed) return ApprovalState::Allowed;
    if (word == kApprovalAlways) return ApprovalState::AlwaysAllowed;
    if (word == kApprovalTimedOut) return ApprovalState::TimedOut;
    return ApprovalState::Denied;
  };
  const auto outcome_of = [](TurnStatus::Kind kind) {
    switch (kind) {
      case TurnStatus::Kind::Running: return TurnOutcome::Running;
      case TurnStatus::Kind::Done: return TurnOutcome::Done;
      case TurnStatus::Kind::Stopped: return TurnOutcome::Stopped;
      case TurnStatus::Kind::Failed: return TurnOutcome::Failed;
    }
    std::unreachable();
  };
  std::vector<ui::thread::ThreadTurn> out;
  out.reserve(turns.size());
  for (const AgentTurnRecord& record : turns) {
    ui::thread::ThreadTurn turn;
    for (const protocol::AgentApproval& approval : record.approvals) {
      turn.approvals.push_back({approval.id, approval.tool, approval.reason, state_of(approval.state)});
    }
    turn.id = record.id;
    turn.title = record.title;
    turn.context = record.context;
    turn.lines = record.lines;
    turn.outcome = outcome_of(record.status.kind);
    turn.failure = record.status.message;
    out.push_back(std::move(turn));
  }
  return out;
}

namespace {

// The Libraries tab: every attached library in the document's order, and
// the built-in icon set on offer while it is not among them.
void library_entries(const domain::Document& document, ui::left_panel::LeftPanelModel& model) {
  using ui::left_panel::LibrarySource;
  for (const domain::LibraryRef& library : document.libraries()) {
    const bool built_in = std::holds_alternative<domain::LibrarySource::BuiltIn>(library.source.kind);
    model.attached.push_back({library.name, true, built_in ? LibrarySource::BuiltIn : LibrarySource::Attached});
  }
  if (!icon_set_attached(document)) model.available.push_back({"Lucide icons", false, LibrarySource::BuiltIn});
}

// The model with the layer rows left out when `rows` is false.
ui::left_panel::LeftPanelModel panel_model(const domain::Document& document,
                                           const std::optional<domain::SceneId>& open_scene,
                                           std::span<const domain::NodeId> selection, bool rows) {
  ui::left_panel::LeftPanelModel model;
  model.scenes = ui::left_panel::document_scene_rows(document, open_scene);
  library_entries(document, model);
  if (!open_scene) return model;
  const auto& scenes = document.scenes();
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    if (scenes[i].id() != *open_scene) continue;
    model.scene_key = i;
    if (rows) layer_rows(scenes[i], selection, model.rows);
    break;
  }
  return model;
}

// The Components tab's tiles: every scene that is no instance of a main
// scene and whose name holds the search text (ASCII case folded), in
// document order, with its instance count. `previews` gets, tile for tile,
// the component's preview image, which the overlay draws as a live
// rendering of its scene.
std::vector<ui::left_panel::ComponentEntry> component_entries(
    const domain::Document& document, std::string_view search,
    std::vector<std::optional<ui::left_panel::ComponentPreview>>& previews) {
  const auto lower = [](std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
  };
  const std::string wanted = lower(search);
  const std::map<domain::SceneId, std::uint64_t> counts = document.component_instance_counts();
  std::vector<ui::left_panel::ComponentEntry> out;
  for (const domain::Scene& scene : document.scenes()) {
    if (document.scene_main_ref(scene.id())) continue;
    if (!wanted.empty() && lower(scene.name()).find(wanted) == std::string::npos) continue;
    const auto found = counts.find(scene.id());
    out.push_back({scene.name(), found != counts.end() ? found->second : 0, 0});
    previews.emplace_back(ui::left_panel::ComponentPreview{renderer::component_preview_id(scene.id())});
  }
  return out;
}

}  // namespace

bool icon_set_attached(const domain::Document& document) {
  return std::ranges::any_of(document.libraries(), [](const domain::LibraryRef& library) {
    const auto* built_in = std::get_if<domain::LibrarySource::BuiltIn>(&library.source.kind);
    return built_in != nullptr && built_in->name == "lucide";
  });
}

ui::left_panel::LeftPanelModel left_panel_model_of(const domain::Document& document,
                                                   const std::optional<domain::SceneId>& open_scene,
                                                   std::span<const domain::NodeId> selection) {
  return panel_model(document, open_scene, selection, true);
}

// -------------------------------------------------------------------- sync

Bands::Bands() : agent_menus_(std::make_unique<AgentMenus>()) {
  inspector_.text_editing = &inspector_text_;
  floating_.text_editing = &floating_text_;
  auto left = std::make_unique<widgets::input::BandTextEditing>(nullptr);
  left_text_ = left.get();
  left_.session = std::move(left);
}

void Bands::set_clipboard(const std::shared_ptr<const application::clipboard::Clipboard>& clipboard) {
  inspector_text_.set_clipboard(clipboard);
  floating_text_.set_clipboard(clipboard);
  left_text_->set_clipboard(clipboard);
}

Bands::~Bands() = default;

void Bands::note_inspector_rebuild(double micros) {
  ++inspector_rebuilds_;
  last_inspector_rebuild_us_ = micros;
  inspector_samples_.push_back(micros);
  if (inspector_samples_.size() < 100) return;
  std::ranges::sort(inspector_samples_);
  spdlog::info("inspector rebuild plus layout (app shaper; budget 500 us) median_us={} samples={}",
               inspector_samples_[50], static_cast<std::uint32_t>(inspector_samples_.size()));
  inspector_samples_.clear();
}

bool Bands::sync(const BandsSource& source) {
  const float width = finite_or_zero(source.width);
  const float height = finite_or_zero(source.height);
  const bool resized = width != width_ || height != height_;
  width_ = width;
  height_ = height;
  const float panel_height = std::max(height - kTopBarHeight, 0.0F);

  SyncKey key{source.panel_fingerprint,
              source.document,    source.open_scene, {source.selection.begin(), source.selection.end()},
              source.revision,    source.project_name, source.tool,
              source.dark,        source.prototype_mode, left_tab_,
              left_search_,       style_name_,       source.export_section, proportional_,
              source.component_crumb, source.libraries};
  bool changed = resized;
  const bool thread_changed = sync_thread(source.thread_open, source.dark);
  // Another selection (the same ids in another order too) ends what the
  // inspector was doing for the nodes before it: a value being typed is
  // dropped, never put on the new ones, and a dragged field's gesture is
  // aborted. The left panel keeps its press: a row's own press changes the
  // selection and may go on into a drag.
  if (synced_ && synced_->selection != key.selection) {
    for (ui::Intent& intent : inspector_.blur_for_host()) pending_.push_back(std::move(intent));
    inspector_.apply_visual_states();
    inspector_.needs_layout = true;
    if (pointer_holder_ == BandSlot::Inspector) pointer_holder_.reset();
    if (keyboard_holder_ == BandSlot::Inspector) keyboard_holder_.reset();
    changed = true;
  }
  // A changed context (another selection, scene, document state, theme,
  // tab, search or collapsed rows) closes an open menu: it was made for
  // what was there.
  if (synced_ && synced_->panel_fingerprint != key.panel_fingerprint) close_floating();
  if (!synced_ || *synced_ != key) {
    ++model_builds_;
    band_model_ = ui::BandModel{};
    band_model_.top_bar.project_name = source.project_name;
    if (source.component_crumb) {
      band_model_.top_bar.parent_name = source.component_crumb->first;
      band_model_.top_bar.component_name = source.component_crumb->second;
    }
    band_model_.top_bar.mode = source.prototype_mode ? 1 : 0;
    band_model_.top_bar.dark = source.dark;
    band_model_.dark = source.dark;
    band_model_.prototype_mode = source.prototype_mode;
    if (source.document != nullptr) {
      for (const auto& scene : source.document->scenes()) band_model_.scene_names.push_back(scene.name());
      if (source.open_scene && !source.selection.empty()) {
        const InspectorWindowInputs window = source.inspector_inputs ? source.inspector_inputs() : InspectorWindowInputs{};
        band_model_.selection = selection_model_of(*source.document, source.open_scene, source.selection, window,
                                                   InspectorPending{proportional_});
      }
      if (!band_model_.selection && source.prototype_mode && source.open_scene) {
        if (const domain::Scene* scene = source.document->scene(*source.open_scene)) {
          band_model_.selection = scene_prototype_model(*scene);
        }
      }
      if (band_model_.selection) {
        band_model_.selection->common.style_name = style_name_;
        band_model_.selection->common.editor_flag = proportional_;
      }
      if (band_model_.selection && source.export_section) {
        ui::inspector::CommonModel& c = band_model_.selection->common;
        c.exports = source.export_section->settings;
        c.destinations = source.export_section->destinations;
        c.destination = source.export_section->destination;
        c.export_path = source.export_section->path;
        c.replace = source.export_section->replace;
        c.export_status = source.export_section->status;
      }
      // An edit that leaves every row as it reads (a move, a paint change)
      // keeps the rows: a large scene's list is neither built nor compared.
      const domain::Scene* open = source.open_scene ? source.document->scene(*source.open_scene) : nullptr;
      std::optional<RowsSource> rows_source;
      if (open != nullptr) rows_source = RowsSource{open->id(), open->root(), source.outline.value_or(open->stamp())};
      const bool rows_kept = rows_source && left_model_ && synced_ && rows_source_ == rows_source &&
                             synced_->selection == key.selection;
      if (open != nullptr && !rows_kept) ++layer_row_builds_;
      ui::left_panel::LeftPanelModel left =
          panel_model(*source.document, source.open_scene, source.selection, !rows_kept);
      band_model_.active_scene = left.scene_key;
      left.components = component_entries(*source.document, left_search_, left.previews);
      // Each attached library's components, listed by the same rule, follow
      // in its own group; their tiles show no live picture (the overlay
      // draws only this document's scenes), and a library none of whose
      // components is listed adds no group.
      for (const AttachedLibrary& library : source.libraries) {
        if (library.document == nullptr) continue;
        std::vector<std::optional<ui::left_panel::ComponentPreview>> unshown;
        std::vector<ui::left_panel::ComponentEntry> entries = component_entries(*library.document, left_search_, unshown);
        if (!entries.empty()) left.library_components.push_back({library.name, std::move(entries)});
      }
      left.tab = left_tab_;
      left.search = left_search_;
      left.dark = source.dark;
      if (rows_kept) {
        std::vector<ui::left_panel::LayerRow> rows = std::exchange(left_model_->rows, {});
        if (left != *left_model_) {
          left_model_ = std::move(left);
          left_model_new_ = true;
        }
        left_model_->rows = std::move(rows);
      } else {
        left_model_ = std::move(left);
        left_model_new_ = true;
      }
      rows_source_ = rows_source;
    }
    // Other nodes selected show their inspector from its top: the place
    // wheeled to belonged to the rows of the nodes before.
    if (synced_ && synced_->selection != key.selection && inspector_.scroll != 0.0F) {
      inspector_.scroll = 0.0F;
      inspector_.needs_layout = true;
    }
    synced_ = std::move(key);
    top_bar_.set_top_bar_tool(source.tool);
    // The shape button keeps showing the last shape chosen while another
    // tool is in use.
    if (const std::optional<std::uint8_t> shape = shape_of_tool(source.tool)) chosen_shape_ = *shape;
    top_bar_.set_top_bar_shape(chosen_shape_);
    changed = true;
  }
  if (!changed && !top_bar_.needs_rebuild && !inspector_.needs_rebuild && !left_.needs_rebuild &&
      !top_bar_.needs_layout && !inspector_.needs_layout && !left_.needs_layout) {
    return thread_changed;
  }

  layout::Shaper measure;
  top_bar_.set_top_bar_width(width);
  bool rebuilt = top_bar_.rebuild(band_model_, icons_);
  top_bar_.layout(measure);
  top_bar_.fit_top_bar_identity(measure);
  top_bar_.layout(measure);

  if (left_.height != panel_height) {
    left_.height = panel_height;
    left_.needs_rebuild = true;
  }
  // The panel holds the model it was last rebuilt from: an unchanged one
  // rebuilds nothing, so it is not compared row by row again.
  if (left_model_ && (left_model_new_ || left_.needs_rebuild || !left_.model)) {
    rebuilt = left_.rebuild(*left_model_, icons_) || rebuilt;
    left_model_new_ = false;
    // A rebuild for another scene or tab gives up a drag or rename under
    // way; the gesture it opened ends now, not at the next pointer event.
    for (ui::Intent& intent : std::exchange(left_.pending_intents, {})) pending_.push_back(std::move(intent));
  }
  left_.layout(measure);

  const std::pair<float, float> viewport{band_geometry(width_, height_, left_shown_).inspector, panel_height};
  if (inspector_.viewport != viewport) {
    inspector_.viewport = viewport;
    inspector_.needs_layout = true;
  }
  const auto began = std::chrono::steady_clock::now();
  const bool inspector_rebuilt = inspector_.rebuild(band_model_, icons_);
  inspector_.layout(measure);
  if (inspector_rebuilt) {
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - began;
    note_inspector_rebuild(std::max(took.count(), 0.0));
  }
  rebuilt = inspector_rebuilt || rebuilt;

  if (floating_rect_) {
    if (resized) {
      floating_rect_ = place_floating(floating_anchor_, floating_width_, floating_height_, width_, height_);
    }
    lay_out_floating();
  }
  if (project_menu_rect_ && resized) place_project_menu();
  return rebuilt || resized || thread_changed;
}

bool Bands::sync_thread(bool open, bool dark) {
  // Closed and already empty: nothing to keep up.
  if (!open && !thread_.open() && !thread_.needs_layout()) return false;
  if (open && agent_ui_.turns != thread_source_) {
    thread_source_ = agent_ui_.turns;
    thread_turns_ = thread_turns_of(thread_source_);
  }
  thread_.set_width(thread_rect_width());
  thread_.set_window_height(height_);
  if (!thread_.rebuild(thread_turns_, open, dark)) return false;
  layout::Shaper measure;
  thread_.layout(measure);
  if (!thread_.open()) {
    thread_keys_ = false;
    thread_pressed_ = false;
  }
  return true;
}

void Bands::close_thread_for_floating() {
  if (!thread_.open()) return;
  thread_closed_ = true;
  thread_keys_ = false;
  thread_pressed_ = false;
  layout::Shaper measure;
  (void)thread_.rebuild(thread_turns_, false, synced_ && synced_->dark);
  thread_.layout(measure);
}

// ----------------------------------------------------------------- places

ui::Rect Bands::top_bar_rect() const { return {0.0F, 0.0F, width_, band_geometry(width_, height_, left_shown_).top_bar}; }

ui::Rect Bands::left_panel_rect() const {
  const BandGeometry g = band_geometry(width_, height_, left_shown_);
  return {0.0F, g.top_bar, g.left, std::max(height_ - g.top_bar, 0.0F)};
}

ui::Rect Bands::inspector_rect() const {
  const BandGeometry g = band_geometry(width_, height_, left_shown_);
  return {width_ - g.inspector, g.top_bar, g.inspector, std::max(height_ - g.top_bar, 0.0F)};
}

namespace {

// Where the conversation band stands: over the omnibar's prompt field, as
// wide as it and 8 above it; a window too narrow for the field puts it 16
// in from the panels, at most 480 wide, over the omnibar strip.
struct ThreadPlace {
  float x = 0.0F;
  float width = 0.0F;
  float bottom = 0.0F;
};

ThreadPlace thread_place(float width, float height, const BandGeometry& g) {
  if (const std::optional<OmnibarFieldGeometry> field = omnibar_field_geometry(width, height, 1.0F, g.left, 0.0F)) {
    return {field->x, field->width, field->top - 8.0F};
  }
  return {g.left + Bands::kThreadInset,
          std::clamp(width - g.left - g.inspector - 2.0F * Bands::kThreadInset, 0.0F, Bands::kThreadWidth),
          height - Bands::kThreadAboveBottom};
}

}  // namespace

float Bands::thread_rect_width() const {
  return thread_place(width_, height_, band_geometry(width_, height_, left_shown_)).width;
}

ui::Rect Bands::thread_rect() const {
  if (!thread_.open()) return {};
  const BandGeometry g = band_geometry(width_, height_, left_shown_);
  const ThreadPlace place = thread_place(width_, height_, g);
  const float top = std::max(place.bottom - thread_.viewport_height(), g.top_bar);
  return {place.x, top, place.width, std::max(place.bottom - top, 0.0F)};
}

ui::Rect Bands::slot_rect(BandSlot slot) const {
  switch (slot) {
    case BandSlot::TopBar: return top_bar_rect();
    case BandSlot::LeftPanel: return left_panel_rect();
    case BandSlot::Inspector: return inspector_rect();
    case BandSlot::Floating: return floating_rect_.value_or(ui::Rect{});
  }
  return {};
}

std::optional<BandSlot> Bands::slot_at(float x, float y) const {
  // The floating band lies over the panels; the inspector over the left
  // panel where a narrow window makes them meet.
  for (BandSlot slot : {BandSlot::Floating, BandSlot::TopBar, BandSlot::Inspector, BandSlot::LeftPanel}) {
    if (slot == BandSlot::Floating && !floating_rect_) continue;
    const ui::Rect place = slot_rect(slot);
    // Edges included; a panel squeezed to nothing holds no point.
    if (!(place.width > 0.0F) || !(place.height > 0.0F)) continue;
    if (x >= place.x && x <= place.x + place.width && y >= place.y && y <= place.y + place.height) return slot;
  }
  return std::nullopt;
}

bool Bands::covers(float x, float y) const {
  if (!synced_) return false;
  // While a menu is open or a gesture belongs to the bands, the canvas
  // takes nothing.
  if (floating_rect_ || project_menu_rect_ || captured_ || pointer_holder_ || agent_menus_->open() ||
      shape_flyout_.open || move_flyout_.open || flyout_hold_) {
    return true;
  }
  // The open conversation holds every point: beside it the canvas shows no
  // hover, and a press there only closes the view.
  if (thread_.open()) return true;
  if (agent_menus_->row_covers(x, y)) return true;
  return slot_at(x, y).has_value();
}

// ------------------------------------------------------------------ frame

std::vector<BandView> Bands::draw_recorded(protocol::CaptureReport& report, float scale) const {
  std::vector<BandView> views;
  if (!synced_) return views;
  const auto add = [&](const domain::Scene& scene, const ui::Rect& rect, protocol::SurfaceKind kind) {
    if (!(rect.width > 0.0F) || !(rect.height > 0.0F)) return;
    views.push_back(BandView{&scene, {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height}});
    report.surfaces.push_back(
        {kind, {rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale}});
  };
  add(top_bar_.scene, top_bar_rect(), protocol::SurfaceKind::TopBar);
  add(left_.scene, left_panel_rect(), protocol::SurfaceKind::LeftPanel);
  add(inspector_.scene, inspector_rect(), protocol::SurfaceKind::Inspector);
  if (component_ghost_ && component_ghost_->started) {
    const base::Vec2 corner{component_ghost_->pointer.x - component_ghost_->grab.x,
                            component_ghost_->pointer.y - component_ghost_->grab.y};
    views.push_back(
        BandView{&component_ghost_->preview, {corner.x, corner.y, corner.x + kGhostWidth, corner.y + kGhostHeight}});
  }
  return views;
}

namespace {

// The panel of a floating surface at `r` (window points): its shadow,
// border and fill in world space. Its content is drawn over it.
selection::Overlay surface_frame(const ui::Rect& r, bool dark, const camera::Camera2d& view, float scale) {
  selection::Overlay out;
  if (!std::isfinite(scale) || !(scale > 0.0F) || !(view.zoom > 0.0F)) return out;
  const float k = scale / view.zoom;
  widgets::surface::Surface frame;
  frame.origin = {r.x, r.y};
  frame.size = {r.width, r.height};
  for (scene_draw::QuadDraw quad : frame.overlay(chrome_palette_of(dark ? Palette::dark() : Palette::light())).quads) {
    const base::Vec2 at{(quad.place[0] * scale - view.viewport.x / 2.0F) / view.zoom + view.center.x,
                        (quad.place[1] * scale - view.viewport.y / 2.0F) / view.zoom + view.center.y};
    quad.place = {at.x, at.y, quad.place[2] * k, quad.place[3] * k};
    for (float& corner : quad.radius) corner *= k;
    quad.softness *= k;
    quad.stroke_width *= k;
    out.quads.push_back(quad);
  }
  return out;
}

// The floating band at `r` (window points) of natural size `natural`: its
// panel, its highlighted rows and its texts.
selection::Overlay floating_band_overlay(const ui::Band& floating, const ui::Rect& r, base::Vec2 natural, bool dark,
                                         const camera::Camera2d& view, float scale) {
  selection::Overlay out;
  if (!std::isfinite(scale) || !(scale > 0.0F) || !(view.zoom > 0.0F)) return out;
  const float k = scale / view.zoom;
  const auto world = [&](float x, float y) {
    return base::Vec2{(x * scale - view.viewport.x / 2.0F) / view.zoom + view.center.x,
                      (y * scale - view.viewport.y / 2.0F) / view.zoom + view.center.y};
  };
  // The menu's chrome scene holds its rows' text only: the panel under them
  // (shadow, border and fill) and the highlighted rows are drawn here.
  out.merge(surface_frame(r, dark, view, scale));
  // A window too small for the menu squeezes it: its rows shrink with it.
  const float sx = r.width / std::max(natural.x, 1.0F);
  const float sy = r.height / std::max(natural.y, 1.0F);
  const base::Vec2 o = world(r.x, r.y);
  // The hovered and the focused row, opaque: 38/255 on dark, 245/255 on
  // light, linear.
  const float grey = dark ? 0.019382361F : 0.91309869F;
  for (const domain::NodeId& stop : floating.focus_order) {
    if (stop != floating.hovered && stop != floating.focused) continue;
    const std::optional<ui::Rect> row = floating.bounds(stop);
    if (!row) continue;
    scene_draw::QuadDraw quad = widgets::surface::fill_quad(
        widgets::surface::Rect{{o.x + row->x * sx * k, o.y + row->y * sy * k},
                               {row->width * sx * k, row->height * sy * k}},
        {grey, grey, grey, 1.0F});
    out.quads.push_back(quad);
  }
  const BandView band{&floating.scene, {r.x, r.y, r.x + r.width, r.y + r.height}};
  selection::Overlay content = render_bands(std::span(&band, 1), view, scale);
  // The texts of a plain menu follow a squeezed menu, and go once its rows
  // are too narrow or too low to hold them.
  content.quads.clear();
  if (r.width - 8.0F >= 140.0F && sy * Bands::kMenuRowHeight >= 24.0F) {
    for (scene_draw::TextDraw& text : content.texts) {
      text.position = {o.x + (text.position.x - o.x) * sx, o.y + (text.position.y - o.y) * sy};
    }
  } else {
    content.texts.clear();
  }
  out.merge(std::move(content));
  return out;
}

}  // namespace

std::optional<selection::Overlay> Bands::floating_overlay_recorded(protocol::CaptureReport& report,
                                                                   const camera::Camera2d& view, float scale) const {
  std::vector<BandView> bands;
  const auto add = [&](const domain::Scene& scene, const ui::Rect& r) {
    report.surfaces.push_back(
        {protocol::SurfaceKind::FloatingMenu, {r.x * scale, r.y * scale, r.width * scale, r.height * scale}});
    bands.push_back(BandView{&scene, {r.x, r.y, r.x + r.width, r.y + r.height}});
  };
  if (thread_.open()) {
    const ui::Rect r = thread_rect();
    if (r.width > 0.0F && r.height > 0.0F) {
      report.surfaces.push_back(
          {protocol::SurfaceKind::ThreadPanel, {r.x * scale, r.y * scale, r.width * scale, r.height * scale}});
      bands.push_back(BandView{&thread_.surface.scene, {r.x, r.y, r.x + r.width, r.y + r.height}});
    }
  }
  // The tool flyouts and the project menu draw their rows over a panel of
  // their own.
  selection::Overlay frames;
  const bool dark = synced_ && synced_->dark;
  if (const std::optional<ui::Rect> flyout = tool_flyout_rect()) {
    frames.merge(surface_frame(*flyout, dark, view, scale));
    add((move_flyout_.open ? move_flyout_ : shape_flyout_).surface.scene, *flyout);
  }
  if (project_menu_rect_) {
    frames.merge(surface_frame(*project_menu_rect_, dark, view, scale));
    add(project_menu_.surface.scene, *project_menu_rect_);
  }
  agent_menus_->append_views(bands, report, scale);
  if (!floating_rect_) {
    if (bands.empty()) return std::nullopt;
    frames.merge(render_bands(bands, view, scale));
    return frames;
  }
  const ui::Rect r = *floating_rect_;
  report.surfaces.push_back(
      {protocol::SurfaceKind::FloatingMenu, {r.x * scale, r.y * scale, r.width * scale, r.height * scale}});
  const bool floating_dark = floating_.model ? floating_.model->dark : dark;
  selection::Overlay out =
      floating_band_overlay(floating_, r, {floating_width_, floating_height_}, floating_dark, view, scale);
  out.merge(std::move(frames));
  if (!bands.empty()) out.merge(render_bands(bands, view, scale));
  return out;
}

// ---------------------------------------------------------------- tooltips

std::optional<ui::Target> Bands::hovered_control(float x, float y) const {
  const std::optional<BandSlot> slot = slot_at(x, y);
  if (!slot || *slot == BandSlot::LeftPanel) return std::nullopt;
  const ui::Band& band = *slot == BandSlot::TopBar ? top_bar_ : *slot == BandSlot::Inspector ? inspector_ : floating_;
  const ui::Rect place = slot_rect(*slot);
  const std::optional<domain::NodeId> control = band.control_at(x - place.x, y - place.y);
  if (!control) return std::nullopt;
  const ui::RoleEntry* entry = band.roles.get(*control);
  if (entry == nullptr || entry->no_tooltip || !entry->tooltip || entry->tooltip->empty()) return std::nullopt;
  ui::Rect anchor = band.bounds(*control).value_or(ui::Rect{x - place.x, y - place.y, 0.0F, 0.0F});
  anchor.x += place.x;
  anchor.y += place.y;
  // The top bar names its buttons without the bar's own prefix.
  std::string role = entry->name;
  if (*slot == BandSlot::TopBar && !role.starts_with("top-bar/")) role = "top-bar/" + role;
  std::string label = *entry->tooltip;
  if (role.starts_with("top-bar/")) {
    // A tool's tooltip names the tool before its key; an unavailable
    // control drops the remark.
    if (role.find("/tool-") != std::string::npos) {
      label = label.substr(0, label.find(' '));
    } else if (label.ends_with(kUnavailableSuffix)) {
      label.resize(label.size() - kUnavailableSuffix.size());
    }
  }
  return ui::Target::make(std::move(role), std::move(label), anchor);
}

// --------------------------------------------------------------- floating

void Bands::open_floating(std::vector<ui::MenuItem> rows, const ui::Rect& anchor) {
  close_thread_for_floating();
  (void)agent_menus_->close();
  close_tool_flyouts();
  project_menu_rect_.reset();
  top_bar_.set_project_menu_open(false);
  floating_keeps_keyboard_ = false;
  floating_width_ = kMenuWidth;
  floating_height_ = kMenuRowHeight * static_cast<float>(rows.size()) + kMenuPadding;
  floating_anchor_ = anchor;
  floating_.set_menu(std::move(rows));
  floating_rect_ = place_floating(anchor, kMenuWidth, floating_height_, width_, height_);
  // The menu's own gesture starts with its first press.
  pointer_holder_.reset();
  captured_ = false;
  lay_out_floating();
  // Its first item takes the keyboard focus, so the keys can choose at
  // once.
  (void)floating_.key(ui::KeyEvent::named(ui::KeyName::Tab));
  lay_out_floating();
  shown_.moved();
}

ui::Rect Bands::open_prototype_popup(ui::PrototypePopup popup, const ui::Rect& anchor) {
  open_floating({}, anchor);
  const float width = std::holds_alternative<ui::PrototypePopup::Devices>(popup.state)          ? 320.0F
                      : std::holds_alternative<ui::PrototypePopup::ScrollPosition>(popup.state) ? 280.0F
                                                                                                : 248.0F;
  const float height = std::holds_alternative<ui::PrototypePopup::Devices>(popup.state)          ? 600.0F
                       : std::holds_alternative<ui::PrototypePopup::ScrollPosition>(popup.state) ? 152.0F
                                                                                                 : 176.0F;
  floating_width_ = width;
  floating_height_ = height;
  floating_rect_ = place_floating(anchor, width, height, width_, height_);
  floating_.set_prototype_popup(std::move(popup));
  lay_out_floating();
  // Its first control takes the keyboard focus.
  (void)floating_.key(ui::KeyEvent::named(ui::KeyName::Tab));
  lay_out_floating();
  return *floating_rect_;
}

std::optional<std::string_view> Bands::tool_zone_at(float x, float y) const {
  using Flyout = ui::top_bar::ShapeFlyout;
  for (const std::string_view tool : {std::string_view("select"), std::string_view("rectangle")}) {
    const std::optional<ui::Rect> button = top_bar_.bounds(ui::role_id(fmt::format("top-bar/tool-{}", tool)));
    if (!button) continue;
    if (x >= button->x && x < button->x + Flyout::kTriggerWidth && y >= button->y &&
        y < button->y + Flyout::kTriggerHeight) {
      return tool;
    }
    // The pointer on its way from the button down into its open list, or
    // over the list, keeps the flyout.
    const Flyout& flyout = tool == "select" ? move_flyout_ : shape_flyout_;
    if (flyout.open && x >= flyout.anchor.x && x < flyout.anchor.x + 168.0F && y >= button->y &&
        y < Flyout::kListTop + flyout_list_height(flyout)) {
      return tool;
    }
  }
  return std::nullopt;
}

void Bands::show_tool_flyouts(bool select_open, bool rectangle_open) {
  top_bar_.set_tool_flyout_open("select", select_open);
  top_bar_.set_tool_flyout_open("rectangle", rectangle_open);
}

void Bands::open_tool_flyout(std::string_view tool) {
  const std::optional<ui::Rect> button = top_bar_.bounds(ui::role_id(fmt::format("top-bar/tool-{}", tool)));
  if (!button) return;
  close_floating();
  (void)agent_menus_->close();
  ui::top_bar::ShapeFlyout& flyout = tool == "select" ? move_flyout_ : shape_flyout_;
  flyout.anchor = {button->x, button->y};
  flyout.open = true;
  flyout.dirty = true;
  rebuild_tool_flyouts();
  shown_.moved();
}

bool Bands::open_held_tool_flyout(std::string_view tool) {
  // The button's own press ends there: the list takes the rest of it, and
  // its release on the button keeps the list open.
  if (pointer_holder_ == BandSlot::TopBar) {
    (void)send_pointer(BandSlot::TopBar, ui::PointerEvent::cancel());
    pointer_holder_.reset();
  }
  open_tool_flyout(tool);
  ui::top_bar::ShapeFlyout& flyout = tool == "select" ? move_flyout_ : shape_flyout_;
  if (!flyout.open) return false;
  flyout.armed = true;
  return true;
}

void Bands::close_tool_flyouts() {
  if (shape_flyout_.open || move_flyout_.open) shown_.moved();
  if (shape_flyout_.open) shape_flyout_.close();
  if (move_flyout_.open) move_flyout_.close();
  rebuild_tool_flyouts();
}

void Bands::rebuild_tool_flyouts() {
  const bool dark = synced_ && synced_->dark;
  layout::Shaper measure;
  for (ui::top_bar::ShapeFlyout* flyout : {&shape_flyout_, &move_flyout_}) {
    if (flyout->rebuild(chosen_shape_, dark, icons_)) flyout->surface.layout(measure);
  }
  show_tool_flyouts(move_flyout_.open, shape_flyout_.open);
}

std::optional<ui::Rect> Bands::tool_flyout_rect() const {
  const ui::top_bar::ShapeFlyout* open =
      move_flyout_.open ? &move_flyout_ : shape_flyout_.open ? &shape_flyout_ : nullptr;
  if (open == nullptr) return std::nullopt;
  return ui::Rect{open->anchor.x, ui::top_bar::ShapeFlyout::kListTop, 168.0F, flyout_list_height(*open)};
}

std::optional<Bands::Routed> Bands::flyout_pointer(const ui::PointerEvent& event) {
  using Kind = ui::PointerEvent::Kind;
  ui::top_bar::ShapeFlyout* open = move_flyout_.open ? &move_flyout_ : shape_flyout_.open ? &shape_flyout_ : nullptr;
  if (open == nullptr && event.kind == Kind::Press) return chevron_press(event);
  if (open == nullptr) return std::nullopt;
  const ui::Rect list = *tool_flyout_rect();
  const bool in_list =
      event.x >= list.x && event.x < list.x + list.width && event.y >= list.y && event.y < list.y + list.height;
  Routed routed;
  routed.consumed = true;
  layout::Shaper measure;
  switch (event.kind) {
    case Kind::Move:
      (void)open->pointer(event);
      open->surface.layout(measure);
      if (!in_list) return std::nullopt;
      return routed;
    case Kind::Scroll:
      if (!in_list) return std::nullopt;
      return routed;
    case Kind::Press: {
      if (in_list) {
        (void)open->pointer(event);
        open->surface.layout(measure);
        return routed;
      }
      // A press elsewhere closes it; on its own button the press goes on
      // to the button, anywhere else it goes nowhere.
      const bool on_button = event.x >= open->anchor.x && event.x < open->anchor.x + open->kTriggerWidth &&
                             event.y >= open->anchor.y && event.y < open->anchor.y + open->kTriggerHeight;
      // The chevron that opened the list closes it again.
      const bool on_chevron = on_button && event.x >= open->anchor.x + open->kChevronX;
      open->close();
      rebuild_tool_flyouts();
      if (on_button && !on_chevron) return std::nullopt;
      captured_ = true;
      return routed;
    }
    case Kind::Release:
      // The release of the press that opened the list: on its button the
      // list stays, on a row it picks that row.
      if (open->armed) {
        routed.intents = open->pointer(event);
        rebuild_tool_flyouts();
        return routed;
      }
      if (!in_list) return std::nullopt;
      routed.intents = open->pointer(event);
      rebuild_tool_flyouts();
      return routed;
    case Kind::Cancel:
      close_tool_flyouts();
      return std::nullopt;
  }
  std::unreachable();
}

std::optional<Bands::Routed> Bands::chevron_press(const ui::PointerEvent& event) {
  for (const std::string_view tool : {std::string_view("select"), std::string_view("rectangle")}) {
    const std::optional<ui::Rect> button = top_bar_.bounds(ui::role_id(fmt::format("top-bar/tool-{}", tool)));
    if (!button) continue;
    // The flyout's own trigger rule: its chevron zone, or the option key.
    // A plain press on the button stays the button's.
    ui::top_bar::ShapeFlyout& flyout = tool == "select" ? move_flyout_ : shape_flyout_;
    flyout.anchor = {button->x, button->y};
    (void)flyout.pointer(event);
    if (!flyout.open) {
      flyout.armed = false;
      continue;
    }
    open_tool_flyout(tool);
    flyout.armed = true;
    Routed routed;
    routed.consumed = true;
    return routed;
  }
  return std::nullopt;
}

void Bands::open_project_menu(ui::top_bar::ProjectMenuModel model) {
  close_thread_for_floating();
  close_floating();
  (void)agent_menus_->close();
  (void)project_menu_.rebuild(std::move(model));
  layout::Shaper measure;
  project_menu_.surface.layout(measure);
  place_project_menu();
  top_bar_.set_project_menu_open(true);
  pointer_holder_.reset();
  captured_ = false;
  shown_.moved();
}

void Bands::place_project_menu() {
  const std::optional<ui::Rect> crumb = top_bar_.bounds(ui::role_id("top-bar/breadcrumb"));
  const float x = crumb ? crumb->x : 0.0F;
  project_menu_rect_ = place_floating({x, 52.0F, 0.0F, 0.0F}, project_menu_.width, project_menu_.height, width_, height_);
}

void Bands::toggle_left_panel() {
  left_shown_ = !left_shown_;
  if (!left_shown_) {
    // A tile dragged out of the panel goes with it, no band keeps the
    // pointer, and what floats or holds the keyboard (a menu opened on a
    // row, a field) ends as a blur.
    component_ghost_.reset();
    pointer_holder_.reset();
    blur();
  }
  const std::pair<float, float> viewport{band_geometry(width_, height_, left_shown_).inspector,
                                         std::max(height_ - kTopBarHeight, 0.0F)};
  if (inspector_.viewport != viewport) {
    inspector_.viewport = viewport;
    inspector_.needs_layout = true;
  }
  shown_.moved();
}

void Bands::open_floating_at(std::vector<ui::MenuItem> rows, const ui::Rect& rect) {
  close_thread_for_floating();
  (void)agent_menus_->close();
  close_tool_flyouts();
  project_menu_rect_.reset();
  top_bar_.set_project_menu_open(false);
  floating_keeps_keyboard_ = false;
  // A resize places it again from its corner, as a point anchor.
  floating_width_ = rect.width;
  floating_height_ = rect.height;
  floating_anchor_ = ui::Rect{rect.x, rect.y, 0.0F, 0.0F};
  floating_.set_menu(std::move(rows));
  floating_rect_ = rect;
  pointer_holder_.reset();
  captured_ = false;
  lay_out_floating();
  shown_.moved();
}

void Bands::open_text_menu(std::vector<ui::MenuItem> rows, const ui::Rect& rect) {
  open_floating_at(std::move(rows), rect);
  floating_keeps_keyboard_ = true;
}

std::optional<ui::Intent> Bands::inspector_stack_context(float x, float y) const {
  if (!synced_ || slot_at(x, y) != BandSlot::Inspector) return std::nullopt;
  const ui::Rect place = inspector_rect();
  return inspector_.stack_context(x - place.x, y - place.y);
}

std::optional<bool> Bands::inspector_text_context(float x, float y) {
  if (!synced_ || slot_at(x, y) != BandSlot::Inspector) return std::nullopt;
  const ui::Rect place = inspector_rect();
  const std::optional<bool> can_copy = inspector_.text_context(x - place.x, y - place.y);
  if (!can_copy) return std::nullopt;
  // The field now edits: keys go to the inspector until a press elsewhere.
  // A band that held it lets go; what that commits waits for the next sync.
  if (keyboard_holder_ && keyboard_holder_ != BandSlot::Inspector) {
    for (ui::Intent& intent : release_keyboard()) pending_.push_back(std::move(intent));
  }
  keyboard_holder_ = BandSlot::Inspector;
  inspector_.apply_visual_states();
  layout::Shaper measure;
  inspector_.layout(measure);
  return can_copy;
}

std::optional<bool> Bands::left_panel_text_context(float x, float y) {
  if (!synced_ || !left_panel_present() || slot_at(x, y) != BandSlot::LeftPanel) return std::nullopt;
  const ui::Rect place = left_panel_rect();
  return left_.text_context(x - place.x, y - place.y);
}

std::vector<ui::Intent> Bands::text_menu_key(BandSlot slot, const ui::KeyEvent& event) {
  switch (slot) {
    case BandSlot::Inspector: return inspector_key(event);
    case BandSlot::LeftPanel: return left_panel_key(event);
    case BandSlot::TopBar:
    case BandSlot::Floating: return {};
  }
  std::unreachable();
}

bool Bands::place_caret(BandSlot slot, float x, float y, bool extend, bool word, domain::layout::Measure& measure) {
  switch (slot) {
    case BandSlot::LeftPanel: return left_.place_text(x, y, extend, word, measure);
    case BandSlot::Inspector: return inspector_.place_text(extend, word, measure, x, y).has_value();
    case BandSlot::Floating: return floating_.place_text(extend, word, measure, x, y).has_value();
    case BandSlot::TopBar: return false;
  }
  std::unreachable();
}

void Bands::double_click(float x, float y) {
  if (!synced_) return;
  const std::optional<BandSlot> slot = slot_at(x, y);
  if (!slot || (slot == BandSlot::LeftPanel && !left_panel_present())) return;
  const ui::Rect place = slot_rect(*slot);
  // Within the text being edited the second press selects the word under
  // it; elsewhere on a layer row it begins that row's rename.
  const bool editing = *slot == BandSlot::LeftPanel ? left_.rename || left_.search_focused
                       : *slot == BandSlot::Inspector ? inspector_.editing
                       : *slot == BandSlot::Floating  ? floating_.editing
                                                      : false;
  if (editing) {
    layout::Shaper measure;
    if (place_caret(*slot, x - place.x, y - place.y, false, true, measure)) lay_out(*slot, measure);
    return;
  }
  if (*slot != BandSlot::LeftPanel) return;
  const std::optional<ui::left_panel::LeftPanelTarget> target = left_.target_at(x - place.x, y - place.y);
  if (!target || target->kind != ui::left_panel::LeftPanelTarget::Kind::Row) return;
  left_.focus = target;
  left_.begin_rename(target->index);
  keyboard_holder_ = BandSlot::LeftPanel;
}

std::optional<std::size_t> Bands::context_row_at(float x, float y) const {
  if (!left_model_ || slot_at(x, y) != BandSlot::LeftPanel) return std::nullopt;
  const ui::Rect place = left_panel_rect();
  const std::optional<ui::left_panel::LeftPanelTarget> target = left_.target_at(x - place.x, y - place.y);
  if (!target) return std::nullopt;
  const std::optional<std::size_t> row = target->row();
  if (!row || *row >= left_model_->rows.size()) return std::nullopt;
  return row;
}

void Bands::lay_out_floating() {
  layout::Shaper measure;
  floating_.rebuild(band_model_, icons_);
  floating_.layout(measure);
}

void Bands::open_agent_menu(AgentMenu menu) { agent_menus_->open(menu); }

bool Bands::close_agent_menus() { return agent_menus_->close(); }

void Bands::follow_agent_document(const base::Uuid& document) {
  if (agent_menus_->follow_document(document)) drop_agent_skill();
}

void Bands::sync_agent_menus(const AgentMenuPlaces& places) { agent_menus_->sync(places, agent_ui_.menu); }

bool Bands::close_floating() {
  if (shape_flyout_.open || move_flyout_.open) close_tool_flyouts();
  const bool project_menu = project_menu_rect_.has_value();
  if (project_menu) {
    project_menu_rect_.reset();
    top_bar_.set_project_menu_open(false);
  }
  if (project_menu) shown_.moved();
  if (!floating_rect_) return project_menu;
  shown_.moved();
  floating_rect_.reset();
  floating_keeps_keyboard_ = false;
  floating_.menu_items.reset();
  floating_.needs_rebuild = true;
  if (pointer_holder_ == BandSlot::Floating) pointer_holder_.reset();
  if (keyboard_holder_ == BandSlot::Floating) keyboard_holder_.reset();
  return true;
}

// ------------------------------------------------------------------- input

std::vector<ui::Intent> Bands::send_pointer(BandSlot slot, const ui::PointerEvent& event) {
  const ui::Rect place = slot_rect(slot);
  ui::PointerEvent local = event;
  local.x -= place.x;
  local.y -= place.y;
  layout::Shaper measure;
  std::vector<ui::Intent> out;
  switch (slot) {
    case BandSlot::TopBar: out = top_bar_.pointer(local); break;
    case BandSlot::LeftPanel: out = left_.pointer(local); break;
    case BandSlot::Inspector: out = inspector_.pointer(local); break;
    case BandSlot::Floating: out = floating_.pointer(local); break;
  }
  // A press on the text being edited (a layer's name, the component
  // search, an inspector field, the device search) puts the caret under
  // the pointer; Shift stretches the selection to it. The band kept the
  // edit on that press, so the caret goes into the same text.
  if (event.kind == ui::PointerEvent::Kind::Press) {
    (void)place_caret(slot, local.x, local.y, local.modifiers.shift, false, measure);
  }
  lay_out(slot, measure);
  return out;
}

void Bands::lay_out(BandSlot slot, domain::layout::Measure& measure) {
  switch (slot) {
    case BandSlot::TopBar: top_bar_.layout(measure); return;
    case BandSlot::LeftPanel: left_.layout(measure); return;
    case BandSlot::Inspector: inspector_.layout(measure); return;
    case BandSlot::Floating: floating_.layout(measure); return;
  }
}

Bands::Routed Bands::project_menu_pointer(const ui::PointerEvent& event) {
  using Kind = ui::PointerEvent::Kind;
  Routed routed;
  routed.consumed = true;
  const ui::Rect& r = *project_menu_rect_;
  const bool inside = event.x >= r.x && event.x <= r.x + r.width && event.y >= r.y && event.y <= r.y + r.height;
  if (event.kind == Kind::Press && !inside) {
    close_floating();
    captured_ = true;
    return routed;
  }
  if (event.kind == Kind::Cancel) {
    close_floating();
    return routed;
  }
  // Shown at its natural size unless the window squeezed it.
  const ui::PointerEvent local = pointer_in_band(event, r, project_menu_.width, project_menu_.height);
  routed.intents = ui::top_bar::intent_of(project_menu_.surface.pointer(local));
  layout::Shaper measure;
  project_menu_.surface.layout(measure);
  if (!routed.intents.empty()) close_floating();
  return routed;
}

Bands::Routed Bands::pointer(const ui::PointerEvent& event) {
  Routed routed;
  if (!synced_) return routed;
  using Kind = ui::PointerEvent::Kind;
  // A press gives the keyboard focus back to the pointer; one on the
  // context row keeps the row's.
  if (event.kind == Kind::Press) {
    tab_focus_ = false;
    if (!agent_menus_->row_covers(event.x, event.y)) agent_menus_->blur_row();
  }
  if (captured_) {
    // The rest of a press that closed a menu goes nowhere.
    if (event.kind == Kind::Release || event.kind == Kind::Cancel) captured_ = false;
    routed.consumed = true;
    return routed;
  }
  if (std::optional<Routed> flyout = flyout_pointer(event)) return *flyout;
  // A press on the select or rectangle button closes what floats and is
  // the button's own: its click, or the hold that opens its list.
  if (event.kind == Kind::Press && (floating_rect_ || project_menu_rect_) && tool_zone_at(event.x, event.y)) {
    close_floating();
  }
  if (project_menu_rect_) return project_menu_pointer(event);
  // An open agent menu takes every event; a press outside it closes it.
  if (agent_menus_->open()) {
    routed.intents = agent_menus_->pointer(event);
    routed.consumed = true;
    // The press that closed it keeps the rest of its gesture.
    if (event.kind == Kind::Press &&
        std::ranges::any_of(routed.intents, [](const ui::Intent& i) { return i.is<ui::Intent::CloseMenu>(); })) {
      captured_ = true;
    }
    return routed;
  }
  // The chips over the omnibar, under every floating menu and never in
  // another band's gesture.
  if (!floating_rect_ && !pointer_holder_) {
    if (std::optional<std::vector<ui::Intent>> row = agent_menus_->row_pointer(event)) {
      routed.intents = std::move(*row);
      routed.consumed = true;
      return routed;
    }
  }
  if (thread_.open() && !floating_rect_) {
    if (std::optional<Routed> taken = thread_pointer(event)) return *taken;
  }
  if (event.kind == Kind::Cancel) {
    const bool floating_held = pointer_holder_ == BandSlot::Floating;
    if (pointer_holder_) routed.intents = send_pointer(*pointer_holder_, event);
    routed.consumed = pointer_holder_.has_value();
    pointer_holder_.reset();
    // The pointer gone from the window takes an open menu with it: it is
    // dismissed, whatever the menu made of the leave.
    if (floating_rect_) {
      if (floating_held) routed.intents.clear();
      close_floating();
      routed.intents.emplace_back(ui::Intent::CloseMenu{});
      routed.consumed = true;
    }
    return routed;
  }
  const std::optional<BandSlot> under = slot_at(event.x, event.y);
  if (event.kind == Kind::Press) {
    if (floating_rect_ && under != BandSlot::Floating) {
      // A press outside the open menu only closes it; its release goes
      // nowhere.
      close_floating();
      captured_ = true;
      routed.consumed = true;
      return routed;
    }
    if (!under) {
      // The canvas takes the press: a band that held the keyboard lets go.
      if (keyboard_holder_) routed.intents = release_keyboard();
      return routed;
    }
    // A text menu's rows leave the field they edit holding the keyboard.
    const bool keeps = under == BandSlot::Floating && floating_keeps_keyboard_;
    if (keyboard_holder_ && keyboard_holder_ != under && !keeps) {
      std::vector<ui::Intent> released = release_keyboard();
      routed.intents.insert(routed.intents.end(), released.begin(), released.end());
    }
    pointer_holder_ = under;
    if (!keeps) keyboard_holder_ = under;
    std::vector<ui::Intent> out = send_pointer(*under, event);
    routed.intents.insert(routed.intents.end(), out.begin(), out.end());
    routed.consumed = true;
    return routed;
  }
  const std::optional<BandSlot> target = pointer_holder_ ? pointer_holder_ : under;
  if (event.kind == Kind::Release) pointer_holder_.reset();
  if (event.kind == Kind::Move) {
    // The panel the pointer left hears of it as a move far from all its
    // controls, so none of them stays lit.
    if (hover_holder_ && hover_holder_ != target) {
      routed.intents = send_pointer(*hover_holder_, ui::PointerEvent::move(-1.0e6F, -1.0e6F));
      routed.redraw = true;
    }
    hover_holder_ = target;
  }
  if (!target) return routed;
  const bool wheel_on_inspector = event.kind == Kind::Scroll && *target == BandSlot::Inspector;
  const std::uint64_t shown = inspector_.scene.nodes().stamp();
  std::vector<ui::Intent> out = send_pointer(*target, event);
  routed.intents.insert(routed.intents.end(), out.begin(), out.end());
  routed.consumed = true;
  routed.unchanged = wheel_on_inspector && routed.intents.empty() && inspector_.scene.nodes().stamp() == shown;
  if (*target == BandSlot::Floating && closes_menu(routed.intents)) close_floating();
  return routed;
}

std::optional<Bands::Routed> Bands::thread_pointer(const ui::PointerEvent& event) {
  using Kind = ui::PointerEvent::Kind;
  const ui::Rect r = thread_rect();
  const bool inside = event.x >= r.x && event.y >= r.y && event.x < r.x + r.width && event.y < r.y + r.height;
  ui::PointerEvent local = event;
  local.x -= r.x;
  local.y -= r.y;
  Routed routed;
  routed.consumed = true;
  const auto send = [&] {
    std::vector<ui::Intent> out = thread_.pointer(local);
    routed.intents.insert(routed.intents.end(), out.begin(), out.end());
    layout::Shaper measure;
    thread_.layout(measure);
  };
  switch (event.kind) {
    case Kind::Press:
      if (keyboard_holder_) routed.intents = release_keyboard();
      if (!inside) {
        // The press only closes the view; its release goes nowhere.
        routed.intents.push_back(ui::Intent::DismissThread{});
        thread_keys_ = false;
        captured_ = true;
        return routed;
      }
      thread_pressed_ = true;
      thread_keys_ = true;
      send();
      return routed;
    case Kind::Release:
      if (!thread_pressed_ && !inside) return std::nullopt;
      thread_pressed_ = false;
      send();
      return routed;
    case Kind::Move:
      // A move elsewhere still clears the band's hover, and goes on.
      send();
      if (inside || thread_pressed_) return routed;
      return std::nullopt;
    case Kind::Scroll:
      if (!inside) return std::nullopt;
      send();
      return routed;
    case Kind::Cancel:
      if (thread_pressed_) send();
      thread_pressed_ = false;
      return std::nullopt;
  }
  std::unreachable();
}

bool Bands::take_host_intent(const ui::Intent& intent) {
  if (const auto* tab = intent.get_if<ui::Intent::SwitchLeftPanelTab>()) {
    left_tab_ = std::min<std::uint8_t>(tab->tab, 2);
    return true;
  }
  if (const auto* search = intent.get_if<ui::Intent::SearchComponents>()) {
    left_search_ = search->query;
    return true;
  }
  if (const auto* name = intent.get_if<ui::Intent::SetStyleName>()) {
    style_name_ = name->text;
    return true;
  }
  return false;
}

}  // namespace florn::renderer::window
