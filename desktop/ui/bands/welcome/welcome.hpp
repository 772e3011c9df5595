#pragma once
// `Welcome`: the 720 × 480 window a person meets first — new project, open,
// the recent projects, connecting an agent, and the two modal questions
// (granting a folder, choosing what to do with recovered work). It keeps no
// document and does no file work: the host builds a `WelcomeModel`, calls
// `rebuild`, lays the surface out, routes keys and pointer events here and
// carries out the intents they return (welcome_input.cpp).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/events.hpp"
#include "ui/intent.hpp"
#include "ui/widgets/text_session.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui {

struct RecoveryQuestion {
  std::optional<std::uint64_t> saved_at;  // ms since 1970-01-01 UTC
  std::string recovered_name;
  std::optional<std::string> saved_name;  // none: there is no saved document
  std::uint64_t recovered_at = 0;

  friend bool operator==(const RecoveryQuestion&, const RecoveryQuestion&) = default;
};

struct RecentRow {
  std::string name;
  std::string path;
  bool missing = false;  // needs a folder grant before it opens

  friend bool operator==(const RecentRow&, const RecentRow&) = default;
};

struct WelcomeModel {
  std::optional<RecoveryQuestion> recovery;
  std::vector<RecentRow> recents;
  std::string project_name;
  std::string status;
  std::optional<std::string> folder;
  std::optional<std::string> grant_path;
  std::uint64_t revision = 0;
  bool creating = false;
  bool grant_offer = false;
  bool busy = false;
  bool dark = false;

  friend bool operator==(const WelcomeModel&, const WelcomeModel&) = default;
};

// What the surface's shared key and pointer handling gave for a control.
using SurfaceOutcome = std::optional<SurfaceAction>;

class Welcome {
 public:
  static constexpr float kRowHeight = 48.0F;
  static constexpr float kListHeight = 432.0F;
  // The surface's local actions of "Choose…" and "Create".
  static constexpr std::uint32_t kChooseFolder = 0;
  static constexpr std::uint32_t kCreate = 1;

  // The project-name field edits through `session`; without one the field
  // never edits.
  explicit Welcome(std::unique_ptr<TextEditing> session = std::make_unique<TextSession>());

  // Rebuilds the surface when the model or the window's own state changed;
  // true when it did. The host lays the surface out afterwards.
  bool rebuild(const WelcomeModel& model);

  std::vector<Intent> key(const KeyEvent& key);
  std::vector<Intent> pointer(const PointerEvent& event);
  // Places the name field's caret at a point while it is edited.
  bool place_text(float x, float y, bool extend, bool word, domain::layout::Measure& measure);
  // For a point on the name field, whether its session can copy (starting
  // the edit); none elsewhere.
  std::optional<bool> text_context(float x, float y);
  std::vector<Intent> route_outcome(const SurfaceOutcome& outcome);

  [[nodiscard]] const std::optional<WelcomeModel>& model() const { return model_; }
  [[nodiscard]] const TextEditing* session() const { return session_.get(); }

  WindowSurface surface;
  float scroll = 0.0F;
  bool dirty = true;
  bool editing = false;
  std::string name_text;

 private:
  void build(const WelcomeModel& model);
  void build_form(const NodeId& well, const WelcomeModel& model);
  void build_offer(const NodeId& well, const WelcomeModel& model);
  void build_recents(const NodeId& well, const WelcomeModel& model);
  void build_grant_dialog(const WelcomeModel& model);
  void build_recovery_dialog(const WelcomeModel& model);
  void begin_edit();
  [[nodiscard]] bool in_dialog() const;
  [[nodiscard]] std::size_t recent_count() const;

  std::optional<WelcomeModel> model_;
  std::unique_ptr<TextEditing> session_;
};

}  // namespace florn::ui
