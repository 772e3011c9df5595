#pragma once
// The welcome worker's records: `WelcomeJob` and `WelcomeOutcome`.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application/documents/document_store.hpp"
#include "application/welcome/welcome_access.hpp"
#include "editor/events/persistence_job.hpp"
#include "editor/events/recovery_job.hpp"

namespace florn::renderer::window {

struct WelcomeJob {
  struct Refresh {};
  struct RecoveryChoice {
    RecoveryOffer offer;
    bool require_saved_package = false;
    bool detached = false;
  };
  struct Grant {
    std::string folder;
  };
  struct Open {
    std::string path;
  };
  struct Import {
    ZqvImportRequest request;
  };
  struct Create {
    std::string location;
    std::string name;
  };
  using Kind = std::variant<Refresh, RecoveryChoice, Grant, Open, Import, Create>;
  Kind kind;
};

// What a refresh finds: the recent projects, the recovery offer (if any)
// and whether any abandoned state exists.
struct WelcomeFindings {
  std::vector<application::welcome::RecentProject> recents;
  std::optional<RecoveryOffer> offer;
  bool any_abandoned = false;
};

struct WelcomeOutcome {
  struct Adopted {
    std::expected<AdoptedRecovery, std::string> result;
  };
  struct Findings {
    std::expected<WelcomeFindings, std::string> result;
  };
  // The offer for the document just opened; its saved package is that
  // document.
  struct RecoveryQuestion {
    RecoveryOffer offer;
  };
  struct Granted {
    std::expected<application::documents::ProjectRoot, std::string> result;
  };
  struct Opened {
    std::expected<application::welcome::OpenedProject, std::string> result;
    // The project was made by a `Create` job (a new document, not an
    // opened one).
    bool created = false;
  };
  struct Imported {
    std::expected<ZqvImported, std::string> result;
  };
  using Kind = std::variant<Adopted, Findings, RecoveryQuestion, Granted, Opened, Imported>;
  Kind kind;
};

}  // namespace florn::renderer::window
