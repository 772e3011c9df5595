// The window's control tooltip: which control is under the pointer (on a
// full-window screen, over the panels, the canvas clusters or a cut frame
// label), when its tooltip shows (`TooltipState`), and the drawn tooltip of
// a frame.

#include "editor/tooltip/control_tooltips.hpp"

#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/text/format.hpp"
#include "base/text/unicode.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/picker/shown_pickers.hpp"
#include "editor/screens/playback.hpp"
#include "editor/screens/screens.hpp"
#include "editor/tooltip/shortcut_legend.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"
#include "renderer/canvas/overlays/bands_overlay.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::window {

namespace {

// Compared and cut as bytes: the dash takes three in UTF-8, so the suffix is 16 bytes long.
constexpr std::string_view kUnavailableSuffix = " \u2014 unavailable";

std::string tooltip_plain_text(const domain::Text& text) {
  std::string out;
  for (const auto& span : text.spans) out += span.text;
  return out;
}

// Whether `id` is `ancestor` or lies below it.
bool lies_within(const domain::Scene& scene, domain::NodeId id, const domain::NodeId& ancestor) {
  // The walk starts at the node itself and ends at one without a parent. An `id` the scene does
  // not hold gives false at once.
  for (const domain::Node* node = scene.node(id); node != nullptr; node = node->parent ? scene.node(*node->parent) : nullptr) {
    if (node->id == ancestor) return true;
  }
  return false;
}

// The label of a surface control that has something to say: its tooltip
// text, else the full text of a label of it that was cut to fit.
std::optional<std::string> surface_label(const ui::WindowSurface& surface, const domain::NodeId& control) {
  const ui::RoleEntry* entry = surface.roles.get(control);
  // A tooltip in the role entry wins, even when a label of the control is cut as well.
  if (entry != nullptr && entry->tooltip) return *entry->tooltip;
  for (const ui::Truncation& cut : surface.truncations) {
    if (!lies_within(surface.scene, cut.id, control)) continue;
    const domain::Node* node = surface.scene.node(cut.id);
    const domain::Text* text = node != nullptr ? node->data.get_if<domain::Text>() : nullptr;
    // A recorded cut counts only while the node's text differs from the full text. A node that
    // shows it whole, is gone or holds no text is passed over, and the next cut is tried.
    if (text != nullptr && tooltip_plain_text(*text) != cut.full_text) return cut.full_text;
  }
  return std::nullopt;
}

std::optional<ui::Target> surface_target(const ui::WindowSurface& surface, float x, float y) {
  const std::optional<domain::NodeId> control = surface.control_at(x, y);
  if (!control) return std::nullopt;
  std::optional<std::string> label = surface_label(surface, *control);
  if (!label) return std::nullopt;
  const ui::RoleEntry* entry = surface.roles.get(*control);
  const std::string role = entry != nullptr ? entry->name : std::string();
  // Top-bar labels carry more than the name. A tool keeps what precedes the first space, so "Move
  // (V)" becomes "Move", and a label without a space stays whole. Another control loses the
  // unavailable suffix, so "Share — unavailable" becomes "Share".
  if (role.starts_with("top-bar/")) {
    if (role.find("/tool-") != std::string::npos) {
      label = label->substr(0, label->find(' '));
    } else if (label->ends_with(kUnavailableSuffix)) {
      label->resize(label->size() - kUnavailableSuffix.size());
    }
  }
  const std::optional<ui::Rect> box = surface.bounds_of(*control);
  // A control without known bounds is anchored on an empty box at the pointer.
  return ui::Target::make(role, std::move(*label), box.value_or(ui::Rect{x, y, 0.0F, 0.0F}));
}

// The frame labels the canvas draws for `scene` in `view`, kept while the
// scene, the view and the scale stay as they were: the pointer moves far
// more often than any of them changes.
std::shared_ptr<const selection::Overlay> drawn_frame_labels(const domain::Scene& scene,
                                                            const camera::Camera2d& view, float scale) {
  struct Drawn {
    domain::SceneId scene;
    std::uint64_t stamp = 0;
    camera::Camera2d view;
    float scale = 0.0F;
    std::shared_ptr<const selection::Overlay> labels;
  };
  // One entry for each thread, so no lock is needed. It is replaced whole on a mismatch, and the
  // shared pointer keeps the old labels alive for a caller that still holds them.
  thread_local std::optional<Drawn> last;
  if (last && last->scene == scene.id() && last->stamp == scene.stamp() && last->view == view &&
      last->scale == scale) {
    return last->labels;
  }
  // The labels' colours play no part in where they lie.
  auto labels = std::make_shared<const selection::Overlay>(canvas_chrome::label_overlay(
      canvas_chrome::frame_labels(scene), view, scale, canvas_chrome::ChromePalette{}, canvas_chrome::measure_text));
  last = Drawn{scene.id(), scene.stamp(), view, scale, labels};
  return labels;
}

}  // namespace

