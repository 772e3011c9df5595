/*
 * Turns a gizmo mode or axis into its log name by indexing a table, so each table must keep the
 * order of the enumerators or axis indices.
 */
#include "editor/input/gizmo_mode.hpp"

#include <string_view>

#include "base/text/describe_record.hpp"

namespace florn::renderer::window {

void describe(base::Description& out, GizmoMode mode) {
  static constexpr std::string_view kNames[] = {"Translate", "Rotate", "Scale"};
  base::describe_enum_name(out, static_cast<std::size_t>(mode), kNames);
}

void describe(base::Description& out, GizmoAxis axis) {
  static constexpr std::string_view kNames[] = {"X", "Y", "Z"};
  base::describe_enum_name(out, axis.index, kNames);
}

}  // namespace florn::renderer::window
