// The Components and Libraries tabs: the catalogue view, its stops and
// content height, the library rows and the component tiles.

#include <algorithm>
#include <cmath>

#include "base/text/format.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/layout_setters.hpp"
#include "domain/scene/text_setters.hpp"
#include "ui/bands/left_panel/left_panel.hpp"
#include "ui/chrome_scene.hpp"
#include "ui/widgets/text_field.hpp"

namespace florn::ui::left_panel {

using domain::Frame;
using domain::NodeData;
using domain::Text;

namespace catalog_detail {

// A row or tile at content y `y` and `height` high meets the visible band.
bool in_view(float y, float height, float scroll, float viewport) {
  // Content y counts from the top of the panel, tab strip included, so the band starts at the
  // strip's height plus the scroll. Both comparisons are inclusive: an item that just touches an
  // edge is still built.
  const float top = kTabStripHeight + scroll;
  return y + height >= top && y <= top + viewport;
}

std::string_view source_text(LibrarySource source) {
  switch (source) {
    case LibrarySource::BuiltIn: return "built in";
    case LibrarySource::ThisFile: return "this file";
    case LibrarySource::Attached: return "attached";
  }
  // There is no default case, so a new LibrarySource needs its own line above; reaching this call
  // is undefined behaviour. The returned views point at string literals and stay valid for the
  // life of the program.
  std::unreachable();
}

// A fixed-size one-span text box at (x, y).
NodeId box_text(Builder& builder, const NodeId& parent, const std::string& role, float x, float y, float width,
                float height, domain::TextSpan span) {
  Text text = Text::styled(std::move(span));
  // Resize mode and size are set before the text goes into the node; the move and the box hold
  // need the id and so come after the insertion.
  text.resize = domain::TextResize::Fixed;
  text.size = base::Vec2{width, height};
  const NodeId id = builder.insert(parent, role, NodeData{text});
  move_node(builder.scene, id, x, y);
  hold_text_box(builder.scene, id, width, height);
  return id;
}

}  // namespace catalog_detail

// Lays out one section of the Libraries tab at a pitch of 64, 52 for the row and 12 for the gap,
// and returns the content y where the last row ends. Nodes are built for rows in view, but stops
// are appended for rows out of view too, so the stop list does not depend on the scroll. The
// intents refer to a library by its place in the list given here.
float library_rows(Builder& builder, const NodeId& parent, const std::vector<LibraryEntry>& libraries,
                   bool attached_section, std::vector<CatalogStop>& stops, float top, float scroll, float viewport) {
  const Palette& palette = builder.palette;
  const std::string_view section = attached_section ? "attached" : "available";
  for (std::size_t i = 0; i < libraries.size(); ++i) {
    const LibraryEntry& library = libraries[i];
    const float y = top + 64.0F * static_cast<float>(i);
    const std::string role = fmt::format("left-panel/libraries/{}/{}", section, i);
    // An available library can be attached whatever its detachable flag says. An attached one
    // without the flag gets neither a stop nor an action text.
    const bool actionable = !attached_section || library.detachable;
    if (actionable) {
      Intent intent = attached_section ? Intent(Intent::DetachLibrary{i}) : Intent(Intent::AttachLibrary{i});
      // Has to stay ahead of the visibility check, or rows scrolled away would lose their stops.
      // The role and the offset of 18 must agree with the action text built below.
      stops.push_back(CatalogStop{role + "/action", std::move(intent), y + 18.0F, 16.0F});
    }
    if (!catalog_detail::in_view(y, 52.0F, scroll, viewport)) continue;
    // The catalogue frame sits under the tab strip and does not move with the scroll, so both are
    // taken off the content y.
    const NodeId row = builder.bordered_rect(parent, role, palette.rgb(Token::Card), 16.0F,
                                             y - kTabStripHeight - scroll, 248.0F, 52.0F, false);
    builder.register_role(row, library.name, RoleKind::ListRow);
    builder.text(row, role + "/name", 12.0F, 10.0F, 12.0F, library.name, palette.rgb(Token::Foreground));
    builder.text(row, role + "/source", 12.0F, 28.0F, 11.0F, std::string(catalog_detail::source_text(library.source)),
                 palette.rgb(Token::MutedForeground));
    if (actionable) {
      const std::string label = attached_section ? "Detach" : "Attach";
      const NodeId action =
          builder.text(row, role + "/action", 178.0F, 18.0F, 11.0F, label, palette.rgb(Token::Foreground));
      builder.register_role(action, label, RoleKind::Button);
    }
  }
  // Without this the formula below would end an empty section 12 points above its top.
  if (libraries.empty()) return top;
  // The gap after the last row is taken back: two rows from 0 give 128 - 12 = 116.
  return top + 64.0F * static_cast<float>(libraries.size()) - 12.0F;
}

// Lays out a grid of two columns and returns two ends: the bottom of the last tiles and the start
// of the row that would follow. Tiles are numbered on from first_index, and that number names the
// role, picks the preview and goes into the intent. Column and row come from the place within the
// group, so a new group starts at the left again.
TileBottom component_tiles(Builder& builder, const NodeId& parent, const std::vector<ComponentEntry>& components,
                           const std::vector<std::optional<ComponentPreview>>& previews, std::size_t first_index,
                           float top, float scroll, float viewport, std::vector<CatalogStop>& stops,
                           const Resources& resources, IconCache& cache) {
  const Palette& palette = builder.palette;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const ComponentEntry& component = components[i];
    const std::size_t n = first_index + i;
    // The second column starts at 16 + 116 + 16 = 148: margin, tile width and gap.
    const float x = i % 2 == 0 ? 16.0F : 148.0F;
    // Integer division pairs the tiles: places 0 and 1 share the first row and place 2 starts the
    // next, 72 for the tile and 24 for the gap further down.
    const float y = top + 96.0F * static_cast<float>(i / 2);
    const std::string role = fmt::format("left-panel/components/tile/{}", n);
    stops.push_back(CatalogStop{role, Intent::PlaceComponent{n}, y, 72.0F});
    if (!catalog_detail::in_view(y, 72.0F, scroll, viewport)) continue;
    const NodeId tile =
        builder.bordered_rect(parent, role, palette.rgb(Token::Card), x, y - kTabStripHeight - scroll, 116.0F, 72.0F,
                              false);
    builder.register_role(tile, component.name, RoleKind::Button);
    const NodeId preview =
        builder.bordered_rect(tile, role + "/preview", palette.rgb(Token::Muted), 0.0F, 0.0F, 116.0F, 48.0F, false);
    // The list may be shorter than the numbering or hold an empty slot, and the plain preview area
    // then stays. It is indexed by n because one list serves the document's and the libraries'
    // components.
    if (n < previews.size() && previews[n]) {
      // Inset by 4 points within the preview area.
      Frame image = Frame::with_size(108.0F, 40.0F);
      image.fill = {domain::Paint{domain::Paint::Image{previews[n]->asset, previews[n]->fit, 1.0F, true}}};
      const NodeId placed = builder.insert(preview, role + "/preview/image", NodeData{image});
      move_node(builder.scene, placed, 4.0F, 4.0F);
    }
    place_icon(builder, tile, role + "/diamond", "diamond", 10.0F, 55.0F, 9.17F, 9.17F, true, resources, cache);
    catalog_detail::box_text(builder, tile, role + "/name", 27.0F, 54.0F, 63.0F, 16.0F,
                             chrome_span(component.name, "Inter", 11.0F, palette.rgba(Token::Foreground)));
    builder.text(tile, role + "/count", 98.0F, 54.0F, 11.0F, fmt::format("{}", component.count),
                 palette.rgb(Token::MutedForeground));
  }
  if (components.empty()) return TileBottom{top, top};
  // An odd count still takes a whole row: five tiles from 0 make 3 rows, so the next row would
  // start at 288 and the tiles end at 264.
  const float bottom = top + 96.0F * std::ceil(static_cast<float>(components.size()) / 2.0F);
  return TileBottom{bottom - 24.0F, bottom};
}

