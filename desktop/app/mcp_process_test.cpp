#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace florn::app {
namespace FLORN_UNIT {

namespace fs = std::filesystem;

struct Run {
  int status = -1;
  std::string out;
  std::string err;
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `Florn mcp < input` with extra environment entries.
Run run_mcp(const std::string& input, const std::vector<std::string>& env = {}) {
  std::string pattern = (fs::temp_directory_path() / "florn-mcp-test-XXXXXX").string();
  const fs::path folder = ::mkdtemp(pattern.data());
  std::ofstream(folder / "in", std::ios::binary) << input;
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).starts_with("FLORN_CONTROL_")) continue;
    entries.emplace_back(*e);
  }
  entries.push_back("FLORN_CONTROL_TOKEN_FILE=" + (folder / "absent.token").string());
  for (const auto& e : env) entries.push_back(e);
  std::vector<char*> envp;
  for (auto& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, (folder / "in").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (folder / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, (folder / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string program = FLORN_EXECUTABLE;
  std::string mode = "mcp";
  char* argv[] = {program.data(), mode.data(), nullptr};
  pid_t pid = 0;
  Run run;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0) {
    ::waitpid(pid, &run.status, 0);
    run.status = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = slurp(folder / "out");
  run.err = slurp(folder / "err");
  fs::remove_all(folder);
  return run;
}

std::string initialize(std::string_view version) {
  return std::string(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":")") +
         std::string(version) + R"(","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})" + "\n" +
         R"({"jsonrpc":"2.0","method":"notifications/initialized"})" + "\n";
}

TEST(McpProcess, RefusesABadSettingBeforeReadingInput) {
  const auto run = run_mcp(initialize("2025-11-25"), {"FLORN_CONTROL_TIMEOUT_MS=50"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "florn mcp: FLORN_CONTROL_TIMEOUT_MS must be 100..600000\n");
  EXPECT_EQ(run.out, "");
}

TEST(McpProcess, FailsWhenInputEndsBeforeInitialization) {
  for (const std::string& input : {std::string(), std::string(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})") + "\n"}) {
    SCOPED_TRACE(input);
    const auto run = run_mcp(input);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("florn mcp: ")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  }
}

TEST(McpProcess, AnswersAsTheTranscriptSays) {
  const std::string input = initialize("2025-06-18") +
                            R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\r\n"
                            "\n"
                            R"({"jsonrpc":"2.0","id":1.0,"method":"ping"})" "\n"
                            R"({"jsonrpc":"2.0","id":"1","method":"ping"})" "\n"
                            R"({"jsonrpc":"2.0","id":1e2,"method":"ping"})" "\n"
                            R"({"jsonrpc":"2.0","method":"no/such"})" "\n"
                            R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"get_state"}})" "\n"
                            R"({"jsonrpc":"2.0","id":2,)" "\n"
                            R"([{"jsonrpc":"2.0","id":3,"method":"ping"}])" "\n"
                            R"({"jsonrpc":"1.0","id":4,"method":"ping"})" "\n"
                            R"({"jsonrpc":"2.0","id":5,"method":"prompts/list"})" "\n"
                            R"({"jsonrpc":"2.0","id":6,"method":"server/discover"})" "\n" +
                            std::string(130, '[') + std::string(130, ']') + "\n" +
                            // Last: tool calls are answered from their own tasks.
                            R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"Screenshot"}})" "\n";
  const auto run = run_mcp(input);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            R"({"jsonrpc":"2.0","id":0,"result":{"capabilities":{"tools":{}},"protocolVersion":"2025-06-18","serverInfo":{"name":"florn","version":"0.1.0"}}})" "\n"
            R"({"jsonrpc":"2.0","id":1,"result":{}})" "\n"
            R"({"jsonrpc":"2.0","id":1.0,"result":{}})" "\n"
            R"({"jsonrpc":"2.0","id":"1","result":{}})" "\n"
            R"({"jsonrpc":"2.0","id":1e2,"result":{}})" "\n"
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})" "\n"
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: batches are not supported"}})" "\n"
            R"({"jsonrpc":"2.0","id":4,"error":{"code":-32600,"message":"Invalid Request"}})" "\n"
            R"({"jsonrpc":"2.0","id":5,"result":{"prompts":[]}})" "\n"
            R"({"jsonrpc":"2.0","id":6,"error":{"code":-32601,"message":"Method not found: server/discover"}})" "\n"
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})" "\n"
            R"({"jsonrpc":"2.0","id":7,"error":{"code":-32602,"message":"No such tool: Screenshot"}})" "\n");
}

TEST(McpProcess, NegotiatesTheNewestRevisionForAnUnknownOne) {
  const auto run = run_mcp(initialize("2024-10-07") + R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            R"({"jsonrpc":"2.0","id":0,"result":{"capabilities":{"tools":{}},"protocolVersion":"2026-07-28","resultType":"complete","serverInfo":{"name":"florn","version":"0.1.0"}}})" "\n"
            R"({"jsonrpc":"2.0","id":1,"result":{"resultType":"complete"}})" "\n");
}

}  // namespace FLORN_UNIT
}  // namespace florn::app
