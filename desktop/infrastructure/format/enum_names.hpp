#pragma once
// The document's wire names of every enumeration, each a `json::Names<E>`
// that both reads a value (a name, or a one-member object holding the name)
// and gives the name a writer puts down. Start with `names_of<E>()` and
// `name_value(E)`; a new enumeration gets one specialisation here and its
// table in enum_names.cpp.

#include <string>

#include "base/json/value.hpp"
#include "base/json/value_names.hpp"
#include "domain/prototype/prototype_device.hpp"
#include "domain/paint/blend_mode.hpp"
#include "domain/scene/export_settings.hpp"
#include "domain/paint/gradient.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/layout_settings.hpp"
#include "domain/scene/mesh.hpp"
#include "domain/scene/note.hpp"
#include "domain/paint/paint.hpp"
#include "domain/scene/scene_instance.hpp"
#include "domain/scene/scene_kind.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/scene/style_kind.hpp"
#include "domain/scene/text.hpp"

namespace florn::infrastructure::format {

// The names of E in declaration order; only the enumerations below have them.
template <typename E>
const json::Names<E>& names_of() = delete;

#define FLORN_FORMAT_NAMES(E) \
  template <>                 \
  const json::Names<E>& names_of<E>();

FLORN_FORMAT_NAMES(domain::BlendMode)
FLORN_FORMAT_NAMES(domain::LayoutPosition)
FLORN_FORMAT_NAMES(domain::Anchor)
FLORN_FORMAT_NAMES(domain::SizingMode)
FLORN_FORMAT_NAMES(domain::ExportFormat)
FLORN_FORMAT_NAMES(domain::Easing)
FLORN_FORMAT_NAMES(domain::TransitionKind)
FLORN_FORMAT_NAMES(domain::TransitionDirection)
FLORN_FORMAT_NAMES(domain::DeviceOrientation)
FLORN_FORMAT_NAMES(domain::DeviceShow)
FLORN_FORMAT_NAMES(domain::StatusBar)
FLORN_FORMAT_NAMES(domain::SceneKind)
FLORN_FORMAT_NAMES(domain::PointerPhase)
FLORN_FORMAT_NAMES(domain::StickyEdge)
FLORN_FORMAT_NAMES(domain::StickyUntil)
FLORN_FORMAT_NAMES(domain::StrokeAlignment)
FLORN_FORMAT_NAMES(domain::StrokeCap)
FLORN_FORMAT_NAMES(domain::StrokeJoin)
FLORN_FORMAT_NAMES(domain::FontWeight)
FLORN_FORMAT_NAMES(domain::FontStyle)
FLORN_FORMAT_NAMES(domain::TextAlign)
FLORN_FORMAT_NAMES(domain::TextVerticalAlign)
FLORN_FORMAT_NAMES(domain::TextResize)
FLORN_FORMAT_NAMES(domain::TextTruncate)
FLORN_FORMAT_NAMES(domain::NoteKind)
FLORN_FORMAT_NAMES(domain::CommentState)
FLORN_FORMAT_NAMES(domain::ScrollAxis)
FLORN_FORMAT_NAMES(domain::ScrollSnap)
FLORN_FORMAT_NAMES(domain::ScrollbarMode)
FLORN_FORMAT_NAMES(domain::ImageFit)
FLORN_FORMAT_NAMES(domain::GradientKind)
FLORN_FORMAT_NAMES(domain::LayoutDirection)
FLORN_FORMAT_NAMES(domain::PrimaryAlign)
FLORN_FORMAT_NAMES(domain::CrossAlign)
FLORN_FORMAT_NAMES(domain::MeshShading)
FLORN_FORMAT_NAMES(domain::InstanceInteraction)
FLORN_FORMAT_NAMES(domain::InstanceQuality)
FLORN_FORMAT_NAMES(domain::StyleKind)

#undef FLORN_FORMAT_NAMES

// The wire name of `value` as a JSON string.
template <typename E>
json::Value name_value(E value) {
  return json::Value::string(std::string(names_of<E>().name(value)));
}

}  // namespace florn::infrastructure::format
