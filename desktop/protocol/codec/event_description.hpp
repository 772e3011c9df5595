/*
 * Gives each record and event alternative a readable text by listing its members by name. The
 * records come first, then the alternatives of `Event` that hold them, and last the variant
 * itself, which shows whichever alternative is held. The lists are kept by hand next to types
 * declared elsewhere, so a member added to a struct has to be added here as well to show up in its
 * description. The alternatives are nested in `Event` and are given a short name as text, so that
 * a description starts with "Layers" and not with the qualified type name.
 */
#pragma once
// Debug descriptions of the control wire's `Event` and the records it
// carries (node reports, path reports, the selection with its inspector
// block, status, layer and scene rows, component and style library views):
// an event is the variant it holds in the derived form, "ToolChanged { tool:
// Pen }", "Deselected"; records behind shared handles show the record.
// For logs and tests only.

#include "base/text/describe_record.hpp"
#include "domain/scene/node_description.hpp"
#include "protocol/codec/command_description.hpp"
#include "protocol/codec/event.hpp"
#include "protocol/codec/inspector_properties.hpp"
#include "protocol/codec/node_record.hpp"
#include "protocol/codec/selection_record.hpp"

namespace florn::protocol {

// The names follow the declared order of `Applied`: No, Yes, Mixed. They are for people reading a
// description and differ from the words the codec writes, where the same three values are "0", "1"
// and "mixed", so changing one set does not call for changing the other. A value added to the enum
// needs its name at the matching position here.
FLORN_DESCRIBE_ENUM(Applied, "No", "Yes", "Mixed")

FLORN_DESCRIBE_RECORD(ExportView, view, settings, destinations, trailing)
FLORN_DESCRIBE_RECORD(InspectorProperties, supported, values, numbers, paints, strokes, effects, export_view)
FLORN_DESCRIBE_RECORD(StyleRef, kind, style, dangling)
FLORN_DESCRIBE_RECORD(OverrideRef, path, key, value, dangling)
FLORN_DESCRIBE_RECORD(ResolvedAppearance, fill, strokes, opacity, visible, corner_radius, effects, text, text_spans)
FLORN_DESCRIBE_RECORD(NodeView, note_kind, mask, masked_by, shape, handle, parent, kind, depth, x, y, width, height,
                      fill, stroke_supported, strokes, opacity, effects, blend_mode, corner_radius, clips_content,
                      scroll, scroll_position, scroll_behaviour, rotation_degrees, scale_x, scale_y, visible, locked,
                      instance_scene, text, name, image_asset, image_source_name, text_block, sizing, constraints,
                      layout_position, auto_layout, resolved_x, resolved_y, resolved_width, resolved_height, placed,
                      text_spans, styles, overrides, exports, resolved_appearance)
FLORN_DESCRIBE_RECORD(PathView, node, subpaths, local_bounds)
FLORN_DESCRIBE_RECORD(Selection, name, kind, count, x, y, width, height, rotation, opacity, corner_radius, visible,
                      locked, clips_content, blend_mode, inspector)
FLORN_DESCRIBE_RECORD(Status, editing_path, scene, scene_name, three_d, frames, quads, glyphs, mesh_triangles,
                      instance_targets_rendered, cpu_ms, cpu_p50_ms, cpu_p99_ms, cursor, viewport, zoom, yaw, pitch,
                      target, journal_warning)
FLORN_DESCRIBE_RECORD(SceneRow, name, three_d)
FLORN_DESCRIBE_RECORD(ComponentView, view, main, current, mains, overrides)
FLORN_DESCRIBE_RECORD(StyleLibraryRow, kind, name, users, applied)
FLORN_DESCRIBE_RECORD(StyleLibraryView, view, sources, applicable, detachable, rows)
FLORN_DESCRIBE_RECORD(Layer, visible, locked, expanded, name, icon, depth, selected)

FLORN_DESCRIBE_RECORD_AS(Event::ProjectIdentity, "ProjectIdentity", workspace, project)
FLORN_DESCRIBE_RECORD_AS(Event::Appearance, "Appearance", choice, dark)
FLORN_DESCRIBE_RECORD_AS(Event::PrototypeMode, "PrototypeMode", view, index, running)
FLORN_DESCRIBE_RECORD_AS(Event::Component, "Component", component)
FLORN_DESCRIBE_RECORD_AS(Event::ComponentRefused, "ComponentRefused", text)
FLORN_DESCRIBE_RECORD_AS(Event::ThemeLibrary, "ThemeLibrary", view, names, active)
FLORN_DESCRIBE_RECORD_AS(Event::ThemeExport, "ThemeExport", package)
FLORN_DESCRIBE_RECORD_AS(Event::StyleLibrary, "StyleLibrary", library)
FLORN_DESCRIBE_RECORD_AS(Event::StyleRefused, "StyleRefused", text)
FLORN_DESCRIBE_RECORD_AS(Event::Selected, "Selected", selection)
FLORN_DESCRIBE_EMPTY(Event::Deselected, "Deselected")
FLORN_DESCRIBE_RECORD_AS(Event::SceneActivated, "SceneActivated", position)
FLORN_DESCRIBE_RECORD_AS(Event::ToolChanged, "ToolChanged", tool)
FLORN_DESCRIBE_RECORD_AS(Event::Layers, "Layers", rows, hidden, view)
FLORN_DESCRIBE_RECORD_AS(Event::StatusChanged, "StatusChanged", status)
FLORN_DESCRIBE_RECORD_AS(Event::Scenes, "Scenes", rows, active)
FLORN_DESCRIBE_RECORD_AS(Event::Node, "Node", node)
FLORN_DESCRIBE_RECORD_AS(Event::Nodes, "Nodes", rows, hidden)
FLORN_DESCRIBE_RECORD_AS(Event::Path, "Path", path)
FLORN_DESCRIBE_RECORD_AS(Event::Picked, "Picked", rows)
FLORN_DESCRIBE_VARIANT(Event, value)

}  // namespace florn::protocol
