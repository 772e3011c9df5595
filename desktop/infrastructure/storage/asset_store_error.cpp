#include "infrastructure/storage/asset_store_error.hpp"

#include <fmt/format.h>

#include "base/text/quoted.hpp"

namespace florn::infrastructure::storage {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t sequence_length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// The quoted form without its surrounding quotes.
std::string escaped(std::string_view valid) {
  const std::string quoted = base::quoted_debug(valid);
  return quoted.substr(1, quoted.size() - 2);
}

}  // namespace

std::string AssetStoreErrorCases::Prepare::message() const {
  return fmt::format("the package at {} could not be prepared to hold assets: {}",
                     quoted_path(package.native()), error.message());
}

std::string AssetStoreErrorCases::Missing::message() const {
  return fmt::format("no asset `{}` is in this package", id.to_string());
}

std::string AssetStoreErrorCases::Read::message() const {
  return fmt::format("the asset `{}` could not be read: {}", id.to_string(), error.message());
}

std::string AssetStoreErrorCases::TooLarge::message() const {
  return fmt::format("the asset `{}` exceeds the {}-byte read limit", id.to_string(), limit);
}

std::string AssetStoreErrorCases::Write::message() const {
  return fmt::format("the asset `{}` could not be written: {}", id.to_string(), error.message());
}

std::string AssetStoreErrorCases::Mismatch::message() const {
  return fmt::format(
      "the asset stored as `{}` hashes to `{}`; its bytes are not the bytes the document asked "
      "for",
      stored.to_string(), actual.to_string());
}

std::string quoted_path(std::string_view path) {
  std::string out = "\"";
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < path.size()) {
    const std::size_t length = sequence_length(path.substr(i));
    if (length > 0) {
      i += length;
      continue;
    }
    out += escaped(path.substr(run, i - run));
    out += fmt::format("\\x{:02X}", static_cast<unsigned char>(path[i]));
    run = ++i;
  }
  out += escaped(path.substr(run));
  out += '"';
  return out;
}

}  // namespace florn::infrastructure::storage
