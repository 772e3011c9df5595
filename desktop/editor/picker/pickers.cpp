// The pickers over the inspector. The colour picker: opening it for an
// inspector paint row, placing its panel beside the inspector, running the
// commands its widget answers against the document, the shared end of
// every picker step (sampler start, close or put back, placement, image
// panel, redraw) and closing a picker whose selection moved on (its input
// is colour_picker_input.cpp's). The font picker: opening it from the
// inspector's text family row for the selected text, its placement under
// the row, the keys and pointer events it takes while open, the pick as one
// inspector edit of every selected text node, and closing it when what it
// edits moved on; closing (Escape, a press outside) changes nothing.

#include "editor/picker/pickers.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "base/text/format.hpp"
#include "editor/events/panel_requests.hpp"
#include "editor/events/control_requests.hpp"
#include "editor/documents/document_edits.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/panels/inspector_builders.hpp"
#include "editor/panels/inspector_view.hpp"
#include "editor/panels/chrome_palette.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/panels/field_keys.hpp"
#include "editor/context/pointer_state.hpp"
#include "editor/picker/colour_picker_session.hpp"
#include "editor/picker/colour_sample_delivery.hpp"
#include "editor/picker/font_picker_session.hpp"
#include "editor/workers/font_threads.hpp"
#include "editor/workers/pending_jobs.hpp"
#include "renderer/canvas/overlays/bands_overlay.hpp"
#include "renderer/canvas/widgets/colour/colour_values.hpp"

