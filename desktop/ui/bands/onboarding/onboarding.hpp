#pragma once
// `Onboarding`: the full-window page on which a model provider is connected
// with an API key (providers page), then the plan is shown (plan page). The
// band owns the key form (masked session, error line) and the list's scroll;
// it validates a typed key and hands it on in `Intent::SaveProviderKey`,
// never keeping, logging or showing it. The window owns the model.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/layout/measure.hpp"
#include "ui/events.hpp"
#include "ui/intent.hpp"
#include "ui/widgets/text_session.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui::onboarding {

inline constexpr std::string_view kKeyInvalid = "AgentApiKeyInvalid: use one nonblank value, maximum 4096 UTF-8 bytes";
inline constexpr std::string_view kOffline = "Agent backend unavailable. The editor works offline.";
inline constexpr std::string_view kKeyTerms =
    "Keys are kept in your keyring. Connected means configured, not verified. Maximum API key: 4096 UTF-8 bytes.";

struct Provider {
  std::uint64_t index = 0;  // 10000: the in-process agent's own provider
  std::string display_name;
  bool connectable = false;
  bool connected = false;
  std::optional<std::string> reason;

  friend bool operator==(const Provider&, const Provider&) = default;
};

struct Plan {
  std::string label;
  std::string terms;

  friend bool operator==(const Plan&, const Plan&) = default;
};

struct OnboardingModel {
  std::vector<Provider> providers;
  Plan plan;
  std::string status;
  bool rows_known = false;
  bool busy = false;
  bool dark = false;

  friend bool operator==(const OnboardingModel&, const OnboardingModel&) = default;
};

// The trimmed key, or the refusal's text: over 4096 bytes (before
// trimming), empty, or holding white space or a control character inside.
[[nodiscard]] std::optional<std::string> valid_key(const std::string& text, std::string& error);

class Onboarding {
 public:
  enum Action : std::uint32_t { Continue = 0, Skip = 1, Save = 2, Cancel = 3, Connect = 100 };
  static constexpr std::size_t kBulletLimit = 64;

  Onboarding();

  // Rebuilds when dirty or the model changed (a changed model closes the
  // key form and clears the error); answers whether it rebuilt.
  bool rebuild(const OnboardingModel& model, domain::layout::Measure& measure);
  std::vector<Intent> key(const KeyEvent& event);
  std::vector<Intent> pointer(const PointerEvent& event);
  // Inside the open key field: focuses it and answers whether its text may
  // be copied (never, masked); none elsewhere.
  std::optional<bool> text_context(float x, float y);

  WindowSurface surface;
  std::optional<std::uint64_t> editing;
  TextSession session;
  bool key_focused = false;
  std::string error;
  float scroll = 0.0F;
  bool plan_page = false;
  bool dirty = true;
  std::optional<OnboardingModel> model;

 private:
  void close_form();
  std::vector<Intent> submit_key();
  std::vector<Intent> apply_action(const std::optional<SurfaceAction>& action);
  void build(const OnboardingModel& next);
  void build_row(const NodeId& list, const Provider& row, bool busy);
};

}  // namespace florn::ui::onboarding
