#include "domain/scene/internal/plane_transform.hpp"

#include <algorithm>
#include <cmath>

namespace florn::domain::internal {

Transform3 flatten_onto_plane(const Transform3& transform) {
  constexpr float kEpsilon = 1.1920929e-7F;
  Transform3 flat = transform;
  flat.translation.z = 0.0F;
  float z = transform.rotation.z;
  float w = transform.rotation.w;
  // A finite turn whose square overflows still has a direction: scaling it
  // by its larger part first keeps it from becoming 0/inf.
  if (std::isinf(z * z + w * w) && std::isfinite(z) && std::isfinite(w)) {
    const float larger = std::max(std::abs(z), std::abs(w));
    z /= larger;
    w /= larger;
  }
  const float turn_squared = z * z + w * w;
  if (!(turn_squared > kEpsilon)) {
    flat.rotation = base::Quat{};
    return flat;
  }
  const float length = std::sqrt(turn_squared);
  flat.rotation = base::Quat{0.0F, 0.0F, z / length, w / length};
  return flat;
}

}  // namespace florn::domain::internal
