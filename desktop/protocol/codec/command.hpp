#pragma once
// `Command`: a user-level editor operation on the control wire (history,
// zoom, panels, theme, prototype mode, components, styles, selection
// inspector edits, tool and row choice, layer rows, frame fields, inspector
// properties, gestures, alignment, synthetic pointer and key input,
// selection by id, agent settings), written as its verb and US-separated
// fields. Distinct from the scene model's undoable commands. The variants
// follow the wire table's order, which the editor's dispatch groups by.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "application/preferences/theme_choice.hpp"
#include "domain/layout/align.hpp"
#include "domain/paint/paint.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/style_kind.hpp"
#include "protocol/codec/property.hpp"
#include "protocol/codec/tool.hpp"
#include "protocol/codec/wire_value.hpp"

namespace florn::protocol {

// Command, shift, alt and control, in wire order.
struct KeyModifiers {
  bool command = false;
  bool shift = false;
  bool alt = false;
  bool control = false;
  bool operator==(const KeyModifiers&) const = default;
};

// One change to a selected node's interaction. A line sets exactly one
// member; the writer writes the first set one in the order trigger, action,
// target, duration, easing.
struct InteractionPatch {
  std::optional<domain::TriggerKind> trigger;
  std::optional<domain::ActionKind> action;
  std::optional<domain::Easing> easing;
  std::optional<std::uint32_t> duration;
  std::optional<std::uint64_t> target;
  bool operator==(const InteractionPatch&) const = default;
};

struct Command {
#define FLORN_BARE_COMMAND(Name)                   \
  struct Name {                                    \
    bool operator==(const Name&) const = default;  \
  }
  FLORN_BARE_COMMAND(HistoryUndo);
  FLORN_BARE_COMMAND(HistoryRedo);
  FLORN_BARE_COMMAND(Settings);
  FLORN_BARE_COMMAND(ZoomSelection);
  FLORN_BARE_COMMAND(ZoomFit);
  FLORN_BARE_COMMAND(CloseSettings);
  FLORN_BARE_COMMAND(Onboarding);
  FLORN_BARE_COMMAND(Component);
  FLORN_BARE_COMMAND(StyleLibrary);
  FLORN_BARE_COMMAND(SelectionInteractionAdd);
  FLORN_BARE_COMMAND(BeginGesture);
  FLORN_BARE_COMMAND(CommitGesture);
  FLORN_BARE_COMMAND(AbortGesture);
  FLORN_BARE_COMMAND(Unfocus);
  FLORN_BARE_COMMAND(TakeKeyboard);
  FLORN_BARE_COMMAND(SelectNone);
  FLORN_BARE_COMMAND(ToggleLeftPanel);
  FLORN_BARE_COMMAND(Zoom100);
#undef FLORN_BARE_COMMAND
  struct SetTheme {
    application::ThemeChoice theme;
    bool operator==(const SetTheme&) const = default;
  };
  // view and index canonical, as the "prototypemode" event carries them.
  struct PrototypeMode {
    std::uint64_t view = 0, index = 0;
    bool running = false;
    bool operator==(const PrototypeMode&) const = default;
  };
  struct ComponentReset {
    std::uint64_t view = 0, index = 0;
    bool operator==(const ComponentReset&) const = default;
  };
  struct ComponentResetAll {
    std::uint64_t view = 0;
    bool operator==(const ComponentResetAll&) const = default;
  };
  struct ComponentSwap {
    std::uint64_t view = 0, index = 0;
    bool operator==(const ComponentSwap&) const = default;
  };
  // "stylecapture" when `capture`, else "stylecreate"; names of at most 256
  // characters.
  struct StyleCreate {
    std::uint64_t view = 0;
    domain::StyleKind kind = domain::StyleKind::Color;
    std::string name;
    bool capture = false;
    bool operator==(const StyleCreate&) const = default;
  };
  struct StyleRename {
    std::uint64_t view = 0, row = 0;
    std::string name;
    bool operator==(const StyleRename&) const = default;
  };
  struct StyleDelete {
    std::uint64_t view = 0, row = 0;
    bool operator==(const StyleDelete&) const = default;
  };
  struct StyleApply {
    std::uint64_t view = 0, row = 0;
    bool operator==(const StyleApply&) const = default;
  };
  struct StyleUpdate {
    std::uint64_t view = 0, row = 0;
    bool operator==(const StyleUpdate&) const = default;
  };
  struct StyleDetach {
    std::uint64_t view = 0;
    domain::StyleKind kind = domain::StyleKind::Color;
    bool operator==(const StyleDetach&) const = default;
  };
  struct SelectionPaint {
    std::int32_t target = 0;
    std::uint64_t index = 0;
    domain::Paint paint;
    bool operator==(const SelectionPaint&) const = default;
  };
  struct SelectionPaintFit {
    std::int32_t target = 0;
    std::uint64_t index = 0;
    domain::ImageFit fit = domain::ImageFit::Fill;
    bool operator==(const SelectionPaintFit&) const = default;
  };
  // At most 16 dash lengths; none is the empty field.
  struct SelectionDashes {
    std::uint64_t stroke = 0;
    std::vector<float> dashes;
    bool operator==(const SelectionDashes&) const = default;
  };
  struct SelectionInteraction {
    std::uint64_t index = 0;
    InteractionPatch patch;
    bool operator==(const SelectionInteraction&) const = default;
  };
  struct SelectionInteractionRemove {
    std::uint64_t index = 0;
    bool operator==(const SelectionInteractionRemove&) const = default;
  };
  struct SelectTool {
    Tool tool = Tool::Select;
    bool operator==(const SelectTool&) const = default;
  };
  struct Scene {
    std::uint64_t row = 0;
    bool operator==(const Scene&) const = default;
  };
  struct Layer {
    std::uint64_t row = 0;
    bool operator==(const Layer&) const = default;
  };
  // The layer family addresses a row of a layer list: `view` is the stamp
  // of the list the sender read (the last "layers" event, or the left
  // panel's own fingerprint), `row` the subject's place in it.
  struct RenameLayer {
    std::uint64_t view = 0, row = 0;
    std::string name;
    bool operator==(const RenameLayer&) const = default;
  };
  // Beside the sibling at row `target`: after it, else before it.
  struct ReorderLayer {
    std::uint64_t view = 0, row = 0, target = 0;
    bool after = false;
    bool operator==(const ReorderLayer&) const = default;
  };
  // Dropped on the row `target`: into it, else beside it (after it, else
  // before it); none: to the end of the scene's top level.
  struct ReparentLayer {
    std::uint64_t view = 0, row = 0;
    std::optional<std::uint64_t> target;
    bool into = false, after = false;
    bool operator==(const ReparentLayer&) const = default;
  };
  struct LayerVisible {
    std::uint64_t view = 0, row = 0;
    bool visible = false;
    bool operator==(const LayerVisible&) const = default;
  };
  struct LayerLocked {
    std::uint64_t view = 0, row = 0;
    bool locked = false;
    bool operator==(const LayerLocked&) const = default;
  };
  struct ExpandLayer {
    std::uint64_t view = 0, row = 0;
    bool expanded = false;
    bool operator==(const ExpandLayer&) const = default;
  };
  // A modified click on a row: with `anchor`, the rows from the anchor's to
  // this one; `additive` adds to the selection (a single row toggles), else
  // replaces it.
  struct SelectLayerModified {
    std::uint64_t view = 0, row = 0;
    std::optional<std::uint64_t> anchor;
    bool additive = false;
    bool operator==(const SelectLayerModified&) const = default;
  };
  enum class FrameField { X, Y, W, H };
  // A frame field with an absolute value below 16777216.
  struct Field {
    FrameField field = FrameField::X;
    float value = 0;
    bool operator==(const Field&) const = default;
  };
  struct SetProperty {
    Property property;
    bool operator==(const SetProperty&) const = default;
  };
  struct Align {
    domain::Align align = domain::Align::Left;
    bool operator==(const Align&) const = default;
  };
  struct Distribute {
    domain::Distribute distribute = domain::Distribute::Horizontally;
    bool operator==(const Distribute&) const = default;
  };
  // Raw: a text holding US does not read back.
  struct Report {
    std::string text;
    bool operator==(const Report&) const = default;
  };
  struct Cursor {
    float x = 0, y = 0;
    KeyModifiers modifiers;
    bool operator==(const Cursor&) const = default;
  };
  struct Scroll {
    float x = 0, y = 0, dx = 0, dy = 0;
    bool operator==(const Scroll&) const = default;
  };
  // count 1 to 3; 1 is written without its field.
  struct Click {
    float x = 0, y = 0;
    std::uint8_t count = 1;
    bool operator==(const Click&) const = default;
  };
  struct Press {
    bool pressed = false;
    KeyModifiers modifiers;
    bool operator==(const Press&) const = default;
  };
  // A raw, non-empty key text.
  struct Key {
    std::string key;
    bool pressed = false;
    bool operator==(const Key&) const = default;
  };
  struct KeyWithModifiers {
    std::string key;
    bool pressed = false;
    KeyModifiers modifiers;
    bool operator==(const KeyWithModifiers&) const = default;
  };
  // One or more nodes, duplicates kept in order.
  struct Select {
    std::vector<domain::NodeId> nodes;
    bool operator==(const Select&) const = default;
  };
  struct SelectAdd {
    std::vector<domain::NodeId> nodes;
    bool operator==(const SelectAdd&) const = default;
  };
  struct ThreadPanel {
    bool open = false;
    bool operator==(const ThreadPanel&) const = default;
  };
  struct SelectAgentModel {
    std::uint64_t model = 0;
    bool operator==(const SelectAgentModel&) const = default;
  };
  // 0 to 4.
  struct AgentEffort {
    std::uint8_t level = 0;
    bool operator==(const AgentEffort&) const = default;
  };

