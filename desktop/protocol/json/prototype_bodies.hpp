#pragma once
// The prototype settings bodies of control lines: the "prototypesettings"
// reply (`PrototypeSettings`: a scene's device and its nodes' scroll
// settings) and the "prototypesettings" edit (`PrototypeEdit`: one change,
// tagged by "type"). Written compact in record order ("type" first); read
// with the document's device and scroll position readers.

#include <string>
#include <string_view>
#include <variant>

#include "application/prototype/prototype_settings.hpp"
#include "base/error/error.hpp"
#include "base/json/error.hpp"
#include "base/json/writer.hpp"
#include "domain/prototype/prototype_device.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"

namespace florn::protocol {

using application::prototype::PrototypeNodeSettings;
using application::prototype::PrototypeSettings;

struct PrototypeEdit {
  struct FrameScrollBehaviour {
    domain::NodeId node{};
    domain::FrameScrollBehaviour behaviour{};
    bool operator==(const FrameScrollBehaviour&) const = default;
  };
  struct ScrollPosition {
    domain::NodeId node{};
    domain::ScrollPosition position{};
    bool operator==(const ScrollPosition&) const = default;
  };
  struct PrototypeDevice {
    domain::PrototypeDevice device{};
    bool operator==(const PrototypeDevice&) const = default;
  };
  // In the order of the tags "frameScrollBehaviour", "scrollPosition",
  // "prototypeDevice".
  using Variant = std::variant<FrameScrollBehaviour, ScrollPosition, PrototypeDevice>;

  Variant value;
  bool operator==(const PrototypeEdit&) const = default;
};

// Under `key` of an open object: all six members of the device in order,
// "model" and "background" null when none.
void prototype_device_member(json::Writer& out, std::string_view key, const domain::PrototypeDevice& device);

// {"scene":…,"prototypeDevice":{…},"nodes":[{"node":…,"scrollPosition":…,
// "scrollBehaviour":… or null},…]}.
std::string prototype_settings_to_json(const PrototypeSettings& settings);
// Every member required; an entry's missing "scrollBehaviour" is none.
[[nodiscard]] base::Result<PrototypeSettings, json::Error> prototype_settings_from_json(std::string_view text);

std::string prototype_edit_to_json(const PrototypeEdit& edit);
// Exactly one edit: the tag anywhere, exactly its variant's members, and
// nothing but white space after the value.
[[nodiscard]] base::Result<PrototypeEdit, json::Error> prototype_edit_from_json(std::string_view text);

}  // namespace florn::protocol
