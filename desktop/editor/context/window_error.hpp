/*
 * Declares two closed sets of failures as plain structs, each able to give its own text and to be
 * compared by value. The structs of a set are gathered in a Variant, and a class derived from
 * base::ErrorVariant turns that set into one error type. ControlError is itself the payload of one
 * WindowError case, so a failed control setup travels outward whole. A new case needs its struct,
 * its place in the Variant and its message() in window_error.cpp.
 */
#pragma once
// The failures of the editor window's run: `ControlError` (the control
// surface could not be set up) and `WindowError` (everything `run` or the
// window's start hook can end with). Each variant's `message()` is its text.

#include <cstdint>
#include <string>
#include <variant>

#include "base/error/error_family.hpp"
#include "renderer/core/gpu/gpu_error.hpp"

namespace florn::renderer::window {

// Equality is defaulted in each case and so covers the payload: two Bind errors on one port with
// different error strings are unequal.
struct ControlErrorCases {
  // Only one of port and token is configured.
  struct Unpaired {
    std::string message() const;
    bool operator==(const Unpaired&) const = default;
  };
  // Carries no data, so all BadToken values are equal and the token does not travel with the
  // error.
  struct BadToken {
    std::string message() const;
    bool operator==(const BadToken&) const = default;
  };
  struct Bind {
    std::uint16_t port = 0;
    std::string error;
    std::string message() const;
    bool operator==(const Bind&) const = default;
  };
  struct Address {
    std::string error;
    std::string message() const;
    bool operator==(const Address&) const = default;
  };
  struct Thread {
    std::string error;
    std::string message() const;
    bool operator==(const Thread&) const = default;
  };
  using Variant = std::variant<Unpaired, BadToken, Bind, Address, Thread>;
};

// The inherited constructors let a single case stand for the whole error, as when the test passes
// ControlError::Unpaired{} where a ControlError is wanted.
class ControlError : public base::ErrorVariant<ControlErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

struct WindowErrorCases {
  struct EventLoop {
    std::string error;
    std::string message() const;
    bool operator==(const EventLoop&) const = default;
  };
  struct Window {
    std::string error;
    std::string message() const;
    bool operator==(const Window&) const = default;
  };
  struct NativeBackground {
    std::string error;
    std::string message() const;
    bool operator==(const NativeBackground&) const = default;
  };
  // The renderer's error, shown as its text alone.
  struct Gpu {
    GpuError error;
    std::string message() const;
    bool operator==(const Gpu&) const = default;
  };
  struct Control {
    // Holds the whole error rather than its text, so the inner case, such as Bind with its port,
    // is kept.
    ControlError error;
    std::string message() const;
    bool operator==(const Control&) const = default;
  };
  struct PersistenceWorker {
    std::string error;
    std::string message() const;
    bool operator==(const PersistenceWorker&) const = default;
  };
  struct ImageWorker {
    std::string error;
    std::string message() const;
    bool operator==(const ImageWorker&) const = default;
  };
  struct CaptureWorker {
    std::string error;
    std::string message() const;
    bool operator==(const CaptureWorker&) const = default;
  };
  struct ExportWorker {
    std::string error;
    std::string message() const;
    bool operator==(const ExportWorker&) const = default;
  };
  struct RecoveryWorker {
    std::string error;
    std::string message() const;
    bool operator==(const RecoveryWorker&) const = default;
  };
  using Variant = std::variant<EventLoop, Window, NativeBackground, Gpu, Control, PersistenceWorker, ImageWorker,
                               CaptureWorker, ExportWorker, RecoveryWorker>;
};

class WindowError : public base::ErrorVariant<WindowErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

}  // namespace florn::renderer::window
