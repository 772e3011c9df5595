/*
 * Reads the agent's thread history from JSON through a tree of record descriptions, one per
 * struct. Each description is built on first use and pulls in those nested in it: history needs
 * turn, which needs approval and context, which needs context node. The two public functions share
 * the outermost description, so a whole reply body and a history nested in a larger body follow
 * the same member rules.
 */
#include "protocol/control/agent_turns.hpp"

#include "base/json/decode.hpp"
#include "base/json/record.hpp"

namespace florn::protocol {
namespace {

// The back end's thread history is read on detached threads that may still
// be running while the process exits, so the readers are never destroyed.
const json::Record<AgentApproval>& approval_record() {
  // The static is a reference to a heap object that is not deleted, so no destructor runs for it
  // at exit. Initialisation of a function-local static is thread-safe, so several threads may make
  // the first call at once.
  static const json::Record<AgentApproval>& record = *new json::Record<AgentApproval>{"AgentApproval",
                                                  {
                                                      json::required("id", &AgentApproval::id),
                                                      json::required("tool", &AgentApproval::tool),
                                                      json::required("reason", &AgentApproval::reason),
                                                      json::required("state", &AgentApproval::state),
                                                  }};
  return record;
}

const json::Record<AgentHistoryContextNode>& context_node_record() {
  static const json::Record<AgentHistoryContextNode>& record = *new json::Record<AgentHistoryContextNode>{
      "AgentHistoryContextNode",
      {
          json::required("handle", &AgentHistoryContextNode::handle),
          json::required("name", &AgentHistoryContextNode::name),
      }};
  return record;
}

const json::Record<AgentHistoryContext>& context_record() {
  static const json::Record<AgentHistoryContext>& record = *new json::Record<AgentHistoryContext>{
      "AgentHistoryContext",
      {
          json::required("scene", &AgentHistoryContext::scene),
          json::required("nodes", &AgentHistoryContext::nodes, json::list(context_node_record())),
      }};
  return record;
}

const json::Record<AgentHistoryTurn>& turn_record() {
  // A turn without "approvals" or "agent" still reads, but one without "lines" refuses the whole
  // history. Outcome and approval state are taken as plain strings, so an unfamiliar word does not
  // fail here and is left for the users of the struct to interpret.
  static const json::Record<AgentHistoryTurn>& record = *new json::Record<AgentHistoryTurn>{
      "AgentHistoryTurn",
      {
          json::optional("agent", &AgentHistoryTurn::agent),
          json::defaulted("approvals", &AgentHistoryTurn::approvals, json::list(approval_record())),
          json::required("id", &AgentHistoryTurn::id),
          json::optional("context", &AgentHistoryTurn::context, context_record()),
          json::required("prompt", &AgentHistoryTurn::prompt),
          json::required("lines", &AgentHistoryTurn::lines),
          json::required("outcome", &AgentHistoryTurn::outcome),
          json::optional("result", &AgentHistoryTurn::result),
          json::optional("failure", &AgentHistoryTurn::failure),
      }};
  return record;
}

const json::Record<AgentThreadHistory>& history_record() {
  static const json::Record<AgentThreadHistory>& record = *new json::Record<AgentThreadHistory>{
      "AgentThreadHistory",
      {
          json::required("turns", &AgentThreadHistory::turns, json::list(turn_record())),
      }};
  return record;
}

}  // namespace

// Reads from a source the caller has already opened, whereas `read_agent_turns` takes the complete
// text and refuses anything but white space after the value.
json::Read<AgentThreadHistory> read_thread_history_record(json::Source& in) { return history_record()(in); }

base::Result<AgentThreadHistory, json::Error> read_agent_turns(std::string_view text) {
  return json::decode_text(text, history_record());
}

}  // namespace florn::protocol