namespace florn::renderer::window {

namespace {

using widgets::colour::ColourPicker;
using widgets::colour::Commands;
using widgets::colour::StyleChoice;

// The image preview's place in the panel, in points from its corner.
constexpr float kImagePreviewWidth = 288.0F;
constexpr float kImagePreviewHeight = 184.0F;
// In a panel 320 points wide, 16 + 288 leaves 16 points free on the right as well.
constexpr base::Vec2 kImagePreviewInset{16.0F, 92.0F};
// Where the canvas colour sits in the theme palette's bytes.
constexpr std::size_t kCanvasColour = 17;

// The swatch colour of a colour style: its first solid paint.
std::optional<StyleChoice> style_choice(const domain::Style& style) {
  // Styles of another kind give nothing, so open_colour_picker leaves them out of the picker's
  // list.
  const auto* colour = std::get_if<domain::StyleValue::Color>(&style.value.kind);
  if (colour == nullptr) return std::nullopt;
  // A colour style without a solid paint, such as one holding only an image, is still offered and
  // shows opaque black.
  domain::Rgba shown{0.0F, 0.0F, 0.0F, 1.0F};
  for (const domain::Paint& paint : colour->paints) {
    if (const auto* solid = std::get_if<domain::Paint::Solid>(&paint.kind)) {
      shown = solid->color;
      break;
    }
  }
  return StyleChoice{style.name, style.id, shown};
}

bool refused(const protocol::Reply& reply) { return std::holds_alternative<protocol::Reply::Refused>(reply.value); }

// The colour a "paint color" property, or a "paint value" with a solid
// paint, carries.
std::optional<domain::Rgba> solid_colour_of(const protocol::Property& property) {
  if (const auto* colour = std::get_if<protocol::Property::PaintColor>(&property.value)) {
    return domain::Rgba{colour->red, colour->green, colour->blue, colour->alpha};
  }
  if (const auto* value = std::get_if<protocol::Property::PaintValue>(&property.value)) {
    if (const auto* solid = std::get_if<domain::Paint::Solid>(&value->value.kind)) return solid->color;
  }
  // Anything else, such as a paint value holding an image, has no single colour;
  // run_picker_commands then closes a picker that edits a shadow or the background.
  return std::nullopt;
}

using widgets::font::FontPicker;
using widgets::surface::PointerPhase;
using widgets::surface::WidgetKey;

// The named keys the font picker's widget takes; nullopt tells font_picker_key to swallow the key.
std::optional<WidgetKey> widget_key(shell::NamedKey key) {
  switch (key) {
    case shell::NamedKey::tab: return WidgetKey::Tab;
    case shell::NamedKey::escape: return WidgetKey::Escape;
    case shell::NamedKey::arrow_left: return WidgetKey::Left;
    case shell::NamedKey::arrow_right: return WidgetKey::Right;
    case shell::NamedKey::home: return WidgetKey::Home;
    case shell::NamedKey::end: return WidgetKey::End;
    case shell::NamedKey::backspace: return WidgetKey::Backspace;
    case shell::NamedKey::delete_key: return WidgetKey::Delete;
    default: return std::nullopt;
  }
}

}  // namespace

// ---------------------------------------------------------------- opening

base::Vec2 Pickers::window_points() const {
  // The floor of 0.1 keeps a zero scale from dividing by zero. A width of 600 pixels at scale 2
  // gives 300 points.
  const double scale = std::max(context_.view.scale, 0.1);
  const shell::PhysicalSize size = window_.size;
  return {std::max(static_cast<float>(size.width / scale), 0.0F), std::max(static_cast<float>(size.height / scale), 0.0F)};
}

base::Vec2 Pickers::cursor_points() const {
  // Uses the same scale floor as window_points, so the pointer and the panels' rectangles stay in
  // one unit.
  const double scale = std::max(context_.view.scale, 0.1);
  return {static_cast<float>(window_.cursor.x / scale), static_cast<float>(window_.cursor.y / scale)};
}

void Pickers::set_colour_sampler(std::shared_ptr<const application::clipboard::ColourSampler> sampler) {
  // Only pickers opened later use it: an open session holds its own pointer to the sampler it
  // started with. After a null one, the next opening makes an X11 sampler.
  colour_sampler_ = std::move(sampler);
}

// Every check runs before anything is changed, so a refused request leaves the keyboard, the menus
// and an already open picker as they were, and only a log line tells of it.
void Pickers::open_colour_picker(const ColourPickerRequest& request) {
  const auto refuse = [&](std::string_view reason) {
    spdlog::info("colour picker not opened slot={} index={} reason={}", request.slot, request.index, reason);
  };
  // Anything holding the canvas, a path being drawn or edited included.
  if (canvas_.canvas_held(true) || context_.session.gesture() || work_.save_commit_pending()) {
    return refuse("the canvas is busy");
  }
  const domain::Scene* scene = context_.session.open_scene() ? context_.session.document().scene(*context_.session.open_scene()) : nullptr;
  if (scene == nullptr) return refuse("no open scene");
  // Fills, strokes and shadows give one list of paints per node, the prototype background a single
  // list of one paint.
  const std::optional<std::vector<std::vector<domain::Paint>>> gathered = colour_picker_lists(*scene, request);
  if (!gathered || gathered->empty()) return refuse("the selection has no such paint");
  const std::vector<std::vector<domain::Paint>>& lists = *gathered;
  const bool own_paint = request.slot >= -1;
  // Shadow and background lists hold one paint each, so the position in them is 0; for a shadow,
  // request.index names the effect instead.
  const std::uint64_t index = own_paint ? request.index : 0;
  // The edit goes to every selected node, so with three nodes selected and two lists gathered the
  // picker stays shut.
  if (own_paint && lists.size() != context_.session.selection().size()) return refuse("some selected node has no such paint");
  // Nodes may have lists of different lengths: index 1 with lists of 2 and 1 paints is refused.
  // This check also makes `lists.front()[index]` below valid.
  if (std::ranges::any_of(lists, [&](const auto& list) { return index >= list.size(); })) {
    return refuse("some selected node has no such paint");
  }

  // Shadow colours and the prototype background take no style.
  std::vector<StyleChoice> styles;
  std::optional<domain::StyleId> bound;
  if (own_paint) {
    for (const auto& [id, style] : context_.session.document().styles()) {
      if (std::optional<StyleChoice> choice = style_choice(style)) styles.push_back(std::move(*choice));
    }
    // Only the first selected node decides which style shows as bound. front() is valid here,
    // because the lists are not empty and match the selection in number.
    if (const domain::Node* first = scene->node(context_.session.selection().front())) {
      const bool text = first->data.get_if<domain::Text>() != nullptr;
      // A stroke takes the stroke style even on a text node; TextColor is for a text's fill only.
      const domain::StyleKind kind = request.slot >= 0 ? domain::StyleKind::StrokeColor
                                     : text            ? domain::StyleKind::TextColor
                                                       : domain::StyleKind::Color;
      bound = first->styles.get(kind);
    }
  }

  // The omnibar gives up the keyboard.
  fields_.picker_takes_keyboard(false);

  const auto [width, height] = window_points();
  std::shared_ptr<const application::clipboard::Clipboard> clipboard = fields_.picker_clipboard();
  // Made at the first opening that finds none, then kept for later pickers.
  if (!colour_sampler_) colour_sampler_ = std::make_shared<platform::X11ColourSampler>();
  // The picker starts from the first node's paint, even where the other nodes differ. Slots -2 and
  // -3 go in as -1, a plain fill, because the session's own fields tell run_picker_commands where
  // the colour belongs.
  ColourPicker picker = ColourPicker::for_paint(
      colour_picker_anchor(request.row_y, width), own_paint ? request.slot : -1, index, lists.front().size(),
      lists.front()[index], width, height, std::move(styles), bound, std::move(clipboard));
  // colour_picker_current later compares the context, scene and selection stored here with the
  // live ones. The sample cell is new for each session, so a late answer to an earlier picker
  // stays in that picker's cell and cannot change this one.
  ColourPickerSession session{std::move(picker),
                              std::nullopt,
                              context_.session.operation_context(),
                              context_.session.open_scene(),
                              context_.session.selection(),
                              colour_sampler_,
                              std::make_shared<platform::SampleCell>(),
                              request.row_y,
                              false};
  // At most one of these two targets is set, and neither for slots of -1 and up, whose commands
  // then all take the control road.
  if (request.slot == -2) session.effect_index = request.index;
  session.prototype_background = request.slot == -3;
  colour_picker_.emplace(std::move(session));
  // Placement works on the stored session, so it has to follow the emplace.
  place_colour_picker();
  fields_.picker_closes_menus();
  shown_.moved();
}

// Answers nullopt when a selected node lacks the stroke or effect asked for, and may answer an
// empty list when the inspector's view has no such paints; open_colour_picker refuses both. Slot
// -3 reads the scene alone, the other slots the inspector's view.
std::optional<std::vector<std::vector<domain::Paint>>> Pickers::colour_picker_lists(
    const domain::Scene& scene, const ColourPickerRequest& request) const {
  using Lists = std::vector<std::vector<domain::Paint>>;
  const auto solid = [](domain::Rgba colour) { return domain::Paint{domain::Paint::Solid{colour, true}}; };
  if (request.slot == -3) {
    // The open scene's prototype background; none shows the canvas colour.
    const std::optional<domain::Background>& background = scene.prototype_device().background;
    if (background) {
      if (const auto* colour = std::get_if<domain::Background::Color>(&background->kind)) {
        return Lists{{solid(colour->color)}};
      }
      // A transparent background opens as a solid of alpha 0, so the picker still has a paint to
      // start from.
      if (std::holds_alternative<domain::Background::Transparent>(background->kind)) {
        return Lists{{solid(domain::Rgba{0.0F, 0.0F, 0.0F, 0.0F})}};
      }
    }
    // Also reached by a background of a kind not handled above. The three bytes pass through hex
    // text, so 255, 128, 0 becomes FF8000 for parse_hex, and opaque black stands in if that gives
    // nothing.
    const auto& bytes = window_.theme.bytes;
    const std::string hex = fmt::format("{:02X}{:02X}{:02X}", bytes[kCanvasColour], bytes[kCanvasColour + 1],
                                        bytes[kCanvasColour + 2]);
    return Lists{{solid(widgets::colour::parse_hex(hex).value_or(domain::Rgba{0.0F, 0.0F, 0.0F, 1.0F}))}};
  }
  // Fills, strokes and effects as the inspector shows them.
  InspectorView view = inspector_.inspector_selection();
  Lists lists;
  if (request.slot == -2) {
    // The shadow colour of that effect on every selected node.
    if (!view.effects) return std::nullopt;
    // Each node must have a drop or inner shadow at this index. Another kind of effect on one node
    // refuses the whole request, since the picker's edit is meant for a shadow colour on all of
    // them.
    for (const std::vector<domain::Effect>& effects : *view.effects) {
      if (request.index >= effects.size()) return std::nullopt;
      const domain::Effect& effect = effects[static_cast<std::size_t>(request.index)];
      if (const auto* drop = std::get_if<domain::Effect::DropShadow>(&effect.kind)) {
        lists.push_back({solid(drop->color)});
      } else if (const auto* inner = std::get_if<domain::Effect::InnerShadow>(&effect.kind)) {
        lists.push_back({solid(inner->color)});
      } else {
        return std::nullopt;
      }
    }
    return lists;
  }
  // The view is a local object, so its lists can be moved out instead of copied.
  if (request.slot == -1 && view.fills) lists = std::move(*view.fills);
  if (request.slot >= 0 && view.strokes) {
    // With slot 1, a node with two strokes gives the paints of its second, while a node with one
    // stroke refuses the whole request.
    for (std::vector<domain::Stroke>& strokes : *view.strokes) {
      if (static_cast<std::size_t>(request.slot) >= strokes.size()) return std::nullopt;
      lists.push_back(std::move(strokes[static_cast<std::size_t>(request.slot)].paints));
    }
  }
  // Only fill 0 without any lists goes on to the text colours. An empty result for a stroke or for
  // fill 1 is returned as it is, and the caller refuses it.
  if (!lists.empty() || request.slot != -1 || request.index != 0) return lists;
  // Text nodes keep no fill list: their first span's colour stands in, as
  // drawn (styles and theme resolved).
  const domain::MaybeOwnedScene drawn = context_.session.document().drawn(scene, domain::Overrides{});
  // Every selected node must be a text with at least one span here; a single frame among them
  // refuses the request.
  for (const domain::NodeId& id : context_.session.selection()) {
    const domain::Node* node = drawn->node(id);
    const auto* text = node != nullptr ? node->data.get_if<domain::Text>() : nullptr;
    if (text == nullptr || text->spans.empty()) return std::nullopt;
    lists.push_back({solid(text->spans.front().style.color)});
  }
  return lists;
}

void Pickers::place_colour_picker() {
  if (!colour_picker_) return;
  const auto [width, height] = window_points();
  ColourPicker& picker = colour_picker_->picker;
  // The height is asked for anew at each placement because it depends on the kind of paint: an
  // image paint's panel can be 364 points high where another is 384. Without this, a change of
  // kind would leave the panel with its old rectangle.
  picker.set_rect(colour_picker_rect(picker.full_height(), colour_picker_->anchor_y, width, height));
}

// ------------------------------------------------------------ the commands

void Pickers::run_picker_commands(ColourPickerSession& session, Commands commands) {
  // The gesture this run opened, so that a refusal does not leave it open.
  bool began = false;
  // The commands that close() answers are dropped on purpose, as a refusal has just ended this
  // run. Only a gesture begun in this same run is abandoned: when BeginGesture itself is refused,
  // the open gesture is someone else's drag and must survive.
  const auto close_quietly = [&] {
    (void)session.picker.close(true);
    if (began && context_.session.gesture()) document_.abandon_gesture();
  };
  const auto refuse = [&](std::string_view message, const std::string& reason) {
    spdlog::warn("{} reason={}", message, reason);
    close_quietly();
  };
  // Commands run in order and a refusal ends the loop, so the edits queued behind a refused
  // BeginGesture are not sent. Commands that ran before the refusal are not undone one by one
  // here.
  for (protocol::Command& command : commands) {
    // Only SetProperty is turned aside for these two targets; their gesture commands still take
    // the control road below.
    if (const auto* set = std::get_if<protocol::Command::SetProperty>(&command.value);
        set != nullptr && (session.prototype_background || session.effect_index)) {
      // A shadow's colour or the prototype background takes the colour only;
      // anything else, or an edit that does not land, closes the picker.
      const std::optional<domain::Rgba> colour = solid_colour_of(set->property);
      if (!colour) return close_quietly();
      if (session.prototype_background) {
        const domain::Scene* scene = context_.session.open_scene() ? context_.session.document().scene(*context_.session.open_scene()) : nullptr;
        if (scene == nullptr) continue;
        // The whole device is copied and sent back with only its background replaced, so that its
        // other settings survive the edit.
        domain::PrototypeDevice device = scene->prototype_device();
        device.background = domain::Background{domain::Background::Color{*colour}};
        const std::optional<protocol::Reply> reply = edits_.apply_edit(protocol::Edit{protocol::Edit::PrototypeSettings{
            protocol::PrototypeEdit{protocol::PrototypeEdit::PrototypeDevice{std::move(device)}}}});
        if (reply && refused(*reply)) return close_quietly();
        continue;
      }
      const std::optional<protocol::Edit> edit = panel_controller_.effect_row_edit(*session.effect_index, 4, *colour);
      if (!edit) return close_quietly();
      const std::optional<protocol::Reply> reply = edits_.apply_edit(*edit);
      if (!reply || refused(*reply)) return close_quietly();
      continue;
    }
    // Paints and gestures take the road a control client's command takes,
    // with its checks: the paint edits every selected node, one undo step
    // of its own or a part of the open gesture.
    const bool begin = std::holds_alternative<protocol::Command::BeginGesture>(command.value);
    // The command is moved away here, which is why `begin` had to be read first.
    const protocol::Reply reply = requests_.control(protocol::Request{std::move(command)});
    if (refused(reply)) {
      const std::string& reason = std::get<protocol::Reply::Refused>(reply.value).message;
      return refuse(begin ? "colour picker gesture refused" : "colour picker correction refused", reason);
    }
    // Set only once the gesture was accepted. If the colour edit that follows is refused,
    // close_quietly then knows the open gesture is this run's own.
    if (begin) began = true;
  }
}

// ------------------------------------------------------------ after a step

void Pickers::finish_picker_step(ColourPickerSession session) {
  // The session comes in by value and returns to colour_picker_ only if its picker is still open;
  // a closed one ends with this call. The steps below keep a strict order: sampler, closing, new
  // context, placement, image panel.
  ColourPicker& picker = session.picker;
  if (picker.pipette_requested() && !session.sampling) {
    // Marked before the sampler starts, so a pipette request still standing at the next step does
    // not start a second sample.
    session.sampling = true;
    application::clipboard::ColourSampler::Picked callback;
    if (const std::optional<EventProxy>& proxy = window_.proxy) {
      // The callback gets a copy of the shared pointer and not a reference into the session, which
      // is moved further down while the sampler may still be running.
      callback = colour_sample_poster(session.sample_slot, *proxy);
    } else {
      // Without a proxy the answer is only stored, and no event tells the window to read the cell.
      callback = platform::deliver_sample(session.sample_slot, [] {});
    }
    // With no sampler, or one that does not start, both marks are taken back so that the pipette
    // can be asked for again; the failure shows as an error in the panel and does not close it.
    if (!session.sampler || !session.sampler->sample(std::move(callback))) {
      picker.clear_pipette_request();
      session.sampling = false;
      picker.set_error("ColourSamplerUnavailable");
    }
  }
  if (picker.closed()) {
    // Its image panel goes with it (answering nothing).
    if (session.awaiting_image) panel_.drop_image_chooser(*session.awaiting_image);
    shown_.moved();
    return;
  }
  // The picker's own edits move the project version on. Without the new context, the next
  // sync_pickers would take them for a foreign change and close the picker in the middle of its
  // work.
  session.context = context_.session.operation_context();
  colour_picker_.emplace(std::move(session));
  place_colour_picker();
  // The session has to be back in colour_picker_ by now, because open_colour_picker_image is
  // handed none. The request is cleared first so that it is served once.
  if (colour_picker_->picker.choose_image_requested()) {
    colour_picker_->picker.clear_choose_image_request();
    open_colour_picker_image();
  }
  shown_.moved();
}

void Pickers::close_colour_picker() {
  if (!colour_picker_) return;
  // colour_picker_ is emptied before any command runs. A change of the document is followed by a
  // sync, which must find no picker here, or it would start closing the same one again.
  ColourPickerSession session = std::move(*colour_picker_);
  colour_picker_.reset();
  Commands closing = session.picker.close(true);
  // The closing commands run like those of any other step; finish_picker_step then finds the
  // picker closed, drops its image panel and asks for a redraw.
  run_picker_commands(session, std::move(closing));
  finish_picker_step(std::move(session));
}

bool Pickers::colour_picker_current(const ColourPickerSession& session) const {
  // The selection is compared in order, so the same nodes selected in another order count as a
  // change.
  return session.context == context_.session.operation_context() &&
         session.open_scene == context_.session.open_scene() && session.selected == context_.session.selection();
}

void Pickers::sync_pickers() {
  // The colour picker is settled first because font_picker_current answers false while one is
  // open: a stale one has to be gone before the font picker is judged.
  if (colour_picker_ && !colour_picker_current(*colour_picker_)) close_colour_picker();
  sync_font_picker();
}

void Pickers::sync_colour_picker() {
  // Callers that hold only a `PickerSync` come in here, so this call settles the font picker and
  // the menu as well.
  sync_pickers();
  menu_.drop_if_stale();
}

selection::Overlay Pickers::colour_picker_overlay(const camera::Camera2d& view) const {
  // The image preview is a cache, which lets this const method change it. Both early returns clear
  // it, so its scene is not kept once no image paint is shown.
  if (!colour_picker_) {
    image_preview_.reset();
    return {};
  }
  const ColourPicker& picker = colour_picker_->picker;
  const auto scale = static_cast<float>(std::max(context_.view.scale, 0.1));
  selection::Overlay out = window_points_overlay(picker.overlay(chrome_palette_of(window_.theme)), view.viewport, scale);
  // An image paint with its image shows that image over the preview's
  // checkerboard: a 288 × 184 frame filled with the paint alone, cut off
  // where a short window cuts the panel.
  const auto* image = std::get_if<domain::Paint::Image>(&picker.paint().kind);
  if (picker.closed() || picker.kind() != widgets::colour::PickerKind::Image || image == nullptr || !image->asset) {
    image_preview_.reset();
    return out;
  }
  // Rebuilt only when the paint differs from the cached one. An unchanged image keeps its scene
  // and its node's id from one drawing to the next, where a rebuild would make a fresh id each
  // time.
  if (!image_preview_ || image_preview_->paint != picker.paint()) {
    domain::Scene scene = domain::Scene::new_with_root("Colour picker image preview",
                                                       domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    domain::Frame frame = domain::Frame::with_size(kImagePreviewWidth, kImagePreviewHeight);
    frame.fill = {picker.paint()};
    domain::Node node;
    node.id = domain::NodeId::fresh();
    node.data = domain::NodeData{frame};
    (void)scene.push_root(std::move(node));
    image_preview_ = ImagePreview{picker.paint(), std::move(scene)};
  }
  const base::Vec2 origin = picker.surface().origin;
  const base::Vec2 size = picker.surface().size;
  const float x0 = origin.x + kImagePreviewInset.x;
  const float y0 = origin.y + kImagePreviewInset.y;
  // The preview ends where the panel does: in a panel 200 points high at y 0 it runs from 92 to
  // 200, not to 276. The view points into the cached scene, so the cache must not be reset before
  // render_bands returns.
  const BandView preview{&image_preview_->scene,
                         {x0, y0, std::min(x0 + kImagePreviewWidth, origin.x + size.x),
                          std::min(y0 + kImagePreviewHeight, origin.y + size.y)}};
  out.merge(render_bands(std::span(&preview, 1), view, scale));
  return out;
}

// ---------------------------------------------------------------- opening

void Pickers::open_font_picker(float row_y) {
  // Refuses without a log line and before anything has changed. The colour picker passes true to
  // count a path being drawn or edited as well; false leaves that out.
  if (canvas_.canvas_held(false) || work_.save_commit_pending() || context_.session.gesture()) return;
  const InspectorView view = inspector_.inspector_selection();
  constexpr std::size_t kFamily = property_kind<protocol::Property::TextFamily>;
  // A frame has no family, so with only a frame selected nothing opens.
  if (!view.applies(kFamily)) return;
  std::string current;
  // Texts with different families have no uniform value; `current` then stays empty and the picker
  // opens without a current family.
  if (const protocol::Property* family = view.uniform_value(kFamily)) {
    current = std::get<protocol::Property::TextFamily>(family->value).family;
  }

  // The keyboard leaves the panels' fields and the omnibar.
  fields_.picker_takes_keyboard(true);

  const auto [width, height] = window_points();
  std::shared_ptr<const application::clipboard::Clipboard> clipboard = fields_.picker_clipboard();
  const std::optional<EventProxy>& proxy = window_.proxy;
  std::shared_ptr<const widgets::font::FontCatalogue> catalogue =
      start_picker_fonts(proxy ? redraw_through(*proxy) : FontRedraw{});
  // The rectangle passed here is only the row's anchor; place_font_picker sets the panel's own
  // place once the session is stored.
  FontPicker picker = FontPicker::open(
      widgets::surface::Rect{{width - kInspectorWidth, row_y}, {kAnchorSize, kAnchorSize}}, std::move(catalogue),
      std::move(current), base::Vec2{width, height}, std::move(clipboard));
  font_picker_.emplace(FontPickerSession{std::move(picker), context_.session.operation_context(),
                                         context_.session.open_scene(), context_.session.selection(), row_y});
  place_font_picker();
  commands_.execute_command(protocol::Command{protocol::Command::Unfocus{}});
  shown_.moved();
}

void Pickers::place_font_picker() {
  if (!font_picker_) return;
  const auto [width, height] = window_points();
  // Row top 120 in a window of 900 × 700 points puts the panel at 580, 148. The session keeps the
  // row's top so that this can be worked out again when the window's size or scale changes.
  const widgets::surface::Rect rect = font_picker_rect(font_picker_->anchor_y, width, height);
  widgets::surface::Surface& surface = font_picker_->picker.surface();
  surface.origin = rect.origin;
  surface.size = rect.size;
}

bool Pickers::font_picker_current(const FontPickerSession& session) const {
  // An open colour picker makes the font picker stale, so the next sync drops it and the two do
  // not stay up together.
  return !colour_picker_ && session.context == context_.session.operation_context() &&
         session.open_scene == context_.session.open_scene() && session.selected == context_.session.selection();
}

void Pickers::sync_font_picker() {
  if (font_picker_ && !font_picker_current(*font_picker_)) {
    // Dropping the session is all that closing takes: a font picker holds no gesture, so there are
    // no closing commands to run as in close_colour_picker.
    font_picker_.reset();
    shown_.moved();
  }
}

// ------------------------------------------------------------------ input

void Pickers::finish_font_picker_step(FontPickerSession session, std::vector<protocol::Command> commands) {
  // A pick made under another context edits nothing.
  if (!commands.empty() && font_picker_current(session)) {
    for (protocol::Command& command : commands) commands_.execute_command(std::move(command));
  }
  // The stored context is not renewed here, unlike in finish_picker_step. If a pick moved the
  // project version on and the picker is still open, the next sync closes it.
  if (!session.picker.closed()) font_picker_.emplace(std::move(session));
  shown_.moved();
}

bool Pickers::font_picker_pointer(std::uint8_t phase) {
  if (!font_picker_) return false;
  const base::Vec2 point = cursor_points();
  // The session is moved out for the length of the step, so a sync set off by one of its commands
  // cannot destroy the picker while it is in use. finish_font_picker_step puts it back if it is
  // still open.
  FontPickerSession session = std::move(*font_picker_);
  font_picker_.reset();
  // The phase is cast unchecked: the window's input sends 0 for a move, 1 for a press and 2 for a
  // release. A press outside the panel closes the picker, and the event still counts as taken.
  std::vector<protocol::Command> commands = session.picker.pointer(static_cast<PointerPhase>(phase), point);
  finish_font_picker_step(std::move(session), std::move(commands));
  return true;
}

bool Pickers::font_picker_scroll(float dx, float dy) {
  if (!font_picker_) return false;
  const base::Vec2 point = cursor_points();
  // Scrolling yields no commands, so the stored picker is changed in place. False tells the caller
  // that the wheel was not taken.
  if (!font_picker_->picker.surface().scroll(point, dx, dy)) return false;
  shown_.moved();
  return true;
}

bool Pickers::font_picker_key(const shell::events::KeyboardInput& key) {
  if (!font_picker_) return false;
  // True means the key is taken. Releases are taken too, without effect.
  if (!key.pressed) return true;
  const bool command = (key.modifiers & shell::Modifier::command) != 0;
  const ui::Modifiers modifiers = ui_modifiers(key.modifiers);
  if (const auto* character = std::get_if<std::string>(&key.key)) {
    // Undo, redo and save stay the window's.
    if (command && (*character == "z" || *character == "Z" || *character == "s" || *character == "S")) return false;
    std::string text = *character;
    // The text the key press produced wins over the key's own character, except with command held,
    // where the shortcut needs the plain character.
    if (!command && key.text && !key.text->empty()) text = *key.text;
    font_picker_edit_key(ui::KeyEvent::typed(std::move(text), modifiers));
    return true;
  }
  const shell::NamedKey named = std::get<shell::NamedKey>(key.key);
  // The space key types a space: family names hold them.
  if (named == shell::NamedKey::space && !command) {
    font_picker_edit_key(ui::KeyEvent::typed(" ", modifiers));
    return true;
  }
  // Every other named key is taken and does nothing.
  const std::optional<WidgetKey> widget = widget_key(named);
  if (!widget) return true;
  FontPickerSession session = std::move(*font_picker_);
  font_picker_.reset();
  // Escape closes the picker inside key(), so finish_font_picker_step does not store it again. The
  // empty command list means that no key on this road edits the document.
  session.picker.key(*widget, modifiers.shift);
  finish_font_picker_step(std::move(session), {});
  return true;
}

void Pickers::font_picker_edit_key(const ui::KeyEvent& edit) {
  if (!font_picker_) return;
  FontPickerSession session = std::move(*font_picker_);
  font_picker_.reset();
  // Typed text goes to the picker alone; the empty command list keeps typing from editing any
  // node.
  session.picker.edit_key(edit);
  finish_font_picker_step(std::move(session), {});
}

// ---------------------------------------------------------------- drawing

selection::Overlay Pickers::font_picker_overlay(const camera::Camera2d& view) {
  // Checked and placed at every drawing, so a stale picker is not drawn and a resized window moves
  // the panel at once. Since this can drop the session, the method is not const, unlike
  // colour_picker_overlay.
  sync_font_picker();
  if (!font_picker_) return {};
  place_font_picker();
  font_picker_->picker.refresh();
  const auto scale = static_cast<float>(std::max(context_.view.scale, 0.1));
  return window_points_overlay(font_picker_->picker.overlay(chrome_palette_of(window_.theme)), view.viewport, scale);
}

}  // namespace florn::renderer::window
