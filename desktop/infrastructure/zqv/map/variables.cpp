// Variable references and the variables-and-themes pass: colour variables
// become colour styles, the values of one theme axis become themes.

#include <string>
#include <vector>

#include "base/text/format.hpp"
#include "domain/document/internal/name_rules.hpp"
#include "domain/scene/internal/scalar_text.hpp"
#include "infrastructure/zqv/mapper.hpp"
#include "infrastructure/zqv/member_readers.hpp"

namespace florn::infrastructure::zqv {

namespace {

// Resolves "$name" references against the mapper's variables under a theme selection, then uses
// that to build colour styles and themes. A resolver walks a JSON value, picks the entry of each
// variable that suits the selection and follows further references, answering null with a warning
// where it fails. The document pass first makes base styles under the default selection, recording
// them in `colour_styles`. It then evaluates those same names once per value of the active axis,
// so styles must exist before themes are made. Depths at which long chains were cut live on the
// mapper and are shared by successive evaluations.
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Null fits no type, and neither does any value of a variable whose type is not one of these four,
// so such variables resolve to null.
bool kind_fits(std::string_view type, const json::Value& value) {
  if (type == "color" || type == "string") return value.kind() == json::Value::Kind::String;
  if (type == "number") return value.is_number();
  if (type == "boolean") return value.kind() == json::Value::Kind::Bool;
  return false;
}

// An entry without a theme object applies everywhere. Otherwise every axis it names must be in the
// selection with the same string: {"mode": "dark"} applies under mode=dark, but not under
// mode=light or when no mode is chosen.
bool entry_applies(const json::Value& entry, const ThemeSelection& selection) {
  const json::Value* theme = entry.find("theme");
  if (theme == nullptr || theme->kind() != json::Value::Kind::Object) return true;
  for (const auto& [axis, wanted] : theme->as_object()) {
    const auto chosen = selection.find(axis);
    if (chosen == selection.end() || wanted.kind() != json::Value::Kind::String ||
        wanted.as_string() != chosen->second) {
      return false;
    }
  }
  return true;
}

// Entries are searched from the back, so the last one that applies wins. With a plain white entry
// followed by a black one for mode=dark, dark gives black and light gives white; in the opposite
// order white would win in both. An applying entry that lacks `value` ends the search with null.
// The static null lets a reference be returned in that case.
const json::Value& raw_value(const Variable& variable, const ThemeSelection& selection) {
  static const json::Value null;
  if (variable.value.kind() != json::Value::Kind::Array) return variable.value;
  const auto& entries = variable.value.as_array();
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (!entry_applies(*entry, selection)) continue;
    const json::Value* value = entry->find("value");
    return value == nullptr ? null : *value;
  }
  return null;
}

// One evaluation: the names on the current reference chain, in order.
class Resolver {
 public:
  Resolver(Mapper& mapper, const ThemeSelection& selection) : mapper_(mapper), selection_(selection) {
    // Recorded depths hold for one selection only, because another may pick entries with shorter
    // chains. A change of selection therefore clears them, while repeated evaluations under the
    // same one reuse them.
    if (mapper_.cut_chains.selection != selection) {
      mapper_.cut_chains.selection = selection;
      mapper_.cut_chains.depths.clear();
    }
  }

  // Rebuilds objects and arrays with their contents resolved and returns other scalars unchanged.
  // Object members extend the warning path, while array elements share the path of their array.
  json::Value resolve(const json::Value& value, const std::string& path) {
    switch (value.kind()) {
      case json::Value::Kind::Object: {
        json::Value::Object members;
        members.reserve(value.as_object().size());
        for (const auto& member : value.as_object()) {
          members.push_back({member.name, resolve(member.value, fmt::format("{}/{}", path, member.name))});
        }
        return json::Value::object(std::move(members));
      }
      case json::Value::Kind::Array: {
        json::Value::Array elements;
        elements.reserve(value.as_array().size());
        for (const auto& element : value.as_array()) elements.push_back(resolve(element, path));
        return json::Value::array(std::move(elements));
      }
      case json::Value::Kind::String:
        return resolve_string(value, path);
      default:
        return value;
    }
  }

