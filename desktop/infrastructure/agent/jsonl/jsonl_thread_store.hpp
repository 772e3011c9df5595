#pragma once
// `JsonlThreadStore`: the agent's thread store on disk, one JSON Lines file
// per thread inside a root folder. Loads read the whole file under a shared
// `flock`; appends take an exclusive one, cut off a torn final line, write
// one line and flush file and folder. All file work runs on the blocking
// pool; a started call runs to its end even when its caller stops waiting.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "application/agent/ports/ports.hpp"
#include "application/agent/ports/secret_store.hpp"

namespace florn::infrastructure::agent::jsonl {

class JsonlThreadStore final : public application::agent::ports::ThreadStore {
 public:
  JsonlThreadStore(std::filesystem::path root, std::shared_ptr<application::agent::ports::BlockingPool> pool);

  // The root joined with the id's bytes as lower-case hexadecimal digits and
  // ".jsonl": no id reaches outside the root.
  [[nodiscard]] static std::filesystem::path thread_path(const std::filesystem::path& root, std::string_view thread_id);

  [[nodiscard]] std::string debug_description() const override;
  [[nodiscard]] asio::awaitable<application::agent::ports::LoadedThread> load(std::string thread_id) const override;
  [[nodiscard]] asio::awaitable<application::agent::ports::StoreResult> append(
      std::string thread_id, const application::agent::ThreadItem& item) const override;

  // Torn final lines that loads through this store have skipped.
  std::uint64_t torn_tails() const { return torn_tails_->load(); }

  // The blocking work itself, for tests and benchmarks.
  [[nodiscard]] static application::agent::ports::LoadedThread load_file(const std::filesystem::path& path,
                                                                         std::atomic<std::uint64_t>& torn_tails);
  [[nodiscard]] static application::agent::ports::StoreResult append_line(const std::filesystem::path& root,
                                                                           const std::filesystem::path& path,
                                                                           std::string_view line);

 private:
  std::filesystem::path root_;
  std::shared_ptr<std::atomic<std::uint64_t>> torn_tails_;
  std::shared_ptr<application::agent::ports::BlockingPool> pool_;
};

// The one text of every failure of the store.
inline constexpr std::string_view kThreadAccessError = "Could not access the local agent thread";

}  // namespace florn::infrastructure::agent::jsonl
