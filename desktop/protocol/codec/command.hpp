#pragma once
// `Command`: a user-level editor operation on the control wire (history,
// zoom, panels, tool choice, inspector properties), written as its verb and
// US-separated fields. Distinct from the scene model's undoable commands.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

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
#undef FLORN_BARE_COMMAND
  struct SelectTool {
    Tool tool = Tool::Select;
    bool operator==(const SelectTool&) const = default;
  };
  struct SetProperty {
    Property property;
    bool operator==(const SetProperty&) const = default;
  };

  using Variant = std::variant<HistoryUndo, HistoryRedo, Settings, ZoomSelection, ZoomFit, CloseSettings,
                               Onboarding, SelectTool, SetProperty>;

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
