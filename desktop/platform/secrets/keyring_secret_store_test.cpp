// The provider-key store against a real keyring daemon on a private session
// bus (both started here), and without any bus.

#include "platform/secrets/keyring_secret_store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/testing/processes.hpp"

namespace florn::platform {
namespace FLORN_UNIT {

using application::agent::ports::BlockingPool;
using application::agent::ports::SecretLookup;
using application::agent::ports::SecretWrite;
using namespace std::chrono_literals;

constexpr const char* kService = "app.florn.provider-keys";

// Runs every task on a thread of its own; joins them when dropped.
class ThreadPool final : public BlockingPool {
 public:
  ~ThreadPool() override {
    for (std::thread& t : threads_) t.join();
  }
  void spawn_blocking(std::function<void()> task) override { threads_.emplace_back(std::move(task)); }

 private:
  std::vector<std::thread> threads_;
};

// A pool that has stopped: tasks are dropped unrun.
class StoppedPool final : public BlockingPool {
 public:
  void spawn_blocking(std::function<void()> task) override { task = nullptr; }
};

SecretLookup get(const KeyringSecretStore& store, const std::string& account) {
  ThreadPool pool;
  std::promise<SecretLookup> answer;
  int calls = 0;
  store.get(pool, account, [&](SecretLookup result) {
    ++calls;
    answer.set_value(std::move(result));
  });
  auto future = answer.get_future();
  EXPECT_EQ(future.wait_for(60s), std::future_status::ready);
  SecretLookup result = future.get();
  EXPECT_EQ(calls, 1);
  return result;
}

SecretWrite set(const KeyringSecretStore& store, const std::string& key) {
  ThreadPool pool;
  std::promise<SecretWrite> answer;
  store.set(pool, key, [&](SecretWrite result) { answer.set_value(std::move(result)); });
  auto future = answer.get_future();
  EXPECT_EQ(future.wait_for(60s), std::future_status::ready);
  return future.get();
}

// A private session bus and an unlocked keyring daemon on it, with every
// XDG folder in a temporary folder.
class Keyring : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* tool : {"dbus-daemon", "gnome-keyring-daemon", "secret-tool", "dbus-send"}) {
      if (!testing::installed(tool)) {
        skip_ = std::string("not installed: ") + tool;
        return;
      }
    }
    char pattern[] = "/tmp/florn-keyring-XXXXXX";
    folder_ = ::mkdtemp(pattern);
    for (const char* sub : {"data", "config", "cache", "run"}) {
      std::filesystem::create_directory(folder_ + "/" + sub);
      ::chmod((folder_ + "/" + sub).c_str(), 0700);
    }
    ::setenv("HOME", folder_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (folder_ + "/cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (folder_ + "/run").c_str(), 1);
    const std::string socket = folder_ + "/bus";
    bus_ = testing::start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket});
    for (auto give_up = std::chrono::steady_clock::now() + 20s;
         !std::filesystem::exists(socket) && std::chrono::steady_clock::now() < give_up;) {
      std::this_thread::sleep_for(10ms);
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
    // The daemon forks; it creates and unlocks the login keyring with the
    // password on its input (an empty one would ask a prompter).
    testing::run({"gnome-keyring-daemon", "--unlock", "--components=secrets"}, "florn-test");
    // Its name appears on the bus once it is ready; its process is ours to
    // end.
    for (auto give_up = std::chrono::steady_clock::now() + 30s;
         keyring_ <= 0 && std::chrono::steady_clock::now() < give_up;) {
      const auto owner = testing::run({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                                       "org.freedesktop.DBus.GetConnectionUnixProcessID",
                                       "string:org.freedesktop.secrets"});
      const std::size_t at = owner.out.rfind("uint32 ");
      if (at != std::string::npos) keyring_ = static_cast<pid_t>(std::atoi(owner.out.c_str() + at + 7));
      if (keyring_ <= 0) std::this_thread::sleep_for(20ms);
    }
  }

