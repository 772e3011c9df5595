#pragma once
// `MemoryClipboard`: the clipboard port held in memory, for the widgets'
// tests (this machine's test runs have no desktop clipboard to share).

#include <optional>
#include <string>
#include <string_view>

#include "application/clipboard/clipboard.hpp"

namespace florn::renderer::widgets::testing {

class MemoryClipboard final : public application::clipboard::Clipboard {
 public:
  [[nodiscard]] std::string debug_description() const override { return "MemoryClipboard"; }
  [[nodiscard]] std::optional<std::string> read_text() const override { return text; }
  [[nodiscard]] bool write_text(std::string_view written) const override {
    text = std::string(written);
    return true;
  }

  mutable std::optional<std::string> text;
};

}  // namespace florn::renderer::widgets::testing
