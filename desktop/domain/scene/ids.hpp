#pragma once
// The four identities of the model: `NodeId`, `SceneId`, `StyleId` and
// `DocumentId`. Each holds one UUID and is its own type, so one can never
// stand where another is expected. They share `IdentityBase` for their text
// forms and order; text parsing differs per type (see each `from_str`).

#include <array>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/error/error.hpp"
#include "base/text/format.hpp"
#include "base/uuid/uuid.hpp"
#include "base/uuid/uuid_generator.hpp"

namespace florn::domain {

namespace internal {
std::string identity_debug(std::string_view type_name, const base::Uuid& uuid);
std::string identity_debug_pretty(std::string_view type_name, const base::Uuid& uuid);
std::size_t identity_hash(const base::Uuid& uuid);
}  // namespace internal

// What the four identity types share. `Derived` names itself through a
// `static constexpr std::string_view type_name`. A default-constructed
// identity holds the nil UUID.
template <typename Derived>
class IdentityBase {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  // A newly drawn version-7 UUID; later calls sort after earlier ones.
  static Derived fresh() { return from_uuid(base::new_v7()); }
  static constexpr Derived from_uuid(const base::Uuid& uuid) {
    Derived id;
    static_cast<IdentityBase&>(id).uuid_ = uuid;
    return id;
  }
  static constexpr Derived from_bytes(const Bytes& bytes) { return from_uuid(base::Uuid{bytes}); }

  constexpr const Bytes& bytes() const { return uuid_.bytes; }
  constexpr const base::Uuid& uuid() const { return uuid_; }
  // The 36-character hyphenated lower-case form.
  std::string to_string() const { return uuid_.to_string(); }
  // "NodeId(0190…)", the type name around the plain form.
  std::string debug() const { return internal::identity_debug(Derived::type_name, uuid_); }
  // The same with the plain form on its own indented line, followed by a
  // comma: "NodeId(\n    0190…,\n)".
  std::string debug_pretty() const {
    return internal::identity_debug_pretty(Derived::type_name, uuid_);
  }
  std::size_t hash() const { return internal::identity_hash(uuid_); }

  constexpr auto operator<=>(const IdentityBase&) const = default;

 private:
  base::Uuid uuid_;
};

template <typename T>
concept Identity = std::derived_from<T, IdentityBase<T>>;

// ---------------------------------------------------------------------------
// Refusals of the identity parsers that carry the rejected text.

// A text that is not exactly the 36-character hyphenated form.
struct SceneIdError {
  std::string text;
  std::string message() const;
  bool operator==(const SceneIdError&) const = default;
};

// A text that is none of the four UUID forms, with the parser's reason.
struct DocumentIdError {
  std::string text;
  base::UuidError error;
  std::string message() const;
  bool operator==(const DocumentIdError&) const = default;
};

// ---------------------------------------------------------------------------

class NodeId final : public IdentityBase<NodeId> {
 public:
  static constexpr std::string_view type_name = "NodeId";
  // Any of the four UUID text forms; the refusal is the UUID parser's.
  [[nodiscard]] static base::Result<NodeId, base::UuidError> from_str(std::string_view text);
};

class SceneId final : public IdentityBase<SceneId> {
 public:
  static constexpr std::string_view type_name = "SceneId";
  // Only the 36-character hyphenated form (scene files are named by it);
  // the refusal carries the text.
  [[nodiscard]] static base::Result<SceneId, SceneIdError> from_str(std::string_view text);
};

class StyleId final : public IdentityBase<StyleId> {
 public:
  static constexpr std::string_view type_name = "StyleId";
  // Any of the four UUID text forms; the refusal is the UUID parser's.
  [[nodiscard]] static base::Result<StyleId, base::UuidError> from_str(std::string_view text);
};

class DocumentId final : public IdentityBase<DocumentId> {
 public:
  static constexpr std::string_view type_name = "DocumentId";
  // Any of the four UUID text forms; the refusal carries the text and the
  // parser's reason.
  [[nodiscard]] static base::Result<DocumentId, DocumentIdError> from_str(std::string_view text);
};

}  // namespace florn::domain

// Identities format as their plain 36 characters; format specs are not
// accepted (no fill, no width).
template <florn::domain::Identity T>
struct fmt::formatter<T> {
  constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
  template <typename FormatContext>
  auto format(const T& id, FormatContext& ctx) const {
    std::array<char, 36> text;
    id.uuid().write_hyphenated(text.data());
    return std::copy(text.begin(), text.end(), ctx.out());
  }
};

template <>
struct std::hash<florn::domain::NodeId> {
  std::size_t operator()(const florn::domain::NodeId& id) const { return id.hash(); }
};
template <>
struct std::hash<florn::domain::SceneId> {
  std::size_t operator()(const florn::domain::SceneId& id) const { return id.hash(); }
};
template <>
struct std::hash<florn::domain::StyleId> {
  std::size_t operator()(const florn::domain::StyleId& id) const { return id.hash(); }
};
template <>
struct std::hash<florn::domain::DocumentId> {
  std::size_t operator()(const florn::domain::DocumentId& id) const { return id.hash(); }
};
