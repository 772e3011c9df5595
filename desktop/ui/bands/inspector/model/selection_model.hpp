#pragma once
// The inspector's view of the selection: `CommonModel` (what every node kind
// has) and `SelectionModel` (the common part, the kind's own parts and the
// keys on which merged nodes disagree). Plain values: a copy shares nothing
// and `==` compares every field exactly (IEEE floats, so a NaN anywhere makes
// a model unequal to its own copy). Start at `SelectionModel::of_kind` and
// `SelectionModel::intersection`.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/paint/effect.hpp"
#include "domain/paint/paint.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/geometry/shape.hpp"
#include "domain/prototype/prototype_device.hpp"
#include "domain/scene/corner_radius.hpp"
#include "domain/scene/export_settings.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"

namespace florn::ui::inspector {

using domain::NodeId;

enum class SelectionKind : std::uint8_t { Frame = 0, Text = 1, Path = 2, Image = 3, Group = 4, Instance = 5, Other = 6 };

// A document style offered to the selection; `kind` 0 colour, 1 text,
// 2 effect.
struct StyleChoice {
  std::uint8_t kind = 0;
  std::string name;
  bool bound = false;
  friend bool operator==(const StyleChoice&, const StyleChoice&) = default;
};

// One axis's sizing: `mode` 0 fixed, 1 fill, 2 hug.
struct AxisSizing {
  std::uint8_t mode = 0;
  std::optional<float> min;
  std::optional<float> max;
  friend bool operator==(const AxisSizing&, const AxisSizing&) = default;
};

// Both axes; an absent axis is one the selection carries no sizing for.
struct SizingModel {
  std::optional<AxisSizing> width = AxisSizing{};
  std::optional<AxisSizing> height = AxisSizing{};
  friend bool operator==(const SizingModel&, const SizingModel&) = default;
};

// 0 start, 1 end, 2 center, 3 stretch, 4 scale.
struct ConstraintsModel {
  std::uint8_t horizontal = 0;
  std::uint8_t vertical = 0;
  friend bool operator==(const ConstraintsModel&, const ConstraintsModel&) = default;
};

// kind 0 scroll with parent, 1 fixed, 2 sticky; edge 0 top, 1 bottom,
// 2 left, 3 right; until 0 parent ends, 1 frame ends.
struct ScrollPositionModel {
  std::uint8_t kind = 0;
  std::uint8_t edge = 0;
  std::uint8_t until = 0;
  float offset = 0.0F;
  friend bool operator==(const ScrollPositionModel&, const ScrollPositionModel&) = default;
};

// snap 0 off, 1 to children, 2 by page; scrollbars 0 while scrolling,
// 1 always, 2 never.
struct ScrollBehaviourModel {
  bool bounce = true;
  std::optional<NodeId> start;
  std::uint8_t snap = 0;
  std::uint8_t scrollbars = 0;
  friend bool operator==(const ScrollBehaviourModel&, const ScrollBehaviourModel&) = default;
};

struct StartEntry {
  NodeId node;
  std::string name;
  friend bool operator==(const StartEntry&, const StartEntry&) = default;
};

struct PrototypeModel {
  domain::PrototypeDevice device;
  // 0 horizontal, 1 vertical, 2 both; absent when the frame does not scroll.
  std::optional<std::uint8_t> scroll_axis;
  ScrollBehaviourModel behaviour;
  std::optional<ScrollPositionModel> scroll_position;
  std::string parent_name;
  std::string frame_name;
  std::vector<StartEntry> starts;
  std::vector<std::uint64_t> target_indices;
  std::vector<bool> back;  // per interaction: it goes back
  friend bool operator==(const PrototypeModel&, const PrototypeModel&) = default;
};

// trigger 0 click, 1 hover, 2 press, 3 after delay; action 0 navigate,
// 1 open overlay, 2 close overlay, 3 scroll to; `target` indexes the
// model's `prototype_names`.
struct InteractionModel {
  std::optional<std::uint64_t> target;
  std::uint8_t trigger = 0;
  std::uint8_t action = 0;
  domain::Transition transition;
  friend bool operator==(const InteractionModel&, const InteractionModel&) = default;
};

struct SizePair {
  float width = 100.0F;
  float height = 100.0F;
  friend bool operator==(const SizePair&, const SizePair&) = default;
};

// The enabled drop shadow the effects section starts from.
[[nodiscard]] domain::Effect default_drop_shadow();

struct CommonModel {
  // Identity.
  std::string name = "Frame";
  std::uint64_t count = 1;
  // Position and size.
  float x = 0.0F;
  float y = 0.0F;
  float width = 100.0F;
  float height = 100.0F;
  float rotation = 0.0F;
  std::optional<domain::CornerRadius> corner_radius = domain::CornerRadius{};
  std::optional<SizePair> stored_size = SizePair{};
  SizePair resolved_size;
  SizingModel sizing;
  ConstraintsModel constraints;
  bool nested = false;  // the parent is not the scene root
  bool constraints_apply = false;
  // Appearance.
  float opacity = 1.0F;
  bool visible = true;
  bool locked = false;
  bool mask = false;
  std::uint8_t blend = 0;
  // Paints and effects.
  std::optional<std::vector<domain::Paint>> fills = std::vector<domain::Paint>{};
  std::optional<std::vector<domain::Stroke>> strokes = std::vector<domain::Stroke>{};
  std::optional<std::vector<domain::Effect>> effects;
  domain::Effect effect_value = default_drop_shadow();  // the effect being prepared
  // Styles.
  std::vector<StyleChoice> styles;
  std::string style_name;
  std::map<std::uint8_t, std::string> bound_styles;  // style slot → name
  // Prototype.
  PrototypeModel prototype;
  std::vector<InteractionModel> interactions;
  std::vector<std::string> prototype_names;
  // Export.
  std::vector<domain::ExportSetting> exports;
  std::vector<std::string> destinations;
  std::uint64_t destination = 0;
  std::string export_path = "exports/Export.png";
  bool replace = false;
  std::string export_status;
  // Editor flags: `all_flag` is kept by a merge only when every node has it
  // (the frame, path and group flag, which gates the mask row);
  // `editor_flag` is proportional scaling; `align_blocked` says layout
  // manages the position.
  bool all_flag = true;
  bool editor_flag = false;
  bool align_blocked = false;

