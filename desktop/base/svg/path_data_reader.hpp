#pragma once
// `PathDataReader`: reads SVG path data ("d") one item at a time in a
// simplifying form: every command absolute, horizontal and vertical lines as
// lines, smooth curves with their reflected control points, elliptical arcs
// as cubic curves (radii scaled up when too small to reach the end point).
// Items are moves, lines, cubics, quadratics and closes only.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "base/error/error.hpp"
#include "base/svg/internal/cursor.hpp"
#include "base/svg/svg_syntax_error.hpp"

namespace florn::base::svg {

struct PathItem {
  enum class Kind { Move, Line, Cubic, Quadratic, Close };
  Kind kind = Kind::Move;
  // Move, Line: x y; Quadratic: x1 y1 x y; Cubic: x1 y1 x2 y2 x y.
  std::array<double, 6> values{};
  friend bool operator==(const PathItem&, const PathItem&) = default;
};

class PathDataReader {
 public:
  explicit PathDataReader(std::string_view text) : cursor_{text} {}

  // The next item; none at the end of the data. After an error the reader
  // gives none. A command after a close that is not a move starts a new
  // subpath at the closed one's start (a move item comes first). Data that
  // does not begin with a move is read as it stands; the caller decides.
  [[nodiscard]] std::optional<Result<PathItem, SvgSyntaxError>> next();

 private:
  [[nodiscard]] Result<void, SvgSyntaxError> read_segment();
  [[nodiscard]] Result<bool, SvgSyntaxError> read_flag();
  void emit(PathItem item);
  void arc(double rx, double ry, double angle, bool large, bool sweep, double x, double y);

  internal::Cursor cursor_;
  // Items read but not yet given out: a command yields at most an implied
  // move and four arc pieces.
  std::array<PathItem, 8> pending_{};
  std::size_t pending_first_ = 0;
  std::size_t pending_count_ = 0;
  char command_ = '\0';      // the command letter in force, '\0' before the first
  char previous_ = '\0';     // the command letter of the previous segment, upper case
  double x_ = 0, y_ = 0;     // current point
  double start_x_ = 0, start_y_ = 0;
  double control_x_ = 0, control_y_ = 0;  // last curve control point, for reflection
  bool closed_ = false;
  bool failed_ = false;
};

}  // namespace florn::base::svg
