// Instances, overrides and style slots: what a scene instance draws and
// overrides, and which shared style a node wears in which slot, each
// checked against the document and made one document command.

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/text/format.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/text_setters.hpp"
#include "editor/documents/edit_texts.hpp"
#include "editor/edits/internal/verb_families.hpp"
#include "protocol/wire/override_fields.hpp"

namespace florn::renderer::window::verbs {

namespace {

namespace cmd = domain::command;
using K = domain::NodeKind;

// The placeholders of these templates are filled by position, so a reworded message has to keep
// the order its refuse call passes: here the node's id, then the name of its kind.
constexpr char kNotInstanceSwap[] = "node {} is a {} and draws no scene; only a scene instance can be swapped";
constexpr char kCannotDraw[] =
    "instance {} cannot draw scene {}: {}; swap it to a scene that does not contain this one";
constexpr char kNotInstanceOverride[] =
    "node {} is a {} and draws no scene; only a scene instance carries overrides";
constexpr char kMissingStep[] = "instance {} reaches scene {}, which holds no node {}; list that scene's nodes with {}";
// Filled with the step's index, its node, that node's kind and the scene it was looked up in. The
// index counts from 0, so the first step reads as "step 0".
constexpr char kStepNotInstance[] =
    "step {} of the override path is node {}, a {} in scene {}; every step but the last has to be a scene instance, "
    "because the steps after it name nodes in the scene it draws";
constexpr char kHintOne[] = "get_instance_nodes([{}])";
constexpr char kHintTwo[] = "get_instance_nodes([{}, {}])";
constexpr char kCannotWear[] = "node {} cannot wear {} ({}) in its {} slot";

// Names what a style holds, not where it is worn, so the three colour kinds share one phrase;
// slot_word tells the places apart.
std::string_view style_kind_words(domain::StyleKind kind) {
  switch (kind) {
    case domain::StyleKind::Color:
    case domain::StyleKind::StrokeColor:
    case domain::StyleKind::TextColor:
      return "a color style";
    case domain::StyleKind::Text:
      return "a text style";
    case domain::StyleKind::Effect:
      return "an effect style";
  }
  // The switch covers its kinds without a default, and getting here is undefined behaviour. A new
  // StyleKind needs a case here, in slot_word and in wears.
  std::unreachable();
}

std::string_view slot_word(domain::StyleKind slot) {
  switch (slot) {
    case domain::StyleKind::Color:
      return "fill";
    case domain::StyleKind::Text:
      return "typography";
    case domain::StyleKind::Effect:
      return "effects";
    case domain::StyleKind::StrokeColor:
      return "stroke colour";
    case domain::StyleKind::TextColor:
      return "text colour";
  }
  std::unreachable();
}

// Whether a node of `kind` has the slot, and the slot takes `value` styles.
bool wears(K kind, domain::StyleKind slot, domain::StyleKind value) {
  // The slot and the style's own kind are separate: a stroke colour slot takes a style whose value
  // kind is Color, not StrokeColor. A text node fails the Color slot and takes the same style
  // under TextColor.
  switch (slot) {
    case domain::StyleKind::Color:
      return value == domain::StyleKind::Color && (kind == K::Frame || kind == K::Path);
    case domain::StyleKind::Text:
      return value == domain::StyleKind::Text && kind == K::Text;
    case domain::StyleKind::Effect:
      // The effect slot alone asks nothing of the node's kind.
      return value == domain::StyleKind::Effect;
    case domain::StyleKind::StrokeColor:
      return value == domain::StyleKind::Color &&
             (kind == K::Frame || kind == K::Path || kind == K::Image || kind == K::SceneInstance);
    case domain::StyleKind::TextColor:
      return value == domain::StyleKind::Color && kind == K::Text;
  }
  std::unreachable();
}

// Gives either the scene the instance draws or a finished refusal. Callers test for the Reply
// first, because std::get on the other alternative would throw.
std::variant<domain::SceneId, protocol::Reply> instance_scene(const domain::Scene& scene, const domain::NodeId& id) {
  const domain::Node* node = scene.node(id);
  if (node == nullptr) return refuse(edit_texts::kNoNode, id);
  const auto* instance = node->data.get_if<domain::SceneInstance>();
  if (instance == nullptr) return refuse(kNotInstanceOverride, id, node->data.kind_name());
  return instance->scene;
}

std::optional<protocol::Reply> check_override_path_length(std::size_t steps) {
  if (auto refusal = protocol::override_path_length_refusal(steps)) return protocol::Reply::refused(std::move(*refusal));
  return std::nullopt;
}

// Whether the node can hold the value: a copy of its scene takes it
// through the setter a drawn instance lays it on with, so a key the node's
// kind does not store is refused by that setter's own words, not stored
// to be dropped when the instance is drawn.
std::optional<protocol::Reply> check_override_fits(const domain::Scene& scene, const domain::NodeId& node,
                                                   const domain::OverrideValue& value) {
  // Stays empty when the setter accepts the value or when no branch below tries it; both count as
  // a fit.
  std::optional<std::string> refusal;
  const auto noted = [&](const auto& result) {
    if (!result) refusal = result.error().message();
  };
  std::visit(
      [&](const auto& held) {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, domain::OverrideValue::Text>) {
          // The setter changes the scene it is given, so it runs on a copy that is dropped at the
          // end of the branch. The open document stays untouched, and only a value that is tried
          // costs a scene copy.
          domain::Scene copy = scene;
          noted(domain::set_text(copy, node, held.text));
        } else if constexpr (std::is_same_v<Held, domain::OverrideValue::Fill>) {
          domain::Scene copy = scene;
          noted(domain::set_fill(copy, node, held.paints));
        } else if constexpr (std::is_same_v<Held, domain::OverrideValue::CornerRadius>) {
          domain::Scene copy = scene;
          noted(domain::set_corner_radius(copy, node, held.radius));
        }
      },
      value.kind);
  if (refusal) return protocol::Reply::refused(std::move(*refusal));
  return std::nullopt;
}

// Walks the path one scene deeper per step. For path {a, b}, a is looked up in the scene the
// instance draws and has to be an instance itself; b is then looked up in the scene a draws and,
// being last, is tested against the value.
std::optional<protocol::Reply> check_override_path(const domain::Document& document, const domain::NodeId& instance,
                                                   domain::SceneId drawn, const domain::OverridePath& path,
                                                   const domain::OverrideValue& value) {
  if (auto refused = check_override_path_length(path.size())) return refused;
  std::string hint = fmt::format(kHintOne, instance);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const domain::Scene* scene = document.scene(drawn);
    // A scene the document does not hold is refused like a missing node, so scene is not null past
    // the next check.
    const domain::Node* step = scene != nullptr ? scene->node(path[i]) : nullptr;
    if (step == nullptr) return refuse(kMissingStep, instance, drawn, path[i], hint);
    // Has to come before the instance test: the last step is the node being overridden and may be
    // of any kind.
    if (i + 1 == path.size()) return check_override_fits(*scene, path[i], value);
    const auto* nested = step->data.get_if<domain::SceneInstance>();
    if (nested == nullptr) return refuse(kStepNotInstance, i, path[i], step->data.kind_name(), drawn);
    // Set for the next round: if step i + 1 is missing, the hint points at the nested instance
    // whose scene was searched.
    hint = fmt::format(kHintTwo, instance, path[i]);
    drawn = nested->scene;
  }
  // Reached only by an empty path that passed the length check, since the last step of any other
  // path returns inside the loop.
  return std::nullopt;
}

}  // namespace

