#include "domain/scene/command/command.hpp"

#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "domain/themes/theme_capture.hpp"

namespace florn::domain::command {

Command::~Command() = default;

Command Command::clone() const {
  return std::visit(
      [](const auto& kind) -> Command {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, Batch>) {
          std::vector<Command> members;
          members.reserve(kind.commands.size());
          for (const Command& member : kind.commands) members.push_back(member.clone());
          return Batch{std::move(members)};
        } else {
          return K(kind);
        }
      },
      value_);
}

bool operator==(const Command& a, const Command& b) { return a.value_ == b.value_; }

bool operator==(const Batch& a, const Batch& b) { return a.commands == b.commands; }

bool operator==(const InsertScene& a, const InsertScene& b) {
  const Scene& x = *a.scene;
  const Scene& y = *b.scene;
  return a.index == b.index && x.id() == y.id() && x.name() == y.name() && x.kind() == y.kind() &&
         x.camera() == y.camera() && x.prototype_device() == y.prototype_device() && x.root() == y.root() &&
         x.nodes() == y.nodes();
}

// ---------------------------------------------------------------------------
// Commands from the edit lists of node scaling and theme application

Command to_command(NodeScaleEdit edit) {
  return std::visit(
      [](auto&& step) -> Command {
        using E = std::decay_t<decltype(step)>;
        if constexpr (std::is_same_v<E, NodeScaleEdit::SetTransform>) {
          return SetTransform{step.scene, step.node, step.transform};
        } else if constexpr (std::is_same_v<E, NodeScaleEdit::DetachStyle>) {
          return DetachStyle{step.scene, step.node, step.slot};
        } else if constexpr (std::is_same_v<E, NodeScaleEdit::SetSize>) {
          return SetSize{step.scene, step.node, step.width, step.height};
        } else if constexpr (std::is_same_v<E, NodeScaleEdit::SetPathGeometry>) {
          return SetPathGeometry{step.scene, step.node, std::move(step.subpaths)};
        } else if constexpr (std::is_same_v<E, NodeScaleEdit::SetTextSpans>) {
          return SetTextSpans{step.scene, step.node, std::move(step.spans)};
        } else if constexpr (std::is_same_v<E, NodeScaleEdit::SetTextStyle>) {
          return SetTextStyle{step.scene, step.node, std::move(step.style)};
        } else if constexpr (std::is_same_v<E, NodeScaleEdit::SetStrokes>) {
          return SetStrokes{step.scene, step.node, std::move(step.strokes)};
        } else if constexpr (std::is_same_v<E, NodeScaleEdit::SetCornerRadius>) {
          return SetCornerRadius{step.scene, step.node, step.radius};
        } else if constexpr (std::is_same_v<E, NodeScaleEdit::SetAutoLayout>) {
          return SetAutoLayout{step.scene, step.node, std::move(step.auto_layout)};
        } else if constexpr (std::is_same_v<E, NodeScaleEdit::SetSizing>) {
          return SetSizing{step.scene, step.node, std::move(step.sizing)};
        } else {
          static_assert(std::is_same_v<E, NodeScaleEdit::SetEffects>);
          return SetEffects{step.scene, step.node, std::move(step.effects)};
        }
      },
      std::move(edit.kind));
}

Command to_command(StyleEdit edit) {
  return std::visit(
      [](auto&& change) -> Command {
        using E = std::decay_t<decltype(change)>;
        if constexpr (std::is_same_v<E, StyleEdit::InsertStyle>) {
          return InsertStyle{std::move(change.style)};
        } else {
          static_assert(std::is_same_v<E, StyleEdit::SetStyleValue>);
          return SetStyleValue{change.style, std::move(change.value)};
        }
      },
      std::move(edit.kind));
}

base::Result<Batch, DocumentError> theme_application(const Theme& theme, const Document& document) {
  FLORN_TRY(std::vector<StyleEdit> edits, themes::application(theme, document));
  Batch batch;
  batch.commands.reserve(edits.size());
  for (StyleEdit& edit : edits) batch.commands.push_back(to_command(std::move(edit)));
  return batch;
}

}  // namespace florn::domain::command
