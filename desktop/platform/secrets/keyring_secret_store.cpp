#include "platform/secrets/keyring_secret_store.hpp"

#include <libsecret/secret.h>

#include <memory>
#include <utility>

#include "base/text/format.hpp"
#include "base/text/utf8.hpp"

namespace florn::platform {

namespace {

using application::agent::ports::SecretLookup;
using application::agent::ports::SecretWrite;

constexpr const char* kWorkerFailed = "Keyring worker failed";
constexpr const char* kNotText = "The provider key in the keyring is not valid text";

std::string access_failed(int status) {
  return fmt::format("Could not access the provider key in the keyring (status {})", status);
}

// The schema of our items: its name is the store's service, so items of
// other programs never match.
SecretSchema schema_for(const std::string& service) {
  SecretSchema schema{};
  schema.name = service.c_str();
  schema.flags = SECRET_SCHEMA_NONE;
  schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
  schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
  schema.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
  return schema;
}

SecretLookup lookup(const std::string& service, const std::string& account) {
  const SecretSchema schema = schema_for(service);
  GError* error = nullptr;
  SecretValue* value = secret_password_lookup_binary_sync(&schema, nullptr, &error, "service", service.c_str(),
                                                          "account", account.c_str(), nullptr);
  if (error != nullptr) {
    const int status = error->code;
    g_error_free(error);
    if (value != nullptr) secret_value_unref(value);
    return std::unexpected(access_failed(status));
  }
  if (value == nullptr) return std::optional<std::string>{};
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  std::string key(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
  secret_value_unref(value);
  if (!base::is_valid_utf8(key)) return std::unexpected(std::string(kNotText));
  return std::optional<std::string>(std::move(key));
}

SecretWrite store(const std::string& service, const std::string& account, const std::string& key) {
  const SecretSchema schema = schema_for(service);
  SecretValue* value = secret_value_new(key.data(), static_cast<gssize>(key.size()), "text/plain");
  GError* error = nullptr;
  const std::string label = fmt::format("Florn provider key ({})", account);
  const gboolean stored =
      secret_password_store_binary_sync(&schema, SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, &error,
                                        "service", service.c_str(), "account", account.c_str(), nullptr);
  secret_value_unref(value);
  if (error != nullptr) {
    const int status = error->code;
    g_error_free(error);
    return std::unexpected(access_failed(status));
  }
  if (stored != TRUE) return std::unexpected(access_failed(-1));
  return {};
}

// Calls `done` with the task's result, or with the worker-failed text when
// the pool destroys the task without running it.
template <typename Result>
class Once {
 public:
  explicit Once(std::function<void(Result)> done) : done_(std::move(done)) {}
  Once(const Once&) = delete;
  Once& operator=(const Once&) = delete;
  ~Once() {
    if (done_) done_(std::unexpected(std::string(kWorkerFailed)));
  }
  void answer(Result result) {
    auto done = std::exchange(done_, nullptr);
    if (done) done(std::move(result));
  }

 private:
  std::function<void(Result)> done_;
};

}  // namespace

std::string KeyringSecretStore::debug_description() const {
  return fmt::format("KeyringSecretStore {{ service: {:?} }}", service_);
}

void KeyringSecretStore::get(application::agent::ports::BlockingPool& pool, std::string account,
                             std::function<void(SecretLookup)> done) const {
  // Only owned copies of the names cross to the pool.
  auto once = std::make_shared<Once<SecretLookup>>(std::move(done));
  pool.spawn_blocking([service = service_, account = std::move(account), once] {
    once->answer(lookup(service, account));
  });
}

void KeyringSecretStore::set(application::agent::ports::BlockingPool& pool, std::string key,
                             std::function<void(SecretWrite)> done) const {
  auto once = std::make_shared<Once<SecretWrite>>(std::move(done));
  pool.spawn_blocking([service = service_, key = std::move(key), once] {
    once->answer(store(service, kAccount, key));
  });
}

}  // namespace florn::platform
