/*
 * Holds the light and dark palettes as flat byte tables and turns a palette into a theme of named
 * styles. Fixed offsets say where each colour starts, and small helpers read the bytes there and
 * wrap them as colour, text or effect styles. `new_project` uses the same path: it builds the
 * light theme and applies it to a fresh document as commands.
 */
#include "application/themes/builtin_themes.hpp"

#include <cstddef>
#include <utility>
#include <vector>

#include "domain/scene/command/command.hpp"
#include "domain/themes/theme_capture.hpp"

namespace florn::application::themes {

// clang-format off
const Palette kLightPalette = {
    229, 229, 229, 100,  // border
    229, 229, 229, 100,  // input
    245, 245, 245,       // accent
    23, 23, 23,          // accent-foreground
    255, 255, 255,       // background
    240, 240, 240,       // canvas
    212, 212, 212,       // canvas-dot
    255, 255, 255,       // card
    250, 250, 250,       // sidebar
    10, 10, 10,          // card-foreground
    231, 0, 11,          // destructive
    10, 10, 10,          // foreground
    245, 245, 245,       // muted
    115, 115, 115,       // muted-foreground
    23, 23, 23,          // primary
    250, 250, 250,       // primary-foreground
    13, 153, 255,        // selection
};

// The entries must keep the light palette's order and widths, because both tables are read with
// the same offsets.
const Palette kDarkPalette = {
    255, 255, 255, 10,   // border
    255, 255, 255, 15,   // input
    38, 38, 38,          // accent
    250, 250, 250,       // accent-foreground
    10, 10, 10,          // background
    28, 28, 28,          // canvas
    51, 51, 51,          // canvas-dot
    23, 23, 23,          // card
    23, 23, 23,          // sidebar
    250, 250, 250,       // card-foreground
    255, 100, 103,       // destructive
    250, 250, 250,       // foreground
    38, 38, 38,          // muted
    161, 161, 161,       // muted-foreground
    229, 229, 229,       // primary
    23, 23, 23,          // primary-foreground
    13, 153, 255,        // selection
};
// clang-format on

namespace {

using domain::Rgba;
using domain::StyleValue;
using domain::ThemeStyle;

// Where each three-byte colour starts in a palette.
enum Slot : std::size_t {
  // Border and input come first with four bytes each, so the three-byte colours begin at 8 and go
  // up in steps of 3. The last one starts at 50 and ends at byte 52. Adding a colour in the middle
  // of the tables moves every later offset.
  kAccent = 8,
  kAccentForeground = 11,
  kBackground = 14,
  kCanvas = 17,
  kCanvasDot = 20,
  kCard = 23,
  kSidebar = 26,
  kCardForeground = 29,
  kDestructive = 32,
  kForeground = 35,
  kMuted = 38,
  kMutedForeground = 41,
  kPrimary = 44,
  kPrimaryForeground = 47,
  kSelection = 50,
};
// Kept out of `Slot` because these two have a fourth byte for alpha and are read with
// `with_percent_alpha`.
constexpr std::size_t kBorder = 0;
constexpr std::size_t kInput = 4;

// Maps 0 to 0.0 and 255 to 1.0.
float channel(std::uint8_t value) { return static_cast<float>(value) / 255.0F; }

// Reads three bytes from `at`, so given an entry with alpha it would ignore the fourth byte.
Rgba opaque(const Palette& palette, std::size_t at) {
  return Rgba{channel(palette[at]), channel(palette[at + 1]), channel(palette[at + 2]), 1.0F};
}

Rgba with_percent_alpha(const Palette& palette, std::size_t at) {
  // The fourth byte is a percentage, not a 0 to 255 channel: a stored 10 becomes an alpha of 0.1,
  // where dividing by 255 would give about 0.04.
  return Rgba{channel(palette[at]), channel(palette[at + 1]), channel(palette[at + 2]),
              static_cast<float>(palette[at + 3]) / 100.0F};
}

ThemeStyle colour(std::string name, Rgba color) {
  return ThemeStyle{std::move(name), StyleValue{StyleValue::Color{domain::Paint::one(color)}}};
}

// Sets family, size and colour only; the other fields keep the defaults of `domain::TextStyle`.
ThemeStyle text(std::string name, std::string family, float size, Rgba color) {
  domain::TextStyle style;
  style.family = std::move(family);
  style.size = size;
  style.color = color;
  return ThemeStyle{std::move(name), StyleValue{StyleValue::Text{std::move(style)}}};
}

// Takes no palette, so the shadow is the same black at 38 / 255, about 15 percent, in light and
// dark themes. Fields not set here keep their defaults.
ThemeStyle floating_cluster_shadow() {
  domain::Effect::DropShadow shadow;
  shadow.blur = 24.0F;
  shadow.color = Rgba{0.0F, 0.0F, 0.0F, 38.0F / 255.0F};
  return ThemeStyle{"effect/floating-cluster",
                    StyleValue{StyleValue::Effect{std::vector<domain::Effect>{domain::Effect{shadow}}}}};
}

}  // namespace

domain::Theme builtin_palette(std::string_view name, const Palette& palette) {
  // Read once because the "foreground" colour and all the text styles share it. Each style holds
  // its own copy of the value.
  const Rgba foreground = opaque(palette, kForeground);
  domain::Theme theme;
  theme.name = std::string(name);
  theme.version = domain::Theme::current_version;
  // Style names are the same whichever palette is passed, so two themes built here differ only in
  // name and colour values.
  theme.styles = {
      colour("background", opaque(palette, kBackground)),
      colour("foreground", foreground),
      colour("card", opaque(palette, kCard)),
      colour("sidebar", opaque(palette, kSidebar)),
      colour("card-foreground", opaque(palette, kCardForeground)),
      colour("muted", opaque(palette, kMuted)),
      colour("muted-foreground", opaque(palette, kMutedForeground)),
      colour("accent", opaque(palette, kAccent)),
      colour("accent-foreground", opaque(palette, kAccentForeground)),
      colour("canvas", opaque(palette, kCanvas)),
      colour("canvas-dot", opaque(palette, kCanvasDot)),
      colour("primary", opaque(palette, kPrimary)),
      colour("primary-foreground", opaque(palette, kPrimaryForeground)),
      colour("destructive", opaque(palette, kDestructive)),
      colour("selection", opaque(palette, kSelection)),
      colour("border", with_percent_alpha(palette, kBorder)),
      colour("input", with_percent_alpha(palette, kInput)),
      text("text/interface", "Inter", 12.0F, foreground),
      text("text/layer", "Inter", 12.5F, foreground),
      text("text/body", "Inter", 16.0F, foreground),
      text("text/numeric", "JetBrains Mono", 11.5F, foreground),
      text("text/technical", "JetBrains Mono", 12.0F, foreground),
      floating_cluster_shadow(),
  };
  return theme;
}

base::Result<domain::Document, domain::DocumentError> new_project(std::string_view name) {
  const domain::Document untitled = domain::Document::untitled();
  // The document is built again from the parts of an untitled one so that the name can be set on
  // construction. An empty name keeps the untitled document's own name.
  domain::Document document(untitled.id(), untitled.schema_version(),
                            name.empty() ? untitled.name() : std::string(name), untitled.scenes(),
                            untitled.styles(), untitled.pixel_grid(), untitled.snap_to_pixel(), untitled.themes(),
                            untitled.active_theme_name(), untitled.libraries());
  const domain::Theme light = builtin_palette(kLightThemeName, kLightPalette);
  // The commands are worked out against this very document and then applied to it as one batch, so
  // nothing may change it in between. An error in either step is returned in place of the
  // document.
  FLORN_TRY(std::vector<domain::command::Command> commands, domain::themes::application(light, document));
  // The inverse is dropped: a new document starts without history.
  FLORN_TRY_VOID(domain::command::Command::apply(domain::command::Batch{std::move(commands)}, document));
  return document;
}

}  // namespace florn::application::themes