  using Variant =
      std::variant<HistoryUndo, HistoryRedo, Settings, ZoomSelection, ZoomFit, CloseSettings, Onboarding, SetTheme,
                   PrototypeMode, Component, ComponentReset, ComponentResetAll, ComponentSwap, StyleLibrary,
                   StyleCreate, StyleRename, StyleDelete, StyleApply, StyleUpdate, StyleDetach, SelectionPaint,
                   SelectionPaintFit, SelectionDashes, SelectionInteraction, SelectionInteractionAdd,
                   SelectionInteractionRemove, SelectTool, Scene, Layer, RenameLayer, ReorderLayer, ReparentLayer,
                   LayerVisible, LayerLocked, ExpandLayer, SelectLayerModified, Field, SetProperty, BeginGesture,
                   CommitGesture, AbortGesture, Align, Distribute, Report, Cursor, Scroll, Click, Press, Unfocus,
                   TakeKeyboard, Key, KeyWithModifiers, Select, SelectAdd, SelectNone, ThreadPanel,
                   ToggleLeftPanel, SelectAgentModel, AgentEffort, Zoom100>;

  // Nothing when the line is no command.
  static std::optional<Command> decode(std::string_view line);
  std::string encode() const;
  // True for the commands that only look or touch no document: the settings
  // windows, onboarding, the theme choice and the agent activity, theme
  // list and theme export properties.
  bool is_observation() const;

  Command() = default;
  FLORN_WIRE_VALUE_MEMBERS(Command);

  Variant value;
  bool operator==(const Command&) const;
};

}  // namespace florn::protocol
