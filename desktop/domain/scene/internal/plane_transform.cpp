#include "domain/scene/internal/plane_transform.hpp"

#include <cmath>

namespace florn::domain::internal {

Transform3 flatten_onto_plane(const Transform3& transform) {
  constexpr float kEpsilon = 1.1920929e-7F;
  Transform3 flat = transform;
  flat.translation.z = 0.0F;
  const float z = transform.rotation.z;
  const float w = transform.rotation.w;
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
