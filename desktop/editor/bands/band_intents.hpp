#pragma once
// The band host's one table of intents: for every `ui::IntentCode`, the
// handler that carries an intent of that kind out through `PanelController`. Start at
// `kRoutes` in bands/band_intents.cpp: one row a kind, in code order; a kind
// that only stands for a protocol command is routed to `command`. The
// handlers themselves are `BandIntents`
// (bands/band_intent_handlers.hpp).

#include <span>
#include <string_view>

#include "editor/bands/panel_controller.hpp"
#include "ui/intent_code.hpp"

namespace florn::renderer::window {

struct BandIntentRoute {
  ui::IntentCode code;
  BandIntentHandler handle = nullptr;
};

// Logs "band intent refused" with the intent's name and the reason.
void log_band_refusal(std::string_view intent, std::string_view reason);

// Every route, row `i` for code `i`.
[[nodiscard]] std::span<const BandIntentRoute> band_intent_routes();
// The route of `code`.
[[nodiscard]] const BandIntentRoute& band_intent_route(ui::IntentCode code);
// Carries `intent` out by its route: the handler the window hands the desk.
[[nodiscard]] bool carry_out_band_intent(PanelController& desk, const ui::Intent& intent);

}  // namespace florn::renderer::window