// Fills the Components tab from the top down, each block placed from the end of the one before.
// The stops and the content height do not depend on shift, which affects node positions and the
// choice of what is built.
LeftPanel::CatalogContent LeftPanel::build_components(Builder& builder, const NodeId& catalog,
                                                      const LeftPanelModel& new_model, const std::string& shown,
                                                      float shift, float view, const Resources& resources) {
  const Palette& palette = builder.palette;
  CatalogContent content;
  const float top = kTabStripHeight + shift;
  const float bottom = top + view;
  // Goes in first, so the search field is stop 0 at any scroll. The intent carries the model's
  // text, which can differ from shown during an edit.
  content.stops.push_back(
      CatalogStop{"left-panel/components/search", Intent::SearchComponents{new_model.search}, 56.0F, 28.0F});
  // The same inclusive test as in_view, written out for the field's span from 56 to 56 + 28 = 84.
  if (top <= 84.0F && bottom >= 56.0F) {
    constexpr std::string_view kField = "left-panel/components/search";
    const std::string field(kField);
    const NodeId id = TextField::build(builder, catalog, field, shown, 248.0F);
    move_node(scene, id, 16.0F, 15.0F - shift);
    (void)domain::set_fill(scene, id, {palette.solid(Token::Card)});
    RoleEntry entry = RoleEntry::named("Search components", RoleKind::TextField);
    entry.tooltip = shown;
    roles.insert(id, std::move(entry));
    // Replaces the spans of the value node that TextField::build made, so it must follow the
    // build. The placeholder goes in here alone; the tooltip above keeps the raw, possibly empty
    // text.
    const NodeId value = role_id(field + "/value");
    (void)domain::set_text_spans(
        scene, value,
        {chrome_span(shown.empty() ? std::string("Search components") : shown, "Inter", 12.0F,
                     palette.rgba(Token::Foreground))});
    move_node(scene, value, 28.5F, 6.0F);
    Frame slot_frame = Frame::with_size(10.5F, 10.5F);
    slot_frame.fill.clear();
    slot_frame.clips_content = false;
    const NodeId slot = builder.insert(id, field + "/icon-slot", NodeData{slot_frame});
    // (28 - 10.5) / 2 = 8.75 centres the slot in the field's height.
    move_node(scene, slot, 10.0F, 8.75F);
    place_icon(builder, slot, field + "/icon", "search", 0.0F, 0.0F, 10.5F, 10.5F, true, resources, icon_cache);
  }
  builder.text(catalog, "left-panel/components/in-document", 16.0F, 59.0F - shift, 11.0F, "IN THIS DOCUMENT",
               palette.rgb(Token::MutedForeground));
  const TileBottom own = component_tiles(builder, catalog, new_model.components, new_model.previews, 0, 122.0F, shift,
                                         view, content.stops, resources, icon_cache);
  const float e = own.grid + 32.0F;
  builder.text(catalog, "left-panel/components/from-libraries", 16.0F, e - kTabStripHeight - shift, 11.0F,
               "FROM LIBRARIES", palette.rgb(Token::MutedForeground));
  float h = e + 24.0F;
  if (new_model.library_components.empty()) {
    builder.text(catalog, "left-panel/components/empty", 16.0F, h - kTabStripHeight - shift, 12.0F,
                 "Nothing attached yet", palette.rgb(Token::Foreground));
    content.height = h + 32.0F;
    return content;
  }
  // Library tiles are numbered on from the document's own, so with one own component a first group
  // of two gets 1 and 2.
  std::size_t running = new_model.components.size();
  for (std::size_t j = 0; j < new_model.library_components.size(); ++j) {
    const LibraryGroup& group = new_model.library_components[j];
    // This covers the group's name alone. The tiles call below must run even when the name is out
    // of view, because it records the stops and gives the next group's start.
    if (h <= bottom && h + 16.0F >= top) {
      builder.text(catalog, fmt::format("left-panel/components/library/{}", j), 16.0F, h - kTabStripHeight - shift,
                   11.0F, group.name, palette.rgb(Token::MutedForeground));
    }
    const TileBottom tiles = component_tiles(builder, catalog, group.components, new_model.previews, running,
                                             h + 22.0F, shift, view, content.stops, resources, icon_cache);
    h = tiles.grid + 32.0F;
    // Grows by the whole group, built or not; otherwise two groups would share tile numbers and
    // roles.
    running += group.components.size();
  }
  content.height = h + 16.0F;
  return content;
}

