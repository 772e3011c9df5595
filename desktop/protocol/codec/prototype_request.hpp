#pragma once
// `PrototypeRequest`: starting a prototype playback and steering or stopping
// a running one, with the wire forms that `Request` reads and writes. Every
// request but the start names the playback's session and a revision.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/uuid/uuid.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "protocol/wire/interaction_fields.hpp"

namespace florn::protocol {

struct TriggerTarget {
  struct Node {
    domain::NodeId node;
    bool operator==(const Node&) const = default;
  };
  struct Point {
    float x = 0;
    float y = 0;
    bool operator==(const Point&) const = default;
  };
  std::variant<Node, Point> value;
  bool operator==(const TriggerTarget&) const = default;
};

struct PrototypeRequest {
  struct Start {
    PrototypeScreen screen;
    bool operator==(const Start&) const = default;
  };
  struct Trigger {
    base::Uuid session;
    std::uint64_t revision = 0;
    domain::TriggerKind kind = domain::TriggerKind::Click;
    domain::PointerPhase phase = domain::PointerPhase::Begin;
    TriggerTarget target;
    bool operator==(const Trigger&) const = default;
  };
  struct Advance {
    base::Uuid session;
    std::uint64_t revision = 0;
    std::uint64_t milliseconds = 0;
    bool operator==(const Advance&) const = default;
  };
  struct OpenOverlay {
    base::Uuid session;
    std::uint64_t revision = 0;
    domain::NodeId overlay;
    bool operator==(const OpenOverlay&) const = default;
  };
  struct ScrollTo {
    base::Uuid session;
    std::uint64_t revision = 0;
    domain::NodeId node;
    bool operator==(const ScrollTo&) const = default;
  };
  struct Back {
    base::Uuid session;
    std::uint64_t revision = 0;
    bool operator==(const Back&) const = default;
  };
  struct Stop {
    base::Uuid session;
    std::uint64_t revision = 0;
    bool operator==(const Stop&) const = default;
  };
  using Variant = std::variant<Start, Trigger, Advance, OpenOverlay, ScrollTo, Back, Stop>;

  // Nothing when the line is no playback request.
  static std::optional<PrototypeRequest> decode(std::string_view line);
  // The playback requests' verbs; no line starting otherwise is one.
  static std::span<const std::string_view> verbs();
  std::string encode() const;
  std::string_view verb() const;

  Variant value;
  bool operator==(const PrototypeRequest&) const = default;
};

}  // namespace florn::protocol
