#pragma once
// A key for the onboarding screen's band, with the paste its key field asks
// for carried out: the band keeps no clipboard, the window does. Copy and
// Cut never leave the masked field (its session asks for neither).

#include <vector>

#include "application/clipboard/clipboard.hpp"
#include "ui/bands/onboarding/onboarding.hpp"
#include "ui/events.hpp"
#include "ui/intent.hpp"

namespace florn::renderer::window {

// The band's answer to `key`; a paste inserts the first line of
// `clipboard` (trimmed, the field being masked; nothing without one), and a
// refused paste shows its refusal under the field.
std::vector<ui::Intent> onboarding_key(ui::onboarding::Onboarding& band, const ui::KeyEvent& key,
                                       const application::clipboard::Clipboard* clipboard);

}  // namespace florn::renderer::window
