/*
 * Renders UUIDs as debug text, hashes them, and parses text into the identity types. The parsers
 * hand the text to `base::Uuid::parse` and wrap its result with `from_uuid`; they differ in what
 * they refuse beforehand and in what a refusal carries.
 */
#include "domain/scene/ids.hpp"

#include <cstring>
#include <string>
#include <string_view>

#include "base/text/format.hpp"

namespace florn::domain {
namespace internal {

std::string identity_debug(std::string_view type_name, const base::Uuid& uuid) {
  // The buffer has no terminating NUL, so the view built from it must state its length.
  std::array<char, 36> text;
  uuid.write_hyphenated(text.data());
  return fmt::format("{}({})", type_name, std::string_view(text.data(), text.size()));
}

std::string identity_debug_pretty(std::string_view type_name, const base::Uuid& uuid) {
  std::array<char, 36> text;
  uuid.write_hyphenated(text.data());
  return fmt::format("{}(\n    {},\n)", type_name, std::string_view(text.data(), text.size()));
}

std::size_t identity_hash(const base::Uuid& uuid) {
  // Fold both halves and mix, so ids that differ anywhere spread well even
  // when they share their time prefix or were chosen by an outside party.
  std::uint64_t high = 0;
  // The multiplier is odd, so different low halves give different products, and the later mixing
  // steps are reversible. With a 64-bit `std::size_t`, two ids that share either half therefore
  // cannot collide.
  std::uint64_t low = 0;
  // Both halves are read in the machine's byte order, so an id may hash differently on another
  // platform.
  std::memcpy(&high, uuid.bytes.data(), 8);
  std::memcpy(&low, uuid.bytes.data() + 8, 8);
  std::uint64_t x = high ^ (low * 0x9E3779B97F4A7C15ULL);
  x ^= x >> 30U;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27U;
  x *= 0x94D049BB133111EBULL;
  x ^= x >> 31U;
  return static_cast<std::size_t>(x);
}

}  // namespace internal

namespace {

constexpr std::size_t hyphenated_length = 36;

bool is_hyphenated_shape(std::string_view text) {
  return text.size() == hyphenated_length && text[8] == '-' && text[13] == '-' &&
         text[18] == '-' && text[23] == '-';
}

}  // namespace

std::string SceneIdError::message() const {
  return fmt::format("scene identifier `{}` is not a hyphenated UUID of 36 characters", text);
}

std::string DocumentIdError::message() const {
  return fmt::format("document identifier `{}` is not a UUID: {}", text, error.message());
}

base::Result<NodeId, base::UuidError> NodeId::from_str(std::string_view text) {
  FLORN_TRY(const base::Uuid uuid, base::Uuid::parse(text));
  return from_uuid(uuid);
}

base::Result<StyleId, base::UuidError> StyleId::from_str(std::string_view text) {
  FLORN_TRY(const base::Uuid uuid, base::Uuid::parse(text));
  return from_uuid(uuid);
}

base::Result<SceneId, SceneIdError> SceneId::from_str(std::string_view text) {
  // The shape goes first because the parser also takes the braced, simple and URN forms. It covers
  // length and hyphens only; the digits are left to the parser.
  if (!is_hyphenated_shape(text)) return std::unexpected(SceneIdError{std::string(text)});
  const auto uuid = base::Uuid::parse(text);
  if (!uuid) return std::unexpected(SceneIdError{std::string(text)});
  return from_uuid(*uuid);
}

base::Result<DocumentId, DocumentIdError> DocumentId::from_str(std::string_view text) {
  const auto uuid = base::Uuid::parse(text);
  if (!uuid) return std::unexpected(DocumentIdError{std::string(text), uuid.error()});
  return from_uuid(*uuid);
}

}  // namespace florn::domain
