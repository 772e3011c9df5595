// The inspector intents `PanelController` carries out itself because they need
// more than their command: an effect's kind and shadow colour over every
// selected node, a stroke row's visibility, the colour and font pickers
// opened at their rows, and the gradient editor that the picker does not
// offer; and the export section's choices and buttons, which
// `Exports` carries out.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <spdlog/spdlog.h>

#include "base/text/format.hpp"
#include "editor/bands/panel_controller.hpp"
#include "editor/bands/band_intent_handlers.hpp"
#include "editor/bands/inspector_pickers.hpp"
#include "editor/bands/inspector_rows.hpp"
#include "editor/bands/panel_edits.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/panels/inspector_builders.hpp"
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

std::optional<protocol::Edit> PanelController::effect_row_edit(std::uint64_t effect, std::uint8_t edit,
                                                            std::optional<domain::Rgba> colour) const {
  // The effect lists the inspector shows, an effect style's in its place.
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  InspectorView view = inspector_.inspector_selection();
  if (scene == nullptr || !view.effects || view.effects->size() != session_.selection().size()) return std::nullopt;
  std::vector<protocol::Edit> edits;
  for (std::size_t i = 0; i < session_.selection().size(); ++i) {
    const domain::NodeId& id = session_.selection()[i];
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

// The style rows name a row of the style library, or a kind, under the
// view the inspector was built from: the library's commands check both.
bool BandIntents::apply_style(PanelController& w, const I::ApplyStyle& apply) {
  w.execute_command(C{C::StyleApply{w.context_fingerprint(), apply.index}});
  return true;
}

bool BandIntents::detach_style(PanelController& w, const I::DetachStyle& detach) {
  if (detach.kind > 4) return true;
  w.execute_command(C{C::StyleDetach{w.context_fingerprint(), static_cast<domain::StyleKind>(detach.kind)}});
  return true;
}

// A style made from the selection never takes the name of a style the
// document holds already: the colour list and the picker's swatches offer
// styles by name, so a second "Accent" could not be told from the first.
// The typed name is kept when it is free, else the first free "name 2",
// "name 3", ...
namespace {
std::string free_style_name(const domain::Document& document, const std::string& typed) {
  const auto taken = [&](const std::string& name) {
    for (const auto& [id, style] : document.styles()) {
      if (style.name == name) return true;
    }
    return false;
  };
  if (!taken(typed)) return typed;
  for (std::size_t n = 2;; ++n) {
    std::string name = fmt::format("{} {}", typed, n);
    if (!taken(name)) return name;
  }
}
}  // namespace

bool BandIntents::create_style(PanelController& w, const I::CreateStyle& create) {
  if (create.kind > 4) return true;
  w.execute_command(C{C::StyleCreate{w.context_fingerprint(), static_cast<domain::StyleKind>(create.kind),
                                     free_style_name(w.session_.document(), create.name), true}});
  return true;
}

bool BandIntents::set_shape_field(PanelController& w, const I::SetShapeField& field) {
  // One selected path of the open scene that keeps its parametric shape.
  const domain::Scene* scene = w.session_.open_scene() ? w.session_.document().scene(*w.session_.open_scene()) : nullptr;
  if (scene == nullptr || w.session_.selection().size() != 1) return true;
  const domain::Node* node = scene->node(w.session_.selection().front());
  const auto* path = node != nullptr ? node->data.get_if<domain::Path>() : nullptr;
  if (path == nullptr || !path->shape) return true;
  if (std::optional<domain::Shape> shape = ui::field_intents::shape_field_apply(field.field, *path->shape, field.value)) {
    (void)w.edits_.apply_edit(protocol::Edit{protocol::Edit::SetShape{node->id, std::move(*shape)}});
  }
  return true;
}

bool BandIntents::edit_effect(PanelController& w, const I::EditEffect& effect) {
  if (effect.action == kChooseKind) {
    if (!(effect.value >= 0.0F && effect.value <= 3.0F) || effect.value != std::floor(effect.value)) return true;
    if (auto edit = w.effect_row_edit(effect.index, static_cast<std::uint8_t>(effect.value), std::nullopt)) {
      (void)w.edits_.apply_edit(*edit);
    }
    return true;
  }
  if (effect.action == kColourSwatch) {
    const float row_y = w.inspector_.row_height(fmt::format("inspector/effects/{}/color", effect.index));
    w.pickers_.open_colour_picker(ColourPickerRequest{effect.index, -2, row_y});
    return true;
  }
  // The row's other actions are its commands.
  return command(w, I{effect});
}

bool BandIntents::edit_paint_list(PanelController& w, const I::EditPaintList& list) {
  // A stroke row shows its first paint: its eye is the stroke's own. The
  // other actions are the list's commands.
  if (list.list == 0 || list.action != ui::PaintListAction::SetEnabled) return command(w, I{list});
  w.inspector_.set_stroke_visibility(list.owner, list.enabled);
  return true;
}

bool BandIntents::edit_paint(PanelController& w, const I::EditPaint& paint) {
  // A node keeps at most 8 strokes.
  if (paint.list != 0 && paint.owner >= 8) return true;
  const std::int32_t slot = paint.list == 0 ? -1 : static_cast<std::int32_t>(paint.owner);
  const std::string role = paint.list == 0
                               ? fmt::format("inspector/fill/{}/swatch", paint.index)
                               : fmt::format("inspector/stroke/{}/paints/{}/swatch", paint.owner, paint.index);
  w.pickers_.open_colour_picker(ColourPickerRequest{paint.index, slot, w.inspector_.row_height(role)});
  return true;
}

bool BandIntents::edit_mesh_gradient(PanelController& w, const I::EditMeshGradient& edit) {
  const auto list = edit.list == 0 ? path_edit::MeshPaintList::Fills : path_edit::MeshPaintList::Strokes;
  w.pickers_.edit_mesh_gradient(list, edit.owner, edit.index);
  return true;
}

bool BandIntents::edit_angular_gradient(PanelController& /*w*/, const I::EditAngularGradient& /*edit*/) {
  spdlog::warn("an angular gradient cannot be edited in the colour picker");
  return true;
}

bool BandIntents::open_colour_picker(PanelController& w, const I::OpenColourPicker& /*open*/) {
  // The text selection's colour swatch: its first fill, from the spans.
  w.pickers_.open_colour_picker(ColourPickerRequest{0, -1, w.inspector_.row_height("inspector/fill/text-color")});
  return true;
}

bool BandIntents::open_font_picker(PanelController& w, const I::OpenFontPicker& /*open*/) {
  const float row_y = w.inspector_.row_height("inspector/text/family");
  w.close_floating_widgets();
  w.pickers_.open_font_picker(row_y);
  return true;
}

bool BandIntents::open_background_picker(PanelController& w, const I::OpenBackgroundPicker& /*open*/) {
  w.pickers_.open_colour_picker(ColourPickerRequest{0, -3, w.inspector_.row_height("inspector/prototype/device/background")});
  return true;
}

// The export section's own choices: where to, under which name, whether to
// replace; "Export" on a row publishes that row's setting.
bool BandIntents::choose_export_destination(PanelController& w, const I::ChooseExportDestination& chosen) {
  w.inspector_.choose_export_destination(chosen.index);
  return true;
}

bool BandIntents::set_export_path(PanelController& w, const I::SetExportPath& path) {
  w.inspector_.set_export_path(path.text);
  return true;
}

bool BandIntents::set_replace_existing(PanelController& w, const I::SetReplaceExisting& replace) {
  w.inspector_.set_replace_existing(replace.on);
  return true;
}

bool BandIntents::export_row(PanelController& w, const ui::Intent& intent) {
  w.inspector_.edit_export_row(intent);
  return true;
}

bool BandIntents::run_export(PanelController& w, const I::RunExport& run) {
  w.inspector_.run_export(run.index);
  return true;
}

}  // namespace florn::renderer::window
