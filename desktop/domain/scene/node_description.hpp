/*
 * Gives the types a node is made of a `describe` overload that writes into one `base::Description`
 * passed along by reference. Describing a `Node` therefore walks down through its payload, paints
 * and overrides and appends to the same output. The macros cover types whose text follows their
 * members, while ids, source names and the two tables are spelled out by hand. A nested type is
 * written under its short name, so `Paint::Image`, `TextureSource::Image` and the payload `Image`
 * all read "Image" and differ only by place and members.
 */
#pragma once
// Debug descriptions of a node and everything it is made of: paints,
// strokes, effects, interactions, comments, the kind payloads (frames,
// paths, text, notes, images, meshes, lights, cameras, environments, scene
// instances and unknown nodes), overrides and style references, each in the
// derived form "Name { member: value, .. }" with its members in declared
// order; a tagged record is the variant it holds ("Solid { .. }"). For logs
// and tests only; nothing reads them back.

#include <string>

#include "base/json/value.hpp"
#include "base/json/writer.hpp"
#include "base/text/describe_record.hpp"
#include "domain/geometry/path.hpp"
#include "domain/geometry/segment.hpp"
#include "domain/geometry/shape.hpp"
#include "domain/geometry/subpath.hpp"
#include "domain/geometry/transform.hpp"
#include "domain/paint/effect.hpp"
#include "domain/paint/paint.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/scene/background.hpp"
#include "domain/scene/camera.hpp"
#include "domain/scene/environment.hpp"
#include "domain/scene/frame.hpp"
#include "domain/scene/group.hpp"
#include "domain/scene/image.hpp"
#include "domain/scene/image_source_name.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/light.hpp"
#include "domain/scene/mesh.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/node_data.hpp"
#include "domain/scene/note.hpp"
#include "domain/scene/overrides.hpp"
#include "domain/scene/scene_instance.hpp"
#include "domain/scene/scroll_position_description.hpp"
#include "domain/scene/style.hpp"
#include "domain/scene/text_payload.hpp"
#include "domain/scene/unknown_node.hpp"
#include "domain/scene/value_descriptions.hpp"

namespace florn::json {

// A stored JSON value is shown as its compact JSON text.
inline void describe(base::Description& out, const Value& value) { out.name(to_text(value)); }

}  // namespace florn::json

