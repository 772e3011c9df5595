#include "protocol/codec/command.hpp"

#include <array>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "base/text/float_text.hpp"
#include "protocol/wire/ids.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::protocol {
namespace {

constexpr char US = kUnitSeparator;

// Commands without fields: the line is exactly the verb. One table serves
// reader and writer.
const std::vector<std::pair<std::string_view, Command::Variant>>& bare_commands() {
  using C = Command;
  static const std::vector<std::pair<std::string_view, Command::Variant>> table{
      {"historyundo", C::HistoryUndo{}},     {"historyredo", C::HistoryRedo{}},
      {"settings", C::Settings{}},           {"zoomselection", C::ZoomSelection{}},
      {"zoomfit", C::ZoomFit{}},             {"closesettings", C::CloseSettings{}},
      {"onboarding", C::Onboarding{}},       {"component", C::Component{}},
      {"stylelibrary", C::StyleLibrary{}},   {"begingesture", C::BeginGesture{}},
      {"commitgesture", C::CommitGesture{}}, {"abortgesture", C::AbortGesture{}},
      {"unfocus", C::Unfocus{}},             {"takekeyboard", C::TakeKeyboard{}},
      {"selectnone", C::SelectNone{}},       {"toggleleftpanel", C::ToggleLeftPanel{}},
      {"zoom100", C::Zoom100{}},
  };
  return table;
}

constexpr std::array<std::string_view, 4> kFrameFields{"x", "y", "w", "h"};

std::optional<Command::FrameField> frame_field(std::string_view word) {
  for (std::size_t i = 0; i < kFrameFields.size(); ++i) {
    if (kFrameFields[i] == word) return static_cast<Command::FrameField>(i);
  }
  return std::nullopt;
}

std::optional<std::vector<domain::NodeId>> read_node_ids(FieldIter& fields) {
  std::vector<domain::NodeId> nodes;
  while (auto piece = fields.next()) {
    const auto node = parse_uuid(*piece);
    if (!node) return std::nullopt;
    nodes.push_back(domain::NodeId::from_uuid(*node));
  }
  if (nodes.empty()) return std::nullopt;
  return nodes;
}

std::string id_list(std::string_view verb, const std::vector<domain::NodeId>& nodes) {
  std::string out(verb);
  for (const auto& node : nodes) fmt::format_to(std::back_inserter(out), "{}{}", US, node);
  return out;
}

// The fields of one verb, read in order; `exact` lines must end after them.
std::optional<Command::Variant> read_fields(std::string_view verb, FieldIter& fields, bool& exact) {
  using C = Command;
  exact = true;
  if (verb == "prototypemode") {
    const auto view = fields.next().and_then(parse_canonical_u64);
    const auto index = fields.next().and_then(parse_canonical_u64);
    const auto running = fields.next().and_then(parse_flag);
    if (!view || !index || !running) return std::nullopt;
    return C::PrototypeMode{*view, *index, *running};
  }
  if (verb == "componentreset" || verb == "componentswap") {
    const auto view = fields.next().and_then(parse_canonical_u64);
    const auto index = fields.next().and_then(parse_canonical_u64);
    if (!view || !index) return std::nullopt;
    if (verb == "componentreset") return C::ComponentReset{*view, *index};
    return C::ComponentSwap{*view, *index};
  }
  if (verb == "componentresetall") {
    const auto view = fields.next().and_then(parse_canonical_u64);
    if (!view) return std::nullopt;
    return C::ComponentResetAll{*view};
  }
  if (verb == "tool" || verb == "scene") {
    exact = false;
    if (verb == "tool") {
      const auto tool = fields.next().and_then(Tool::from_wire);
      if (!tool) return std::nullopt;
      return C::SelectTool{*tool};
    }
    const auto row = fields.next().and_then(parse_u64);
    if (!row) return std::nullopt;
    return C::Scene{*row};
  }
  if (verb == "layer" || verb == "selectagentmodel") {
    const auto number = fields.next().and_then(parse_u64);
    if (!number) return std::nullopt;
    if (verb == "layer") return C::Layer{*number};
    return C::SelectAgentModel{*number};
  }
  if (verb == "field") {
    const auto field = fields.next().and_then(frame_field);
    const auto value = fields.next().and_then(parse_f32);
    if (!field || !value || !std::isfinite(*value) || std::fabs(*value) >= 16777216.0f) return std::nullopt;
    return C::Field{*field, *value};
  }
  if (verb == "property") {
    auto property = Property::decode(fields);
    if (!property) return std::nullopt;
    return C::SetProperty{std::move(*property)};
  }
  if (verb == "select" || verb == "selectadd") {
    auto nodes = read_node_ids(fields);
    if (!nodes) return std::nullopt;
    if (verb == "select") return C::Select{std::move(*nodes)};
    return C::SelectAdd{std::move(*nodes)};
  }
  if (verb == "threadpanel") {
    const auto open = fields.next().and_then(parse_flag);
    if (!open) return std::nullopt;
    return C::ThreadPanel{*open};
  }
  if (verb == "agenteffort") {
    const auto level = fields.next().and_then(parse_u8);
    if (!level || *level > 4) return std::nullopt;
    return C::AgentEffort{*level};
  }
  return std::nullopt;
}

}  // namespace