 private:
  json::Value resolve_string(const json::Value& value, const std::string& path) {
    const std::string_view text = value.as_string();
    if (text.empty() || text.front() != '$') return value;
    const std::string_view name = text.substr(1);
    const auto variable = mapper_.variables.find(name);
    // Tells references from plain text that starts with a dollar sign. "$5" stays text unless a
    // variable is named "5", whereas "$accent" counts as a reference even when unknown, and so
    // gets a warning and null.
    const bool reference =
        variable != mapper_.variables.end() || (!name.empty() && (is_ascii_letter(name.front()) || name.front() == '_'));
    if (!reference) return value;
    // Only names on the current chain count, so using one variable twice side by side is no cycle.
    if (std::ranges::find(chain_, name) != chain_.end()) {
      mapper_.warn(path, fmt::format("variable cycle at ${}", name));
      return json::Value();
    }
    if (variable == mapper_.variables.end()) {
      mapper_.warn(path, fmt::format("unknown variable ${}", name));
      return json::Value();
    }
    // Chains of references are bounded, so that a hostile file cannot nest
    // the evaluation as deep as it has variables.
    const auto cut_before = mapper_.cut_chains.depths.find(name);
    // With 64 names on the chain, the 65th is cut. The second test stops earlier, at a depth from
    // which this variable is already known to run past the limit.
    if (chain_.size() >= kVariableChainLimit ||
        (cut_before != mapper_.cut_chains.depths.end() && chain_.size() >= cut_before->second)) {
      mapper_.warn(path, fmt::format("variable chain at ${} exceeds {} levels", name, kVariableChainLimit));
      note_cut(name);
      return json::Value();
    }
    // The name stays on the chain only while its value is resolved; the push and pop must stay
    // paired, since the chain's size is the depth that the limit and `note_cut` rely on.
    chain_.emplace_back(name);
    json::Value resolved = resolve(raw_value(variable->second, selection_), path);
    chain_.pop_back();
    // A cut chain was reported once; the levels above it stay quiet.
    if (cut_) {
      // The flag is cleared only once the outermost reference has unwound, so the next reference
      // in the same value starts fresh and can report its own trouble.
      if (chain_.empty()) cut_ = false;
      return json::Value();
    }
    // The check runs on the resolved value, so a number variable that refers to a string variable
    // ends as null with a warning.
    if (kind_fits(variable->second.type, resolved)) return resolved;
    mapper_.warn(path, fmt::format("variable ${} has no matching value of kind {}", name, variable->second.type));
    return json::Value();
  }

  // Every variable on the chain would be cut again from its depth or any
  // deeper one; later evaluations under this selection stop there at once.
  void note_cut(std::string_view name) {
    cut_ = true;
    const auto note = [&](std::string_view variable, std::size_t depth) {
      auto [known, added] = mapper_.cut_chains.depths.emplace(std::string(variable), depth);
      // The smallest depth is kept, as a cut from depth 3 implies a cut from any deeper start.
      if (!added) known->second = std::min(known->second, depth);
    };
    note(name, chain_.size());
    // Each name is noted at its own position. If v0 leads through to v64, v1 is noted at depth 1:
    // reached at depth 1 or deeper it is cut at once, but evaluated on its own from depth 0 it
    // still fits the limit.
    for (std::size_t depth = 0; depth < chain_.size(); ++depth) note(chain_[depth], depth);
  }

  Mapper& mapper_;
  const ThemeSelection& selection_;
  std::vector<std::string> chain_;
  bool cut_ = false;
};

std::optional<domain::Rgba> colour_of(const json::Value& value) {
  if (value.kind() != json::Value::Kind::String) return std::nullopt;
  auto colour = parse_hex_colour(value.as_string());
  return colour ? std::optional(*colour) : std::nullopt;
}

domain::StyleValue colour_value(domain::Rgba colour) {
  return domain::StyleValue{domain::StyleValue::Color{domain::Paint::one(colour)}};
}

// Length is counted in Unicode scalars, not bytes, so accented letters do not use up the limit
// faster.
bool invalid_name(std::string_view name) {
  return domain::internal::is_blank(name) || domain::internal::scalar_count(name) > domain::Theme::max_name_chars;
}

}  // namespace

// Each call starts with an empty chain; only the cut depths carry over, through the mapper.
json::Value Mapper::resolve_variables(const json::Value& value, const ThemeSelection& selection,
                                      std::string_view path) {
  Resolver resolver(*this, selection);
  return resolver.resolve(value, std::string(path));
}