namespace florn::domain {

// "AssetId([18, 52, ..])": the digest's 32 bytes.
inline void describe(base::Description& out, const AssetId& id) {
  // Opens the named parenthesis that the `end` below closes. Each scope opened on the description
  // needs its own `end`, or what is written next lands inside this one.
  out.tuple("AssetId");
  // The bytes are a plain sequence without a name of their own, so the generic
  // `base::describe_value` writes them as a bracketed list of decimal numbers. A zeroed id starts
  // "AssetId([0, 0, 0, 0,".
  base::describe_value(out, id.bytes());
  out.end();
}

// "ImageSourceName(\"photo.png\")".
inline void describe(base::Description& out, const ImageSourceName& name) {
  // The calls chain because each hands back the description. The asset id above needs separate
  // statements, since `describe_value` takes the description as an argument instead.
  out.tuple("ImageSourceName").string(name.as_str()).end();
}

// The macro is handed the type and the words but no enumerators, so the words have to stand in the
// order in which the enum declares its values. Adding or moving an enumerator means changing the
// list here in the same way, or a value is shown under another one's word. The words are also
// plain strings, so renaming an enumerator leaves the text as it was.
FLORN_DESCRIBE_ENUM(TriggerKind, "Click", "Hover", "Press", "AfterDelay")
FLORN_DESCRIBE_ENUM(ActionKind, "Navigate", "OpenOverlay", "CloseOverlay", "ScrollTo")
FLORN_DESCRIBE_ENUM(ScrollAxis, "Horizontal", "Vertical", "Both")
FLORN_DESCRIBE_ENUM(ScrollSnap, "Off", "Children", "Page")
FLORN_DESCRIBE_ENUM(ScrollbarMode, "WhileScrolling", "Always", "Never")
FLORN_DESCRIBE_ENUM(NoteKind, "Comment", "Prompt", "Context")
FLORN_DESCRIBE_ENUM(CommentState, "Open", "Resolved")
FLORN_DESCRIBE_ENUM(MeshShading, "Smooth", "Flat")
FLORN_DESCRIBE_ENUM(InstanceInteraction, "Off", "Orbit", "OrbitAndZoom")
FLORN_DESCRIBE_ENUM(InstanceQuality, "Draft", "Standard", "High")

// ---- Paints, strokes and effects ------------------------------------------

FLORN_DESCRIBE_RECORD(MeshPoint, position, color)
FLORN_DESCRIBE_RECORD_AS(Paint::Solid, "Solid", color, enabled)
FLORN_DESCRIBE_RECORD_AS(Paint::Gradient, "Gradient", gradient, enabled)
FLORN_DESCRIBE_RECORD_AS(Paint::MeshGradient, "MeshGradient", rows, columns, points, enabled)
FLORN_DESCRIBE_RECORD_AS(Paint::Image, "Image", asset, fit, opacity, enabled)
FLORN_DESCRIBE_VARIANT(Paint, kind)
FLORN_DESCRIBE_RECORD(Stroke, paints, width, alignment, cap, join, miter_limit, dashes, dash_offset)
FLORN_DESCRIBE_RECORD_AS(Effect::DropShadow, "DropShadow", offset, blur, spread, color, enabled)
FLORN_DESCRIBE_RECORD_AS(Effect::InnerShadow, "InnerShadow", offset, blur, spread, color, enabled)
FLORN_DESCRIBE_RECORD_AS(Effect::LayerBlur, "LayerBlur", radius, enabled)
FLORN_DESCRIBE_RECORD_AS(Effect::BackgroundBlur, "BackgroundBlur", radius, enabled)
FLORN_DESCRIBE_VARIANT(Effect, kind)

// ---- Interactions and scrolling -------------------------------------------

FLORN_DESCRIBE_EMPTY(Trigger::Click, "Click")
FLORN_DESCRIBE_RECORD_AS(Trigger::Hover, "Hover", phase)
FLORN_DESCRIBE_RECORD_AS(Trigger::Press, "Press", phase)
FLORN_DESCRIBE_RECORD_AS(Trigger::AfterDelay, "AfterDelay", ms)
FLORN_DESCRIBE_VARIANT(Trigger, kind)
FLORN_DESCRIBE_RECORD_AS(InteractionTarget::Artboard, "Artboard", node)
FLORN_DESCRIBE_RECORD_AS(InteractionTarget::Scene, "Scene", scene)
FLORN_DESCRIBE_EMPTY(InteractionTarget::Back, "Back")
FLORN_DESCRIBE_VARIANT(InteractionTarget, kind)
FLORN_DESCRIBE_RECORD_AS(Action::Navigate, "Navigate", to)
FLORN_DESCRIBE_RECORD_AS(Action::OpenOverlay, "OpenOverlay", overlay)
FLORN_DESCRIBE_EMPTY(Action::CloseOverlay, "CloseOverlay")
FLORN_DESCRIBE_RECORD_AS(Action::ScrollTo, "ScrollTo", to)
FLORN_DESCRIBE_VARIANT(Action, kind)
FLORN_DESCRIBE_RECORD(Interaction, trigger, action, transition)
FLORN_DESCRIBE_EMPTY(ScrollStart::Top, "Top")
FLORN_DESCRIBE_RECORD_AS(ScrollStart::Layer, "Layer", node)
FLORN_DESCRIBE_VARIANT(ScrollStart, kind)
FLORN_DESCRIBE_RECORD(FrameScrollBehaviour, snap, scrollbars, bounce, start)

// ---- Comments ---------------------------------------------------------------

FLORN_DESCRIBE_RECORD(CommentMessage, author, time, text, activity, turn)
FLORN_DESCRIBE_RECORD(CommentTarget, node, point)

// ---- Kind payloads ---------------------------------------------------------

FLORN_DESCRIBE_RECORD_AS(Shape::Ellipse, "Ellipse", start, sweep, ratio)
FLORN_DESCRIBE_RECORD_AS(Shape::Polygon, "Polygon", sides, radius)
FLORN_DESCRIBE_RECORD_AS(Shape::Star, "Star", points, ratio)
FLORN_DESCRIBE_EMPTY(Shape::Line, "Line")
FLORN_DESCRIBE_VARIANT(Shape, kind)
FLORN_DESCRIBE_RECORD_AS(Segment::Line, "Line", to)
FLORN_DESCRIBE_RECORD_AS(Segment::Quadratic, "Quadratic", control, to)
FLORN_DESCRIBE_RECORD_AS(Segment::Cubic, "Cubic", control1, control2, to)
FLORN_DESCRIBE_VARIANT(Segment, kind)
FLORN_DESCRIBE_RECORD(Subpath, start, segments, closed)
FLORN_DESCRIBE_RECORD(Path, shape, shape_size, strokes, subpaths, fill, nonzero)

FLORN_DESCRIBE_EMPTY(LineHeight::Auto, "Auto")
FLORN_DESCRIBE_RECORD_AS(LineHeight::Multiple, "Multiple", factor)
FLORN_DESCRIBE_RECORD_AS(LineHeight::Absolute, "Absolute", value)
FLORN_DESCRIBE_VARIANT(LineHeight, kind)
FLORN_DESCRIBE_RECORD(TextBlock, line_height, paragraph_spacing, align, vertical_align, resize, truncate)
FLORN_DESCRIBE_RECORD(Text, spans, line_height, paragraph_spacing, align, vertical_align, resize, truncate, size)

FLORN_DESCRIBE_EMPTY(Group, "Group")
FLORN_DESCRIBE_RECORD(Frame, size, fill, strokes, corner_radius, clips_content, auto_layout, scroll, snap, scrollbars,
                      bounce, start)
FLORN_DESCRIBE_RECORD(Note, kind, text, thread, target, state, number)
FLORN_DESCRIBE_RECORD(Image, asset, size, source_name, strokes, corner_radius)

FLORN_DESCRIBE_RECORD_AS(MeshSource::Imported, "Imported", asset)
FLORN_DESCRIBE_RECORD_AS(MeshSource::Box, "Box", size)
FLORN_DESCRIBE_RECORD_AS(MeshSource::Sphere, "Sphere", radius, segments)
FLORN_DESCRIBE_RECORD_AS(MeshSource::Plane, "Plane", size)
FLORN_DESCRIBE_VARIANT(MeshSource, kind)
FLORN_DESCRIBE_EMPTY(TextureSource::None, "None")
FLORN_DESCRIBE_RECORD_AS(TextureSource::Image, "Image", asset)
FLORN_DESCRIBE_RECORD_AS(TextureSource::Scene, "Scene", scene, artboard)
FLORN_DESCRIBE_VARIANT(TextureSource, kind)
FLORN_DESCRIBE_RECORD(Material, base_color, base_color_texture, metallic, roughness, emissive, opacity)
FLORN_DESCRIBE_RECORD(Mesh, source, material, shading)

FLORN_DESCRIBE_EMPTY(LightKind::Directional, "Directional")
FLORN_DESCRIBE_RECORD_AS(LightKind::Point, "Point", range)
FLORN_DESCRIBE_RECORD_AS(LightKind::Spot, "Spot", range, cone_angle)
FLORN_DESCRIBE_VARIANT(LightKind, kind)
FLORN_DESCRIBE_RECORD(Light, kind, color, intensity, casts_shadows)
FLORN_DESCRIBE_RECORD(Camera, field_of_view_y, near, far)

FLORN_DESCRIBE_EMPTY(Background::Transparent, "Transparent")
FLORN_DESCRIBE_RECORD_AS(Background::Color, "Color", color)
FLORN_DESCRIBE_EMPTY(Background::Hdri, "Hdri")
FLORN_DESCRIBE_VARIANT(Background, kind)
FLORN_DESCRIBE_RECORD(Environment, hdri, intensity, rotation, background)

FLORN_DESCRIBE_RECORD_AS(OverrideValue::Text, "Text", text)
FLORN_DESCRIBE_RECORD_AS(OverrideValue::Fill, "Fill", paints)
FLORN_DESCRIBE_RECORD_AS(OverrideValue::Visible, "Visible", visible)
FLORN_DESCRIBE_RECORD_AS(OverrideValue::Opacity, "Opacity", opacity)
FLORN_DESCRIBE_RECORD_AS(OverrideValue::CornerRadius, "CornerRadius", radius)
FLORN_DESCRIBE_VARIANT(OverrideValue, kind)
FLORN_DESCRIBE_RECORD_AS(Overrides::Entry, "Entry", path, key)

// "Overrides { entries: [(Entry { path: [..], key: Fill }, Fill { .. })] }",
// in the table's key order.
inline void describe(base::Description& out, const Overrides& overrides) {
  // Opens two scopes, the record and the list inside it; `field` only writes the label and opens
  // none. With no overrides the loop adds nothing and the text is "Overrides { entries: [] }".
  out.record("Overrides").field("entries").list();
  for (const auto& [entry, value] : overrides) {
    // An empty name gives a bare parenthesis, so each table row reads as a pair: first the entry,
    // which tells the layer path and the property, then the value set for it.
    out.tuple("");
    // This function is no template, so both calls are bound to overloads declared above it. The
    // macros for `Overrides::Entry` and `OverrideValue` have to stay ahead of this function for it
    // to compile.
    describe(out, entry);
    describe(out, value);
    // Closes this pair only, and so belongs inside the loop; after it the list is the open scope
    // again and can take the next pair.
    out.end();
  }
  // The first `end` closes the list and the second the record, the reverse of the order in which
  // they were opened.
  out.end().end();
}

// Stands after the `Overrides` function, whose text is used for the last member. `NodeData`
// follows once its twelve alternatives can be described, and it adds no wrapper of its own: a
// default `NodeData` reads "Group", not "NodeData { kind: Group }".
FLORN_DESCRIBE_RECORD(SceneInstance, scene, size, interaction, auto_rotate_seconds, background, quality, strokes,
                      corner_radius, overrides)
FLORN_DESCRIBE_RECORD(UnknownNode, type_name, payload)
FLORN_DESCRIBE_VARIANT(NodeData, kind)

// ---- Styles and the node ---------------------------------------------------

FLORN_DESCRIBE_RECORD_AS(StyleValue::Color, "Color", paints)
FLORN_DESCRIBE_RECORD_AS(StyleValue::Text, "Text", style)
FLORN_DESCRIBE_RECORD_AS(StyleValue::Effect, "Effect", effects)
FLORN_DESCRIBE_VARIANT(StyleValue, kind)
FLORN_DESCRIBE_RECORD(Style, id, name, value)

// "StyleRefs { refs: [(Color, StyleId(..))] }", by kind.
inline void describe(base::Description& out, const StyleRefs& refs) {
  // Same shape as the overrides above: a record with one list, so two scopes are open when the
  // loop starts. A node without styles reads "StyleRefs { refs: [] }".
  out.record("StyleRefs").field("refs").list();
  for (const auto& [kind, id] : refs) {
    // Writes one pair per slot, such as "(Color, StyleId(..))". The kind has to come first, as it
    // tells which slot the id fills.
    out.tuple("");
    describe(out, kind);
    base::describe_value(out, id);
    out.end();
  }
  // Closes the list, then the record, so that the next member of the surrounding node is written
  // at the node's own level.
  out.end().end();
}

// These names are the labels in the text as well as the members read, in the order shown. `data`
// goes through the `NodeData` variant and so reads "data: Frame { .. }". The description test
// compares the whole text of a node with a frame, so a member added, renamed or moved here, in
// `Transform3` or in `Frame` changes the string expected there.
FLORN_DESCRIBE_RECORD(Transform3, translation, rotation, scale)
FLORN_DESCRIBE_RECORD(Node, id, name, parent, children, transform, visible, locked, mask, data, source, interactions,
                      scroll_position, opacity, blend_mode, effects, sizing, layout_position, constraints, styles,
                      exports, import_warnings)

}  // namespace florn::domain
