#pragma once
// `SdlClipboard`: the text clipboard behind the `Clipboard` port, through
// the window shell's SDL video (the X selection named CLIPBOARD). Needs the
// event loop to be running; the loop answers other programs' requests.

#include <optional>
#include <string>
#include <string_view>

#include "application/clipboard/clipboard.hpp"

namespace florn::platform {

class SdlClipboard final : public application::clipboard::Clipboard {
 public:
  [[nodiscard]] std::string debug_description() const override;
  // Nothing when the clipboard is empty or holds no text.
  [[nodiscard]] std::optional<std::string> read_text() const override;
  // Replaces all clipboard contents; false when SDL refused.
  [[nodiscard]] bool write_text(std::string_view text) const override;
};

}  // namespace florn::platform
