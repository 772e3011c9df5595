#pragma once
// The debug description of a `SceneCamera`: every member, so equal cameras
// give equal texts and any change shows; the 3D path hashes it to tell a
// changed camera.

#include <string>

#include "base/text/description.hpp"
#include "domain/scene/scene_camera.hpp"

namespace florn::domain {

// "Perspective { position: Vec3(0.0, 0.0, 8.0), target: Vec3(…), field_of_view_y: 0.8, near: 0.05,
// far: 1000.0 }" or "Orthographic { center: Vec2(…), zoom: 1.0 }".
void describe(base::Description& out, const SceneCamera& camera);
[[nodiscard]] std::string debug_description(const SceneCamera& camera,
                                            base::DescriptionLayout layout = base::DescriptionLayout::Compact);

}  // namespace florn::domain