  friend bool operator==(const CommonModel&, const CommonModel&) = default;
};

// The paragraph and style settings of a text selection. weight 0..8 (3
// regular), style 0 normal 1 italic, line-height mode 0 auto 1 multiple
// 2 absolute, align 0..3 (left, center, right, justify), vertical 0..2
// (top, middle, bottom), resize 0 auto width 1 auto height 2 fixed,
// truncate 0 none 1 clip 2 ellipsis.
struct TextModel {
  std::string family = "Inter";
  domain::Rgba color{0.0F, 0.0F, 0.0F, 1.0F};
  float size = 16.0F;
  float letter_spacing = 0.0F;
  std::uint8_t weight = 3;
  std::uint8_t style = 0;
  std::uint8_t line_height_mode = 0;
  float line_height = 0.0F;
  float paragraph_spacing = 0.0F;
  std::uint8_t align = 0;
  std::uint8_t vertical = 0;
  std::uint8_t resize = 0;
  std::uint8_t truncate = 0;
  friend bool operator==(const TextModel&, const TextModel&) = default;
};

struct OverrideModel {
  std::string path;
  std::string property;
  std::string value;
  friend bool operator==(const OverrideModel&, const OverrideModel&) = default;
};

struct InstanceModel {
  std::string main;
  std::vector<std::string> choices;
  std::vector<OverrideModel> overrides;
  std::uint64_t selected = 0;
  float scroll_offset = 0.0F;
  bool spatial = false;
  friend bool operator==(const InstanceModel&, const InstanceModel&) = default;
};

// shape absent for a plain path; closed when every subpath is.
struct PathModel {
  std::optional<domain::Shape> shape;
  bool closed = false;
  friend bool operator==(const PathModel&, const PathModel&) = default;
};

// padding top, right, bottom, left; primary 0 start 1 center 2 end 3 space
// between; cross 0 start 1 center 2 end 3 stretch; direction 0 horizontal,
// 1 vertical.
struct AutoLayoutModel {
  std::array<float, 4> padding{};
  float gap = 0.0F;
  std::uint8_t primary = 0;
  std::uint8_t cross = 0;
  std::uint8_t direction = 0;
  bool wrap = false;
  friend bool operator==(const AutoLayoutModel&, const AutoLayoutModel&) = default;
};

struct ImageMarker {
  friend bool operator==(const ImageMarker&, const ImageMarker&) = default;
};

// Property key → canonical value text, in the order the keys were recorded.
class PropertyTexts {
 public:
  // Inserts the key, or replaces its text where it is already recorded.
  void record(std::string key, std::string text);
  [[nodiscard]] const std::string* find(std::string_view key) const;
  [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

struct SelectionModel {
  SelectionKind kind = SelectionKind::Other;
  CommonModel common;
  std::vector<std::string> mixed;
  std::vector<std::string> omitted;
  std::optional<std::vector<std::string>> sections;  // set by a merge
  std::optional<TextModel> text;
  std::optional<InstanceModel> instance;
  std::optional<PathModel> path;
  std::optional<AutoLayoutModel> auto_layout;
  std::optional<bool> clips_content;
  std::optional<ImageMarker> image;

  // `CommonModel`'s defaults with the kind's own parts and absences.
  [[nodiscard]] static SelectionModel of_kind(SelectionKind kind);

  // The merge of one or more per-node models (the first is the base); none
  // for an empty slice. Linear in the number of models times their keys.
  [[nodiscard]] static std::optional<SelectionModel> intersection(std::span<const SelectionModel> models);

  // Every comparable property as canonical text under its key.
  [[nodiscard]] PropertyTexts property_texts() const;

  // The section names to show, in display order.
  [[nodiscard]] std::vector<std::string_view> section_list(bool include_prototype) const;

  // A fixed-key 64-bit fingerprint of what one section's rows show; equal
  // whenever those rows would be built the same.
  [[nodiscard]] std::uint64_t section_hash(std::string_view section, bool dark_theme = false) const;

  // The rows of a section that a rebuild of the section can keep while it
  // builds the others again, each with a fixed-key hash of everything the
  // row shows (equal whenever the row would be built the same), in the
  // order the section builds them; none for a section built only whole.
  struct RowHash {
    std::string_view row;  // the row's role below the section's role
    std::uint64_t hash = 0;
    friend bool operator==(const RowHash&, const RowHash&) = default;
  };
  [[nodiscard]] std::vector<RowHash> row_hashes(std::string_view section) const;

  [[nodiscard]] bool is_mixed(std::string_view key) const;
  [[nodiscard]] bool is_omitted(std::string_view key) const;

  // An independent deep copy.
  [[nodiscard]] SelectionModel clone() const { return *this; }

  friend bool operator==(const SelectionModel&, const SelectionModel&) = default;
};

// The paint properties of one list under `prefix`: the count, then each
// paint's kind, enabled flag, alphas and (images) fit.
void record_paint_properties(PropertyTexts& texts, const std::string& prefix, std::span<const domain::Paint> paints);

}  // namespace florn::ui::inspector
