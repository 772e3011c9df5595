#pragma once
// `ImageSourceName`: the file name an image came from, checked once when it
// is made (`ImageSourceName::try_from`) and trusted from then on. The check
// keeps it one portable final path component.

#include <string>
#include <string_view>

#include "base/error/error.hpp"

namespace florn::domain {

// A refused name, handed back unchanged.
struct InvalidImageSourceName {
  std::string name;

  std::string message() const;
  bool operator==(const InvalidImageSourceName&) const = default;
};

class ImageSourceName {
 public:
  // Accepts any UTF-8 text except the empty one, "." and "..", and texts
  // holding "/", ":", "\" or NUL. Spaces, leading dots, non-ASCII and other
  // control characters pass; bytes that are not UTF-8 are refused.
  [[nodiscard]] static base::Result<ImageSourceName, InvalidImageSourceName> try_from(
      std::string text);

  const std::string& as_str() const { return text_; }

  bool operator==(const ImageSourceName&) const = default;

 private:
  explicit ImageSourceName(std::string text) : text_(std::move(text)) {}

  std::string text_;
};

}  // namespace florn::domain