EditOutcome execute(const VerbScene& at, E::SwapInstance& edit) {
  const domain::Node* node = at.scene.node(edit.node);
  if (node == nullptr) return refuse(edit_texts::kNoNode, edit.node);
  if (node->data.get_if<domain::SceneInstance>() == nullptr) {
    return refuse(kNotInstanceSwap, edit.node, node->data.kind_name());
  }
  // Asked with the open scene as the one that would contain the instance, and before any command
  // exists, so a refused swap leaves only a message.
  if (auto fits = at.document.check_instantiable(at.id(), edit.scene); !fits) {
    return refuse(kCannotDraw, edit.node, edit.scene, edit_texts::refusal(fits.error(), at.document, at.id()));
  }
  return EditOutcome(edit.node, cmd::SwapInstance{at.id(), edit.node, edit.scene});
}

// Checks the instance first, then the path and value against the scene it draws. The path and
// value are moved out of the edit only once all checks have passed, so a refusal leaves the edit
// whole.
EditOutcome execute(const VerbScene& at, E::SetOverride& edit) {
  auto drawn = instance_scene(at.scene, edit.node);
  if (auto* refused = std::get_if<protocol::Reply>(&drawn)) return std::move(*refused);
  if (auto refused =
          check_override_path(at.document, edit.node, std::get<domain::SceneId>(drawn), edit.path, edit.value)) {
    return std::move(*refused);
  }
  return EditOutcome(edit.node, cmd::SetOverride{at.id(), edit.node, std::move(edit.path), std::move(edit.value)});
}

