#include "domain/scene/image_source_name.hpp"

#include "base/text/format.hpp"
#include "base/text/quoted.hpp"
#include "base/text/utf8.hpp"

namespace florn::domain {

std::string InvalidImageSourceName::message() const {
  return fmt::format("image source name {} must be one nonempty portable final filename",
                     base::quoted_debug(name));
}

base::Result<ImageSourceName, InvalidImageSourceName> ImageSourceName::try_from(
    std::string text) {
  // The forbidden characters are all ASCII, and in UTF-8 an ASCII byte is
  // never part of a longer character, so looking at bytes finds exactly the
  // forbidden characters.
  const bool forbidden = text.find_first_of(std::string_view("/:\\\0", 4)) != std::string::npos;
  // Text that is not UTF-8 is no portable name and could not be read back
  // from a saved document.
  if (text.empty() || text == "." || text == ".." || forbidden || !base::is_valid_utf8(text)) {
    return std::unexpected(InvalidImageSourceName{std::move(text)});
  }
  return ImageSourceName(std::move(text));
}

}  // namespace florn::domain
