/*
 * Runs a child process to completion with its standard streams tied to files in a temporary
 * folder. The input is written first, then the child is spawned and waited for, and only then is
 * its output read back, so nothing is exchanged while it runs. The folder lives until the result
 * has been built, and its destructor removes it even when the spawn throws.
 */
#include "infrastructure/raster/testing/run_process.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "base/text/format.hpp"

extern char** environ;

namespace florn::infrastructure::raster_worker::testing {

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/florn-raster-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable buffer, which afterwards holds the
  // real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload reports a failed removal instead of throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::script(const std::string& name, const std::string& body) const {
  const std::string file = path_ + "/" + name;
  std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  return file;
}

std::string printf_bytes(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  // Every byte is escaped, so % and backslash lose their meaning to printf: 10 becomes \012 and 37
  // becomes \045.
  for (const std::uint8_t byte : bytes) out += fmt::format("\\{:03o}", byte);
  return out;
}

namespace {

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// This process's environment with `changes` put in.
std::vector<std::string> environment_with(const std::vector<std::string>& changes) {
  std::vector<std::string> out;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // Whole names are compared, so a change to PATH leaves PATHEXT alone.
    const bool replaced = std::ranges::any_of(
        changes, [&](const std::string& change) { return name_of(change) == name_of(*entry); });
    if (!replaced) out.emplace_back(*entry);
  }
  out.insert(out.end(), changes.begin(), changes.end());
  return out;
}

}  // namespace

Finished run_process(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::uint8_t>& input, const std::vector<std::string>& environment) {
  TempFolder folder;
  const std::string in_path = folder.path() + "/in";
  const std::string out_path = folder.path() + "/out";
  {
    // The scope closes the stream, which flushes the input before the child opens the file.
    std::ofstream in(in_path, std::ios::binary);
    in.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> variables = environment_with(environment);
  std::vector<char*> envp;
  // Pointers are taken only once the vector is complete, since growing it could move the strings.
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  // No PATH search happens here, and failure comes back as the return value, not in errno.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("could not start " + program);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  Finished finished;
  // A child killed by a signal keeps the default of -1.
  if (WIFEXITED(status)) finished.exit_status = WEXITSTATUS(status);
  // One read of the whole file: answers run to a hundred megabytes.
  std::ifstream out(out_path, std::ios::binary);
  finished.output.resize(std::filesystem::file_size(out_path));
  out.read(reinterpret_cast<char*>(finished.output.data()), static_cast<std::streamsize>(finished.output.size()));
  finished.output.resize(static_cast<std::size_t>(out.gcount()));
  return finished;
}

}  // namespace florn::infrastructure::raster_worker::testing