// Checks only the instance and the path's length. The path is not walked, so an override can be
// cleared even when its steps no longer lead to a node.
EditOutcome execute(const VerbScene& at, E::ClearOverride& edit) {
  auto drawn = instance_scene(at.scene, edit.node);
  if (auto* refused = std::get_if<protocol::Reply>(&drawn)) return std::move(*refused);
  if (auto refused = check_override_path_length(edit.path.size())) return std::move(*refused);
  return EditOutcome(edit.node, cmd::ClearOverride{at.id(), edit.node, std::move(edit.path), edit.key});
}

EditOutcome execute(const VerbScene& at, E::SetNodeStyleSlot& edit) {
  const domain::Node* node = at.scene.node(edit.node);
  if (node == nullptr) return refuse(edit_texts::kNoNode, edit.node);
  const domain::Style* style = at.document.style(edit.style);
  if (style == nullptr) return refuse(edit_texts::kNoStyle, edit.style);
  const domain::StyleKind value = style->value.value_kind();
  if (!wears(node->data.node_kind(), edit.slot, value)) {
    return refuse(kCannotWear, edit.node, style_kind_words(value), edit.style, slot_word(edit.slot));
  }
  return EditOutcome(edit.node, cmd::SetNodeStyleAt{at.id(), edit.node, edit.slot, edit.style});
}

// Derives the slot from the style's value kind and hands over to the slot verb, which decides
// whether the node can wear it.
EditOutcome execute(const VerbScene& at, E::SetNodeStyle& edit) {
  const domain::Style* style = at.document.style(edit.style);
  if (style == nullptr) return refuse(edit_texts::kNoStyle, edit.style);
  const domain::Node* node = at.scene.node(edit.node);
  if (node == nullptr) return refuse(edit_texts::kNoNode, edit.node);
  domain::StyleKind slot = style->value.value_kind();
  // A colour style on a text goes to its text colour, because wears refuses the fill slot for
  // texts. On a frame the slot stays Color.
  if (slot == domain::StyleKind::Color && node->data.node_kind() == K::Text) slot = domain::StyleKind::TextColor;
  // A named variable, because execute takes its edit by non-const reference and a temporary would
  // not bind.
  E::SetNodeStyleSlot slotted{edit.node, edit.style, slot};
  return execute(at, slotted);
}

namespace {

// A text's fill slot is its text colour.
domain::StyleKind slot_of(const domain::Scene& scene, const domain::NodeId& id, domain::StyleKind slot) {
  // A missing node gives the slot back unchanged, so callers can ask before their own node check
  // but still have to make it.
  const domain::Node* node = scene.node(id);
  if (node != nullptr && node->data.node_kind() == K::Text && slot == domain::StyleKind::Color) {
    return domain::StyleKind::TextColor;
  }
  return slot;
}

}  // namespace

// Does not look at whether the slot holds a style; the command is made for any node that exists.
EditOutcome execute(const VerbScene& at, E::ClearNodeStyle& edit) {
  const domain::StyleKind slot = slot_of(at.scene, edit.node, edit.kind);
  if (at.scene.node(edit.node) == nullptr) return refuse(edit_texts::kNoNode, edit.node);
  return EditOutcome(edit.node, cmd::ClearNodeStyle{at.id(), edit.node, slot});
}

// Takes the same steps as ClearNodeStyle, including the text colour mapping, and differs only in
// the command it makes.
EditOutcome execute(const VerbScene& at, E::DetachStyle& edit) {
  const domain::StyleKind slot = slot_of(at.scene, edit.node, edit.kind);
  if (at.scene.node(edit.node) == nullptr) return refuse(edit_texts::kNoNode, edit.node);
  return EditOutcome(edit.node, cmd::DetachStyle{at.id(), edit.node, slot});
}

}  // namespace florn::renderer::window::verbs
