#pragma once
// `Command`: a user-level editor operation on the control wire (history,
// zoom, panels, prototype mode, components, styles, tool and row choice,
// frame fields, inspector properties, gestures, selection, agent settings),
// written as its verb and US-separated fields. Distinct from the scene
// model's undoable commands.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "domain/scene/ids.hpp"
#include "protocol/codec/property.hpp"
#include "protocol/codec/tool.hpp"

namespace florn::protocol {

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
  FLORN_BARE_COMMAND(BeginGesture);
  FLORN_BARE_COMMAND(CommitGesture);
  FLORN_BARE_COMMAND(AbortGesture);
  FLORN_BARE_COMMAND(Unfocus);
  FLORN_BARE_COMMAND(TakeKeyboard);
  FLORN_BARE_COMMAND(SelectNone);
  FLORN_BARE_COMMAND(ToggleLeftPanel);
  FLORN_BARE_COMMAND(Zoom100);
#undef FLORN_BARE_COMMAND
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

  using Variant = std::variant<HistoryUndo, HistoryRedo, Settings, ZoomSelection, ZoomFit, CloseSettings,
                               Onboarding, PrototypeMode, Component, ComponentReset, ComponentResetAll,
                               ComponentSwap, StyleLibrary, SelectTool, Scene, Layer, Field, SetProperty,
                               BeginGesture, CommitGesture, AbortGesture, Unfocus, TakeKeyboard, Select, SelectAdd,
                               SelectNone, ThreadPanel, ToggleLeftPanel, SelectAgentModel, AgentEffort, Zoom100>;

  // Nothing when the line is no command.
  static std::optional<Command> decode(std::string_view line);
  std::string encode() const;
  // True for the commands that only look (settings windows, onboarding and
  // the theme list and export properties).
  bool is_observation() const;

  Variant value;
  bool operator==(const Command&) const = default;
};

}  // namespace florn::protocol
