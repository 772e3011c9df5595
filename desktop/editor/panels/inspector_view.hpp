#pragma once
// `InspectorView`: the selection condensed once for everyone who reads it —
// which inspector properties every selected node takes, the values they
// share, their fill, stroke and effect stacks side by side, whether their
// sizes, opacity and radii agree, and the common flags. Start at
// `inspector_view`; `InspectorEdits::inspector_selection` builds it for the
// window. Pure: nothing here changes the document.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "domain/paint/effect.hpp"
#include "domain/paint/paint.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/scene/export_settings.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/text_payload.hpp"
#include "protocol/codec/property.hpp"

namespace florn::domain {
class Document;
class Scene;
struct Node;
namespace layout {
class Resolved;
}
}  // namespace florn::domain

namespace florn::renderer::window {

// The inspector's export section: the node's settings, the approved
// roots' names, the status line and the fingerprint they were built for.
struct InspectorExportRows {
  std::vector<domain::ExportSetting> settings;
  std::vector<std::string> roots;
  std::string status;
  std::uint64_t fingerprint = 0;
  bool operator==(const InspectorExportRows&) const = default;
};

// A size every selected node shares; not present when they differ or one
// has none.
struct SharedSize {
  bool present = false;
  float value = 0.0F;
  bool operator==(const SharedSize&) const = default;
};

struct InspectorView {
  // The probes every selected node takes, with the probes' own payloads.
  std::vector<protocol::Property> applicable;
  // The values every selected node shares (effect, paint and stroke probes
  // left out), in probe order.
  std::vector<protocol::Property> uniform;
  std::optional<InspectorExportRows> export_rows;
  // One list per selected node; absent when a node has no such stack.
  std::optional<std::vector<std::vector<domain::Paint>>> fills;
  std::optional<std::vector<std::vector<domain::Stroke>>> strokes;
  std::optional<std::vector<std::vector<domain::Effect>>> effects;
  SharedSize stored_width;
  SharedSize stored_height;
  SharedSize resolved_width;
  SharedSize resolved_height;
  // The first node's opacity and radii, flagged when every node has exactly
  // those.
  bool opacity_uniform = false;
  float opacity = 0.0F;
  bool radii_uniform = false;
  std::array<float, 4> radii{};  // top left, top right, bottom right, bottom left
  // 0 false, 1 true, 2 mixed.
  std::uint8_t visible = 2;
  std::uint8_t locked = 2;
  std::uint8_t clips_content = 2;
  // The shared blend mode (0 to 17), or 18 when they differ.
  std::uint8_t blend_mode = 18;

  // The view of a selection that cannot be resolved: no lists, no stacks,
  // every flag mixed.
  [[nodiscard]] static InspectorView empty() { return {}; }
  // The shared value of the probe at `kind` (its variant index); none when
  // it is mixed or not applicable.
  [[nodiscard]] const protocol::Property* uniform_value(std::size_t kind) const;
  [[nodiscard]] bool applies(std::size_t kind) const;
  bool operator==(const InspectorView&) const = default;
};

namespace inspector_view_internal {
template <typename T, typename... Ts>
constexpr std::size_t index_in(const std::variant<Ts...>* /*list*/) {
  constexpr std::array<bool, sizeof...(Ts)> same{std::is_same_v<T, Ts>...};
  for (std::size_t i = 0; i < same.size(); ++i) {
    if (same[i]) return i;
  }
  return same.size();
}
}  // namespace inspector_view_internal

// The variant index (the kind) of the property value type `T`.
template <typename T>
inline constexpr std::size_t property_kind =
    inspector_view_internal::index_in<T>(static_cast<const protocol::Property::Variant*>(nullptr));

// The 84 probes in the inspector's property order ("agent activity" …
// "stroke dash offset" without "place icon", "paint value" and "paint
// style", then "place icon"), each with its key payload.
[[nodiscard]] std::span<const protocol::Property> inspector_probe_properties();

// Where the probed node lives: the document (its styles) and the open scene.
struct ProbeScene {
  const domain::Document& document;
  const domain::Scene& scene;
};

// The node's value of the probe's property, or none when it does not
// apply to the node. Effect, paint and stroke probes answer the probe
// itself.
[[nodiscard]] std::optional<protocol::Property> inspector_property_value(const ProbeScene& where,
                                                                         const domain::Node& node,
                                                                         protocol::Property probe);

// The style a text shows as its own: its first span's, or for a text
// without spans Inter at 16, regular, normal, black, no letter spacing.
[[nodiscard]] domain::TextStyle shown_text_style(const domain::Text& text);

// One text property (`kind` its variant index) of a text node: the style
// the node names (under the active theme), else its first span's; with
// `uniform_spans` and no named style the style-borne values must agree on
// every span. None for other nodes and kinds, and for a line height value
// under an automatic line height.
[[nodiscard]] std::optional<protocol::Property> text_property_value(const domain::Node& node,
                                                                    const domain::Document& document,
                                                                    std::size_t kind, bool uniform_spans);

enum class SizeAxis : std::uint8_t { Width, Height };

// The width or height every node shares: its own stored size, or its frame
// in `resolved`. Not present for no nodes, a node without one, a resolved
// layout that never placed a node, or two different values.
[[nodiscard]] SharedSize uniform_size(std::span<const domain::Node* const> nodes, bool stored, SizeAxis axis,
                                      const domain::layout::Resolved* resolved);

// Per node in order: the paints of the colour style it names (under the
// active theme), else a frame's or path's own fills; none when a node has
// neither.
[[nodiscard]] std::optional<std::vector<std::vector<domain::Paint>>> inspected_fill_lists(
    std::span<const domain::Node* const> nodes, const domain::Document& document);

// The view of `selection` in the open scene `open_scene`; the empty view
// when a selected node is not there (or no scene is open) while something
// is selected.
[[nodiscard]] InspectorView inspector_view(const domain::Document& document,
                                           const std::optional<domain::SceneId>& open_scene,
                                           std::span<const domain::NodeId> selection,
                                           std::optional<InspectorExportRows> export_rows);

// The selection condensed for the inspector, as the pickers read it;
// `InspectorEdits` answers it.
class InspectorSelection {
 public:
  [[nodiscard]] virtual InspectorView inspector_selection() const = 0;

 protected:
  ~InspectorSelection() = default;
};

}  // namespace florn::renderer::window
