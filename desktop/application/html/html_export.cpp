/*
 * Turns one shown 2D frame into an HTML page and a style sheet held in memory. Both the export and
 * the asset query first find the frame's scene, then apply `walk_shown` to the drawn scene, so
 * they agree on which nodes count. The export resolves the layout, gathers text sizes, writes the
 * style variables and then the nodes, all into one `HtmlWriter` whose files and warnings become
 * the result. The first error ends the call and no partial export is returned.
 */
#include "application/html/html_export.hpp"

#include <algorithm>
#include <cctype>
#include <compare>
#include <utility>

#include "application/html/folder_path.hpp"
#include "application/html/internal/html_writer.hpp"
#include "base/text/format.hpp"
#include "domain/layout/resolve.hpp"

namespace florn::application::html {

namespace {

using internal::failed;

// The scene that holds the frame, after checking that the frame and every
// ancestor are shown.
[[nodiscard]] base::Result<const domain::Scene*, HtmlError> frame_scene(const domain::Document& document,
                                                                        const domain::NodeId& frame) {
  const domain::Scene* scene = nullptr;
  for (const domain::Scene& candidate : document.scenes()) {
    if (candidate.nodes().contains_key(frame)) {
      scene = &candidate;
      break;
    }
  }
  if (scene == nullptr) return std::unexpected(failed("HTML frame not found"));
  const domain::Node* node = scene->node(frame);
  if (scene->kind() != domain::SceneKind::TwoD || node->data.get_if<domain::Frame>() == nullptr) {
    return std::unexpected(failed("HTML export requires a 2D frame"));
  }
  // Parent links form a tree; the bound only guards a damaged one.
  for (std::size_t steps = 0; steps <= scene->nodes().size(); ++steps) {
    // The frame itself is tested first, then each ancestor, so the message names the node that is
    // hidden and not always the frame asked for.
    if (internal::is_skipped(*node)) {
      return std::unexpected(failed(fmt::format("HTML frame {} is hidden or a mask", node->id)));
    }
    // A node without a parent is the top of the tree: the whole chain is shown.
    if (!node->parent) return scene;
    node = scene->node(*node->parent);
    if (node == nullptr) return std::unexpected(failed("HTML ancestor missing"));
  }
  return std::unexpected(failed("HTML ancestor missing"));
}

// Walks the frame's shown subtree, instanced scenes included.
template <typename Visit>
[[nodiscard]] base::Result<void, HtmlError> walk_shown(const domain::Document& document, const domain::Scene& scene,
                                                       const domain::NodeId& id, std::size_t depth,
                                                       const Visit& visit) {
  // The starting frame has depth 0. Entering an instance's main counts as a level too, so scenes
  // that instance each other end here instead of recursing forever.
  if (depth > internal::kMaxDepth) return std::unexpected(failed("HTML instance/tree depth exceeds 128"));
  const domain::Node* node = scene.node(id);
  if (node == nullptr) return std::unexpected(failed("HTML node missing"));
  // Returning before the visit leaves out the node together with its whole subtree.
  if (internal::is_skipped(*node)) return {};
  visit(*node);
  if (const auto* instance = node->data.get_if<domain::SceneInstance>()) {
    const domain::Scene* main = internal::find_scene(document, instance->scene);
    if (main == nullptr) return std::unexpected(failed("HTML instance main missing"));
    if (main->kind() == domain::SceneKind::TwoD) {
      // The main is walked with this instance's overrides applied, so the visitor sees the nodes
      // as drawn. `drawn` must stay alive through the recursion, which reads from it.
      const domain::MaybeOwnedScene drawn = document.drawn(*main, instance->overrides);
      FLORN_TRY_VOID(walk_shown(document, *drawn, drawn->root(), depth + 1, visit));
    }
  }
  // An instance's own children follow after the nodes of its main.
  for (const domain::NodeId& child : node->children) {
    FLORN_TRY_VOID(walk_shown(document, scene, child, depth + 1, visit));
  }
  return {};
}

// Used to look for "light" and "dark" in theme names: "Florn Light" becomes "florn light". The
// cast to unsigned char is needed because `tolower` is undefined for negative values.
[[nodiscard]] std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The colour of a colour value holding exactly one enabled paint that is solid.
[[nodiscard]] std::optional<domain::Rgba> single_solid(const domain::StyleValue* value) {
  // A null value is normal here: it stands for a theme without an entry for the style.
  if (value == nullptr) return std::nullopt;
  const auto* color = std::get_if<domain::StyleValue::Color>(&value->kind);
  if (color == nullptr) return std::nullopt;
  return internal::single_enabled_solid(color->paints);
}

// Gives each single-colour style a CSS custom property, with its light value in `:root` and its
// dark value in a media query. Other styles get no variable.
void write_style_variables(internal::HtmlWriter& writer) {
  const domain::Document& document = writer.document;
  std::set<std::string> names;
  std::string light;
  std::string dark;
  for (const auto& [id, style] : document.styles()) {
    const std::optional<domain::Rgba> own = single_solid(&style.value);
    if (!own) continue;
    const std::string base = internal::css_identifier(style.name);
    std::string name = base;
    // Different style names can give the same identifier: "Brand" and "brand" become `brand` and
    // `brand-2`. Numbers are tried from 2 until one is free.
    for (std::uint64_t n = 2; names.contains(name); ++n) name = fmt::format("{}-{}", base, n);
    names.insert(name);
    writer.style_variables.emplace(id, name);

    auto theme_color = [&](const domain::Theme& theme) {
      return single_solid(theme.lookup(style.name, domain::StyleKind::Color));
    };
    std::optional<domain::Rgba> light_color;
    for (const domain::Theme& theme : document.themes()) {
      if (ascii_lower(theme.name).find("light") == std::string::npos) continue;
      light_color = theme_color(theme);
      // The first theme named light ends the search even if it has no such colour; the active
      // theme is asked next, and last the style's own colour is used.
      break;
    }
    if (!light_color) {
      if (const domain::Theme* active = document.active_theme()) light_color = theme_color(*active);
    }
    light += fmt::format("  --{}: {};\n", name, internal::css_color(light_color.value_or(*own)));
    for (const domain::Theme& theme : document.themes()) {
      if (ascii_lower(theme.name).find("dark") == std::string::npos) continue;
      // Without a dark colour no line is written, and the `:root` value stays in force in dark
      // mode too. With several dark themes each adds its line, and CSS takes the last.
      if (const auto color = theme_color(theme)) dark += fmt::format("    --{}: {};\n", name, internal::css_color(*color));
    }
  }
  // Doubled braces are single ones in the output. An empty block is left out altogether.
  if (!light.empty()) writer.css += fmt::format(":root {{\n{}}}\n", light);
  if (!dark.empty()) writer.css += fmt::format("@media (prefers-color-scheme: dark) {{\n  :root {{\n{}  }}\n}}\n", dark);
}

}  // namespace

// Builds the page in memory. Layout is resolved on the drawn scene, the same one the nodes are
// written from, so boxes and nodes match.
base::Result<HtmlExport, HtmlError> export_html(const domain::Document& document, const domain::NodeId& frame,
                                                domain::layout::Measure& measure, const LoadedAssets& assets) {
  FLORN_TRY(const domain::Scene* scene, frame_scene(document, frame));
  const domain::MaybeOwnedScene drawn = document.drawn(*scene, domain::Overrides{});
  const domain::layout::Resolved resolved = domain::layout::resolve(*drawn, measure);
  const auto box = resolved.get(frame);
  if (!box) return std::unexpected(failed("HTML frame has no layout box"));

  // The members are given by position, so a change to their order in `HtmlWriter` must be made
  // here as well.
  internal::HtmlWriter writer{{}, {}, {}, document, measure, assets, {}, {}, {}, 0, {}};
  std::vector<float> sizes;
  FLORN_TRY_VOID(walk_shown(document, *drawn, frame, 0, [&](const domain::Node& node) {
    if (const auto* text = node.data.get_if<domain::Text>(); text != nullptr && !text->spans.empty()) {
      // The first span alone stands for the whole text; texts without spans give no size.
      sizes.push_back(text->spans.front().style.size);
    }
  }));
  // Largest first, by the total order of floats.
  std::sort(sizes.begin(), sizes.end(),
            [](float a, float b) { return std::strong_order(a, b) == std::strong_ordering::greater; });
  // `unique` removes neighbours only, so it must follow the sort: 48, 32, 32, 14, 14, 24 ends as
  // 48, 32, 24, 14. Equality uses the same order as the sort.
  sizes.erase(std::unique(sizes.begin(), sizes.end(),
                          [](float a, float b) { return std::strong_order(a, b) == std::strong_ordering::equal; }),
              sizes.end());
  writer.heading_sizes = std::move(sizes);

  writer.css = "* { box-sizing: border-box; }\nbody { margin: 0; }\nh1, h2, h3, p { margin: 0; }\n";
  // Runs after the preamble is set, since that assignment replaces the sheet's text, and before
  // the nodes add their rules.
  write_style_variables(writer);
  const internal::NodeContext context{*drawn, resolved, domain::LayoutDirection::Horizontal,
                                      internal::ParentLayout::None, true, 0, std::nullopt};
  FLORN_TRY(const std::string body, internal::write_node(writer, context, frame));
  const domain::Node* frame_node = drawn->node(frame);
  if (frame_node == nullptr) return std::unexpected(failed("HTML frame missing"));
  // The frame's name is user text and is escaped for the title; `body` is markup already and goes
  // in as it is.
  const std::string page = fmt::format(
      "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
      "content=\"width=device-width, initial-scale=1\"><title>{}</title><link rel=\"stylesheet\" "
      "href=\"styles.css\"></head><body>\n{}</body></html>\n",
      internal::html_escape(frame_node->name), body);
  writer.files["index.html"] = std::vector<std::uint8_t>(page.begin(), page.end());
  writer.files["styles.css"] = std::vector<std::uint8_t>(writer.css.begin(), writer.css.end());
  // Warnings and files are moved out, so the writer must not be used after this line.
  return HtmlExport{std::move(writer.warnings), std::move(writer.files), box->width, box->height};
}

// Collects the image ids from image nodes, fills and strokes under the frame. The set removes
// duplicates, and loaded bytes are not looked at.
base::Result<std::set<domain::AssetId>, HtmlError> required_assets(const domain::Document& document,
                                                                   const domain::NodeId& frame) {
  FLORN_TRY(const domain::Scene* scene, frame_scene(document, frame));
  const domain::MaybeOwnedScene drawn = document.drawn(*scene, domain::Overrides{});
  std::set<domain::AssetId> ids;
  auto paints = [&](const std::vector<domain::Paint>& list) {
    for (const domain::Paint& paint : list) {
      const auto* image = std::get_if<domain::Paint::Image>(&paint.kind);
      // A disabled image paint, or one without an asset, needs no file.
      if (image != nullptr && image->enabled && image->asset) ids.insert(*image->asset);
    }
  };
  auto strokes = [&](const std::vector<domain::Stroke>& list) {
    for (const domain::Stroke& stroke : list) paints(stroke.paints);
  };
  FLORN_TRY_VOID(walk_shown(document, *drawn, frame, 0, [&](const domain::Node& node) {
    if (const auto* image = node.data.get_if<domain::Image>()) {
      ids.insert(image->asset);
      strokes(image->strokes);
    } else if (const auto* payload = node.data.get_if<domain::Frame>()) {
      paints(payload->fill);
      strokes(payload->strokes);
    } else if (const auto* path = node.data.get_if<domain::Path>()) {
      paints(path->fill);
      strokes(path->strokes);
    } else if (const auto* instance = node.data.get_if<domain::SceneInstance>()) {
      strokes(instance->strokes);
    }
  }));
  return ids;
}

// Turns the yes or no of the shared rule into this module's error type.
base::Result<void, HtmlError> validate_folder_path(std::string_view path) {
  if (folder_path_is_portable(path)) return {};
  return std::unexpected(failed("HTML destination must be a portable relative folder path"));
}

}  // namespace florn::application::html
