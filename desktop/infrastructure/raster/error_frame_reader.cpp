#include "infrastructure/raster/error_frame.hpp"

// The client's reading of the error frame, apart from the worker's writing
// (error_frame.cpp), so that the worker is built without the JSON reader.

#include <array>
#include <cstdint>

#include "base/json/text_reader.hpp"
#include "base/json/value.hpp"

namespace florn::infrastructure::raster_worker {

using application::images::DecodeResource;
using application::images::ImageDecodeError;
using json::Value;

namespace {

// The fields of one kind, by name in declaration order. Each is read once;
// object members may come in any order, array elements in this order.
template <std::size_t N>
std::optional<std::array<const Value*, N>> fields(const Value& record,
                                                  const std::array<std::string_view, N>& names) {
  std::array<const Value*, N> found{};
  if (record.kind() == Value::Kind::Array) {
    const auto& elements = record.as_array();
    if (elements.size() != N) return std::nullopt;
    for (std::size_t i = 0; i < N; ++i) found[i] = &elements[i];
    return found;
  }
  if (record.kind() != Value::Kind::Object) return std::nullopt;
  for (const auto& member : record.as_object()) {
    for (std::size_t i = 0; i < N; ++i) {
      if (member.name != names[i]) continue;
      if (found[i] != nullptr) return std::nullopt;  // repeated
      found[i] = &member.value;
    }
  }
  for (const Value* value : found) {
    if (value == nullptr) return std::nullopt;  // missing
  }
  return found;
}

std::optional<std::string> text_of(const Value& value) {
  if (value.kind() != Value::Kind::String) return std::nullopt;
  return std::string(value.as_string());
}

std::optional<std::uint64_t> u64_of(const Value& value) {
  if (value.kind() != Value::Kind::Unsigned) return std::nullopt;
  return value.as_unsigned();
}

// A resource name: "Width", or the one-member object {"Width":null}.
std::optional<DecodeResource> resource_of(const Value& value) {
  if (value.kind() == Value::Kind::String) {
    return application::images::resource_from_wire_name(value.as_string());
  }
  if (value.kind() != Value::Kind::Object || value.as_object().size() != 1) return std::nullopt;
  const auto& member = value.as_object().front();
  if (!member.value.is_null()) return std::nullopt;
  return application::images::resource_from_wire_name(member.name);
}

std::optional<ImageDecodeError> read_kind(std::string_view kind, const Value& record) {
  if (kind == "Unsupported" || kind == "Invalid") {
    const auto found = fields<1>(record, {"reason"});
    if (!found) return std::nullopt;
    auto reason = text_of(*(*found)[0]);
    if (!reason) return std::nullopt;
    if (kind == "Unsupported") return ImageDecodeError::unsupported(std::move(*reason));
    return ImageDecodeError::invalid(std::move(*reason));
  }
  if (kind == "Limit") {
    const auto found = fields<3>(record, {"resource", "limit", "actual"});
    if (!found) return std::nullopt;
    const auto resource = resource_of(*(*found)[0]);
    const auto limit = u64_of(*(*found)[1]);
    const auto actual = u64_of(*(*found)[2]);
    if (!resource || !limit || !actual) return std::nullopt;
    return ImageDecodeError::limit(*resource, *limit, *actual);
  }
  return std::nullopt;
}

}  // namespace

std::optional<ImageDecodeError> read_error_frame_json(std::string_view text) {
  // Buffered content keeps members in source order with repeats, so a
  // repeated field is seen and refused.
  const auto parsed = json::parse_buffered(text);
  if (!parsed) return std::nullopt;
  const Value& root = parsed->root();
  if (root.kind() != Value::Kind::Object || root.as_object().size() != 1) return std::nullopt;
  const auto& variant = root.as_object().front();
  return read_kind(variant.name, variant.value);
}

}  // namespace florn::infrastructure::raster_worker