// The first row whose box holds the point decides, and later rows are not looked at. With a
// 13-point font and no line height set, a row at y 68 is 1.25 × 13 = 16.25 tall and ends at 84.25,
// so y 75 lies on it and y 66 does not.
std::optional<ui::Target> font_row_tooltip(const selection::Overlay& rows, float x, float y) {
  for (const scene_draw::TextDraw& draw : rows.texts) {
    if (draw.layout == nullptr || draw.layout->runs.empty()) continue;
    const text::ShapeRequest& request = *draw.layout;
    // A text without a width limit, or one not held to a single line, has no box to be cut by and
    // is skipped.
    if (request.max_lines != std::optional<std::size_t>(1) || !request.max_width) continue;
    const float size = request.runs.front().size;
    const ui::Rect box{draw.position.x, draw.position.y, *request.max_width, request.line_height.value_or(1.25F * size)};
    if (!(box.x <= x && x < box.x + box.width && box.y <= y && y < box.y + box.height)) continue;
    std::string whole;
    float width = 0.0F;
    for (const text::ShapeRun& run : request.runs) {
      whole += run.text;
      width += canvas_chrome::measure_text(run.text, run.family, run.size);
    }
    // The runs are measured unwrapped and added up, so this compares the whole text with the room
    // it has. An exact fit is not a cut.
    if (!(width > box.width)) return std::nullopt;
    return ui::Target::make(fmt::format("font/{}/{}", box.x, box.y), std::move(whole), box);
  }
  return std::nullopt;
}

// Asks the layers from the top down, and the first that covers the pointer answers for all beneath
// it, even when its answer is none. Screens, pickers and panels are asked in points, the canvas
// clusters and frame labels in physical pixels: at scale 2, pixel 300 is point 150 for the former
// and stays 300 for the latter.
std::optional<ui::Target> ControlTooltips::target() const {
  const base::Vec2 cursor = host_.pointer_pixel();
  const float x = static_cast<float>(static_cast<double>(cursor.x) / context_.view.scale);
  const float y = static_cast<float>(static_cast<double>(cursor.y) / context_.view.scale);
  // Full-window screens first; nothing else shows under them.
  if (screens_.settings()) return surface_target(screens_.settings()->surface, x, y);
  if (screens_.welcome()) return surface_target(screens_.welcome()->band.surface, x, y);
  // An open colour picker covers what lies beneath it.
  if (pickers_ != nullptr && pickers_->shown_colour_picker() != nullptr &&
      pickers_->shown_colour_picker()->surface().rect().contains({x, y})) {
    return colour_picker_target(x, y);
  }
  // An open font picker names the rows whose family is cut.
  if (pickers_ != nullptr && pickers_->shown_font_picker() != nullptr &&
      pickers_->shown_font_picker()->surface().rect().contains({x, y})) {
    // The default palette will do, since only the texts' positions and layouts are read from this
    // overlay.
    return font_row_tooltip(pickers_->shown_font_picker()->overlay(canvas_chrome::ChromePalette{}), x, y);
  }
  if (std::optional<ui::Target> panel = panel_target(x, y)) return panel;
  // A panel spot without a tooltip still hides the canvas, so the search stops here and does not
  // name a button or label beneath the panel.
  if (bands_.covers(x, y)) return std::nullopt;
  if (std::optional<ui::Target> cluster = cluster_target(cursor)) return cluster;
  return caption_target(cursor);
}

