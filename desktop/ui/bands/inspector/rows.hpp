#pragma once
// The inspector's row builders and the small widgets every section shares:
// choice, text, button, number and segmented rows, paired fields, the number
// field with its typing and scrubbing controls, the mask row, the stack
// frame, icon buttons, picker cells and the display text of a choice key.
// Each builder inserts under `RowContext::parent`, reads the model only for
// omitted and mixed keys, and appends the `InspectorControl`s that make its
// nodes clickable. Start at `RowContext`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/hash/siphash.hpp"
#include "domain/scene/layout_settings.hpp"
#include "ui/bands/inspector/model/selection_model.hpp"
#include "ui/intent.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/icon_cache.hpp"

namespace florn::ui::inspector {

// One clickable chrome node and what using it does.
struct InspectorControl {
  ControlAction action;
  NodeId node;
  bool enabled = true;
  friend bool operator==(const InspectorControl&, const InspectorControl&) = default;
};
using InspectorControls = std::vector<InspectorControl>;

// Disclosure node id → expanded; a missing id counts as expanded.
using DisclosureMap = std::unordered_map<NodeId, bool, base::KeyedHash<NodeId>>;
// Scrolling list node id → scroll offset from the top.
using ListOffsets = std::unordered_map<NodeId, float, base::KeyedHash<NodeId>>;

// Where icon outlines come from, passed on to every icon button.
struct Icons {
  IconCache& cache;
  const Resources& resources;
};

inline constexpr float kSectionWidth = 248.0F;

struct RowContext {
  Builder& builder;
  InspectorControls& controls;
  NodeId parent;
  float width = kSectionWidth;

  void add(Intent intent, const NodeId& node) {
    controls.push_back({ControlAction{ControlAction::UseIntent{std::move(intent)}}, node, true});
  }
};

// One number field of a paired row; an absent value shows an empty field.
struct FieldSpec {
  std::string key;
  std::string label;
  std::optional<float> value;
  NumberProperty property;
};

// One segment of a segmented control.
struct SegmentOption {
  std::string label;
  Intent intent;
};

// A numeric field property of `kind` with its second byte and target words.
[[nodiscard]] NumberProperty numeric(std::uint8_t kind, std::uint8_t second = 0, std::uint64_t w0 = 0,
                                     std::uint64_t w1 = 0, std::uint64_t w2 = 0);

// ------------------------------------------------------------- row builders

// A labelled menu field "inspector/{key}"; nothing when the key is omitted,
// "Mixed" when it is mixed; an empty option list opens no menu.
void choice_row(RowContext& context, const SelectionModel& model, std::string_view key, const std::string& label,
                const std::string& value, std::vector<ChoiceOption> options);
// The same with the value in the monospaced face.
void display_choice_row(RowContext& context, const SelectionModel& model, std::string_view key,
                        const std::string& label, const std::string& value, std::vector<ChoiceOption> options);
// An editable text field at `role` whose commit goes through the text
// property of `text_kind` and `target`.
void text_input_row(RowContext& context, std::string_view role, const std::string& label, const std::string& value,
                    std::uint8_t text_kind, std::uint64_t target);
// A full-width button; a disabled one adds no control.
void button_row(RowContext& context, std::string_view role, const std::string& label, Intent intent, bool enabled);
// A number field for `key`; nothing when omitted, "—" and no scrubbing when
// mixed.
void number_row(RowContext& context, const SelectionModel& model, std::string_view key, const std::string& label,
                NumberProperty property, float value);
// Fields two to a row "inspector/{key}/row/{n}".
void paired_number_row(RowContext& context, const SelectionModel& model, std::string_view key,
                       const std::vector<FieldSpec>& specs);
// Puts two built fields side by side on a new row; nothing unless both
// exist under the same parent.
void pair_fields(RowContext& context, std::string_view row_role, std::string_view first, std::string_view second);
// Fits a labelled field of `width` to share its row between its caption and
// its value.
void fit_field(Builder& builder, std::string_view role, float width);
// Shows "—" in the field and takes away its scrubbing.
void mark_mixed(Builder& builder, InspectorControls& controls, std::string_view role);
// A row of equal segments; answers their number.
std::size_t segmented_control(RowContext& context, std::string_view role, const std::string& label,
                              const std::vector<SegmentOption>& options, bool has_selection, std::size_t selected);

// ---------------------------------------------------- number fields, mask

// A bordered number box at `role`: label left, value right, hidden caret and
// selection parts, a typing control on the box and a scrub entry on the
// label. A width below 18 is a fault in panel code.
void number_field(RowContext& context, std::string_view role, const std::string& label,
                  const NumberProperty& property, float value);
// The number field of `key` as sections use it: box fields (x, y, size)
// keep their merged value and mark the label "{L} —" when mixed.
void number_field_row(RowContext& context, const SelectionModel& model, std::string_view key,
                      const std::string& label, float value, const NumericField& field);
// "inspector/appearance/mask": On or Off, clicking gives `intent`.
void mask_row(RowContext& context, bool on, Intent intent);

// ------------------------------------------------------------ small widgets

// A frame with an auto layout of `gap` along `direction`; height 0 hugs.
NodeId stack(Builder& builder, const NodeId& parent, std::string_view role, float width, float height, float gap,
             domain::LayoutDirection direction);
// A 28-high button with a glyph; disabled: the tooltip "Disabled", no
// control.
NodeId icon_button(Builder& builder, InspectorControls& controls, const NodeId& parent, std::string_view role,
                   const std::string& label, float width, const std::string& icon, Tri active, bool enabled,
                   Intent intent, Icons icons);
// One cell of the alignment or constraints picker.
NodeId picker_cell(Builder& builder, InspectorControls& controls, const NodeId& parent, std::string_view role,
                   bool selected, float side, float dot, bool enabled, Intent intent);
// The shown form of a choice key: "hug" → "Hug contents", "innerShadow" →
// "Inner shadow", keys starting upper-case unchanged.
[[nodiscard]] std::string display_label(std::string_view key);
// One "JetBrains Mono" 12 span in `foreground`; non-text nodes are left
// alone.
void set_mono_text(Builder& builder, const NodeId& node, std::string text);

// --------------------------------------------------------- scene helpers

// Replaces a text node's spans by one span of `text` styled like its first;
// other nodes are left alone.
void replace_text(Builder& builder, const NodeId& node, std::string text);
// Changes a node through `change`; a missing node is left alone.
void edit_chrome(Builder& builder, const NodeId& node, const std::function<void(domain::Node&)>& change);
// The frame's auto layout changed by `change` (a frame without one is left
// alone).
void edit_layout(Builder& builder, const NodeId& node, const std::function<void(domain::AutoLayout&)>& change);
// Removes every control on `node`.
void drop_controls(InspectorControls& controls, const NodeId& node);
// The shortest decimal of a float ("100", "12.5").
[[nodiscard]] std::string short_float(float value);

}  // namespace florn::ui::inspector
