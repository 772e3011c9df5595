#pragma once
// Test data: pairs of thin triangles, about a unit wide and five to seven
// million units long, whose nearly parallel sides pass within the snapping
// distance of each other's corners, with the exact area of every operation
// on them (from clipping the triangles in long double, checked against the
// slab referee). The boolean results table records their rings; the
// combine tests hold them to these areas.

#include <array>
#include <string>
#include <vector>

#include "base/math/vec2.hpp"

namespace florn::domain::testing {

struct SliverPair {
  std::string name;
  std::array<base::Vec2, 3> a;
  std::array<base::Vec2, 3> b;
  // Union, subtract, intersect, exclude; 0 where the result is empty.
  std::array<double, 4> areas;
};

inline std::vector<SliverPair> sliver_pairs() {
  return {
      // The second's tip lies 0.0053 from the first's long side, inside the
      // snapping distance (0.0059), without crossing it.
      {"slivers-tip-beside-side",
       {{{5.22992182F, -0.116424695F}, {5859456.5F, -0.373574167F}, {5859455.5F, -0.188546985F}}},
       {{{5813757.5F, 0.795086384F}, {856539.438F, 0.22679837F}, {161760.891F, -0.113151222F}}},
       {1187263.7212026193, 542078.75000913490, 0.0, 1187263.7212026193}},
      // Slivers pointing opposite ways and crossing; a corner of the second
      // lies 0.0048 from the first's side near its tip (snapping distance
      // 0.0051).
      {"slivers-crossing",
       {{{8.74015713F, -0.704698741F}, {5101819.5F, 0.0577127971F}, {5101820.5F, -1.52767837F}}},
       {{{5057746.0F, -0.971679091F}, {42385.875F, -0.703224838F}, {284076.438F, -0.868385375F}}},
       {4107217.9798257476, 3725489.6244536596, 318693.61533859470, 3788524.3644871529}},
      // A corner of the first lies 0.0060 from the second's long side near
      // its tip (snapping distance 0.0066).
      {"slivers-tip-beside-end",
       {{{8.06040955F, 0.457674861F}, {6531477.0F, 0.22460258F}, {6531477.5F, -0.140783697F}}},
       {{{6576207.5F, 0.22378242F}, {920291.062F, 1.18831062F}, {913712.25F, 1.09028482F}}},
       {1473640.0912073008, 1193254.5027487888, 0.0, 1473640.0912073008}},
  };
}

}  // namespace florn::domain::testing