std::optional<ui::Target> ControlTooltips::cluster_target(base::Vec2 pixel) const {
  if (clusters_ == nullptr) return std::nullopt;
  const CanvasClusters clusters = clusters_->canvas_clusters();
  const float s = clusters.layout.scale;
  // The layout is in device pixels, but a target's anchor is in points.
  const auto in_points = [s](const canvas_chrome::ChromeRect& r) {
    return ui::Rect{r.x / s, r.y / s, r.w / s, r.h / s};
  };
  // The strip is tested before the zoom control. Its send button keeps one role whether it reads
  // "Send" or "Stop", so a turn that starts or ends changes the text and not which control is
  // meant. The rest of the strip names nothing.
  if (const auto strip = canvas_chrome::prompt_strip(clusters.layout)) {
    const canvas_chrome::ChromeRect send = canvas_chrome::send_button(*strip, s);
    if (send.contains(pixel)) return ui::Target::make("cluster/send", clusters.running ? "Stop" : "Send", in_points(send));
    if (strip->contains(pixel)) return std::nullopt;
  }
  const canvas_chrome::ChromeHit hit = canvas_chrome::hit(pixel, clusters.layout);
  if (hit != canvas_chrome::ChromeHit::ZoomOut && hit != canvas_chrome::ChromeHit::ZoomIn) return std::nullopt;
  const std::optional<canvas_chrome::ChromeRect> zoom = canvas_chrome::zoom_control(clusters.layout);
  if (!zoom) return std::nullopt;
  // The two buttons sit at the control's ends, 26 points wide.
  const bool out = hit == canvas_chrome::ChromeHit::ZoomOut;
  // The offsets are in points and the control in device pixels, hence the factor `s`. For a
  // control at x 296 and scale 1, zoom out spans 300 to 326 and zoom in 374 to 400, which leaves
  // the percentage between them without a tooltip.
  const canvas_chrome::ChromeRect button{zoom->x + (out ? 4.0F : 78.0F) * s, zoom->y, 26.0F * s, zoom->h};
  ui::Target target = ui::Target::make(out ? "cluster/zoom-out" : "cluster/zoom-in", out ? "Zoom out" : "Zoom in",
                                       in_points(button));
  attach_shortcut_legend(target);
  return target;
}

// Works in two steps: find the drawn label under the pointer, then find the frame it belongs to,
// because the drawn text holds only the shortened name.
std::optional<ui::Target> ControlTooltips::caption_target(base::Vec2 pixel) const {
  if (playback_.running) return std::nullopt;
  const std::optional<domain::SceneId>& open = context_.session.open_scene();
  const domain::Scene* scene = open ? context_.session.document().scene(*open) : nullptr;
  if (scene == nullptr) return std::nullopt;
  // The zoom control and the prompt strip lie over the labels.
  if (clusters_ != nullptr && canvas_chrome::covers(pixel, clusters_->canvas_clusters().layout)) return std::nullopt;
  const camera::Camera2d& view = context_.view.camera;
  const auto scale = static_cast<float>(context_.view.scale);
  // The scale divides the anchor's box further down, so zero, a negative value and NaN all end
  // here.
  if (!(scale > 0.0F)) return std::nullopt;
  const float font = 12.0F * scale;
  const std::shared_ptr<const selection::Overlay> drawn = drawn_frame_labels(*scene, view, scale);
  for (const scene_draw::TextDraw& label : drawn->texts) {
    if (label.layout == nullptr || label.layout->runs.empty()) continue;
    const std::string& shown = label.layout->runs.front().text;
    const base::Vec2 corner = view.scene_to_screen(label.position);
    // The label's position follows the camera but its size only the window scale, so the box is 12
    // × 1.25 = 15 points tall at any zoom. At scale 1 a label with its corner at y 400 ends at
    // 415: 406 hits it and 430 misses. The width is measured only for labels level with the
    // pointer.
    if (!(corner.x <= pixel.x && corner.y <= pixel.y && pixel.y < corner.y + font * 1.25F)) continue;
    const float width = canvas_chrome::measure_text(shown, "Inter", font);
    if (!(pixel.x < corner.x + width)) continue;
    // The frame the label stands for: the first whose corner is the
    // label's and whose name is longer than what the label shows.
    const domain::Node* root = scene->node(scene->root());
    if (root == nullptr) return std::nullopt;
    const std::vector<canvas_chrome::FrameLabel> labels = canvas_chrome::frame_labels(*scene);
    // Counted in characters, not bytes, because the "…" of a cut label takes three bytes. A
    // 300-letter name shown as 256 characters passes the test below; a name shown whole has equal
    // counts and does not.
    const std::size_t shown_chars = base::char_count(shown);
    std::size_t at = 0;
    for (const domain::NodeId& child : root->children) {
      // One label per visible frame among the root's children, in order.
      const domain::Node* node = scene->node(child);
      // This filter has to match the frames that `frame_labels` labels. `at` moves on once for
      // each child that passes, so a difference would pair children with other frames' names.
      if (node == nullptr || !node->visible || node->data.get_if<domain::Frame>() == nullptr) continue;
      if (at >= labels.size()) break;
      const canvas_chrome::FrameLabel& whole = labels[at++];
      if (std::abs(whole.anchor.x - label.position.x) > 0.01F || std::abs(whole.anchor.y - label.position.y) > 0.01F) {
        continue;
      }
      if (base::char_count(whole.name) <= shown_chars) continue;
      const ui::Rect box{corner.x / scale, corner.y / scale, width / scale, font * 1.25F / scale};
      return ui::Target::make(fmt::format("caption/{}/{}/{}", child.to_string(), box.x, box.y), std::string(whole.name),
                              box);
    }
    // The pointer is on a label that shows its whole name. Labels drawn later are not tried.
    return std::nullopt;
  }
  return std::nullopt;
}

