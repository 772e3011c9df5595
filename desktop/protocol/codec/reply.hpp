#pragma once
// `Reply`: the editor's answer to one control request, with its line codec:
// the acknowledgement "ok", the refusal "no" with its text, and the nodes a
// batch acted on. `Reply::decode` gives nothing for any text that fits no
// reply; the caller picks its own refusal.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "domain/scene/ids.hpp"

namespace florn::protocol {

struct Reply {
  struct Ok {
    bool operator==(const Ok&) const = default;
  };
  // The nodes a batch of edits acted on, in the batch's order (at most 256
  // read back).
  struct Batched {
    std::vector<domain::NodeId> nodes;
    bool operator==(const Batched&) const = default;
  };
  // Written raw: a text holding US comes back cut at it.
  struct Refused {
    std::string message;
    bool operator==(const Refused&) const = default;
  };
  using Variant = std::variant<Ok, Batched, Refused>;

  static Reply refused(std::string message) { return Reply{Refused{std::move(message)}}; }

  static std::optional<Reply> decode(std::string_view text);
  std::string encode() const;

  Variant value;
  bool operator==(const Reply&) const = default;
};

}  // namespace florn::protocol
