#pragma once
// `KeyringSecretStore`: the provider-key store behind the `SecretStore`
// port, over the desktop keyring (the Secret Service on the session bus,
// through libsecret). Items carry the schema named by `service` with the
// attributes "service" and "account". Never falls back to a plain file.

#include <functional>
#include <string>

#include "application/agent/ports/secret_store.hpp"

namespace florn::platform {

class KeyringSecretStore final : public application::agent::ports::SecretStore {
 public:
  // The account `set` writes.
  static constexpr const char* kAccount = "anthropic";

  explicit KeyringSecretStore(std::string service) : service_(std::move(service)) {}

  [[nodiscard]] std::string debug_description() const override;
  [[nodiscard]] const std::string& service() const { return service_; }

  // No item gives no key; a keyring failure gives "Could not access the
  // provider key in the keyring (status {})" with the failure's code;
  // stored bytes that are not UTF-8 give "The provider key in the keyring
  // is not valid text"; a task the pool never ran gives "Keyring worker
  // failed".
  void get(application::agent::ports::BlockingPool& pool, std::string account,
           std::function<void(application::agent::ports::SecretLookup)> done) const override;
  // Adds or replaces the item of (service, "anthropic"), with the same texts.
  void set(application::agent::ports::BlockingPool& pool, std::string key,
           std::function<void(application::agent::ports::SecretWrite)> done) const override;

 private:
  std::string service_;
};

}  // namespace florn::platform
