/*
 * Turns path data into absolute items on demand. next() hands out items from a small queue and
 * calls read_segment() when the queue is empty. read_segment() parses one command with one set of
 * parameters, resolves it against the current point and emits the items; arcs go through arc(),
 * which emits cubics. The current point, subpath start, last control point and previous command
 * carry over between segments, so the order in which a segment updates them matters.
 */
#include "base/svg/path_data_reader.hpp"

#include <cctype>
#include <cmath>
#include <numbers>

namespace florn::base::svg {

namespace {

[[nodiscard]] bool is_command(char c) {
  switch (c) {
    case 'M': case 'm': case 'L': case 'l': case 'H': case 'h': case 'V': case 'v':
    case 'C': case 'c': case 'S': case 's': case 'Q': case 'q': case 'T': case 't':
    case 'A': case 'a': case 'Z': case 'z':
      return true;
    default:
      return false;
  }
}

// The signed angle from u to v.
[[nodiscard]] double vector_angle(double ux, double uy, double vx, double vy) {
  // The cross product over the dot product gives an angle from -pi to pi, and the vectors need not
  // have unit length.
  return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

}  // namespace

std::optional<Result<PathItem, SvgSyntaxError>> PathDataReader::next() {
  // A loop, because a segment may emit nothing: an arc that ends at its own start leaves the queue
  // empty, and reading moves on to the next command.
  while (pending_count_ == 0) {
    if (failed_) return std::nullopt;
    cursor_.skip_spaces();
    if (cursor_.done()) return std::nullopt;
    if (auto read = read_segment(); !read) {
      failed_ = true;
      return std::unexpected(read.error());
    }
  }
  const PathItem item = pending_[pending_first_];
  ++pending_first_;
  --pending_count_;
  return item;
}

void PathDataReader::emit(PathItem item) {
  // next() reads a segment only when the queue is empty, so each segment fills from slot 0. The
  // most one segment emits is five items, an implied move and four arc pieces, which fits the
  // eight slots.
  if (pending_count_ == 0) pending_first_ = 0;
  pending_[pending_first_ + pending_count_] = item;
  ++pending_count_;
}

// A flag is exactly one character, not a number, so flags may touch what follows: "1110" after the
// angle reads as flag 1, flag 1 and then x = 10.
Result<bool, SvgSyntaxError> PathDataReader::read_flag() {
  cursor_.skip_spaces();
  const char c = cursor_.peek();
  if (c != '0' && c != '1') {
    if (cursor_.done()) return std::unexpected(SvgSyntaxError::UnexpectedEnd{});
    return std::unexpected(SvgSyntaxError::InvalidValue{"flag", cursor_.position()});
  }
  ++cursor_.at;
  cursor_.skip_comma_spaces();
  return c == '1';
}

Result<void, SvgSyntaxError> PathDataReader::read_segment() {
  const char c = cursor_.peek();
  // A number may stand in for a command only when one is in force that takes parameters. At the
  // start of the data, or after a close, it is an invalid command.
  if (is_command(c)) {
    command_ = c;
    ++cursor_.at;
  } else if (command_ != '\0' && command_ != 'Z' && command_ != 'z' && cursor_.at_number_start()) {
    // Repeated parameters repeat the command; after a move they are lines.
    if (command_ == 'M') command_ = 'L';
    if (command_ == 'm') command_ = 'l';
  } else {
    return std::unexpected(SvgSyntaxError::InvalidValue{"command", cursor_.position()});
  }

  // Command letters are ASCII: clearing bit 5 makes one upper case.
  const char upper = static_cast<char>(command_ & ~0x20);
  const bool relative = command_ != upper;
  // Taken before the segment moves the current point, so all the coordinates of a relative curve
  // count from the same start. For absolute commands the offset is zero and the same sums serve
  // both forms.
  const double ox = relative ? x_ : 0.0;
  const double oy = relative ? y_ : 0.0;

  // A drawing command right after a close starts again at the subpath start.
  if (closed_ && upper != 'M' && upper != 'Z') {
    emit({PathItem::Kind::Move, {start_x_, start_y_}});
  }
  closed_ = false;

  switch (upper) {
    case 'M': {
      FLORN_TRY(const double x, cursor_.list_number());
      FLORN_TRY(const double y, cursor_.list_number());
      x_ = ox + x;
      y_ = oy + y;
      start_x_ = x_;
      start_y_ = y_;
      emit({PathItem::Kind::Move, {x_, y_}});
      break;
    }
    case 'L': {
      FLORN_TRY(const double x, cursor_.list_number());
      FLORN_TRY(const double y, cursor_.list_number());
      x_ = ox + x;
      y_ = oy + y;
      emit({PathItem::Kind::Line, {x_, y_}});
      break;
    }
    case 'H': {
      FLORN_TRY(const double x, cursor_.list_number());
      x_ = ox + x;
      emit({PathItem::Kind::Line, {x_, y_}});
      break;
    }
    case 'V': {
      FLORN_TRY(const double y, cursor_.list_number());
      y_ = oy + y;
      emit({PathItem::Kind::Line, {x_, y_}});
      break;
    }
    case 'C':
    case 'S': {
      // Without a curve of the same family just before it, a smooth curve uses the current point
      // as its first control point.
      double x1 = x_;
      double y1 = y_;
      if (upper == 'C') {
        FLORN_TRY(const double a, cursor_.list_number());
        FLORN_TRY(const double b, cursor_.list_number());
        x1 = ox + a;
        y1 = oy + b;
      } else if (previous_ == 'C' || previous_ == 'S') {
        // Mirrors the last control point about the current point: control (8, 4) and current point
        // (10, 0) give (12, -4). This must run before either is overwritten below.
        x1 = 2 * x_ - control_x_;
        y1 = 2 * y_ - control_y_;
      }
      FLORN_TRY(const double a2, cursor_.list_number());
      FLORN_TRY(const double b2, cursor_.list_number());
      FLORN_TRY(const double x, cursor_.list_number());
      FLORN_TRY(const double y, cursor_.list_number());
      control_x_ = ox + a2;
      control_y_ = oy + b2;
      x_ = ox + x;
      y_ = oy + y;
      emit({PathItem::Kind::Cubic, {x1, y1, control_x_, control_y_, x_, y_}});
      break;
    }
    case 'Q':
    case 'T': {
      double x1 = x_;
      double y1 = y_;
      if (upper == 'Q') {
        FLORN_TRY(const double a, cursor_.list_number());
        FLORN_TRY(const double b, cursor_.list_number());
        x1 = ox + a;
        y1 = oy + b;
      } else if (previous_ == 'Q' || previous_ == 'T') {
        x1 = 2 * x_ - control_x_;
        y1 = 2 * y_ - control_y_;
      }
      FLORN_TRY(const double x, cursor_.list_number());
      FLORN_TRY(const double y, cursor_.list_number());
      // The reflected point is stored too, so a chain of T commands keeps reflecting from the
      // control point before it.
      control_x_ = x1;
      control_y_ = y1;
      x_ = ox + x;
      y_ = oy + y;
      emit({PathItem::Kind::Quadratic, {x1, y1, x_, y_}});
      break;
    }
    case 'A': {
      FLORN_TRY(const double rx, cursor_.list_number());
      FLORN_TRY(const double ry, cursor_.list_number());
      FLORN_TRY(const double angle, cursor_.list_number());
      FLORN_TRY(const bool large, read_flag());
      FLORN_TRY(const bool sweep, read_flag());
      FLORN_TRY(const double x, cursor_.list_number());
      FLORN_TRY(const double y, cursor_.list_number());
      // arc() takes its start from x_ and y_, so they may move only after the call.
      arc(rx, ry, angle, large, sweep, ox + x, oy + y);
      x_ = ox + x;
      y_ = oy + y;
      break;
    }
    case 'Z': {
      cursor_.skip_comma_spaces();
      emit({PathItem::Kind::Close, {}});
      // A relative command after the close counts from the subpath start, not from the last point
      // drawn.
      x_ = start_x_;
      y_ = start_y_;
      closed_ = true;
      break;
    }
    default:
      break;
  }
  previous_ = upper;
  return {};
}

// Elliptical arc to cubics, following the endpoint-to-centre conversion of
// the SVG implementation notes, in pieces of at most a quarter turn.
void PathDataReader::arc(double rx, double ry, double angle, bool large, bool sweep, double x, double y) {
  const double x1 = x_;
  const double y1 = y_;
  if (x1 == x && y1 == y) return;  // an arc to its own start draws nothing
  rx = std::abs(rx);
  ry = std::abs(ry);
  // The formulas below divide by both radii, so zero or infinite ones become a straight line
  // first.
  if (rx == 0.0 || ry == 0.0 || !std::isfinite(rx) || !std::isfinite(ry)) {
    emit({PathItem::Kind::Line, {x, y}});
    return;
  }
  const double phi = std::fmod(angle, 360.0) * std::numbers::pi / 180.0;
  const double cos_phi = std::cos(phi);
  const double sin_phi = std::sin(phi);
  const double dx2 = (x1 - x) / 2.0;
  const double dy2 = (y1 - y) / 2.0;
  // The start point seen from the middle of the chord, turned into the ellipse's own axes. The end
  // point is its negation there, which is why only one of them is computed.
  const double x1p = cos_phi * dx2 + sin_phi * dy2;
  const double y1p = -sin_phi * dx2 + cos_phi * dy2;

  // Above 1 the ellipse cannot span the chord. With radii 1 and a chord of 20, lambda is 100, so
  // both radii grow by its root, 10, and just reach.
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (lambda > 1.0) {
    const double root = std::sqrt(lambda);
    rx *= root;
    ry *= root;
  }
  const double rx2 = rx * rx;
  const double ry2 = ry * ry;
  const double denominator = rx2 * y1p * y1p + ry2 * x1p * x1p;
  double factor = 0.0;
  if (denominator > 0.0) {
    // Right after scaling up, the numerator should be zero but may round to slightly below it;
    // max() keeps the square root from giving NaN.
    factor = std::sqrt(std::max(0.0, (rx2 * ry2 - denominator) / denominator));
  }
  // Two centres usually fit, one on each side of the chord; the two flags together choose the
  // side.
  if (large == sweep) factor = -factor;
  const double cxp = factor * rx * y1p / ry;
  const double cyp = -factor * ry * x1p / rx;
  const double cx = cos_phi * cxp - sin_phi * cyp + (x1 + x) / 2.0;
  const double cy = sin_phi * cxp + cos_phi * cyp + (y1 + y) / 2.0;

  const double ux = (x1p - cxp) / rx;
  const double uy = (y1p - cyp) / ry;
  const double vx = (-x1p - cxp) / rx;
  const double vy = (-y1p - cyp) / ry;
  const double theta1 = vector_angle(1.0, 0.0, ux, uy);
  double delta = vector_angle(ux, uy, vx, vy);
  // The measured angle is the short way round. A full turn is added or taken away so that its sign
  // follows the sweep flag: -90 degrees with sweep set becomes 270, which makes three pieces.
  if (!sweep && delta > 0.0) delta -= 2.0 * std::numbers::pi;
  if (sweep && delta < 0.0) delta += 2.0 * std::numbers::pi;

  // The small subtraction stops a rounding excess from adding a piece: 2.0000000001 quarter turns
  // still give 2. At least one piece keeps the division below valid.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (std::numbers::pi / 2.0) - 1e-9)));
  const double step = delta / pieces;
  // Control point distance for a unit circle, about 0.5523 for a quarter turn. It carries the sign
  // of step, so the control points also follow the direction of travel.
  const double k = 4.0 / 3.0 * std::tan(step / 4.0);
  // Maps a point of the unit circle onto the ellipse: scale by the radii, rotate by phi, then
  // shift to the centre.
  auto point = [&](double ex, double ey) {
    return std::pair{cos_phi * rx * ex - sin_phi * ry * ey + cx, sin_phi * rx * ex + cos_phi * ry * ey + cy};
  };
  double t = theta1;
  for (int i = 0; i < pieces; ++i) {
    const double c0 = std::cos(t);
    const double s0 = std::sin(t);
    const double t1 = t + step;
    const double c1 = std::cos(t1);
    const double s1 = std::sin(t1);
    const auto [p1x, p1y] = point(c0 - k * s0, s0 + k * c0);
    const auto [p2x, p2y] = point(c1 + k * s1, s1 - k * c1);
    auto [ex, ey] = point(c1, s1);
    // The last piece ends on the given end point itself, so rounding leaves no gap before the next
    // segment.
    if (i == pieces - 1) {
      ex = x;
      ey = y;
    }
    emit({PathItem::Kind::Cubic, {p1x, p1y, p2x, p2y, ex, ey}});
    t = t1;
  }
}

}  // namespace florn::base::svg
