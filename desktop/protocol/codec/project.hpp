#pragma once
// `Project`: a request about the open project as a whole (save, open, new,
// adopt or discard a recovery state), with its line codec.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "application/documents/project_root_id.hpp"
#include "application/recovery/recovery_id.hpp"

namespace florn::protocol {

struct Project {
  using RootId = application::documents::ProjectRootId;
  using RecoveryId = application::recovery::RecoveryId;

  struct Save {
    bool overwrite = false;
    RootId root = *RootId::from_value(1);
    std::string path;  // not empty
    bool operator==(const Save&) const = default;
  };
  struct Open {
    bool discard = false;
    RootId root = *RootId::from_value(1);
    std::string path;  // not empty
    bool operator==(const Open&) const = default;
  };
  // The name is written raw as the last field and may hold US.
  struct New {
    bool discard = false;
    std::string name;
    bool operator==(const New&) const = default;
  };
  struct AdoptRecovery {
    bool discard = false;
    bool detached = false;
    RecoveryId recovery = RecoveryId(base::Uuid{});
    bool operator==(const AdoptRecovery&) const = default;
  };
  struct DiscardRecovery {
    RecoveryId recovery = RecoveryId(base::Uuid{});
    bool operator==(const DiscardRecovery&) const = default;
  };
  using Variant = std::variant<Save, Open, New, AdoptRecovery, DiscardRecovery>;

  // Nothing when the line is no project request.
  static std::optional<Project> decode(std::string_view line);
  std::string encode() const;

  Variant value;
  bool operator==(const Project&) const = default;
};

}  // namespace florn::protocol