  static void TearDownTestSuite() {
    testing::stop(keyring_);
    testing::stop(bus_);
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    ASSERT_GT(keyring_, 0) << "the keyring daemon did not start";
  }

  // Stores `bytes` for `account` as another program would.
  static void store_outside(const std::string& account, const std::string& bytes) {
    const auto stored = testing::run({"secret-tool", "store", "--label=outside", "xdg:schema", kService, "service",
                                      kService, "account", account},
                                     bytes);
    ASSERT_EQ(stored.status, 0);
  }

  static inline std::string skip_;
  static inline std::string folder_;
  static inline pid_t bus_ = -1;
  static inline pid_t keyring_ = -1;
};

TEST_F(Keyring, KeyStoredByAnotherProgramIsRead) {
  store_outside("anthropic", "sk-ant-outside");
  const KeyringSecretStore store(kService);
  EXPECT_EQ(get(store, "anthropic"), SecretLookup(std::optional<std::string>("sk-ant-outside")));
}

TEST_F(Keyring, MissingItemIsNoKeyAndNoError) {
  const KeyringSecretStore store(kService);
  EXPECT_EQ(get(store, "nobody"), SecretLookup(std::optional<std::string>()));
  // Another service's item with the same account is not ours.
  store_outside("nobody", "x");
  EXPECT_EQ(get(KeyringSecretStore("app.florn.other"), "nobody"), SecretLookup(std::optional<std::string>()));
}

TEST_F(Keyring, BytesThatAreNotUtf8AreRefused) {
  store_outside("binary", std::string("sk-\xFF\xFE", 5));
  const KeyringSecretStore store(kService);
  EXPECT_EQ(get(store, "binary"),
            SecretLookup(std::unexpected(std::string("The provider key in the keyring is not valid text"))));
}

TEST_F(Keyring, SetAddsThenReplacesTheAnthropicKey) {
  const KeyringSecretStore store(kService);
  ASSERT_EQ(set(store, "sk-ant-first"), SecretWrite());
  EXPECT_EQ(get(store, "anthropic"), SecretLookup(std::optional<std::string>("sk-ant-first")));
  ASSERT_EQ(set(store, "sk-ant-second"), SecretWrite());
  EXPECT_EQ(get(store, "anthropic"), SecretLookup(std::optional<std::string>("sk-ant-second")));
  const auto outside = testing::run({"secret-tool", "lookup", "service", kService, "account", "anthropic"});
  EXPECT_EQ(outside.out, "sk-ant-second");
}

TEST(KeyringSecretStore, WithoutABusBothOperationsReportTheStatus) {
  char pattern[] = "/tmp/florn-nobus-XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder + "/no-bus").c_str(), 1);
  const KeyringSecretStore store(kService);
  const std::string prefix = "Could not access the provider key in the keyring (status ";
  const SecretLookup read = get(store, "anthropic");
  ASSERT_FALSE(read.has_value());
  EXPECT_TRUE(read.error().starts_with(prefix)) << read.error();
  EXPECT_TRUE(read.error().ends_with(")")) << read.error();
  const SecretWrite written = set(store, "sk-ant");
  ASSERT_FALSE(written.has_value());
  EXPECT_TRUE(written.error().starts_with(prefix)) << written.error();
  std::filesystem::remove_all(folder);
}

TEST(KeyringSecretStore, TaskThePoolNeverRanAnswersWorkerFailed) {
  StoppedPool pool;
  const KeyringSecretStore store(kService);
  std::optional<SecretLookup> read;
  store.get(pool, "anthropic", [&](SecretLookup result) { read = std::move(result); });
  EXPECT_EQ(read, SecretLookup(std::unexpected(std::string("Keyring worker failed"))));
  std::optional<SecretWrite> written;
  store.set(pool, "sk", [&](SecretWrite result) { written = std::move(result); });
  EXPECT_EQ(written, SecretWrite(std::unexpected(std::string("Keyring worker failed"))));
  EXPECT_EQ(store.debug_description(), "KeyringSecretStore { service: \"app.florn.provider-keys\" }");
}

}  // namespace FLORN_UNIT
}  // namespace florn::platform
