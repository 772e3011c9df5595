/*
 * Copies a document's styles into a theme, and compares a theme with a document to list the style
 * commands still needed. `capture` validates the theme once it is filled; `application` validates
 * before matching, so theme names are unique there and a document style gets one command at most.
 * Document styles the theme does not name get none.
 */
#include "domain/themes/theme_capture.hpp"

#include <utility>

#include "domain/document/document.hpp"

namespace florn::domain::themes {

base::Result<Theme, DocumentError> capture(const Document& document, std::string name) {
  Theme theme{std::move(name), Theme::current_version, {}};
  theme.styles.reserve(document.styles().size());
  for (const auto& [id, style] : document.styles()) theme.styles.push_back(ThemeStyle{style.name, style.value});
  FLORN_TRY_VOID(theme.validate());
  return theme;
}

base::Result<std::vector<command::Command>, DocumentError> application(const Theme& theme,
                                                                     const Document& document) {
  FLORN_TRY_VOID(theme.validate());
  std::vector<command::Command> commands;
  for (const ThemeStyle& wanted : theme.styles) {
    const Style* match = nullptr;
    // The scan goes on past a match, since only a second hit shows the name to be ambiguous.
    for (const auto& [id, style] : document.styles()) {
      if (style.name != wanted.name) continue;
      if (match != nullptr) return std::unexpected(DocumentError::InvalidTheme{});
      match = &style;
    }
    if (match == nullptr) {
      commands.emplace_back(command::InsertStyle{Style{StyleId::fresh(), wanted.name, wanted.value}});
      continue;
    }
    // A refusal here drops the commands gathered so far; no partial list reaches the caller.
    if (match->value.value_kind() != wanted.value.value_kind()) return std::unexpected(DocumentError::InvalidTheme{});
    if (match->value == wanted.value) continue;
    commands.emplace_back(command::SetStyleValue{match->id, wanted.value});
  }
  return commands;
}

}  // namespace florn::domain::themes