// Rebuilds the scene for the current tab, using the stored scroll first. If that lies outside the
// content, the limited value is stored and a second pass builds with it. One correction is enough
// because the content height does not depend on the scroll.
void LeftPanel::rebuild_catalog(const LeftPanelModel& new_model, const Resources& resources) {
  // A scroll past the content is corrected by one more pass, never more.
  for (int pass = 0; pass < 2; ++pass) {
    built_rows.clear();
    scene = new_chrome_scene("Left panel", kLeftPanelSeed);
    roles.clear();
    Builder builder(scene, roles, Palette::of(new_model.dark));
    const NodeId panel = build_tabs(builder, new_model.dark, new_model.tab);
    const Palette& palette = builder.palette;
    const float view = viewport();
    // Tab 2 has a scroll of its own and other values share slot 0. The reference lets the
    // correction below write back, while shift keeps the value this pass was built with.
    float& tab_scroll = catalog_scroll[new_model.tab == 2 ? 1 : 0];
    const float shift = tab_scroll;
    const NodeId catalog =
        Builder::placed_frame(scene, roles, panel, "left-panel/catalog", 0.0F, kTabStripHeight, kPanelWidth, view);

    CatalogContent content;
    if (new_model.tab == 2) {
      builder.register_role(catalog, "Libraries", RoleKind::Clip);
      const auto place = [&](float content_y) { return content_y - kTabStripHeight - shift; };
      builder.text(catalog, "left-panel/libraries/attached-label", 16.0F, 27.0F - shift, 11.0F, "ATTACHED",
                   palette.rgb(Token::MutedForeground));
      // Later blocks hang off the end returned here, so a longer attached list pushes them down.
      const float a =
          library_rows(builder, catalog, new_model.attached, true, content.stops, 92.0F, shift, view);
      builder.text(catalog, "left-panel/libraries/available-label", 16.0F, place(a + 26.0F), 11.0F, "AVAILABLE",
                   palette.rgb(Token::MutedForeground));
      const float b =
          library_rows(builder, catalog, new_model.available, false, content.stops, a + 50.0F, shift, view);
      const float g = b + 24.0F;
      content.stops.push_back(CatalogStop{"left-panel/libraries/attach", Intent::OpenAttachLibrary{}, g, 32.0F});
      const NodeId attach = builder.bordered_rect(catalog, "left-panel/libraries/attach", palette.rgb(Token::Primary),
                                                  16.0F, place(g), 248.0F, 32.0F, false);
      domain::Text label = Text::styled(chrome_span("Attach a library\u2026", "Inter", 12.0F,
                                                    palette.rgba(Token::PrimaryForeground), domain::FontWeight::Medium));
      label.resize = domain::TextResize::Fixed;
      label.size = base::Vec2{248.0F, 32.0F};
      label.align = domain::TextAlign::Center;
      label.vertical_align = domain::TextVerticalAlign::Middle;
      const NodeId label_id = builder.insert(attach, "left-panel/libraries/attach/label", NodeData{label});
      hold_text_box(scene, label_id, 248.0F, 32.0F);
      builder.register_role(attach, "Attach a library\u2026", RoleKind::Button);
      builder.text(catalog, "left-panel/libraries/footer/label", 16.0F, place(g + 60.0F), 11.0F,
                   "A LIBRARY IS ATTACHED, NOT ASSUMED", palette.rgb(Token::MutedForeground));
      domain::Text body = Text::styled(
          chrome_span("A new document starts with none, so nothing claims to contain icons nobody added.", "Inter",
                      12.0F, palette.rgba(Token::Foreground)));
      body.line_height.kind = domain::LineHeight::Absolute{20.0F};
      body.resize = domain::TextResize::AutoHeight;
      body.size = base::Vec2{248.0F, 60.0F};
      const NodeId body_id = builder.insert(catalog, "left-panel/libraries/footer/body", NodeData{body});
      move_node(scene, body_id, 16.0F, place(g + 84.0F));
      // The width is given and the height left open. The 60 set above makes three lines of 20;
      // starting at g + 84 they end at g + 144, 16 short of the content height.
      domain::Sizing sizing = text_box_sizing(248.0F, std::nullopt);
      (void)domain::set_sizing(scene, body_id, sizing);
      content.height = g + 160.0F;
    } else {
      builder.register_role(catalog, "Components", RoleKind::Clip);
      // During an edit the session's text is shown in place of the model's.
      const std::string shown = search_focused && session ? session->text() : new_model.search;
      content = build_components(builder, catalog, new_model, shown, shift, view, resources);
    }
    stops = std::move(content.stops);
    catalog_height = content.height;
    for (const CatalogStop& stop : stops) {
      const auto* place = stop.intent.get_if<Intent::PlaceComponent>();
      if (place == nullptr) continue;
      // A tile out of view has a stop but no role entry, so the lookup can come back empty.
      if (RoleEntry* entry = roles.get_mut(role_id(stop.role))) {
        entry->selected = tri(pending_component == static_cast<std::size_t>(place->index));
      }
    }
    // catalog_height counts from the top of the panel, so the panel's full height is taken off and
    // not the viewport's. Content of 1000 in a panel of 300 allows scrolls from 0 to 700; content
    // shorter than the panel allows 0 alone.
    const float clamped = std::min(std::max(0.0F, catalog_height - height), std::max(0.0F, shift));
    if (clamped == shift || pass == 1) break;
    tab_scroll = clamped;
  }
  model = new_model;
  // Runs after the loop, so it works on the final scene and selection marks, not on a discarded
  // first pass.
  capture_visuals();
  needs_rebuild = false;
  needs_layout = true;
}

}  // namespace florn::ui::left_panel
