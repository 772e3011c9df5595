#pragma once
// The two built-in themes, "Florn Light" and "Florn Dark": 23 styles (17
// colour tokens, five text styles and one shadow) coloured from a 53-byte
// palette table. `new_project` starts every new document with the light
// theme's styles.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error/error.hpp"
#include "domain/document/document.hpp"
#include "domain/document/document_error.hpp"
#include "domain/themes/theme.hpp"

namespace florn::application::themes {

// Storage order: "border" and "input" as red, green, blue and alpha in
// percent; then red, green, blue of accent, accent-foreground, background,
// canvas, canvas-dot, card, sidebar, card-foreground, destructive,
// foreground, muted, muted-foreground, primary, primary-foreground,
// selection.
using Palette = std::array<std::uint8_t, 53>;

extern const Palette kLightPalette;
extern const Palette kDarkPalette;

inline constexpr std::string_view kLightThemeName = "Florn Light";
inline constexpr std::string_view kDarkThemeName = "Florn Dark";

// A version-1 theme named `name` with the 23 built-in styles coloured from
// `palette`.
[[nodiscard]] domain::Theme builtin_palette(std::string_view name, const Palette& palette);

// An untitled document named `name` ("Untitled" when empty; otherwise kept
// exactly) whose style table holds the light theme's styles. No theme is
// added to its catalogue and none is made active.
[[nodiscard]] base::Result<domain::Document, domain::DocumentError> new_project(std::string_view name);

}  // namespace florn::application::themes
