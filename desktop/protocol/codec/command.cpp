#include "protocol/codec/command.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "protocol/wire/separators.hpp"

namespace florn::protocol {
namespace {

// Commands without fields, in declaration order; the line is exactly the verb.
constexpr std::array<std::string_view, 7> kBareVerbs{
    "historyundo", "historyredo", "settings", "zoomselection", "zoomfit", "closesettings", "onboarding",
};

template <std::size_t... I>
std::optional<Command> bare_command(std::size_t index, std::index_sequence<I...>) {
  std::optional<Command> out;
  ((index == I ? (out = Command{std::variant_alternative_t<I, Command::Variant>{}}, 0) : 0), ...);
  return out;
}

}  // namespace

std::optional<Command> Command::decode(std::string_view line) {
  for (std::size_t i = 0; i < kBareVerbs.size(); ++i) {
    if (line == kBareVerbs[i]) return bare_command(i, std::make_index_sequence<kBareVerbs.size()>{});
  }
  FieldIter fields = split_fields(line, kUnitSeparator);
  const std::string_view verb = *fields.next();
  if (verb == "tool") {
    // Fields after the tool word are ignored.
    const auto tool = fields.next().and_then(Tool::from_wire);
    if (!tool) return std::nullopt;
    return Command{SelectTool{*tool}};
  }
  if (verb == "property") {
    auto property = Property::decode(fields);
    if (!property) return std::nullopt;
    return Command{SetProperty{std::move(*property)}};
  }
  return std::nullopt;
}

std::string Command::encode() const {
  if (const auto* tool = std::get_if<SelectTool>(&value)) {
    return fmt::format("tool{}{}", kUnitSeparator, tool->tool.word());
  }
  if (const auto* property = std::get_if<SetProperty>(&value)) {
    return fmt::format("property{}{}", kUnitSeparator, property->property.encode());
  }
  return std::string(kBareVerbs[value.index()]);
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
