/*
 * Pairs the JSON spellings of three enums with their enumerators. Each table is a function-local
 * static, built once on first use and returned by reference for the rest of the program, so
 * callers need not copy it.
 */
#include "mcp/nodes/node_names.hpp"

namespace florn::mcp::nodes {

// Two-word spellings hold a space, as in "horizontal center"; clients send this text, so changing
// it breaks them.
const json::Names<AlignNodesAlign>& align_names() {
  using A = AlignNodesAlign;
  static const json::Names<A> names{{"left", A::Left},
                                    {"horizontal center", A::HorizontalCenter},
                                    {"right", A::Right},
                                    {"top", A::Top},
                                    {"vertical center", A::VerticalCenter},
                                    {"bottom", A::Bottom}};
  return names;
}

const json::Names<DistributeNodesAlong>& distribute_names() {
  static const json::Names<DistributeNodesAlong> names{
      {"horizontally", DistributeNodesAlong::Horizontally}, {"vertically", DistributeNodesAlong::Vertically}};
  return names;
}

// A mode added to the enum also needs a pair here, or no JSON text leads to it.
const json::Names<SetNodeBlendModeMode>& blend_mode_names() {
  using M = SetNodeBlendModeMode;
  static const json::Names<M> names{{"normal", M::Normal},
                                    {"multiply", M::Multiply},
                                    {"screen", M::Screen},
                                    {"linear dodge", M::LinearDodge},
                                    {"exclusion", M::Exclusion}};
  return names;
}

}  // namespace florn::mcp::nodes
