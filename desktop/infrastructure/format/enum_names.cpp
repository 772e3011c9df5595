/*
 * Defines one specialisation of names_of per enumeration, each holding the table that pairs wire
 * names with enumerators. A table is built on the first call and handed out by reference, so the
 * readers that take it and the writers that go through name_value share one object and cannot
 * drift apart in spelling. The macro below produces the function around each table, and the header
 * declares the same specialisations so that other translation units use these definitions rather
 * than the deleted primary template. An enumeration therefore needs both its declaration there and
 * its table here.
 */
#include "infrastructure/format/enum_names.hpp"

namespace florn::infrastructure::format {

namespace d = domain;

// The pairs arrive as variadic arguments because the preprocessor does not treat braces as
// grouping: {"normal", d::BlendMode::Normal} is split at its comma into two arguments, and
// __VA_ARGS__ puts the pieces back with their commas. The table is a function-local static, so it
// is constructed on first use, once even with several threads, and is ready when another file's
// static record asks for it while being built. The expansion ends with the closing brace of a
// function, so the uses below take no semicolon. The header undefines its own one-parameter macro
// of this name, which leaves the name free here.
#define FLORN_FORMAT_NAMES(E, ...)                  \
  template <>                                      \
  const json::Names<E>& names_of<E>() {            \
    static const json::Names<E> names{__VA_ARGS__}; \
    return names;                                  \
  }

// Entry order matters in every table: position must equal the enumerator's value, counted from 0.
// Here "multiply" is third, so it has to belong to the enumerator with value 2; the round-trip
// test casts each index to the enumeration and compares. Refusal messages list the names in this
// order as well, so moving an entry changes their text. The spelling is the document format itself
// and is matched exactly: "Multiply" and "lighten" are refused, only "multiply" and "light" are
// read. Renaming an entry makes documents that hold the old name unreadable, while renaming the
// C++ enumerator alone does not touch them.
FLORN_FORMAT_NAMES(d::BlendMode, {"normal", d::BlendMode::Normal}, {"darken", d::BlendMode::Darken},
                   {"multiply", d::BlendMode::Multiply}, {"linearBurn", d::BlendMode::LinearBurn},
                   {"colorBurn", d::BlendMode::ColorBurn}, {"light", d::BlendMode::Light},
                   {"screen", d::BlendMode::Screen}, {"linearDodge", d::BlendMode::LinearDodge},
                   {"colorDodge", d::BlendMode::ColorDodge}, {"overlay", d::BlendMode::Overlay},
                   {"softLight", d::BlendMode::SoftLight}, {"hardLight", d::BlendMode::HardLight},
                   {"difference", d::BlendMode::Difference}, {"exclusion", d::BlendMode::Exclusion},
                   {"hue", d::BlendMode::Hue}, {"saturation", d::BlendMode::Saturation},
                   {"color", d::BlendMode::Color}, {"luminosity", d::BlendMode::Luminosity})
FLORN_FORMAT_NAMES(d::LayoutPosition, {"auto", d::LayoutPosition::Auto}, {"absolute", d::LayoutPosition::Absolute})
// "end" comes second here, unlike the alignments.
FLORN_FORMAT_NAMES(d::Anchor, {"start", d::Anchor::Start}, {"end", d::Anchor::End}, {"center", d::Anchor::Center},
                   {"stretch", d::Anchor::Stretch}, {"scale", d::Anchor::Scale})
FLORN_FORMAT_NAMES(d::SizingMode, {"fixed", d::SizingMode::Fixed}, {"fill", d::SizingMode::Fill},
                   {"hug", d::SizingMode::Hug})
FLORN_FORMAT_NAMES(d::ExportFormat, {"png", d::ExportFormat::Png}, {"jpeg", d::ExportFormat::Jpeg},
                   {"webp", d::ExportFormat::Webp}, {"pdf", d::ExportFormat::Pdf})
FLORN_FORMAT_NAMES(d::Easing, {"linear", d::Easing::Linear}, {"easeIn", d::Easing::EaseIn},
                   {"easeOut", d::Easing::EaseOut}, {"easeInOut", d::Easing::EaseInOut})
FLORN_FORMAT_NAMES(d::TransitionKind, {"instant", d::TransitionKind::Instant},
                   {"dissolve", d::TransitionKind::Dissolve}, {"moveIn", d::TransitionKind::MoveIn},
                   {"push", d::TransitionKind::Push}, {"slideIn", d::TransitionKind::SlideIn},
                   {"smartAnimate", d::TransitionKind::SmartAnimate})
FLORN_FORMAT_NAMES(d::TransitionDirection, {"left", d::TransitionDirection::Left},
                   {"right", d::TransitionDirection::Right}, {"up", d::TransitionDirection::Up},
                   {"down", d::TransitionDirection::Down})
FLORN_FORMAT_NAMES(d::DeviceOrientation, {"portrait", d::DeviceOrientation::Portrait},
                   {"landscape", d::DeviceOrientation::Landscape})
FLORN_FORMAT_NAMES(d::DeviceShow, {"deviceFrame", d::DeviceShow::DeviceFrame},
                   {"screenOnly", d::DeviceShow::ScreenOnly})
FLORN_FORMAT_NAMES(d::StatusBar, {"simulated", d::StatusBar::Simulated}, {"hidden", d::StatusBar::Hidden})
FLORN_FORMAT_NAMES(d::SceneKind, {"twoD", d::SceneKind::TwoD}, {"threeD", d::SceneKind::ThreeD})
FLORN_FORMAT_NAMES(d::PointerPhase, {"begin", d::PointerPhase::Begin}, {"end", d::PointerPhase::End})
FLORN_FORMAT_NAMES(d::StickyEdge, {"top", d::StickyEdge::Top}, {"bottom", d::StickyEdge::Bottom},
                   {"left", d::StickyEdge::Left}, {"right", d::StickyEdge::Right})
FLORN_FORMAT_NAMES(d::StickyUntil, {"parentEnds", d::StickyUntil::ParentEnds},
                   {"frameEnds", d::StickyUntil::FrameEnds})
FLORN_FORMAT_NAMES(d::StrokeAlignment, {"inside", d::StrokeAlignment::Inside}, {"center", d::StrokeAlignment::Center},
                   {"outside", d::StrokeAlignment::Outside})
FLORN_FORMAT_NAMES(d::StrokeCap, {"butt", d::StrokeCap::Butt}, {"round", d::StrokeCap::Round},
                   {"square", d::StrokeCap::Square})
FLORN_FORMAT_NAMES(d::StrokeJoin, {"miter", d::StrokeJoin::Miter}, {"round", d::StrokeJoin::Round},
                   {"bevel", d::StrokeJoin::Bevel})
FLORN_FORMAT_NAMES(d::FontWeight, {"thin", d::FontWeight::Thin}, {"extraLight", d::FontWeight::ExtraLight},
                   {"light", d::FontWeight::Light}, {"regular", d::FontWeight::Regular},
                   {"medium", d::FontWeight::Medium}, {"semiBold", d::FontWeight::SemiBold},
                   {"bold", d::FontWeight::Bold}, {"extraBold", d::FontWeight::ExtraBold},
                   {"black", d::FontWeight::Black})
FLORN_FORMAT_NAMES(d::FontStyle, {"normal", d::FontStyle::Normal}, {"italic", d::FontStyle::Italic})
FLORN_FORMAT_NAMES(d::TextAlign, {"left", d::TextAlign::Left}, {"center", d::TextAlign::Center},
                   {"right", d::TextAlign::Right}, {"justify", d::TextAlign::Justify})
FLORN_FORMAT_NAMES(d::TextVerticalAlign, {"top", d::TextVerticalAlign::Top}, {"middle", d::TextVerticalAlign::Middle},
                   {"bottom", d::TextVerticalAlign::Bottom})
FLORN_FORMAT_NAMES(d::TextResize, {"autoWidth", d::TextResize::AutoWidth}, {"autoHeight", d::TextResize::AutoHeight},
                   {"fixed", d::TextResize::Fixed})
FLORN_FORMAT_NAMES(d::TextTruncate, {"none", d::TextTruncate::None}, {"clip", d::TextTruncate::Clip},
                   {"ellipsis", d::TextTruncate::Ellipsis})
FLORN_FORMAT_NAMES(d::NoteKind, {"comment", d::NoteKind::Comment}, {"prompt", d::NoteKind::Prompt},
                   {"context", d::NoteKind::Context})
FLORN_FORMAT_NAMES(d::CommentState, {"open", d::CommentState::Open}, {"resolved", d::CommentState::Resolved})
FLORN_FORMAT_NAMES(d::ScrollAxis, {"horizontal", d::ScrollAxis::Horizontal}, {"vertical", d::ScrollAxis::Vertical},
                   {"both", d::ScrollAxis::Both})
FLORN_FORMAT_NAMES(d::ScrollSnap, {"off", d::ScrollSnap::Off}, {"children", d::ScrollSnap::Children},
                   {"page", d::ScrollSnap::Page})
FLORN_FORMAT_NAMES(d::ScrollbarMode, {"whileScrolling", d::ScrollbarMode::WhileScrolling},
                   {"always", d::ScrollbarMode::Always}, {"never", d::ScrollbarMode::Never})
FLORN_FORMAT_NAMES(d::ImageFit, {"stretch", d::ImageFit::Stretch}, {"fill", d::ImageFit::Fill},
                   {"fit", d::ImageFit::Fit})
FLORN_FORMAT_NAMES(d::GradientKind, {"linear", d::GradientKind::Linear}, {"radial", d::GradientKind::Radial},
                   {"angular", d::GradientKind::Angular})
FLORN_FORMAT_NAMES(d::LayoutDirection, {"horizontal", d::LayoutDirection::Horizontal},
                   {"vertical", d::LayoutDirection::Vertical})
FLORN_FORMAT_NAMES(d::PrimaryAlign, {"start", d::PrimaryAlign::Start}, {"center", d::PrimaryAlign::Center},
                   {"end", d::PrimaryAlign::End}, {"spaceBetween", d::PrimaryAlign::SpaceBetween})
FLORN_FORMAT_NAMES(d::CrossAlign, {"start", d::CrossAlign::Start}, {"center", d::CrossAlign::Center},
                   {"end", d::CrossAlign::End}, {"stretch", d::CrossAlign::Stretch})
FLORN_FORMAT_NAMES(d::MeshShading, {"smooth", d::MeshShading::Smooth}, {"flat", d::MeshShading::Flat})
FLORN_FORMAT_NAMES(d::InstanceInteraction, {"off", d::InstanceInteraction::Off},
                   {"orbit", d::InstanceInteraction::Orbit}, {"orbitAndZoom", d::InstanceInteraction::OrbitAndZoom})
FLORN_FORMAT_NAMES(d::InstanceQuality, {"draft", d::InstanceQuality::Draft}, {"standard", d::InstanceQuality::Standard},
                   {"high", d::InstanceQuality::High})
FLORN_FORMAT_NAMES(d::StyleKind, {"color", d::StyleKind::Color}, {"text", d::StyleKind::Text},
                   {"effect", d::StyleKind::Effect}, {"strokeColor", d::StyleKind::StrokeColor},
                   {"textColor", d::StyleKind::TextColor})

#undef FLORN_FORMAT_NAMES

}  // namespace florn::infrastructure::format
