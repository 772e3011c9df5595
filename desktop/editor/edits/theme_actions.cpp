// The inspector's theme section: list the theme rows, apply one (a
// built-in row joins the document's themes in the same step), capture the
// current style values as a new theme, import one from a package, export a
// row as a package. Requests that change something quote the view's
// fingerprint; every request posts the rows and the style library again
// with the refusal text (empty when served).

#include <algorithm>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "application/themes/builtin_themes.hpp"
#include "domain/document/document_error.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/themes/theme_capture.hpp"
#include "editor/events/panel_requests.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/edits/inspector_edits.hpp"
#include "editor/styles/style_library.hpp"
#include "editor/documents/document_edits.hpp"
#include "protocol/control/outbox.hpp"

namespace florn::renderer::window {

namespace {

namespace cmd = domain::command;
using P = protocol::Property;
using protocol::Reply;

// Turns a theme request into a reply plus events that bring the panels up to date. `theme_rows`
// merges the built-in themes with the document's own into one list, and the positions in requests
// index that list. `apply_theme_action` checks the request in a fixed order, works from one copy
// of the rows, and changes the document only through `document_`. Whatever the outcome, control
// then reaches the posts at the end, which read the document as it stands after the request.
constexpr std::string_view kStaleThemes = "theme view is stale; list themes again";
constexpr std::string_view kThemeGesture = "finish the continuous correction before editing themes";
constexpr std::string_view kNotThemeAction = "not a theme action";
constexpr std::string_view kNoPackages = "theme packages are not available in this build";

Reply theme_refusal(std::string_view text) { return Reply::refused(std::string(text)); }

// Serves as the refusal for a position past the rows and for a name already taken, so those read
// the same as a theme the document rejects.
std::string invalid_theme_text() { return domain::DocumentError::InvalidTheme{}.message(); }

// Keeps the other property kinds out before the view is read. Without it, such a property would
// run on through the stale and gesture checks and be refused with a misleading text.
bool is_theme_word(const P& property) {
  return std::holds_alternative<P::ThemeList>(property.value) ||
         std::holds_alternative<P::ThemeApply>(property.value) ||
         std::holds_alternative<P::ThemeCreate>(property.value) ||
         std::holds_alternative<P::ThemeImport>(property.value) ||
         std::holds_alternative<P::ThemeExport>(property.value);
}

}  // namespace

// The order is part of the contract with clients: light, dark, then the document's other themes in
// their own order. With themes "X" and the dark one in the document, the rows are the built-in
// light, the document's dark and "X", so "X" is first in the document but sits at position 2.
std::vector<domain::Theme> InspectorEdits::theme_rows() const {
  const std::vector<domain::Theme>& own = session_.document().themes();
  const auto owned = [&](std::string_view name) {
    return std::ranges::find_if(own, [&](const domain::Theme& t) { return t.name == name; });
  };
  std::vector<domain::Theme> rows;
  for (const auto& [name, palette] : {std::pair{application::themes::kLightThemeName, &application::themes::kLightPalette},
                                      std::pair{application::themes::kDarkThemeName, &application::themes::kDarkPalette}}) {
    const auto found = owned(name);
    // The document's copy wins over the built-in palette of the same name, so changes made to it
    // are what gets listed, applied and exported.
    rows.push_back(found != own.end() ? *found : application::themes::builtin_palette(name, *palette));
  }
  for (const domain::Theme& theme : own) {
    if (theme.name != application::themes::kLightThemeName && theme.name != application::themes::kDarkThemeName) {
      rows.push_back(theme);
    }
  }
  return rows;
}

Reply InspectorEdits::apply_theme_action(const P& property) {
  // Built afresh at each call, so after a command it carries the names, active theme and
  // fingerprint of that moment.
  const auto themes_event = [this] {
    protocol::Event::ThemeLibrary library;
    library.view = panel_controller_.context_fingerprint();
    for (const domain::Theme& theme : theme_rows()) library.names.push_back(theme.name);
    library.active = session_.document().active_theme_name();
    return protocol::Event{std::move(library)};
  };
  const auto served = [&] { return Reply{Reply::State{{themes_event()}}}; };

  // Run on the spot so that each early return inside ends only this lambda and still reaches the
  // posts below it.
  Reply reply = [&]() -> Reply {
    if (!is_theme_word(property)) return theme_refusal(kNotThemeAction);
    // Listing is answered before the view check, since a client with a stale view needs it to get
    // a current one.
    if (std::holds_alternative<P::ThemeList>(property.value)) return served();
    // The visitor has to compile for all property kinds, including those without a `view`; these
    // yield 0.
    const std::uint64_t view = std::visit(
        [](const auto& p) -> std::uint64_t {
          if constexpr (requires { p.view; }) {
            return p.view;
          } else {
            (void)p;
            return 0;
          }
        },
        property.value);
    // A position only means something against the rows the client saw. Export passes this check
    // and the gesture check too, although it changes no theme.
    if (view != panel_controller_.context_fingerprint()) return theme_refusal(kStaleThemes);
    if (session_.gesture()) return theme_refusal(kThemeGesture);
    // A copy, so `chosen` below stays valid while the command replaces the document's themes.
    const std::vector<domain::Theme> rows = theme_rows();

    if (const auto* apply = std::get_if<P::ThemeApply>(&property.value)) {
      if (apply->position >= rows.size()) return Reply::refused(invalid_theme_text());
      const domain::Theme& chosen = rows[static_cast<std::size_t>(apply->position)];
      // Applying the active theme again is served without a command, so it adds no undo step.
      if (session_.document().active_theme_name() == chosen.name) return served();
      std::vector<cmd::Command> steps;
      // Looks in the document and not in `rows`, which list the built-in themes even when the
      // document lacks them.
      const bool held = std::ranges::any_of(session_.document().themes(),
                                            [&](const domain::Theme& t) { return t.name == chosen.name; });
      if (!held) {
        std::vector<domain::Theme> themes = session_.document().themes();
        themes.push_back(chosen);
        steps.push_back(cmd::SetThemes{std::move(themes)});
      }
      // Comes after `SetThemes`, so a built-in theme is in the document by the time it is named
      // active.
      steps.push_back(cmd::SetActiveTheme{chosen.name});
      auto applied = document_.apply_command(cmd::Batch(std::move(steps)));
      if (!applied) return Reply::refused(applied.error().message());
      return served();
    }
    if (const auto* exported = std::get_if<P::ThemeExport>(&property.value)) {
      if (exported->position >= rows.size()) return Reply::refused(invalid_theme_text());
      if (!theme_packages_) return theme_refusal(kNoPackages);
      auto package = theme_packages_->encode_package(rows[static_cast<std::size_t>(exported->position)]);
      if (!package) return Reply::refused(package.error().message());
      protocol::Event event{protocol::Event::ThemeExport{std::move(*package)}};
      // Posted before the move into the reply, which would otherwise leave the outbox an emptied
      // event.
      context_.outbox.post(event);
      return Reply{Reply::State{{themes_event(), std::move(event)}}};
    }

    // A captured or imported theme joins the document's themes.
    base::Result<domain::Theme, domain::DocumentError> added = std::unexpected(domain::DocumentError::InvalidTheme{});
    // Apply and export have returned by now, leaving create and import. `added` starts out as an
    // error, so it counts as a theme only once one of them has succeeded.
    if (const auto* create = std::get_if<P::ThemeCreate>(&property.value)) {
      added = domain::themes::capture(session_.document(), create->name);
    } else if (const auto* imported = std::get_if<P::ThemeImport>(&property.value)) {
      if (!theme_packages_) return theme_refusal(kNoPackages);
      added = theme_packages_->decode_package(imported->package);
    }
    if (!added) return Reply::refused(added.error().message());
    // It must travel as a package; a window without the package writer
    // leaves that to the theme's own validation when it is applied.
    if (theme_packages_) {
      // A trial run: the encoded package is dropped, and only its failure matters.
      if (auto package = theme_packages_->encode_package(*added); !package) {
        return Reply::refused(package.error().message());
      }
    }
    // Compared with the rows, so a new theme cannot take a built-in name even while the document
    // does not hold that theme.
    if (std::ranges::any_of(rows, [&](const domain::Theme& t) { return t.name == added->name; })) {
      return Reply::refused(invalid_theme_text());
    }
    std::vector<domain::Theme> themes = session_.document().themes();
    themes.push_back(std::move(*added));
    // Only extends the list; the active theme stays until an apply request names another.
    auto applied = document_.apply_command(cmd::SetThemes{std::move(themes)});
    if (!applied) return Reply::refused(applied.error().message());
    return served();
  }();

  // Sent after a refusal as well, so a client turned away for a stale view receives the current
  // fingerprint with the rows.
  context_.outbox.post(themes_event());
  context_.outbox.post(protocol::Event{protocol::Event::StyleLibrary{style_library_view(
      StyleSource{&session_.document(), session_.open_scene(), session_.selection(), panel_controller_.context_fingerprint()})}});
  const auto* no = std::get_if<Reply::Refused>(&reply.value);
  context_.outbox.post(protocol::Event{protocol::Event::StyleRefused{no != nullptr ? no->message : std::string()}});
  return reply;
}

}  // namespace florn::renderer::window
