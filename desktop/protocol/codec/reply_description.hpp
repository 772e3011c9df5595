/*
 * Supplies the `describe` overloads that the description of a reply is assembled from, some
 * written inline and most produced by macros. They are placed in the namespaces of the types they
 * serve, so an unqualified `describe(out, value)` finds them through argument-dependent lookup
 * from any caller. Larger records lean on smaller ones: a `LibraryRef` needs `LibrarySource`,
 * which in turn needs its `BuiltIn` and `File` alternatives. At the end, `describe_reply` is
 * offered both as a function returning a string and as one that appends to a builder in progress.
 */
#pragma once
// The debug description of a `Reply`: one line naming the variant and its
// members ("Ok", "Icons { total: 2, names: [\"a\", \"b\"] }",
// "Recovery([])"), or the expanded layout. Shown when a reader meets a
// reply it does not take, and in the editor's log. The records replies
// carry (scene, style, root and diagnostic rows, comment threads, agent
// context, prototype settings and snapshots, libraries, locators) describe
// themselves in the derived form beside it.

#include <array>
#include <string>
#include <string_view>

#include "application/documents/project_root_id.hpp"
#include "application/exports/export_locator.hpp"
#include "application/prototype/prototype_settings.hpp"
#include "application/recovery/recovery_id.hpp"
#include "base/text/describe_record.hpp"
#include "base/text/description.hpp"
#include "base/uuid/uuid.hpp"
#include "domain/document/library_ref.hpp"
#include "domain/prototype/prototype_device.hpp"
#include "domain/scene/node_description.hpp"
#include "protocol/codec/event_description.hpp"
#include "protocol/codec/reply.hpp"

namespace florn::base {

// The hyphenated lower-case text, unquoted.
inline void describe(Description& out, const Uuid& uuid) { out.name(uuid.to_string()); }

}  // namespace florn::base

namespace florn::application::documents {

// "ProjectRootId(1)".
inline void describe(base::Description& out, const ProjectRootId& id) {
  // The id is a plain number here, whereas a `RecoveryId` wraps hyphenated text.
  out.tuple("ProjectRootId").unsigned_integer(id.value()).end();
}

}  // namespace florn::application::documents

namespace florn::application::recovery {

// "RecoveryId(0190…)".
inline void describe(base::Description& out, const RecoveryId& id) {
  // Passes the text to `name` and not `string`, which keeps quotes out of the parentheses.
  out.tuple("RecoveryId").name(id.uuid().to_string()).end();
}

}  // namespace florn::application::recovery

namespace florn::application::exports {

FLORN_DESCRIBE_RECORD(ExportLocator, root, path)

}  // namespace florn::application::exports

namespace florn::domain {

// The enum lines receive only the texts, with no enumerators beside them, so their order has to
// follow the enum's own: inserting or moving an enumerator means changing the same position here.
FLORN_DESCRIBE_ENUM(DeviceOrientation, "Portrait", "Landscape")
FLORN_DESCRIBE_ENUM(DeviceShow, "DeviceFrame", "ScreenOnly")
FLORN_DESCRIBE_ENUM(StatusBar, "Simulated", "Hidden")
FLORN_DESCRIBE_RECORD(PrototypeDevice, model, finish, orientation, show, status_bar, background)
FLORN_DESCRIBE_RECORD_AS(LibrarySource::BuiltIn, "BuiltIn", name)
FLORN_DESCRIBE_RECORD_AS(LibrarySource::File, "File", path)
FLORN_DESCRIBE_VARIANT(LibrarySource, kind)
FLORN_DESCRIBE_RECORD(LibraryRef, name, source)

}  // namespace florn::domain

namespace florn::application::prototype {

FLORN_DESCRIBE_RECORD(PrototypeNodeSettings, node, scroll_position, scroll_behaviour)
FLORN_DESCRIBE_RECORD(PrototypeSettings, scene, prototype_device, nodes)

}  // namespace florn::application::prototype

