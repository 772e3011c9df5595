#pragma once
// `platform::Error`: the refusals of the window operations of this machine's
// adapters (window furniture, background, focus) and of the approved-root
// chooser's openers. Each kind has one fixed text; `WindowHandle` carries
// the window shell's reason.

#include <string>

namespace florn::platform {

class Error {
 public:
  enum class Kind {
    ImagePickerUnavailable,
    WindowHandle,
    NotX11,
    NotMainThread,
    NotInWindow,
    NoWindowButtons,
    FirstResponderRefused,
    WindowDragUnsupported,
  };

  Error(Kind kind, std::string reason = {}) : kind_(kind), reason_(std::move(reason)) {}  // NOLINT

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] std::string message() const;

  bool operator==(const Error&) const = default;

 private:
  Kind kind_;
  std::string reason_;  // WindowHandle only
};

}  // namespace florn::platform
