/*
 * Turns each subpath into a polyline of doubles and cuts it wherever a pattern entry runs out.
 * `dash` checks the pattern, reduces the offset to a starting entry and the length left in it, and
 * hands both to one `Dasher`. That object resets its pattern position on every `walk` but keeps
 * adding to one output list, so the limit counts dashes over the whole call. `take` moves the list
 * out, so it comes last.
 */
#include "domain/geometry/dash.hpp"

#include <cmath>
#include <cstddef>

#include "domain/geometry/flatten.hpp"
#include "domain/geometry/region_point.hpp"

namespace florn::domain::region {
namespace {

constexpr double dash_same_point = 1e-12;

std::vector<Subpath> undashed(std::span<const Subpath> subpaths) {
  return {subpaths.begin(), subpaths.end()};
}

// Walks the pattern along polylines, collecting the drawn stretches.
class Dasher {
 public:
  Dasher(std::vector<double> pattern, std::size_t entry, double remaining)
      : pattern_(std::move(pattern)), first_entry_(entry), first_remaining_(remaining) {}

  bool is_full() const { return emitted_.size() >= static_cast<std::size_t>(dash_limit); }

  void walk(const std::vector<RegionPoint>& points) {
    entry_ = first_entry_;
    remaining_ = first_remaining_;
    current_.clear();
    if (is_drawn()) current_.push_back(points.front());
    for (std::size_t i = 0; i + 1 < points.size(); ++i) edge(points[i], points[i + 1]);
    finish_dash();
  }

  std::vector<Subpath> take() { return std::move(emitted_); }

 private:
  // Even entries are drawn and odd ones are gaps. This holds across the wrap in `edge` only
  // because `dash` passes an even number of entries.
  bool is_drawn() const { return entry_ % 2 == 0; }

  void edge(RegionPoint a, RegionPoint b) {
    const double length = a.distance(b);
    // Repeated points use up none of the pattern, and the division by `length` below needs a
    // length above zero.
    if (!(length > 0.0) || !std::isfinite(length)) return;
    double travelled = 0.0;
    double left = length;
    // The strict comparison leaves an entry that ends exactly at `b` to the next edge with nothing
    // remaining, so no dash starts at the very end of a path: a line of length 10 with entries 5,
    // 5 gives only 0 to 5.
    while (!is_full() && remaining_ < left) {
      travelled += remaining_;
      left -= remaining_;
      const RegionPoint point = a + (b - a) * (travelled / length);
      if (is_drawn()) {
        current_.push_back(point);
        finish_dash();
      } else {
        current_.assign(1, point);
      }
      entry_ = (entry_ + 1) % pattern_.size();
      remaining_ = pattern_[entry_];
    }
    remaining_ -= left;
    // Keeping the edge's end in an unfinished dash is what lets it bend round a corner.
    if (is_drawn()) current_.push_back(b);
  }

  // Emits the current dash when it holds two points or more.
  void finish_dash() {
    if (current_.size() >= 2) {
      std::vector<base::Vec2> points;
      points.reserve(current_.size());
      for (const RegionPoint p : current_) {
        points.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
      }
      emitted_.push_back(Subpath::polyline(points, false));
    }
    current_.clear();
  }

  std::vector<double> pattern_;
  std::size_t first_entry_;
  double first_remaining_;
  std::size_t entry_ = 0;
  double remaining_ = 0.0;
  std::vector<RegionPoint> current_;
  std::vector<Subpath> emitted_;
};

}  // namespace

std::vector<Subpath> dash(std::span<const Subpath> subpaths, std::span<const float> pattern,
                          float offset, double tolerance) {
  std::vector<double> entries;
  for (const float entry : pattern) {
    if (!std::isfinite(entry) || entry < 0.0F) return undashed(subpaths);
    entries.push_back(double{entry});
  }
  if (entries.empty()) return undashed(subpaths);
  if (entries.size() % 2 != 0) {
    const std::size_t n = entries.size();
    for (std::size_t i = 0; i < n; ++i) entries.push_back(entries[i]);
  }
  double total = 0.0;
  for (const double entry : entries) total += entry;
  if (!std::isfinite(offset) || !std::isfinite(total) || !(total > 0.0)) return undashed(subpaths);

  double phase = std::fmod(double{offset}, total);
  if (phase < 0.0) phase += total;
  std::size_t entry = 0;
  // With entries 4, 4 and offset -2 the phase is 6; taking off the first 4 leaves 2, so the walk
  // starts in the gap with 2 to go. A leading entry of zero is passed over here.
  while (phase >= entries[entry]) {
    phase -= entries[entry];
    entry = (entry + 1) % entries.size();
  }

  Dasher dasher(entries, entry, entries[entry] - phase);
  for (const Subpath& subpath : subpaths) {
    if (subpath.segments.empty()) continue;
    std::vector<RegionPoint> points = polyline(subpath, tolerance);
    const RegionPoint first = points.front();
    const RegionPoint last = points.back();
    // `polyline` leaves out the closing edge, so it is added unless the points already end on the
    // start.
    if (subpath.closed &&
        (std::abs(last.x - first.x) > dash_same_point || std::abs(last.y - first.y) > dash_same_point)) {
      points.push_back(first);
    }
    dasher.walk(points);
    if (dasher.is_full()) break;
  }
  return dasher.take();
}

}  // namespace florn::domain::region
