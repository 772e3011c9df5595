#pragma once
// The editor's control listener: the "florn-control" thread accepts
// loopback connections and reads their greetings itself, at most
// `kMaxGreetings` at once. Connections are judged by what they sent: bytes
// that cannot begin a greeting are refused at once; when the room is full a
// newcomer pushes out first a connection that has trickled part of a
// greeting for longer than a client takes to send one, then the one that
// has waited longest, never one younger than `kGreetingShelter` (the
// newcomer waits in the system's queue until a place frees instead); the
// one pushed out is told the editor is busy. Each connection whose
// greeting carries the token gets its own detached "florn-control-client"
// thread, at most `kMaxConnections` at once. Every such thread holds a
// permit (one unit of the shared count and its socket) until it ends. The
// rest of the conversation, with the controller slots and the leave
// notices, is the control protocol's `serve_greeted`. Start with
// `start_listener`.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <system_error>

#include "protocol/control/controller_slot.hpp"
#include "protocol/control/forward.hpp"
#include "protocol/control/user_event.hpp"

namespace florn::renderer::control {

inline constexpr std::uint32_t kMaxConnections = 8;
// Connections that have not signed in yet, each for at most the auth wait.
// A place costs a descriptor and a few bytes, never a thread.
inline constexpr std::size_t kMaxGreetings = 128;
// A connection this young keeps its place against newcomers: a client may
// take a few tens of milliseconds between connecting and greeting.
inline constexpr std::chrono::milliseconds kGreetingShelter{100};
// A client writes its greeting line at once; one whose first bytes came
// longer ago than this and whose line is still unfinished is trickling.
inline constexpr std::chrono::milliseconds kGreetingSpan{20};
// Room in the system's queue of connections not yet accepted, so a burst
// of them is taken in turn rather than dropped.
inline constexpr int kListenBacklog = 4096;

// Shared by reference counting between the listener, every connection
// thread and the window's control slot.
struct ListenerState {
  // The bound, listening socket; the listener thread closes it when it ends.
  int socket = -1;
  // Cleared by the window's slot: the listener ends after its next accept,
  // connections stop before their next read.
  std::shared_ptr<std::atomic<bool>> running;
  // Connections holding a permit; never more than `kMaxConnections`.
  std::shared_ptr<std::atomic<std::uint32_t>> connections;
  std::shared_ptr<protocol::control::ControllerSlot> standard_slot;
  std::shared_ptr<protocol::control::ControllerSlot> omnibar_slot;
  // Requests and the omnibar role's leave notice; the standard role's.
  protocol::EventLoopProxy requests;
  protocol::EventLoopProxy leaves;
  // Never logged.
  std::shared_ptr<const std::string> token;
  protocol::control::ControlTimings timings{};
};

// Body of "florn-control": accepts until it finds the running flag cleared
// after an accept; closes the listening socket then.
void accept_connections(ListenerState state);

// Starts "florn-control" with the state, detached. On failure the socket is
// closed and the thread's start error comes back.
[[nodiscard]] std::expected<void, std::system_error> start_listener(ListenerState state);

}  // namespace florn::renderer::control