// Dereferences the shown picker unchecked, so call it only once `target` has found one open. For
// swatches the picker's own hover state decides; `x` and `y` matter only for the two buttons.
std::optional<ui::Target> ControlTooltips::colour_picker_target(float x, float y) const {
  const widgets::colour::ColourPicker& picker = *pickers_->shown_colour_picker();
  if (const auto style = picker.hovered_style()) {
    const auto& [name, box] = *style;
    return ui::Target::make(fmt::format("picker/style/{}/{}/{}", name, box.x, box.y), name,
                            ui::Rect{box.x, box.y, box.width, box.height});
  }
  const base::Vec2 origin = picker.surface().origin;
  // Offsets from the picker's corner, in points. For a picker at (100, 50) the eyedropper spans x
  // 352 to 376 and close 380 to 404, both y 58 to 82. The gap of 4 keeps the inclusive edges from
  // overlapping.
  for (const auto& [left, label] : {std::pair{252.0F, "Eyedropper"}, std::pair{280.0F, "Close"}}) {
    const ui::Rect button{origin.x + left, origin.y + 8.0F, 24.0F, 24.0F};
    if (x >= button.x && x <= button.x + button.width && y >= button.y && y <= button.y + button.height) {
      return ui::Target::make(fmt::format("picker/{}", label), label, button);
    }
  }
  return std::nullopt;
}

std::optional<ui::Target> ControlTooltips::panel_target(float x, float y) const {
  std::optional<ui::Target> target = bands_.tooltip_target(x, y);
  if (!target) return std::nullopt;
  // The font family control shows its own font list instead.
  if (target->role == "inspector/text/family" || target->role.starts_with("inspector/text/family/")) {
    return std::nullopt;
  }
  attach_shortcut_legend(*target);
  return target;
}

void ControlTooltips::clear(std::uint64_t now_ms) {
  if (tooltip_.clear(now_ms)) context_.redraw.request_redraw();
}

// Any one reason suppresses the tooltip: a held button, a gesture in the session, panels holding
// the keys, or a busy canvas. The target goes in as a callable, so `TooltipState` decides whether
// the layers are searched. A redraw is requested only when it reports a change. A move at 1000 ms
// makes the tooltip due at 1500, and a timer check at 1499 shows nothing yet.
void ControlTooltips::update(std::uint64_t now_ms, bool moved) {
  // An open colour picker takes the keys before the panels do, so the
  // inspector control whose press opened it holds none meanwhile.
  const bool picker_open = pickers_ != nullptr && pickers_->shown_colour_picker() != nullptr;
  const bool panel_keys = bands_.holds_keyboard() && !picker_open;
  const bool suppressed =
      tooltip_.button_held || context_.session.gesture().has_value() || panel_keys || host_.canvas_busy();
  if (tooltip_.update(now_ms, moved, suppressed, [this] { return target(); })) context_.redraw.request_redraw();
}

selection::Overlay ControlTooltips::overlay() const {
  if (!tooltip_.showing() || !tooltip_.target()) return {};
  const ui::Target& target = *tooltip_.target();
  layout::Shaper measure;
  const double scale = context_.view.scale;
  // Laid out in points: a window 1200 × 800 pixels large at scale 2 gives the tooltip 600 × 400 to
  // fit into.
  const float width = static_cast<float>(window_size_.width / scale);
  const float height = static_cast<float>(window_size_.height / scale);
  const ui::Tooltip tooltip = ui::Tooltip::layout(target.text, target.detail, target.anchor, width, height, measure);
  const domain::Scene scene = ui::Tooltip::scene(tooltip, palette_);
  // The view points at the local `scene`, which therefore has to outlive the `render_bands` call.
  // The rectangle takes right and bottom edges, not a width and height.
  const BandView band{&scene, scene_draw::Rect{tooltip.x, tooltip.y, tooltip.x + tooltip.width, tooltip.y + tooltip.height}};
  // A camera of its own, at zoom 1 and centred on half the viewport, makes its scene coordinates
  // coincide with window pixels. The canvas camera's pan and zoom therefore do not move the
  // tooltip.
  camera::Camera2d view;
  view.zoom = 1.0F;
  view.viewport = {static_cast<float>(window_size_.width), static_cast<float>(window_size_.height)};
  view.center = {view.viewport.x / 2.0F, view.viewport.y / 2.0F};
  return render_bands(std::span<const BandView>(&band, 1), view, static_cast<float>(scale));
}

}  // namespace florn::renderer::window
