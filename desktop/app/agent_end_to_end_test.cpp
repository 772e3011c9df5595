// The real `Florn` under Xvfb: with a data folder the design agent's host
// starts on its own thread; with neither HOME nor XDG_DATA_HOME the editor
// logs why and runs with the offline port.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/testing/live_editor.hpp"

namespace florn::app::testing {
namespace FLORN_UNIT {

namespace fs = std::filesystem;

// The names of the process's threads.
std::set<std::string> thread_names(pid_t pid) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ignored)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names.insert(name);
  }
  return names;
}

class AgentEndToEnd : public LiveEditor {};

TEST_F(AgentEndToEnd, WithADataFolderTheHostRunsOnItsThread) {
  auto editor = launch("agent");
  ASSERT_NE(editor->window(), 0U) << editor->output();
  EXPECT_TRUE(thread_names(editor->pid()).contains("florn-agent")) << editor->output();
  EXPECT_EQ(editor->output().find("native agent unavailable"), std::string::npos) << editor->output();
  editor->kill(SIGTERM);
}

TEST_F(AgentEndToEnd, WithoutAnyDataFolderTheOfflinePortIsInstalled) {
  auto env = environment();
  std::erase_if(env, [](const std::string& e) { return e.starts_with("HOME=") || e.starts_with("XDG_DATA_HOME="); });
  EditorProcess editor(folder_, env, "offline");
  ASSERT_NE(editor.window(), 0U) << editor.output();
  EXPECT_TRUE(editor.wait_for_log(
      "ERROR florn: native agent unavailable reason=Could not find the local agent thread directory"))
      << editor.output();
  EXPECT_FALSE(thread_names(editor.pid()).contains("florn-agent"));
  editor.kill(SIGTERM);
}

}  // namespace FLORN_UNIT
}  // namespace florn::app::testing
