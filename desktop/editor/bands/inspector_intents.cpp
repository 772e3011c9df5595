// The inspector intents the band host carries out itself because they need
// window state: an effect's kind and shadow colour over every selected node,
// a stroke row's visibility, the colour and font pickers opened at their
// rows, and the gradient editor that the picker does not offer.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <spdlog/spdlog.h>

#include "base/text/format.hpp"
#include "editor/edits/inspector_builders.hpp"
#include "editor/editor_window.hpp"
#include "ui/roles.hpp"
#include "ui/widgets/field_intents.hpp"

namespace florn::renderer::window {

namespace {

using I = ui::Intent;

// Effect row actions besides the number fields ((parameter × 256) + 4).
constexpr std::uint32_t kChooseKind = 0;
constexpr std::uint32_t kColourSwatch = 3;

bool is_shadow(const domain::Effect& effect) {
  return std::holds_alternative<domain::Effect::DropShadow>(effect.kind) ||
         std::holds_alternative<domain::Effect::InnerShadow>(effect.kind);
}

// `effect` as kind `kind` (0 drop shadow … 3 background blur): a blur that
// becomes a shadow starts from offset (0, 4), its radius as blur, spread 0
// and black at 25 %; a shadow that becomes a blur keeps its blur as radius;
// a shadow staying a shadow keeps its fields. The enabled flag stays.
domain::Effect with_kind(const domain::Effect& effect, std::uint8_t kind) {
  const bool enabled = effect.enabled();
  domain::Effect::DropShadow shadow{{0.0F, 4.0F}, 0.0F, 0.0F, domain::Rgba{0.0F, 0.0F, 0.0F, 0.25F}, enabled};
  float radius = 0.0F;
  if (const auto* drop = std::get_if<domain::Effect::DropShadow>(&effect.kind)) {
    shadow = *drop;
    radius = drop->blur;
  } else if (const auto* inner = std::get_if<domain::Effect::InnerShadow>(&effect.kind)) {
    shadow = {inner->offset, inner->blur, inner->spread, inner->color, enabled};
    radius = inner->blur;
  } else if (const auto* layer = std::get_if<domain::Effect::LayerBlur>(&effect.kind)) {
    radius = layer->radius;
    shadow.blur = radius;
  } else if (const auto* background = std::get_if<domain::Effect::BackgroundBlur>(&effect.kind)) {
    radius = background->radius;
    shadow.blur = radius;
  }
  switch (kind) {
    case 0: return domain::Effect{shadow};
    case 1:
      return domain::Effect{domain::Effect::InnerShadow{shadow.offset, shadow.blur, shadow.spread, shadow.color, enabled}};
    case 2: return domain::Effect{domain::Effect::LayerBlur{radius, enabled}};
    default: return domain::Effect{domain::Effect::BackgroundBlur{radius, enabled}};
  }
}

}  // namespace

std::optional<protocol::Edit> EditorWindow::effect_row_edit(std::uint64_t effect, std::uint8_t edit,
                                                            std::optional<domain::Rgba> colour) const {
  // The effect lists the inspector shows, an effect style's in its place.
  const domain::Scene* scene = open_scene_ ? document_.scene(*open_scene_) : nullptr;
  InspectorView view = inspector_selection();
  if (scene == nullptr || !view.effects || view.effects->size() != selection_.size()) return std::nullopt;
  std::vector<protocol::Edit> edits;
  for (std::size_t i = 0; i < selection_.size(); ++i) {
    const domain::NodeId& id = selection_[i];
    const domain::Node* node = scene->node(id);
    std::vector<domain::Effect>& effects = (*view.effects)[i];
    if (node == nullptr || effect >= effects.size()) return std::nullopt;
    domain::Effect& changed = effects[static_cast<std::size_t>(effect)];
    if (edit <= 3) changed = with_kind(changed, edit);
    if (edit == 4 && colour) {
      if (!is_shadow(changed)) return std::nullopt;
      std::visit(
          [&](auto& kind) {
            if constexpr (requires { kind.color; }) kind.color = *colour;
          },
          changed.kind);
    }
    if (node->styles.get(domain::StyleKind::Effect)) {
      edits.push_back(protocol::Edit{protocol::Edit::ClearNodeStyle{id, domain::StyleKind::Effect}});
    }
    edits.push_back(protocol::Edit{protocol::Edit::Effects{id, std::move(effects)}});
  }
  return protocol::Edit{protocol::Edit::Batch{std::move(edits)}};
}

float EditorWindow::inspector_row_height(std::string_view role) const {
  const double scale = std::max(scale_factor_, 0.1);
  const float height = std::max(static_cast<float>(window_size_.height / scale), 0.0F);
  const std::optional<ui::Rect> bounds = bands_.inspector().bounds(ui::role_id(role));
  return (bounds ? bounds->y : 0.0F) + std::min(height, 48.0F);
}

void EditorWindow::set_stroke_visibility(std::uint64_t stroke, bool visible) {
  // The stroke rows the inspector shows, one list per selected node.
  const domain::Scene* scene = open_scene_ ? document_.scene(*open_scene_) : nullptr;
  InspectorView view = inspector_selection();
  if (scene == nullptr || selection_.empty() || !view.strokes || view.strokes->size() != selection_.size()) return;
  std::vector<protocol::Edit> edits;
  for (std::size_t i = 0; i < selection_.size(); ++i) {
    const domain::NodeId& id = selection_[i];
    const domain::Node* node = scene->node(id);
    std::vector<domain::Stroke>& changed = (*view.strokes)[i];
    if (node == nullptr || stroke >= changed.size()) return;
    for (domain::Paint& paint : changed[static_cast<std::size_t>(stroke)].paints) {
      std::visit([&](auto& kind) { kind.enabled = visible; }, paint.kind);
    }
    if (node->styles.get(domain::StyleKind::StrokeColor)) {
      edits.push_back(protocol::Edit{protocol::Edit::ClearNodeStyle{id, domain::StyleKind::StrokeColor}});
    }
    edits.push_back(protocol::Edit{protocol::Edit::Strokes{id, changed}});
  }
  (void)apply_edit(protocol::Edit{protocol::Edit::Batch{std::move(edits)}});
}

bool EditorWindow::apply_inspector_row_intent(const ui::Intent& intent) {
  // The style rows name a row of the style library, or a kind, under the
  // view the inspector was built from: the library's commands check both.
  if (const auto* apply = intent.get_if<I::ApplyStyle>()) {
    execute_command(protocol::Command{protocol::Command::StyleApply{context_fingerprint(), apply->index}});
    return true;
  }
  if (const auto* detach = intent.get_if<I::DetachStyle>()) {
    if (detach->kind > 4) return true;
    execute_command(protocol::Command{
        protocol::Command::StyleDetach{context_fingerprint(), static_cast<domain::StyleKind>(detach->kind)}});
    return true;
  }
  if (const auto* create = intent.get_if<I::CreateStyle>()) {
    if (create->kind > 4) return true;
    execute_command(protocol::Command{protocol::Command::StyleCreate{
        context_fingerprint(), static_cast<domain::StyleKind>(create->kind), create->name, true}});
    return true;
  }
  if (const auto* field = intent.get_if<I::SetShapeField>()) {
    // One selected path of the open scene that keeps its parametric shape.
    const domain::Scene* scene = open_scene_ ? document_.scene(*open_scene_) : nullptr;
    if (scene == nullptr || selection_.size() != 1) return true;
    const domain::Node* node = scene->node(selection_.front());
    const auto* path = node != nullptr ? node->data.get_if<domain::Path>() : nullptr;
    if (path == nullptr || !path->shape) return true;
    if (std::optional<domain::Shape> shape = ui::field_intents::shape_field_apply(field->field, *path->shape, field->value)) {
      (void)apply_edit(protocol::Edit{protocol::Edit::SetShape{node->id, std::move(*shape)}});
    }
    return true;
  }
  if (const auto* effect = intent.get_if<I::EditEffect>()) {
    if (effect->action == kChooseKind) {
      if (!(effect->value >= 0.0F && effect->value <= 3.0F) || effect->value != std::floor(effect->value)) return true;
      if (auto edit = effect_row_edit(effect->index, static_cast<std::uint8_t>(effect->value), std::nullopt)) {
        (void)apply_edit(*edit);
      }
      return true;
    }
    if (effect->action == kColourSwatch) {
      const float row_y = inspector_row_height(fmt::format("inspector/effects/{}/color", effect->index));
      open_colour_picker(ColourPickerRequest{effect->index, -2, row_y});
      return true;
    }
    return false;
  }
  if (const auto* list = intent.get_if<I::EditPaintList>()) {
    // A stroke row shows its first paint: its eye is the stroke's own.
    if (list->list == 0 || list->action != ui::PaintListAction::SetEnabled) return false;
    set_stroke_visibility(list->owner, list->enabled);
    return true;
  }
  if (const auto* paint = intent.get_if<I::EditPaint>()) {
    // A node keeps at most 8 strokes.
    if (paint->list != 0 && paint->owner >= 8) return true;
    const std::int32_t slot = paint->list == 0 ? -1 : static_cast<std::int32_t>(paint->owner);
    const std::string role = paint->list == 0 ? fmt::format("inspector/fill/{}/swatch", paint->index)
                                              : fmt::format("inspector/stroke/{}/paints/{}/swatch", paint->owner,
                                                            paint->index);
    open_colour_picker(ColourPickerRequest{paint->index, slot, inspector_row_height(role)});
    return true;
  }
  if (intent.is<I::OpenColourPicker>()) {
    // The text selection's colour swatch: its first fill, from the spans.
    open_colour_picker(ColourPickerRequest{0, -1, inspector_row_height("inspector/fill/text-color")});
    return true;
  }
  if (intent.is<I::OpenFontPicker>()) {
    const float row_y = inspector_row_height("inspector/text/family");
    close_floating_widgets();
    open_font_picker(row_y);
    return true;
  }
  if (intent.is<I::OpenBackgroundPicker>()) {
    open_colour_picker(ColourPickerRequest{0, -3, inspector_row_height("inspector/prototype/device/background")});
    return true;
  }
  if (intent.is<I::EditAngularGradient>()) {
    spdlog::warn("gradient editor is not implemented by the existing picker; §5 gap remains");
    return true;
  }
  return false;
}

}  // namespace florn::renderer::window
