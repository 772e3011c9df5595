#pragma once
// The control surface as the window holds it while a listener runs
// (`ControlSlot`: the bound address, the running flag and the count of open
// connections; dropping the slot clears the flag so the listener stops
// accepting, without waiting for it), what the listener thread receives
// (`ListenerInputs`), and `open_control_surface`, which checks the
// configuration, binds the loopback port and starts the listener.

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "editor/context/window_config.hpp"
#include "editor/context/window_error.hpp"
#include "editor/events/event_proxy.hpp"
#include "protocol/control/controller_slot.hpp"

namespace florn::renderer::window {

class ControlSlot {
 public:
  ControlSlot(std::string address, std::shared_ptr<std::atomic<bool>> running,
              std::shared_ptr<std::atomic<std::uint32_t>> connections)
      : address_(std::move(address)), running_(std::move(running)), connections_(std::move(connections)) {}
  ControlSlot(ControlSlot&& other) noexcept = default;
  ControlSlot& operator=(ControlSlot&& other) noexcept {
    if (this != &other) {
      stop();
      address_ = std::move(other.address_);
      running_ = std::move(other.running_);
      connections_ = std::move(other.connections_);
    }
    return *this;
  }
  ~ControlSlot() { stop(); }

  // The listener's local address ("127.0.0.1:4319").
  [[nodiscard]] const std::string& address() const { return address_; }
  [[nodiscard]] bool running() const { return running_ && running_->load(); }
  [[nodiscard]] std::uint32_t connections() const { return connections_ ? connections_->load() : 0; }

 private:
  void stop() {
    if (running_) running_->store(false);
  }

  std::string address_;
  std::shared_ptr<std::atomic<bool>> running_;
  std::shared_ptr<std::atomic<std::uint32_t>> connections_;
};

// What the "florn-control" thread receives; the socket is its to close.
struct ListenerInputs {
  int socket = -1;
  std::shared_ptr<std::atomic<bool>> running;
  std::shared_ptr<std::atomic<std::uint32_t>> connections;
  // Set while a connection of that role holds its controller slot.
  std::shared_ptr<protocol::control::ControllerSlot> standard_slot;
  std::shared_ptr<protocol::control::ControllerSlot> omnibar_slot;
  // One carries requests and the omnibar role's leave notice, the other
  // the standard role's leave notice.
  EventProxy requests;
  EventProxy leaves;
  std::shared_ptr<const std::string> token;
};

// Starts the detached "florn-control" thread with `inputs`; the system's
// text when it cannot be started (the socket is then closed).
[[nodiscard]] std::expected<void, std::string> start_control_listener(ListenerInputs inputs);

// No port and no token: none. Otherwise checks the pair and the token,
// binds 127.0.0.1 at the port, logs the open surface and starts the
// listener.
[[nodiscard]] std::expected<std::optional<ControlSlot>, ControlError> open_control_surface(
    const WindowConfig& config, const EventProxy& proxy);

}  // namespace florn::renderer::window