std::optional<Command> Command::decode(std::string_view line) {
  for (const auto& [verb, value] : bare_commands()) {
    if (line == verb) return Command{value};
  }
  FieldIter fields = split_fields(line, US);
  const std::string_view verb = *fields.next();
  bool exact = true;
  auto value = read_fields(verb, fields, exact);
  if (!value || (exact && !fields.done())) return std::nullopt;
  return Command{std::move(*value)};
}

std::string Command::encode() const {
  for (const auto& [verb, bare] : bare_commands()) {
    if (bare.index() == value.index()) return std::string(verb);
  }
  return std::visit(
      [](const auto& command) -> std::string {
        using T = std::decay_t<decltype(command)>;
        if constexpr (std::is_same_v<T, PrototypeMode>) {
          return fmt::format("prototypemode{}{}{}{}{}{}", US, command.view, US, command.index, US,
                             flag_text(command.running));
        } else if constexpr (std::is_same_v<T, ComponentReset>) {
          return fmt::format("componentreset{}{}{}{}", US, command.view, US, command.index);
        } else if constexpr (std::is_same_v<T, ComponentResetAll>) {
          return fmt::format("componentresetall{}{}", US, command.view);
        } else if constexpr (std::is_same_v<T, ComponentSwap>) {
          return fmt::format("componentswap{}{}{}{}", US, command.view, US, command.index);
        } else if constexpr (std::is_same_v<T, SelectTool>) {
          return fmt::format("tool{}{}", US, command.tool.word());
        } else if constexpr (std::is_same_v<T, Scene>) {
          return fmt::format("scene{}{}", US, command.row);
        } else if constexpr (std::is_same_v<T, Layer>) {
          return fmt::format("layer{}{}", US, command.row);
        } else if constexpr (std::is_same_v<T, Field>) {
          return fmt::format("field{}{}{}{}", US, kFrameFields[static_cast<std::size_t>(command.field)], US,
                             base::display_f32(command.value));
        } else if constexpr (std::is_same_v<T, SetProperty>) {
          return fmt::format("property{}{}", US, command.property.encode());
        } else if constexpr (std::is_same_v<T, Select>) {
          return id_list("select", command.nodes);
        } else if constexpr (std::is_same_v<T, SelectAdd>) {
          return id_list("selectadd", command.nodes);
        } else if constexpr (std::is_same_v<T, ThreadPanel>) {
          return fmt::format("threadpanel{}{}", US, flag_text(command.open));
        } else if constexpr (std::is_same_v<T, SelectAgentModel>) {
          return fmt::format("selectagentmodel{}{}", US, command.model);
        } else if constexpr (std::is_same_v<T, AgentEffort>) {
          return fmt::format("agenteffort{}{}", US, command.level);
        } else {
          // Bare commands were written from the table above.
          std::unreachable();
        }
      },
      value);
}

bool Command::is_observation() const {
  if (const auto* property = std::get_if<SetProperty>(&value)) {
    // The agent activity property joins these once it travels.
    return std::holds_alternative<Property::ThemeList>(property->property.value) ||
           std::holds_alternative<Property::ThemeExport>(property->property.value);
  }
  return std::holds_alternative<Settings>(value) || std::holds_alternative<CloseSettings>(value) ||
         std::holds_alternative<Onboarding>(value);
}

}  // namespace florn::protocol
