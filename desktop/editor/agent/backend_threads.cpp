/*
 * Runs the editor's two kinds of back-end job as fixed sequences of blocking exchanges, each on a
 * detached thread of its own. A step function makes the exchanges in order and gives nothing at
 * the first one that fails; the thread body sends that outcome through the request's channel and
 * then calls the redraw. The request is moved into its thread, so the two sides share only the
 * channel and whatever the redraw callback captures. Steps made before a failure are not taken
 * back, so an empty result does not mean that nothing changed at the back end.
 */
#include "editor/agent/backend_threads.hpp"

#include <pthread.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

#include "base/text/format.hpp"
#include "editor/context/list_helpers.hpp"
#include "protocol/json/body_writer.hpp"

namespace florn::renderer::workers {
namespace {

using protocol::control::backend_request;
using protocol::control::onboarding_request;

std::string_view answer_word(ApprovalAnswer answer) {
  switch (answer) {
    case ApprovalAnswer::Allow:
      return "allow";
    case ApprovalAnswer::Deny:
      return "deny";
    case ApprovalAnswer::Always:
      return "always";
  }
  // A new enumerator needs its own case above, since reaching this point is undefined behaviour.
  std::unreachable();
}

// {"<key>":"<value>"}, compact.
std::string one_member(std::string_view key, std::string_view value) {
  json::Writer out = protocol::body_writer();
  out.begin_object();
  protocol::string_member(out, key, value);
  out.end_object();
  return out.take();
}

// Guards text that is put into a URL path. The length and the characters are checked, not the
// numeric value: 12345678901234567890 passes with its 20 digits, one digit more fails, and so do
// "12a" and the empty string.
bool is_turn_id(std::string_view id) {
  return !id.empty() && id.size() <= 20 &&
         std::ranges::all_of(id, [](char c) { return c >= '0' && c <= '9'; });
}

// The steps that change something come before the ones that read.
std::optional<ModelsResult> run_models_steps(const ModelsRequest& request) {
  const auto exchange = [&request](std::string_view method, std::string_view path, std::string_view body) {
    return backend_request(request.port, request.token, method, path, body, request.timeouts);
  };
  if (request.approval) {
    // Checked before the text joins the path, so "native-12", or a UUID followed by "/../x", ends
    // the job with nothing sent.
    if (!base::Uuid::parse(request.approval->id)) return std::nullopt;
    if (!exchange("PUT", "/v1/agent/approvals/" + request.approval->id,
                  one_member("answer", answer_word(request.approval->answer))))
      return std::nullopt;
  }
  if (request.turn) {
    if (!is_turn_id(*request.turn)) return std::nullopt;
    if (!exchange("DELETE", "/v1/agent/turns/" + *request.turn, "")) return std::nullopt;
  }
  if (request.effort && !exchange("PUT", "/v1/agent/effort", one_member("effort", *request.effort))) {
    return std::nullopt;
  }

  // Both forms answer with a registry, so choosing a model needs no separate fetch afterwards.
  const auto registry_body =
      request.model_choice
          ? exchange("PUT", "/v1/agent/models/selected",
                     protocol::write_model_selection(request.model_choice->provider_id, request.model_choice->model_id))
          : exchange("GET", "/v1/agent/models", "");
  if (!registry_body) return std::nullopt;
  auto registry = protocol::read_agent_registry(*registry_body);
  if (!registry) return std::nullopt;

  const auto threads_body = exchange("GET", "/v1/agent/threads/" + request.scene.to_string(), "");
  if (!threads_body) return std::nullopt;
  auto turns = protocol::read_thread_history(*threads_body);
  if (!turns) return std::nullopt;

  // The document's history and the workspace's skills replace the
  // registry's own.
  registry->history.turns = *turns;
  // The turns were copied into the registry just above because this line moves them away; the
  // order matters.
  ModelsResult result{std::move(*registry), std::move(*turns), std::nullopt};
  if (!request.workspace.empty()) {
    // Encoding keeps the path one query value: "/home/me/my work~x" goes out as
    // "%2Fhome%2Fme%2Fmy%20work~x".
    const auto skills_body = exchange("GET", "/v1/agent/skills?workspace=" + window::percent_encode(request.workspace), "");
    if (!skills_body) return std::nullopt;
    auto skills = protocol::read_agent_skills(*skills_body);
    if (!skills) return std::nullopt;
    result.registry.skills = *skills;
    result.skills = std::move(*skills);
  }
  result.registry.request_key = request.request_key;
  result.registry.echoed_ids = std::pair{request.scene, request.other};
  result.registry.received_at = std::chrono::steady_clock::now();
  return result;
}

// A submitted key goes first, so the state read afterwards is requested only once the key was
// accepted. Without a key the job is just the read.
std::optional<protocol::OnboardingState> run_setup_steps(const SetupRequest& request) {
  if (request.provider_key) {
    const std::string path = "/providers/" + std::to_string(request.provider_key->index) + "/key";
    if (!onboarding_request(request.port, request.token, path, request.provider_key->key, request.timeouts)) {
      return std::nullopt;
    }
  }
  const auto body = onboarding_request(request.port, request.token, "/state", std::nullopt, request.timeouts);
  if (!body) return std::nullopt;
  auto state = protocol::read_onboarding_state(*body);
  if (!state) return std::nullopt;
  return std::move(*state);
}

// Linux limits a thread name to 15 characters plus the terminator; a longer one is refused and the
// thread stays unnamed.
void name_thread(const char* name) { ::pthread_setname_np(::pthread_self(), name); }

template <typename Request, typename Body>
bool spawn(const char* name, Request request, Body body) {
  try {
    // Only the pointer to the name is captured, so the name must outlive the detached thread; the
    // callers pass string literals.
    std::thread([name, request = std::move(request), body]() mutable {
      name_thread(name);
      body(std::move(request));
    }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace

std::string debug_description(const ModelsRequest& request) {
  std::string steps;
  if (request.approval) steps += fmt::format(" approval={} answer={}", request.approval->id, answer_word(request.approval->answer));
  if (request.turn) steps += fmt::format(" cancel={}", *request.turn);
  if (request.effort) steps += fmt::format(" effort={}", *request.effort);
  if (request.model_choice) {
    steps += fmt::format(" choice={}/{}", request.model_choice->provider_id, request.model_choice->model_id);
  }
  // Each step brings its own leading space, so port 4100 with turn "12" has " cancel=12" right
  // after the comma.
  return fmt::format("ModelsRequest {{ port: {}, token: <redacted>,{} workspace: {:?} }}", request.port, steps,
                     request.workspace);
}

std::string debug_description(const SetupRequest& request) {
  if (!request.provider_key) return fmt::format("SetupRequest {{ port: {}, token: <redacted> }}", request.port);
  return fmt::format("SetupRequest {{ port: {}, token: <redacted>, provider: {}, key: <redacted> }}", request.port,
                     request.provider_key->index);
}

void models_thread(ModelsRequest request) {
  // The result goes out before the wake, so the woken loop finds it.
  (void)request.result.send(run_models_steps(request));
  if (request.redraw) request.redraw();
}

void setup_thread(SetupRequest request) {
  (void)request.result.send(run_setup_steps(request));
  if (request.redraw) request.redraw();
}

bool spawn_models_thread(ModelsRequest request) { return spawn("florn-models", std::move(request), models_thread); }

bool spawn_setup_thread(SetupRequest request) { return spawn("florn-setup", std::move(request), setup_thread); }

}  // namespace florn::renderer::workers
