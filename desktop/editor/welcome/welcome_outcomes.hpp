#pragma once
// `WelcomeOutcomes`: what the persistence roads hand the welcome flow: a
// recovered document adopted through the control surface. `WelcomeFlow`
// (welcome/welcome_flow.hpp) takes it.

#include "editor/events/welcome_job.hpp"

namespace florn::renderer::window {

class WelcomeOutcomes {
 public:
  virtual void apply_outcome(WelcomeOutcome outcome) = 0;

 protected:
  ~WelcomeOutcomes() = default;
};

}  // namespace florn::renderer::window
