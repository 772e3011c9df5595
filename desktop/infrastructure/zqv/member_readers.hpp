#pragma once
// The member readers every mapping pass uses: `ObjectReader` takes an
// object's members one at a time with a kind check and a default and
// reports, when finished, the kind mismatches and every member nobody took;
// and the checks that warn straight into the `Mapper`: unknown members,
// colours and sizing.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error/error.hpp"
#include "base/json/value.hpp"
#include "domain/paint/rgba.hpp"
#include "domain/scene/layout_settings.hpp"
#include "infrastructure/zqv/mapper.hpp"

namespace florn::infrastructure::zqv {

using Members = std::map<std::string, json::Value, std::less<>>;

class ObjectReader {
 public:
  ObjectReader(std::string path, Members members) : path_(std::move(path)), members_(std::move(members)) {}

  [[nodiscard]] const std::string& path() const { return path_; }
  // "{path}/{name}".
  [[nodiscard]] std::string member_path(std::string_view name) const;

  std::string read_string(std::string_view name, std::string fallback);
  float read_number(std::string_view name, float fallback);
  bool read_bool(std::string_view name, bool fallback);
  // The member's value taken out as it stands; null when absent.
  json::Value take(std::string_view name);
  // The member still held, or null.
  [[nodiscard]] const json::Value* peek(std::string_view name) const;

  // Hands the kind warnings to the mapper, then warns "property is not
  // imported" for every member left, by name.
  void finish(Mapper& mapper) &&;

 private:
  std::string path_;
  std::vector<ZqvWarning> warnings_;
  Members members_;
};

// The members of a JSON object value, by name.
Members members_of(const json::Value& object);

// A JSON value as compact text.
std::string compact(const json::Value& value);
// A number value as the nearest f32 (by way of a double).
float number_f32(const json::Value& number);

// The object's members but "descendants" and "theme", variables resolved.
Members resolved_members(const Object& object, std::string_view path, Mapper& mapper,
                         const ThemeSelection& selection);

void warn_unknown_members(Mapper& mapper, const json::Value& value, std::span<const std::string_view> allowed,
                          std::string_view path);

base::Result<domain::Rgba, std::string> parse_hex_colour(std::string_view text);
domain::Rgba read_colour(Mapper& mapper, const json::Value& value, std::string_view path);

struct SizingRead {
  domain::SizingMode mode = domain::SizingMode::Fixed;
  float size = 0.0F;
};
SizingRead parse_sizing(Mapper& mapper, const json::Value& value, std::string_view default_text, bool hug_allowed,
                        domain::SizingMode fill_mode, std::string_view path);

}  // namespace florn::infrastructure::zqv