// The axis named "mode" is active if present, otherwise the first in the map's sorted order.
// Skipped variables and themes only raise warnings; an error comes back only when the document
// refuses a style, the themes or the active theme.
Mapped<void> Mapper::map_variables_and_themes(const std::map<std::string, std::vector<std::string>>& themes) {
  std::optional<std::string> active;
  if (themes.contains("mode")) {
    active = "mode";
  } else if (!themes.empty()) {
    active = themes.begin()->first;
  }
  for (const auto& [axis, values] : themes) {
    if (values.empty()) warn(fmt::format("themes/{}", axis), "empty axis; no themes imported");
    if (axis != active) {
      warn(fmt::format("themes/{}", axis), "additional theme axis uses its first value; Florn has one active axis");
    }
  }

  std::size_t dropped_styles = 0;
  for (const auto& [name, variable] : variables) {
    const std::string path = fmt::format("variables/{}", name);
    for (const auto& member : variable.members.as_object()) {
      warn(fmt::format("{}/{}", path, member.name), "variable property is not imported");
    }
    if (variable.type != "color") {
      warn(path, fmt::format("{} variable evaluated once; Florn has no scalar style binding", variable.type));
      continue;
    }
    // Going through a "$name" reference instead of reading the stored value applies the cycle,
    // depth and kind checks to the variable itself as well.
    const auto colour = colour_of(resolve_variables(json::Value::string("$" + name), theme, path));
    if (!colour) {
      warn(path, "color variable cannot become a style");
      continue;
    }
    const domain::StyleValue value = colour_value(*colour);
    if (domain::internal::scalar_count(name) > domain::Document::max_style_name_chars || !value.is_valid()) {
      warn(path, "invalid colour style; resolved node colours retained");
      continue;
    }
    // Past the limit, styles are only counted, so one summary warning replaces one per variable.
    if (document.styles().size() >= domain::Document::max_styles) {
      ++dropped_styles;
      continue;
    }
    auto id = document.insert_style(domain::Style{domain::StyleId::fresh(), name, value});
    if (!id) return std::unexpected(id.error().message());
    colour_styles.emplace(name, *id);
    if (invalid_name(name)) warn(path, "invalid theme style name; base colour style retained");
  }
  if (dropped_styles > 0) {
    warn("variables", fmt::format("style limit {}: dropped {} colour styles; resolved node colours retained",
                                  domain::Document::max_styles, dropped_styles));
  }
  if (!active) return {};

  std::vector<domain::Theme> made;
  std::set<std::string, std::less<>> seen;
  std::size_t dropped_themes = 0;
  for (const std::string& value : themes.at(*active)) {
    const std::string path = fmt::format("themes/{}/{}", *active, value);
    if (invalid_name(value)) {
      warn(path, "invalid theme name; theme skipped");
      continue;
    }
    if (!seen.insert(value).second) {
      warn(path, "duplicate theme; theme skipped");
      continue;
    }
    // Only themes that received at least one entry are in `made`, so empty ones do not use up the
    // limit.
    if (made.size() >= domain::Document::max_themes) {
      ++dropped_themes;
      continue;
    }
    // Starts from the default selection and replaces just the active axis. With defaults
    // mode=light and density=compact, the value "dark" is evaluated under mode=dark and
    // density=compact.
    ThemeSelection selection = theme;
    selection.insert_or_assign(*active, value);
    domain::Theme made_theme{value, domain::Theme::current_version, {}};
    std::size_t dropped_entries = 0;
    // Names that fail the theme-name check take no part in themes.
    ColourStyleCursor cursor(colour_styles);
    while (const std::optional<std::string> name = next_theme_style_name(cursor)) {
      const auto colour = colour_of(
          resolve_variables(json::Value::string("$" + *name), selection, fmt::format("variables/{}", *name)));
      // A colour that does not resolve under this theme gets no entry, and the theme itself is
      // still kept if other entries succeed.
      if (!colour) continue;
      if (made_theme.styles.size() >= domain::Theme::max_styles) {
        ++dropped_entries;
        continue;
      }
      made_theme.styles.push_back(domain::ThemeStyle{*name, colour_value(*colour)});
    }
    if (dropped_entries > 0) {
      warn(path, fmt::format("theme style limit {}: dropped {} entries; base style values retained",
                             domain::Theme::max_styles, dropped_entries));
    }
    if (!made_theme.styles.empty()) made.push_back(std::move(made_theme));
  }
  if (dropped_themes > 0) {
    warn(fmt::format("themes/{}", *active),
         fmt::format("theme limit {}: dropped {} themes", domain::Document::max_themes, dropped_themes));
  }
  if (made.empty()) return {};
  // The name is copied before `made` is moved from. The first theme that was kept becomes active,
  // which need not be the first value listed on the axis.
  std::string first = made.front().name;
  if (auto set = document.set_themes(std::move(made)); !set) return std::unexpected(set.error().message());
  if (auto set = document.set_active_theme(std::move(first)); !set) return std::unexpected(set.error().message());
  return {};
}

}  // namespace florn::infrastructure::zqv
