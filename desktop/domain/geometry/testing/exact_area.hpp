#pragma once
// `exact_area`: a slow, direct referee for boolean operations in tests. It
// cuts the plane into vertical slabs at every vertex and every crossing of
// the rings it is given, so that no two edges cross inside a slab, and adds
// up the trapezoids between neighbouring edges where a test of the
// even-odd parities holds, in long double. Quadratic in the edges; for a
// few hundred at most.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "domain/geometry/region.hpp"

namespace florn::domain::testing {

// Bit k of the argument is set where the point lies inside ring set k by the
// even-odd rule.
using ParityTest = std::function<bool(std::uint32_t)>;

// The area of the points where `keep` holds (it must not hold outside every
// set), over at most 32 ring sets.
inline long double exact_area(const std::vector<std::vector<Ring>>& sets, const ParityTest& keep) {
  struct Edge {
    long double x0, y0, x1, y1;  // x0 < x1
    std::uint32_t bit;
    long double y_at(long double x) const {
      if (x <= x0) return y0;
      if (x >= x1) return y1;
      return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
    }
  };
  std::vector<Edge> edges;
  std::vector<long double> xs;
  for (std::size_t s = 0; s < sets.size(); ++s) {
    for (const Ring& ring : sets[s]) {
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const RegionPoint a = ring[i];
        const RegionPoint b = ring[(i + 1) % ring.size()];
        xs.push_back(a.x);
        // A vertical edge bounds no slab: it lies on a slab's side.
        if (a.x == b.x) continue;
        Edge e = a.x < b.x ? Edge{a.x, a.y, b.x, b.y, 1U << s} : Edge{b.x, b.y, a.x, a.y, 1U << s};
        edges.push_back(e);
      }
    }
  }
  for (std::size_t i = 0; i < edges.size(); ++i) {
    for (std::size_t j = i + 1; j < edges.size(); ++j) {
      const Edge& p = edges[i];
      const Edge& q = edges[j];
      const long double dpx = p.x1 - p.x0, dpy = p.y1 - p.y0;
      const long double dqx = q.x1 - q.x0, dqy = q.y1 - q.y0;
      const long double c = dpx * dqy - dpy * dqx;
      if (c == 0.0L) continue;
      const long double rx = q.x0 - p.x0, ry = q.y0 - p.y0;
      const long double t = (rx * dqy - ry * dqx) / c;
      const long double u = (rx * dpy - ry * dpx) / c;
      if (t < 0.0L || t > 1.0L || u < 0.0L || u > 1.0L) continue;
      xs.push_back(p.x0 + t * dpx);
    }
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());

  long double total = 0.0L;
  struct Active {
    long double mid, left, right;
    std::uint32_t bit;
  };
  std::vector<Active> active;
  for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
    const long double xa = xs[k];
    const long double xb = xs[k + 1];
    const long double xm = 0.5L * (xa + xb);
    active.clear();
    for (const Edge& e : edges) {
      if (e.x0 <= xa && e.x1 >= xb) active.push_back({e.y_at(xm), e.y_at(xa), e.y_at(xb), e.bit});
    }
    std::sort(active.begin(), active.end(), [](const Active& p, const Active& q) { return p.mid < q.mid; });
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i + 1 < active.size(); ++i) {
      bits ^= active[i].bit;
      if (!keep(bits)) continue;
      const long double low = active[i].left + active[i].right;
      const long double high = active[i + 1].left + active[i + 1].right;
      total += 0.5L * (xb - xa) * (high - low);
    }
  }
  return total;
}

}  // namespace florn::domain::testing
