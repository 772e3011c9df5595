#pragma once
// The design agent's host: `Host` is the live `AgentPort` the window holds;
// `run_host` is the loop on the "florn-agent" thread that takes the port's
// jobs, keeps one conversation (an `AgentSession` behind a fair lock) per
// document, conversation, model and effort, and runs each turn as a task
// of its own, sending every event back through the `EventSink`.
// `start_host` builds both sides and starts the thread; the thread ends
// when the window lets go of the last `Host`.

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "app/agent/approvals.hpp"
#include "app/agent/event_sink.hpp"
#include "app/agent/image_blobs.hpp"
#include "app/agent/job_queue.hpp"
#include "app/agent/native_tools.hpp"
#include "application/agent/ports/awaited_secret.hpp"
#include "application/agent/ports/ports.hpp"
#include "application/agent/ports/secret_store.hpp"
#include "editor/agent/agent_port.hpp"
#include "infrastructure/agent/anthropic/request.hpp"

namespace florn::app::agent {

using renderer::window::AgentPort;
using renderer::window::NativeModel;

inline constexpr std::string_view kKeyLength = "API key must contain 1–4096 UTF-8 bytes";
inline constexpr std::string_view kBackendRoute = "This model uses the backend agent route";
inline constexpr std::string_view kNotConnected = "Anthropic is not connected";
inline constexpr std::string_view kRuntimeUnavailable = "Agent runtime unavailable";
inline constexpr std::string_view kNoThreadFolder = "Could not find the local agent thread directory";
inline constexpr std::string_view kNoRuntime = "Could not start agent runtime";
inline constexpr std::string_view kNoThread = "Could not start agent thread";
inline constexpr std::string_view kImageNotice = "\nA saved image is missing or unreadable; it could not be verified visually.\n";
inline constexpr std::size_t kMaxKeyBytes = 4096;
inline constexpr const char* kProviderService = "app.florn.provider-keys";

// The text every conversation starts from.
[[nodiscard]] std::string_view system_prompt();

// What a turn's texts choose.
[[nodiscard]] infrastructure::agent::anthropic::request::Model model_for(std::string_view model_id);
[[nodiscard]] infrastructure::agent::anthropic::request::Effort effort_for(std::string_view effort);
// Document, conversation, model and effort joined with "-".
[[nodiscard]] std::string conversation_key(const renderer::window::NativeTurn& turn);
// The folder of a conversation's images, beside its thread file.
[[nodiscard]] std::filesystem::path image_folder(const std::filesystem::path& document_folder, std::string_view key);

// The turn ids of submitted turns that have not ended, with their tokens.
struct Cancellations {
  std::mutex lock;
  std::map<std::string, application::agent::cancel::CancelToken, std::less<>> tokens;
};

// Where the loop runs: the agent's context and its blocking pool.
struct HostRuntime {
  asio::any_io_executor executor;
  std::shared_ptr<application::agent::ports::BlockingPool> pool;
};

// Builds a conversation's model client, or the text of why it cannot.
using ModelClientFactory = std::function<std::expected<std::shared_ptr<const application::agent::ports::ModelClient>,
                                                       std::string>(
    infrastructure::agent::anthropic::request::Model, infrastructure::agent::anthropic::request::Effort,
    std::shared_ptr<const application::agent::ports::SecretStore>, std::shared_ptr<const ImageBlobs>,
    const HostRuntime&)>;

// The provider's Messages client with the conversation's images and effort.
[[nodiscard]] ModelClientFactory model_client_factory();
// The same client aimed at another Messages endpoint, trusting the
// certificate in `ca_file` alone: for test programs and their loopback
// provider.
[[nodiscard]] ModelClientFactory model_client_factory_at(std::string endpoint, std::string ca_file);

struct HostTimings {
  std::chrono::milliseconds approval_limit = kApprovalLimit;
  std::chrono::milliseconds link_poll = kLinkPoll;
};

// What the loop takes over; shared with the `Host` where both need it.
struct HostInputs {
  EventSink events;
  std::filesystem::path threads_root;
  std::shared_ptr<std::atomic<bool>> connected;
  std::shared_ptr<const application::agent::ports::SecretStore> secrets;
  JobReceiver jobs;
  ModelClientFactory factory;
  std::shared_ptr<Cancellations> cancellations;
  std::shared_ptr<Approvals> approvals;
  HostTimings timings;
};

class Host final : public AgentPort {
 public:
  Host(JobSender jobs, protocol::AgentWake wake, base::Receiver<AgentEvent> events,
       std::shared_ptr<std::atomic<bool>> connected, std::shared_ptr<Cancellations> cancellations,
       std::shared_ptr<Approvals> approvals);

  [[nodiscard]] std::string debug_description() const override;
  void attach_control(protocol::InProcessControl control) const override;
  [[nodiscard]] bool is_connected() const override { return connected_->load(std::memory_order_acquire); }
  [[nodiscard]] std::optional<std::string> unavailable_reason() const override { return std::nullopt; }
  void set_wake(protocol::AgentWake::Callback callback) const override { wake_.set(std::move(callback)); }
  [[nodiscard]] const std::vector<NativeModel>& models() const override;
  [[nodiscard]] std::expected<void, std::string> submit(renderer::window::NativeTurn turn) const override;
  void cancel(std::string_view turn_id) const override;
  void resolve_approval(std::string_view approval_id, bool allowed, bool always) const override;
  void save_key(std::string key) const override;
  [[nodiscard]] std::vector<AgentEvent> take_events() const override;

 private:
  JobSender jobs_;
  protocol::AgentWake wake_;
  mutable std::mutex events_lock_;
  mutable base::Receiver<AgentEvent> events_;
  std::shared_ptr<std::atomic<bool>> connected_;
  std::shared_ptr<Cancellations> cancellations_;
  std::shared_ptr<Approvals> approvals_;
};

// The two sides of one agent before its loop runs.
struct HostParts {
  std::shared_ptr<Host> host;
  HostInputs inputs;
};
[[nodiscard]] HostParts make_host(std::shared_ptr<const application::agent::ports::SecretStore> secrets,
                                  std::filesystem::path threads_root, ModelClientFactory factory,
                                  HostTimings timings = {});

// The loop; ends once every `Host` is gone and its jobs are handled.
[[nodiscard]] asio::awaitable<void> run_host(HostInputs inputs, HostRuntime runtime);

// The agent's one-thread context and its small blocking pool (keyring,
// images, thread files).
struct AgentRuntime {
  std::unique_ptr<asio::io_context> io;
  std::shared_ptr<application::agent::ports::AsioBlockingPool> pool;
  // The error is "Could not start agent runtime".
  [[nodiscard]] static std::expected<AgentRuntime, std::string> create();
};

// Runs the loop to its end on the calling thread; then the pool is joined
// and the context dropped with whatever turns are still pending.
void run_host_thread(HostInputs inputs, AgentRuntime runtime);

// Starts the agent on the detached thread "florn-agent": the port, or why
// it could not start.
[[nodiscard]] std::expected<std::shared_ptr<Host>, std::string> start_host(
    std::shared_ptr<const application::agent::ports::SecretStore> secrets, std::filesystem::path threads_root,
    ModelClientFactory factory, HostTimings timings = {});

}  // namespace florn::app::agent
