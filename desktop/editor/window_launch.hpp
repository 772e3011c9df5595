#pragma once
// The editor window as the process that starts it sees it: the ports it is
// handed before its loop runs, and the run itself. The window's own header
// stays inside the editor.

#include <expected>
#include <memory>

#include "domain/document/document.hpp"
#include "editor/context/window_config.hpp"
#include "editor/context/window_error.hpp"
#include "editor/workers/import_ports.hpp"

namespace florn::application::documents {
class DocumentStore;
}
namespace florn::application::exports {
class PngExportStore;
}
namespace florn::application::preferences {
class Preferences;
}
namespace florn::application::recovery {
class RecoveryStore;
}
namespace florn::application::themes {
class ThemePackages;
}
namespace florn::application::welcome {
class WelcomeAccess;
}

namespace florn::renderer::window {

class AgentPort;

// What the window is handed before it runs, installed in this order: the
// design agent's port, the welcome screen over its access, the stored
// preferences (read at once), the document and export stores, the theme
// packages, the import ports and this run's recovery journal.
struct WindowPorts {
  std::shared_ptr<const AgentPort> agent;
  std::shared_ptr<const application::welcome::WelcomeAccess> welcome;
  std::shared_ptr<const application::preferences::Preferences> preferences;
  std::shared_ptr<const application::documents::DocumentStore> documents;
  std::shared_ptr<const application::exports::PngExportStore> exports;
  std::shared_ptr<const application::themes::ThemePackages> theme_packages;
  ImportPorts imports;
  // None: unsaved work is not journalled.
  std::shared_ptr<const application::recovery::RecoveryStore> recovery;
};

// Builds the window's state for `document`, installs `ports` and runs the
// window until its loop ends (`EditorWindow::create`, then `run`).
[[nodiscard]] std::expected<void, WindowError> launch_window(WindowConfig config, domain::Document document,
                                                             WindowPorts ports);

}  // namespace florn::renderer::window
