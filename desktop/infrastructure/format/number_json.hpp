#pragma once
// The small forms every record of the document shares: 32-bit floats
// (widened, or null when not finite), points and triples as arrays, and
// the record options of the two reading contexts. Start with `f32_value`
// and `read_vec2`.

#include "base/json/record.hpp"
#include "base/json/source.hpp"
#include "base/json/value.hpp"
#include "base/math/quat.hpp"
#include "base/math/vec2.hpp"
#include "base/math/vec3.hpp"

namespace florn::infrastructure::format {

// Records inside a tagged record (a payload, a paint, an effect, a camera)
// describe a found null as "null"; records read straight from the document
// value (the node, the scene, the device) say "unit value".
inline constexpr json::RecordOptions kTaggedRecord{.null_word = json::NullWord::Null};
inline constexpr json::RecordOptions kTaggedVariant{.variant = true, .null_word = json::NullWord::Null};

// The widened double; null when infinite or NaN.
inline json::Value f32_value(float value) { return json::Value::from_f32(value); }
// [x, y], each element on its own by the f32 rule.
json::Value vec2_value(const base::Vec2& value);
json::Value vec3_value(const base::Vec3& value);
json::Value quat_value(const base::Quat& value);

// An array of exactly two (three, four) numbers; too few: "invalid length
// N, expected a sequence of 2 f32 values"; too many: the input's leftover
// refusal; another kind: invalid type with the same expectation.
json::Read<base::Vec2> read_vec2(json::Source& in);
json::Read<base::Vec3> read_vec3(json::Source& in);
json::Read<base::Quat> read_quat(json::Source& in);

}  // namespace florn::infrastructure::format
