/*
 * Each overload writes into the caller's base::Description: the two enums and the two fieldless
 * positions as a bare name, a sticky position as a record whose edge and limit print as the enum
 * overloads name them.
 */
#pragma once
// Debug descriptions of a node's scroll position: "ScrollWithParent",
// "Fixed", or "Sticky { edge: Top, offset: 8.0, until: ParentEnds }", the
// edge and the limit as bare variant names.

#include <string_view>
#include <utility>  // std::unreachable
#include <variant>

#include "base/text/describe_record.hpp"
#include "domain/scene/interaction.hpp"

namespace florn::domain {

// The switch has no default, so a new StickyEdge enumerator needs its own case here: a value that
// matches none reaches std::unreachable, which is undefined behaviour.
inline void describe(base::Description& out, StickyEdge edge) {
  const auto word = [&]() -> std::string_view {
    switch (edge) {
      case StickyEdge::Top: return "Top";
      case StickyEdge::Bottom: return "Bottom";
      case StickyEdge::Left: return "Left";
      case StickyEdge::Right: return "Right";
    }
    std::unreachable();
  };
  out.name(word());
}

inline void describe(base::Description& out, StickyUntil until) {
  const auto word = [&]() -> std::string_view {
    switch (until) {
      case StickyUntil::ParentEnds: return "ParentEnds";
      case StickyUntil::FrameEnds: return "FrameEnds";
    }
    std::unreachable();
  };
  out.name(word());
}

FLORN_DESCRIBE_RECORD_AS(ScrollPosition::Sticky, "Sticky", edge, offset, until)

inline void describe(base::Description& out, const ScrollPosition& position) {
  // A new alternative of kind does not compile until it has an overload here.
  struct Visitor {
    base::Description& out;
    void operator()(const ScrollPosition::ScrollWithParent&) const { out.name("ScrollWithParent"); }
    void operator()(const ScrollPosition::Fixed&) const { out.name("Fixed"); }
    void operator()(const ScrollPosition::Sticky& sticky) const { describe(out, sticky); }
  };
  std::visit(Visitor{out}, position.kind);
}

}  // namespace florn::domain
