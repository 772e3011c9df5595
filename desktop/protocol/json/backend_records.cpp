/*
 * Reads the agent back end's answers into records and writes the model selection body. Each public
 * reader decodes a whole body with a record table built once and kept; the tables nest, and the
 * skill table serves both the registry and the skills answer. Errors from the JSON reader are
 * passed on unchanged. The order of entries in a table is part of the format, since a record may
 * also come as an array read by position.
 */
#include "protocol/json/backend_records.hpp"

#include "base/json/decode.hpp"
#include "base/json/record.hpp"
#include "protocol/json/body_writer.hpp"

namespace florn::protocol {

namespace {

// The back end's answers are read on detached threads that may still be
// running while the process exits, so the readers are never destroyed.

const json::Record<AgentProvider>& provider_reader() {
  // The static is a reference to a heap object, so no destructor is registered for exit; a plain
  // static object would register one. Initialization of a local static is thread-safe, so threads
  // may race to the first call.
  static const json::Record<AgentProvider>& record = *new json::Record<AgentProvider>{
      "AgentProvider",
      {json::required("id", &AgentProvider::id), json::required("available", &AgentProvider::available)}};
  return record;
}

const json::Record<AgentModel>& model_reader() {
  static const json::Record<AgentModel>& record = *new json::Record<AgentModel>{
      "AgentModel",
      {json::required("providerId", &AgentModel::provider_id), json::required("modelId", &AgentModel::model_id),
       json::required("name", &AgentModel::name), json::required("descriptor", &AgentModel::descriptor),
       json::required("available", &AgentModel::available), json::required("selected", &AgentModel::selected)}};
  return record;
}

const json::Record<AgentSkill>& skill_reader() {
  static const json::Record<AgentSkill>& record = *new json::Record<AgentSkill>{
      "AgentSkill",
      {json::required("id", &AgentSkill::id), json::required("name", &AgentSkill::name),
       json::required("description", &AgentSkill::description), json::required("readable", &AgentSkill::readable)}};
  return record;
}

// Since each entry is defaulted, {} and [] both give an empty registry, and a shorter array fills
// members from the front: [[["openai",true]],"openai"] sets the providers and the active id.
// Defaulted covers absence, not null: activeProviderId takes null through json::optional, while a
// null effort is refused. A history that is present still needs its turns.
const json::Record<AgentRegistry>& registry_reader() {
  static const json::Record<AgentRegistry>& record = *new json::Record<AgentRegistry>{
      "AgentRegistry",
      {json::defaulted("providers", &AgentRegistry::providers, json::list(provider_reader())),
       json::defaulted("activeProviderId", &AgentRegistry::active_provider_id, json::optional(&json::read_text)),
       json::defaulted("models", &AgentRegistry::models, json::list(model_reader())),
       json::defaulted("effort", &AgentRegistry::effort),
       json::defaulted("history", &AgentRegistry::history, &read_thread_history_record),
       json::defaulted("skills", &AgentRegistry::skills, json::list(skill_reader()))}};
  return record;
}

// Stands for the answer object around the list, so that the table has a member to fill;
// read_agent_skills unwraps it. Its name shows up in refusal messages.
struct AgentSkills {
  std::vector<AgentSkill> skills;
};

const json::Record<AgentSkills>& skills_reader() {
  static const json::Record<AgentSkills>& record = *new json::Record<AgentSkills>{
      "AgentSkills", {json::required("skills", &AgentSkills::skills, json::list(skill_reader()))}};
  return record;
}

// The provider and plan tables come first because the state's table is built from them. Only the
// provider's reason may be missing; the other members are required.
const json::Record<OnboardingState>& onboarding_reader() {
  static const json::Record<OnboardingProvider>& provider = *new json::Record<OnboardingProvider>{
      "OnboardingProvider",
      {json::required("index", &OnboardingProvider::index),
       json::required("displayName", &OnboardingProvider::display_name),
       json::required("connectable", &OnboardingProvider::connectable),
       json::required("connected", &OnboardingProvider::connected),
       json::optional("reason", &OnboardingProvider::reason)}};
  static const json::Record<OnboardingPlan>& plan = *new json::Record<OnboardingPlan>{
      "OnboardingPlan", {json::required("label", &OnboardingPlan::label), json::required("terms", &OnboardingPlan::terms)}};
  static const json::Record<OnboardingState>& record = *new json::Record<OnboardingState>{
      "OnboardingState",
      {json::required("providers", &OnboardingState::providers, json::list(provider)),
       json::required("plan", &OnboardingState::plan, plan)}};
  return record;
}

}  // namespace

base::Result<AgentRegistry, json::Error> read_agent_registry(std::string_view body) {
  return json::decode_text(body, registry_reader());
}

// The list is moved out of the temporary wrapper rather than copied, and a refusal is handed on as
// it came.
base::Result<std::vector<AgentSkill>, json::Error> read_agent_skills(std::string_view body) {
  auto read = json::decode_text(body, skills_reader());
  if (!read) return std::unexpected(std::move(read).error());
  return std::move(read->skills);
}

// Parsing is left to read_agent_turns; this keeps just the turns of its result.
base::Result<std::vector<AgentHistoryTurn>, json::Error> read_thread_history(std::string_view body) {
  auto read = read_agent_turns(body);
  if (!read) return std::unexpected(std::move(read).error());
  return std::move(read->turns);
}

base::Result<OnboardingState, json::Error> read_onboarding_state(std::string_view body) {
  return json::decode_text(body, onboarding_reader());
}

// Neither id is checked: an empty one is written as "".
std::string write_model_selection(std::string_view provider_id, std::string_view model_id) {
  json::Writer out = body_writer();
  out.begin_object();
  string_member(out, "providerId", provider_id);
  string_member(out, "modelId", model_id);
  out.end_object();
  return out.take();
}

}  // namespace florn::protocol
