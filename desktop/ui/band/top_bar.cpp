/*
 * Turns the bar's model and the band's state into scene nodes, role entries and a list of
 * controls. Small helpers make unfilled frames, text and buttons; the build step calls them from
 * left to right: breadcrumb, tool group, mode switch with Present, and last the bottom line. Each
 * button gets its frame first, then its role entry, then its control, so the build step can look
 * the entry up straight away and refine its tooltip, open or active mark. Node ids follow from
 * role names, which is how stored numbers, tool overrides and the open menu are matched to what is
 * built.
 */
#include "ui/band/top_bar.hpp"

#include <algorithm>
#include <array>

#include "base/text/format.hpp"
#include "domain/geometry/path.hpp"
#include "domain/geometry/subpath.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/layout_setters.hpp"
#include "ui/band/shape_flyout.hpp"

namespace florn::ui::top_bar {

namespace {

using domain::AutoLayout;
using domain::LayoutDirection;

// One row of the tool table. The name goes into the role "top-bar/tool-{name}", so changing it
// also changes the button's id and the key under which an override is stored.
struct Tool {
  std::string_view name;
  std::string_view label;
  std::string_view icon;
  std::string_view shortcut;
  // Compared with Model::tool to find the active tool. Kinds 3 and 7 get intents of their own
  // instead of SetTool, and kinds 0 and 3 also get a chevron.
  std::uint8_t kind;
};

// What the shape button shows for one shape; it fills the label, icon and shortcut of the
// "rectangle" row.
struct ShapeLook {
  std::string_view label;
  std::string_view icon;
  std::string_view shortcut;
};

// The position is the shape number: it is matched with the stored chosen shape and sent in
// SetShapeTool, so reordering the entries changes what both mean. Polygon and Star have no
// shortcut and keep it empty.
constexpr std::array<ShapeLook, 5> kShapes = {{{"Rectangle", "square", "R"},
                                               {"Ellipse", "circle", "O"},
                                               {"Polygon", "pentagon", ""},
                                               {"Star", "star", ""},
                                               {"Line", "minus", "L"}}};

// Only gap, padding and cross alignment are set; everything else stays at the AutoLayout defaults.
AutoLayout row_layout(float gap, domain::Padding padding = {}) {
  AutoLayout layout;
  layout.gap = gap;
  layout.padding = padding;
  layout.cross = domain::CrossAlign::Center;
  return layout;
}

// A frame without fill laid out as given; absolute at (x, y) when placed.
NodeId plain_frame(Builder& builder, const NodeId& parent, const std::string& role, float width, float height,
                   std::optional<AutoLayout> layout, std::optional<base::Vec2> placed) {
  const NodeId id = builder.frame(parent, role, LayoutDirection::Horizontal, width, height, 0.0F);
  (void)domain::set_auto_layout(builder.scene, id, layout);
  // Without a position the frame stays in its parent's row flow. With one it is made absolute
  // first and then moved, so its siblings don't shift it.
  if (placed) {
    (void)domain::set_layout_position(builder.scene, id, domain::LayoutPosition::Absolute);
    move_node(builder.scene, id, placed->x, placed->y);
  }
  return id;
}

NodeId bar_text(Builder& builder, const NodeId& parent, const std::string& role, std::string text, Token colour,
                std::optional<float> width) {
  domain::Text payload =
      domain::Text::styled(chrome_span(std::move(text), "Inter", 13.0F, builder.palette.rgba(colour)));
  payload.size = base::Vec2{width.value_or(0.0F), 16.0F};
  if (width) payload.resize = domain::TextResize::Fixed;
  const NodeId id = builder.insert(parent, role, domain::NodeData{std::move(payload)});
  domain::Sizing sizing = text_box_sizing(width.value_or(0.0F), 16.0F);
  // Replaces the zero width that the sizing was given when no width was passed.
  if (!width) sizing.width = domain::AxisSizing{domain::SizingMode::Fill, std::nullopt, std::nullopt};
  (void)domain::set_sizing(builder.scene, id, sizing);
  return id;
}

}  // namespace

// The control list grows in call order, so the order of calls in build is the order its caller
// receives. The entry is stored under the frame's own id, which lets callers fetch it with get_mut
// right after.
NodeId button(Builder& builder, const NodeId& parent, Controls& controls, std::string_view name, float width,
              float height, const std::string& tooltip, Intent intent) {
  const std::string role = fmt::format("top-bar/{}", name);
  const NodeId id = plain_frame(builder, parent, role, width, height, row_layout(0.0F), std::nullopt);
  RoleEntry entry = RoleEntry::named(std::string(name), RoleKind::Button);
  entry.tooltip = tooltip;
  builder.roles.insert(id, std::move(entry));
  controls.push_back(Control{id, std::move(intent), true});
  return id;
}

// Names are compared exactly, including case: "Breadcrumb" falls through to ControlActivated. The
// fallback uses the same "top-bar/" prefix as button, so the id it carries is that of the button
// built under the same name.
Intent request(std::string_view name) {
  if (name == "breadcrumb") return Intent::OpenProjectMenu{};
  if (name == "tool-image") return Intent::PlaceImage{};
  if (name == "mode-design") return Intent::SetMode{0};
  if (name == "mode-prototype") return Intent::SetMode{1};
  return Intent::ControlActivated{role_id(fmt::format("top-bar/{}", name))};
}

Controls build(Builder& builder, const Model& model, State& state, IconCache& icons, const Resources& resources) {
  // Set before anything is drawn, because the text helper and the colours below read the builder's
  // palette.
  builder.palette = Palette::of(model.dark);
  const Palette& palette = builder.palette;
  state.numbers.erase(role_id("top-bar/identity-fit-width"));
  // Looks a number up by role name and gives nothing when it is absent, so each caller picks its
  // own default.
  const auto number = [&state](std::string_view key) -> std::optional<float> {
    const auto found = state.numbers.find(role_id(key));
    if (found == state.numbers.end()) return std::nullopt;
    return found->second;
  };
  const float width = number("top-bar/viewport-width").value_or(1680.0F);
  const float chosen = number("top-bar/chosen-shape").value_or(0.0F);
  // The range check comes before the cast, so negative numbers, NaN and values above 4 become
  // shape 0. A stored 3 picks Star, while 9 picks Rectangle.
  const std::size_t shape = chosen >= 0.0F && chosen <= 4.0F ? static_cast<std::size_t>(chosen) : 0;
  const Rgb border = palette.blend(Token::Border, Token::Card);
  Controls controls;

  const NodeId bar = plain_frame(builder, builder.scene.root(), "top-bar", width, 48.0F,
                                 row_layout(0.0F, domain::Padding{0.0F, 16.0F, 0.0F, 88.0F}), std::nullopt);
  (void)domain::set_fill(builder.scene, bar, {palette.solid(Token::Card)});
  (void)domain::set_strokes(builder.scene, bar, {inside_stroke(border.rgba())});

  // Breadcrumb: the space left of the tool group.
  const float tools_x = 0.5F * width - 132.0F;
  // The bar's left padding is 88, so the crumb ends where the tools begin: at width 1280 tools_x
  // is 508 and the crumb is 420 wide. At width 400 the difference is -20 and is clamped to 0.
  const NodeId crumb = button(builder, bar, controls, "breadcrumb", std::max(tools_x - 88.0F, 0.0F), 32.0F,
                              "Project menu", request("breadcrumb"));
  // With no menu open the optional is empty and never equals the crumb's id, so the mark is off.
  builder.roles.get_mut(crumb)->open = tri(state.open_menu == crumb);
  bar_text(builder, crumb, "top-bar/breadcrumb/value",
           model.project_name.empty() ? "Untitled" : model.project_name, Token::Foreground, std::nullopt);
  // The component name is read only here; without a parent name neither of the two extra crumbs
  // exists. The component crumb is a plain frame, so it adds no control.
  if (model.parent_name) {
    const NodeId parent = button(builder, bar, controls, "breadcrumb-parent", 160.0F, 32.0F, *model.parent_name,
                                 Intent::OpenBreadcrumbParent{});
    bar_text(builder, parent, "top-bar/breadcrumb-parent/value", " / " + *model.parent_name, Token::MutedForeground,
             160.0F);
    const NodeId component =
        plain_frame(builder, bar, "top-bar/breadcrumb-component", 160.0F, 32.0F, row_layout(0.0F), std::nullopt);
    bar_text(builder, component, "top-bar/breadcrumb-component/value", " / " + model.component_name,
             Token::Foreground, 160.0F);
  }

  // Absolute, so the breadcrumbs can't push it. The 132 taken off in tools_x is half of the 264
  // width, which centres the group on the bar.
  const NodeId tools = plain_frame(builder, bar, "top-bar/tools", 264.0F, 32.0F, row_layout(8.0F),
                                   base::Vec2{tools_x, 8.0F});
  const ShapeLook& look = kShapes[shape];
  const std::array<Tool, 7> table = {{{"select", "Move", "mouse-pointer-2", "V", 0},
                                      {"frame", "Frame", "frame", "F", 4},
                                      {"rectangle", look.label, look.icon, look.shortcut, 3},
                                      {"pen", "Pen", "pen-tool", "P", 6},
                                      {"text", "Text", "type", "T", 5},
                                      {"image", "Image", "image", "", 7},
                                      {"comment", "Comment", "message-square", "C", 2}}};
  for (std::size_t k = 0; k < table.size(); ++k) {
    const Tool& tool = table[k];
    const std::string name = fmt::format("tool-{}", tool.name);
    Intent intent = Intent::SetTool{tool.kind};
    // The shape button sends the shape it currently shows, so a press picks that shape again.
    if (tool.kind == 3) intent = Intent::SetShapeTool{static_cast<std::uint8_t>(shape)};
    // The image tool goes through request, which answers PlaceImage for "tool-image"; it starts an
    // action instead of selecting a tool.
    if (tool.kind == 7) intent = request(name);
    const NodeId id = button(builder, tools, controls, name, 28.0F, 28.0F, std::string(tool.label), std::move(intent));
    const auto override_active = state.tool_overrides.find(id);
    // A stored override wins in both directions, so false can also switch off the current tool.
    // Without one, the image button stays inactive even when the model's tool is 7.
    const bool active = override_active != state.tool_overrides.end() ? override_active->second
                                                                      : (tool.kind == model.tool && tool.kind != 7);
    RoleEntry& entry = *builder.roles.get_mut(id);
    // Replaces the plain label that button stored. A tool without a shortcut keeps the separating
    // space, as in "Image ".
    entry.tooltip = fmt::format("{} {}", tool.label, tool.shortcut);
    entry.active = tri(active);
    if (active) (void)domain::set_fill(builder.scene, id, {palette.solid(Token::Muted)});
    builder.tool_glyph(id, std::string(tool.icon), icons, resources,
                       palette.rgb(active ? Token::Foreground : Token::MutedForeground));

    // Only the select and shape tools have alternatives to list; the others end their turn here.
    if (tool.kind != 0 && tool.kind != 3) continue;
    const std::string chevron_name = name + "/chevron";
    // A sibling of the tool button in the group, not its child, so it has its own control, listed
    // directly after the tool's.
    const NodeId chevron = button(builder, tools, controls, chevron_name, 12.0F, 28.0F, std::string(tool.label),
                                  request(chevron_name));
    (void)domain::set_fill(builder.scene, chevron, {palette.solid(Token::Muted, 0.0F)});
    (void)domain::set_auto_layout(builder.scene, chevron, std::nullopt);
    (void)domain::set_layout_position(builder.scene, chevron, domain::LayoutPosition::Absolute);
    // The chevron covers the right part of its own button's trigger area,
    // where a press opens the list, clear of the next button.
    move_node(builder.scene, chevron, 36.0F * static_cast<float>(k) + ShapeFlyout::kChevronX, 2.0F);
    RoleEntry& chevron_entry = *builder.roles.get_mut(chevron);
    chevron_entry.open = Tri::Off;
    chevron_entry.tooltip = fmt::format("{} alternatives", tool.label);
    domain::Path mark;
    // An open "v" in the chevron's 12 by 28 box: x runs from 3 to 9 around 6, y from 12.5 to 15.5
    // around 14.
    const std::array<base::Vec2, 3> points = {base::Vec2{3.0F, 12.5F}, base::Vec2{6.0F, 15.5F},
                                              base::Vec2{9.0F, 12.5F}};
    mark.subpaths = {domain::Subpath::polyline(points, false)};
    mark.strokes = {domain::Stroke::solid(palette.rgba(Token::MutedForeground), 1.0F)};
    const std::string glyph_role = fmt::format("top-bar/{}/glyph", chevron_name);
    domain::Node glyph = chrome_node(glyph_role, domain::NodeData{std::move(mark)});
    glyph.layout_position = domain::LayoutPosition::Absolute;
    // Registered while glyph still holds its id, before the node is moved into the scene.
    builder.register_role(glyph.id, glyph_role, RoleKind::Icon);
    builder.insert_node(chevron, std::move(glyph), glyph_role);
  }

  // Ends 16 short of the bar's right edge, so at width 1280 it starts at 1068. Its 196 is the 152
  // switch, the 12 gap and the 32 Present button.
  const NodeId right = plain_frame(builder, bar, "top-bar/right", 196.0F, 32.0F, row_layout(0.0F),
                                   base::Vec2{width - 16.0F - 196.0F, 8.0F});
  // Two buttons of 73 by 26 with a padding of 3 on each side give exactly 152 by 32.
  const NodeId modes = plain_frame(builder, right, "top-bar/mode", 152.0F, 32.0F,
                                   row_layout(0.0F, domain::Padding{3.0F, 3.0F, 3.0F, 3.0F}), std::nullopt);
  (void)domain::set_fill(builder.scene, modes, {palette.solid(Token::Muted)});
  // The index is the mode number compared with Model::mode, and must agree with the SetMode number
  // request gives for the same name.
  const std::array<std::pair<std::string_view, std::string_view>, 2> mode_table = {
      {{"mode-design", "Design"}, {"mode-prototype", "Prototype"}}};
  for (std::uint8_t mode = 0; mode < mode_table.size(); ++mode) {
    const auto [name, label] = mode_table[mode];
    const NodeId id = button(builder, modes, controls, name, 73.0F, 26.0F, std::string(label), request(name));
    // Replaces the row layout that button set; in a column the centred cross axis is the
    // horizontal one, which centres the label across the button.
    AutoLayout column = row_layout(0.0F);
    column.direction = LayoutDirection::Vertical;
    (void)domain::set_auto_layout(builder.scene, id, column);
    // A model mode other than 0 or 1 leaves both buttons off.
    const bool current = mode == model.mode;
    builder.insert(id, fmt::format("top-bar/{}/label", name),
                   domain::NodeData{domain::Text::styled(chrome_span(
                       std::string(label), "Inter", 13.0F,
                       palette.rgba(current ? Token::Foreground : Token::MutedForeground)))});
    builder.roles.get_mut(id)->active = tri(current);
    if (current) (void)domain::set_fill(builder.scene, id, {palette.solid(Token::Card)});
  }
  plain_frame(builder, right, "top-bar/present-gap", 12.0F, 1.0F, std::nullopt, std::nullopt);
  const NodeId present = button(builder, right, controls, "present", 32.0F, 32.0F, "Present", request("present"));
  builder.tool_glyph(present, "play", icons, resources, palette.rgb(Token::MutedForeground));

  // Absolute at y 47, the last pixel row of the 48 high bar, and in the same blended colour as the
  // bar's stroke.
  const NodeId bottom = plain_frame(builder, bar, "top-bar/bottom-border", width, 1.0F, std::nullopt,
                                    base::Vec2{0.0F, 47.0F});
  (void)domain::set_fill(builder.scene, bottom, {solid_paint(border.rgba())});
  return controls;
}

}  // namespace florn::ui::top_bar
