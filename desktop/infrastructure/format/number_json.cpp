/*
 * Writes points, triples and quaternions as plain arrays of 32-bit floats and reads them back. The
 * arrays carry no names, so each reader must take the components in the order its writer puts
 * them: x, y, z, then w.
 */
#include "infrastructure/format/number_json.hpp"

#include <array>

#include "base/json/readers.hpp"

namespace florn::infrastructure::format {

json::Value vec2_value(const base::Vec2& value) {
  return json::Value::array({f32_value(value.x), f32_value(value.y)});
}

json::Value vec3_value(const base::Vec3& value) {
  return json::Value::array({f32_value(value.x), f32_value(value.y), f32_value(value.z)});
}

// A component that is not finite becomes null in its own place, so the array still has four
// elements.
json::Value quat_value(const base::Quat& value) {
  return json::Value::array({f32_value(value.x), f32_value(value.y), f32_value(value.z), f32_value(value.w)});
}

json::Read<base::Vec2> read_vec2(json::Source& in) {
  auto read = json::read_f32_tuple<2>(in);
  if (!read) return std::unexpected(std::move(read).error());
  return base::Vec2{(*read)[0], (*read)[1]};
}

json::Read<base::Vec3> read_vec3(json::Source& in) {
  auto read = json::read_f32_tuple<3>(in);
  if (!read) return std::unexpected(std::move(read).error());
  return base::Vec3{(*read)[0], (*read)[1], (*read)[2]};
}

json::Read<base::Quat> read_quat(json::Source& in) {
  auto read = json::read_f32_tuple<4>(in);
  if (!read) return std::unexpected(std::move(read).error());
  // Assigning by name keeps w last in the array, whatever order the quaternion type declares its
  // components in.
  base::Quat out;
  out.x = (*read)[0];
  out.y = (*read)[1];
  out.z = (*read)[2];
  out.w = (*read)[3];
  return out;
}

}  // namespace florn::infrastructure::format
