#include "protocol/codec/reply.hpp"

#include <utility>

#include <fmt/format.h>

#include "protocol/wire/fields.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::protocol {
namespace {

constexpr std::uint64_t kMaxBatched = 256;

std::optional<Reply> decode_batched(std::string_view text) {
  FieldIter records = split_fields(text, kRecordSeparator);
  FieldIter header = split_fields(*records.next(), kUnitSeparator);
  if (header.next() != "batched") return std::nullopt;
  const auto count = header.next().and_then(parse_u64);
  if (!count || *count > kMaxBatched || !header.done()) return std::nullopt;
  Reply::Batched batched;
  while (auto record = records.next()) {
    if (batched.nodes.size() == *count) return std::nullopt;
    auto node = domain::NodeId::from_str(*record);
    if (!node) return std::nullopt;
    batched.nodes.push_back(*node);
  }
  if (batched.nodes.size() != *count) return std::nullopt;
  return Reply{std::move(batched)};
}

}  // namespace

std::optional<Reply> Reply::decode(std::string_view text) {
  if (text.starts_with("batched")) return decode_batched(text);
  FieldIter fields = split_fields(text, kUnitSeparator);
  const std::string_view verb = *fields.next();
  if (verb == "ok") return Reply{Ok{}};
  if (verb == "no") {
    const auto message = fields.next();
    if (!message) return std::nullopt;
    return Reply{Refused{std::string(*message)}};
  }
  return std::nullopt;
}

std::string Reply::encode() const {
  return std::visit(
      [](const auto& reply) -> std::string {
        using T = std::decay_t<decltype(reply)>;
        if constexpr (std::is_same_v<T, Ok>) {
          return "ok";
        } else if constexpr (std::is_same_v<T, Batched>) {
          std::string out = fmt::format("batched{}{}", kUnitSeparator, reply.nodes.size());
          for (const auto& node : reply.nodes) fmt::format_to(std::back_inserter(out), "{}{}", kRecordSeparator, node);
          return out;
        } else {
          return fmt::format("no{}{}", kUnitSeparator, reply.message);
        }
      },
      value);
}

}  // namespace florn::protocol
