#pragma once
// What a running turn reports (`TurnEvent`, ending with exactly one
// `Finished` carrying the `TurnOutcome`) and what a model client's reply
// stream yields (`ModelEvent`, ending with `Stop` or `Failed`).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "application/agent/model_error.hpp"
#include "application/agent/thread_item.hpp"

namespace florn::application::agent::types {

enum class StopReason { Complete, ToolUse, OutputLimit, Refusal, Pause };

struct TurnOutcome {
  enum class Kind { Model, StepLimit, Cancelled, Failed };
  Kind kind = Kind::Failed;
  StopReason stop = StopReason::Complete;  // of the last reply, for `Model`

  static TurnOutcome model(StopReason stop) { return {Kind::Model, stop}; }
  static TurnOutcome step_limit() { return {Kind::StepLimit}; }
  static TurnOutcome cancelled() { return {Kind::Cancelled}; }
  static TurnOutcome failed() { return {Kind::Failed}; }
  bool operator==(const TurnOutcome& other) const {
    return kind == other.kind && (kind != Kind::Model || stop == other.stop);
  }
};

// Which part of a model step failed: before any event of the reply was
// handled (`Request`) or after (`Stream`).
enum class RetryKind { Request, Stream };

struct TurnEvent {
  struct Diagnostic {
    std::string provider;
    std::string json;
    bool operator==(const Diagnostic&) const = default;
  };
  struct CacheUsage {
    std::uint64_t cache_read_input_tokens = 0;
    bool operator==(const CacheUsage&) const = default;
  };
  struct Refusal {
    std::optional<std::string> category;
    bool operator==(const Refusal&) const = default;
  };
  struct Started {
    std::string undo_group;
    bool operator==(const Started&) const = default;
  };
  struct TextDelta {
    std::string text;
    bool operator==(const TextDelta&) const = default;
  };
  struct ReasoningDelta {
    std::string text;
    bool operator==(const ReasoningDelta&) const = default;
  };
  struct ToolCallStarted {
    std::string id;
    std::string name;
    bool operator==(const ToolCallStarted&) const = default;
  };
  struct ToolArgumentsDelta {
    std::string id;
    std::string delta;
    bool operator==(const ToolArgumentsDelta&) const = default;
  };
  struct ToolCallReady {
    ToolCall call;
    bool operator==(const ToolCallReady&) const = default;
  };
  struct ToolResult {
    std::string call_id;
    agent::ToolResult result;
    bool operator==(const ToolResult&) const = default;
  };
  struct Usage {
    std::uint64_t input_tokens = 0;
    std::uint64_t output_tokens = 0;
    bool operator==(const Usage&) const = default;
  };
  struct Retry {
    RetryKind kind = RetryKind::Request;
    std::uint64_t attempt = 0;  // from 1
    std::uint64_t delay_ms = 0;
    bool operator==(const Retry&) const = default;
  };
  struct Compacted {
    std::uint64_t discarded_items = 0;
    bool operator==(const Compacted&) const = default;
  };
  struct Error {
    std::string text;
    bool operator==(const Error&) const = default;
  };
  struct Finished {
    TurnOutcome outcome;
    bool operator==(const Finished&) const = default;
  };
  std::variant<Diagnostic, CacheUsage, Refusal, Started, TextDelta, ReasoningDelta, ToolCallStarted,
               ToolArgumentsDelta, ToolCallReady, ToolResult, Usage, Retry, Compacted, Error, Finished>
      kind;
  bool operator==(const TurnEvent&) const = default;
};

struct ModelEvent {
  // A finished reply part, kept unchanged.
  struct Part {
    AssistantPart part;
    bool operator==(const Part&) const = default;
  };
  // The reply's whole content in block order; replaces every part so far.
  struct Content {
    std::vector<AssistantPart> parts;
    bool operator==(const Content&) const = default;
  };
  // Reasoning to show; its block arrives later as a part.
  struct ThinkingDelta {
    std::string text;
    bool operator==(const ThinkingDelta&) const = default;
  };
  using Diagnostic = TurnEvent::Diagnostic;
  struct CacheUsage {
    std::uint64_t tokens = 0;
    bool operator==(const CacheUsage&) const = default;
  };
  using Refusal = TurnEvent::Refusal;
  using TextDelta = TurnEvent::TextDelta;
  // Reasoning the turn loop keeps as a `Reasoning` part.
  using ReasoningDelta = TurnEvent::ReasoningDelta;
  using ToolCallStarted = TurnEvent::ToolCallStarted;
  using ToolArgumentsDelta = TurnEvent::ToolArgumentsDelta;
  struct ToolCallReady {
    std::string id;
    bool operator==(const ToolCallReady&) const = default;
  };
  using Usage = TurnEvent::Usage;
  struct Stop {
    StopReason reason = StopReason::Complete;
    bool operator==(const Stop&) const = default;
  };
  struct Failed {
    ModelError error;
    bool operator==(const Failed&) const = default;
  };
  std::variant<Part, Content, ThinkingDelta, Diagnostic, CacheUsage, Refusal, TextDelta, ReasoningDelta,
               ToolCallStarted, ToolArgumentsDelta, ToolCallReady, Usage, Stop, Failed>
      kind;
  bool operator==(const ModelEvent&) const = default;
};

}  // namespace florn::application::agent::types
