#pragma once
// A path's subpaths as consecutive fields of a line and a parametric shape
// as one field. The strict subpath reader serves what clients send; the
// lenient one reads records the editor wrote itself.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/geometry/shape.hpp"
#include "domain/geometry/subpath.hpp"
#include "protocol/wire/fields.hpp"

namespace florn::protocol {

inline constexpr std::uint64_t kMaxSubpaths = 64;
inline constexpr std::uint64_t kMaxPathSegments = 1024;

enum class GeometryCheck { Strict, Lenient };

// US and the subpath count, then per subpath start x, start y, closed flag and
// segment count, then per segment its letter ("l", "q", "c") and coordinates.
void encode_subpaths(std::string& line, std::span<const domain::Subpath> subpaths);
// At most 64 subpaths and 1024 segments in all, checked before anything is
// reserved. Strict: at least one subpath, at least one segment each, every
// coordinate below 16777216 in magnitude; lenient: any finite coordinate.
std::optional<std::vector<domain::Subpath>> decode_subpaths(FieldIter& fields, GeometryCheck check);

// "ellipse,start,sweep,ratio", "polygon,sides,radius", "star,points,ratio",
// "line", or the empty text for no shape.
std::string encode_shape(const std::optional<domain::Shape>& shape);
// The outer optional is the verdict; parameter ranges are `Shape::validate`'s.
std::optional<std::optional<domain::Shape>> decode_shape(std::string_view text);

}  // namespace florn::protocol
