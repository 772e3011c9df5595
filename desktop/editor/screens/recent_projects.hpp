#pragma once
// `RecentProjects`: the first of the recent projects, which the agent's
// runs name as their workspace. `WelcomeFlow` answers it from the access it
// keeps.

#include <string>

namespace florn::renderer::window {

class RecentProjects {
 public:
  // The first recent project's path; empty when there is none.
  [[nodiscard]] virtual std::string first_recent_project_path() const = 0;

 protected:
  ~RecentProjects() = default;
};

}  // namespace florn::renderer::window
