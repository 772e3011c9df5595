#pragma once
// `Resources`: where icon outlines come from (the renderer's icon set), and
// `IconCache`, which asks it once per name and keeps the answer, absent
// included, for as long as its band or window lives.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "domain/geometry/path.hpp"

namespace florn::ui {

class Resources {
 public:
  virtual ~Resources() = default;
  // The named icon as a path payload on a 16-unit grid; none for an unknown
  // name.
  [[nodiscard]] virtual std::optional<domain::Path> icon(std::string_view name) const = 0;

 protected:
  Resources() = default;
  Resources(const Resources&) = default;
  Resources& operator=(const Resources&) = default;
};

class IconCache {
 public:
  // A copy of the named icon's geometry; the resources are asked at most
  // once per name.
  [[nodiscard]] std::optional<domain::Path> get(const std::string& name, const Resources& resources);
  void clear() { entries_.clear(); }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }

 private:
  std::unordered_map<std::string, std::optional<domain::Path>> entries_;
};

}  // namespace florn::ui
