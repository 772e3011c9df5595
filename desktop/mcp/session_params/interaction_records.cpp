/*
 * Lists the five required members of add_interaction in one static spec, built on first use; their
 * order is also the order in which the array form is read.
 */
#include "mcp/session_params/interaction_records.hpp"

namespace florn::mcp::session_params {

const params::RecordSpec<AddInteraction>& AddInteraction::spec() {
  using R = AddInteraction;
  static const params::RecordSpec<R> spec{"AddInteraction", "florn::mcp::session_params::AddInteraction", {
      params::required("node", &R::node),
      params::required("index", &R::index),
      params::required("trigger", &R::trigger),
      params::required("action", &R::action),
      params::required("transition", &R::transition),
  }, params::kArgumentRecord};
  return spec;
}

}  // namespace florn::mcp::session_params