namespace florn::protocol {

// "PackageLocator { root: ProjectRootId(1), relative: \"a.florn\" }".
inline void describe(base::Description& out, const PackageLocator& where) {
  // Written by hand because the member `path` is shown under the label `relative`.
  out.record("PackageLocator").field("root");
  describe(out, where.root);
  out.field("relative").string(where.path).end();
}

// The texts depend on position here too, and a long list makes a slip hard to notice: one entry
// left out would shift each name after it.
FLORN_DESCRIBE_ENUM(SurfaceKind, "TopBar", "LeftPanel", "Inspector", "FloatingMenu", "ThreadPanel", "ModelMenu",
                    "ZoomMenu", "ContextMenu", "ColourPicker", "FontPicker", "Welcome", "Onboarding", "Settings")
FLORN_DESCRIBE_RECORD(CapturedSurface, kind, rect)
FLORN_DESCRIBE_RECORD(CaptureReport, source, included, unavailable, excluded, warning, surfaces)
FLORN_DESCRIBE_ENUM(DiagnosticReason, "UnknownKind", "UnsupportedAppearance", "AssetUnavailable",
                    "DegenerateGeometry", "ClippedAway", "TextTruncated", "DanglingOverride", "DanglingStyle",
                    "SvgText", "SvgFilter", "SvgMask", "SvgClipPaths", "SvgPatterns", "SvgGradients", "SvgImages",
                    "SvgUse", "SvgStyle", "SvgClipPath", "SvgStrokeDasharray", "SvgStrokeDashoffset",
                    "SvgVectorEffect", "SvgDisplay", "SvgVisibility", "SvgClass", "SvgFillPaintServer",
                    "SvgStrokePaintServer")
FLORN_DESCRIBE_ENUM(AgentRunMode, "Side", "Split")

FLORN_DESCRIBE_RECORD(SceneHandleRow, id, three_d, name, is_private, main)
FLORN_DESCRIBE_RECORD(SceneInstanceRow, scene, node, overrides, name)
FLORN_DESCRIBE_RECORD(StyleRow, id, kind, users, value, name)
FLORN_DESCRIBE_RECORD(ProjectRootRow, id, display_name, display_path)
FLORN_DESCRIBE_RECORD(SceneDiagnostic, scene, node, reason)
FLORN_DESCRIBE_RECORD(CapabilityReport, lists, limits)
FLORN_DESCRIBE_RECORD(Diagnostic, path, message)
FLORN_DESCRIBE_RECORD(CommentTargetView, node, name, point)
FLORN_DESCRIBE_RECORD(CommentView, comment, number, state, scene, target, status, messages)
FLORN_DESCRIBE_RECORD(ResolvedAgentNode, handle, name, vanished)
FLORN_DESCRIBE_RECORD(AgentContextNote, frame, handle, kind, text)
FLORN_DESCRIBE_RECORD(ResolvedAgentContext, scene_exists, scene_open, nodes, notes)
FLORN_DESCRIBE_RECORD(PromptSelection, scene, nodes)
FLORN_DESCRIBE_RECORD(AgentRun, agent, count, mode, provider, model)
FLORN_DESCRIBE_RECORD_AS(PrototypeScreen::Scene, "Scene", scene)
FLORN_DESCRIBE_RECORD_AS(PrototypeScreen::Artboard, "Artboard", scene, frame)
FLORN_DESCRIBE_VARIANT(PrototypeScreen, value)
FLORN_DESCRIBE_RECORD(ActiveTransition, transition, from)
FLORN_DESCRIBE_RECORD(PrototypeRunning, current, back_stack, overlays, scrolls, elapsed_ms, hovered, pressed,
                      transition)

std::string describe_reply(const Reply& reply,
                           base::DescriptionLayout layout = base::DescriptionLayout::Compact);
// Writes into a builder that may already have levels open and adds one complete value, which is
// what lets a reply be nested inside another. It takes no layout, since the builder has one.
void describe_reply(base::Description& out, const Reply& reply);
// Gives `Reply` the common `describe` name, so generic code can treat it like the other described
// types.
inline void describe(base::Description& out, const Reply& reply) { describe_reply(out, reply); }

}  // namespace florn::protocol
