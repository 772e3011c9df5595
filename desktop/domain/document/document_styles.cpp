// The style side of `Document`: the style table's edits and the style
// references of nodes. Each operation checks in a fixed order and changes
// nothing when refused.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/scene/internal/scalar_text.hpp"
#include "domain/scene/internal/setter_checks.hpp"
#include "domain/scene/node_data.hpp"
#include "domain/scene/node_setters.hpp"
#include "domain/scene/style_application.hpp"

namespace florn::domain {

namespace {

// Wraps the scene-level `NotANumber` error. The subject opens the message: "a style name" gives "a
// style name is not a number a document may hold". Overlong names are refused with this error too.
DocumentError not_a_number(std::string_view subject) {
  return DocumentError(SceneError::NotANumber{std::string(subject)});
}

// Counts Unicode scalars, not bytes, so 255 letters and one two-byte character make 256 and still
// fit.
bool name_too_long(std::string_view name) {
  return internal::scalar_count(name) > Document::max_style_name_chars;
}

}  // namespace

// Answers one entry per reference, not per node: a text whose first and third spans name the style
// yields two equal entries. Order follows the scenes, then each scene's nodes, with a node's slots
// ahead of its spans. `remove_style` relies on this being complete, so any new place that can hold
// a style id has to be searched here too.
std::vector<StyleReference> Document::style_references(const StyleId& style) const {
  std::vector<StyleReference> references;
  for (const Scene& scene : scenes_) {
    for (const auto& entry : scene.nodes()) {
      const Node& node = *entry.node;
      for (const auto& [slot, id] : node.styles) {
        if (id == style) references.push_back(StyleReference{scene.id(), entry.id, slot});
      }
      // Spans carry a colour style of their own outside `node.styles`, so the slot loop above does
      // not see them.
      const auto* text = node.data.get_if<Text>();
      if (text == nullptr) continue;
      for (const TextSpan& span : text->spans) {
        if (span.color_style == style) references.push_back(StyleReference{scene.id(), entry.id, StyleKind::TextColor});
      }
    }
  }
  return references;
}

base::Result<StyleId, DocumentError> Document::insert_style(Style style) {
  // Tested before the limit, so an id already present is reported as a duplicate even when the
  // table is full.
  if (styles_.find(style.id) != nullptr) return std::unexpected(DocumentError::DuplicateStyle{style.id});
  if (styles_.size() >= max_styles) return std::unexpected(DocumentError::TooManyStyles{max_styles});
  if (name_too_long(style.name) || !style.value.is_valid()) return std::unexpected(not_a_number("a style value"));
  FLORN_TRY_VOID(internal::utf8_check(style.name, "name"));
  // Copied out first because the next line moves the style away.
  const StyleId id = style.id;
  styles_.insert(std::move(style));
  return id;
}

base::Result<Style, DocumentError> Document::remove_style(const StyleId& style) {
  if (styles_.find(style) == nullptr) return std::unexpected(DocumentError::UnknownStyle{style});
  // Removal is refused while anything names the style; otherwise slots and spans would keep an id
  // with no entry behind it. The error carries the number of references, so one text can add
  // several.
  const std::size_t users = style_references(style).size();
  if (users != 0) return std::unexpected(DocumentError::StyleInUse{style, users});
  // The lookup at the top has already shown that the entry exists, so the removed value can be
  // unwrapped directly.
  return std::move(*styles_.remove(style));
}

// The name is checked before the id, so an overlong name for an unknown style reports the name.
// Names need not be unique. `detach_style` finds theme values by style name, so a rename can
// change what a later detach bakes.
base::Result<std::string, DocumentError> Document::rename_style(const StyleId& style, std::string name) {
  if (name_too_long(name)) return std::unexpected(not_a_number("a style name"));
  FLORN_TRY_VOID(internal::utf8_check(name, "name"));
  const Style* stored = styles_.find(style);
  if (stored == nullptr) return std::unexpected(DocumentError::UnknownStyle{style});
  // The edit is made on a copy and put back under the same id, which replaces the old entry.
  Style renamed = *stored;
  std::string previous = std::exchange(renamed.name, std::move(name));
  styles_.insert(std::move(renamed));
  return previous;
}

base::Result<StyleValue, DocumentError> Document::set_style_value(const StyleId& style, StyleValue value) {
  if (!value.is_valid()) return std::unexpected(not_a_number("a style value"));
  const Style* stored = styles_.find(style);
  if (stored == nullptr) return std::unexpected(DocumentError::UnknownStyle{style});
  // A style keeps its kind for life: slots were matched against that kind when they were set, and
  // a colour turned into a text style would leave them naming something they cannot use.
  if (stored->value.value_kind() != value.value_kind()) {
    return std::unexpected(DocumentError::StyleKindMismatch{style, value.value_kind(), stored->value.value_kind()});
  }
  Style changed = *stored;
  StyleValue previous = std::exchange(changed.value, std::move(value));
  styles_.insert(std::move(changed));
  return previous;
}

// Checks run in the order style, kind, scene, node, and the last one happens inside `set_style`.
// The answer is the id the slot held before, or nothing if it was empty.
base::Result<std::optional<StyleId>, DocumentError> Document::set_node_style_at(const SceneId& scene,
                                                                                 const NodeId& node,
                                                                                 const StyleId& style,
                                                                                 StyleKind slot) {
  const Style* stored = styles_.find(style);
  if (stored == nullptr) return std::unexpected(DocumentError::UnknownStyle{style});
  // Several slots can take the same kind of value. `StrokeColor` wants a `Color` value, so a text
  // style put there is refused as unable to answer for `Color`.
  const StyleKind wanted = style_value_kind(slot);
  if (stored->value.value_kind() != wanted) {
    return std::unexpected(DocumentError::StyleKindMismatch{style, wanted, stored->value.value_kind()});
  }
  Scene* target = scene_mut(scene);
  if (target == nullptr) return std::unexpected(DocumentError::UnknownScene{scene});
  FLORN_TRY(std::optional<StyleId> previous, set_style(*target, node, slot, style));
  return previous;
}

base::Result<std::optional<StyleId>, DocumentError> Document::clear_node_style(const SceneId& scene,
                                                                                const NodeId& node,
                                                                                StyleKind slot) {
  Scene* target = scene_mut(scene);
  if (target == nullptr) return std::unexpected(DocumentError::UnknownScene{scene});
  FLORN_TRY(std::optional<StyleId> removed, clear_style(*target, node, slot));
  return removed;
}

// Writes the value the style currently stands for into the node, then empties the slot. An empty
// slot, a vanished style or one of the wrong kind bakes nothing, and the clear still runs.
base::Result<std::optional<StyleId>, DocumentError> Document::detach_style(const SceneId& scene,
                                                                            const NodeId& node, StyleKind slot) {
  Scene* target = scene_mut(scene);
  if (target == nullptr) return std::unexpected(DocumentError::UnknownScene{scene});
  // The node must exist before anything is baked: a missing node is refused
  // by the clear below with nothing changed.
  if (const Node* record = target->node(node)) {
    const std::optional<StyleId> named = record->styles.get(slot);
    const Style* style = named ? styles_.find(*named) : nullptr;
    if (style != nullptr && style->value.value_kind() == style_value_kind(slot)) {
      const Theme* theme = active_theme();
      // The active theme wins only if it has an entry with both this name and this kind. With a
      // red "Primary" style, a theme holding a blue "Primary" bakes blue, while one holding a text
      // value under that name leaves red.
      const StyleValue* themed = theme != nullptr ? theme->lookup(style->name, style->value.value_kind()) : nullptr;
      const StyleValue value = themed != nullptr ? *themed : style->value;
      styles::apply_style_value(*target, node, slot, value);
    }
  }
  FLORN_TRY(std::optional<StyleId> removed, clear_style(*target, node, slot));
  return removed;
}

}  // namespace florn::domain
