#pragma once
// `WelcomeScreen`: the welcome screen's state while it is the window's
// full-window screen — the job queue to the welcome worker, the recent
// projects, the new-project form, the folder grant, the recovery question
// and the band that shows them. `welcome_model` turns it into the band's
// view model.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/welcome/welcome_access.hpp"
#include "base/channel/channel.hpp"
#include "editor/events/welcome_job.hpp"
#include "ui/bands/welcome/welcome.hpp"
#include "ui/widgets/text_session.hpp"

namespace florn::renderer::window {

// What the recovery question shows of the offered state.
struct QuestionSummary {
  std::optional<std::uint64_t> saved_at_millis;  // the saved package's time, when known
  std::string display_name;
  std::optional<std::string> package_path;  // root-relative
  std::uint64_t written_at_millis = 0;
  bool operator==(const QuestionSummary&) const = default;
};

// The summary of an offer; times before the epoch count as 0.
[[nodiscard]] QuestionSummary question_summary(const RecoveryOffer& offer);

struct WelcomeScreen {
  // `session` edits the project-name field (the toolkit's own when none).
  explicit WelcomeScreen(base::Sender<WelcomeJob> sender, std::unique_ptr<ui::TextEditing> session = nullptr)
      : jobs(std::move(sender)), band(session ? std::move(session) : std::make_unique<ui::TextSession>()) {}

  base::Sender<WelcomeJob> jobs;
  std::optional<QuestionSummary> question;
  std::vector<application::welcome::RecentProject> recents;
  std::string name;
  std::string message;
  std::optional<std::string> granted_folder;
  std::optional<std::string> chosen_folder;
  // Grows with every `Findings` and `RecoveryQuestion`.
  std::uint64_t generation = 0;
  bool new_project = false;
  bool open_after_grant = false;
  // A job or an open panel is outstanding; every intent is ignored.
  bool busy = false;
  // Set and cleared together with `question`.
  std::optional<RecoveryOffer> offer;
  ui::Welcome band;
  bool dark = false;
};

// The band's view model of the state.
[[nodiscard]] ui::WelcomeModel welcome_model(const WelcomeScreen& screen);

}  // namespace florn::renderer::window
