#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/testing/built_paths.hpp"
#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "mcp/lib/mcp_server.hpp"
#include "mcp/lib/tool_call_check.hpp"
#include "mcp/testing/client_folder.hpp"
#include "mcp/testing/differential.hpp"
#include "mcp/testing/json_text.hpp"
#include "mcp/testing/stand_in_editor.hpp"

extern char** environ;

namespace florn::app {
namespace FLORN_UNIT {

namespace fs = std::filesystem;

// `status` is the exit code, or -1 when the program could not be started or was ended by a signal.
struct Run {
  int status = -1;
  std::string out;
  std::string err;
};

// A file that is absent or empty gives "", so a child that never started reads as one that wrote
// nothing; only Run::status tells the two apart.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `Florn mcp < input` with extra environment entries.
Run run_mcp(const std::string& input, const std::vector<std::string>& env = {}) {
  // mkdtemp() writes the generated name over the X's in place, so the pattern has to be a writable
  // string.
  std::string pattern = (fs::temp_directory_path() / "florn-mcp-test-XXXXXX").string();
  const fs::path folder = ::mkdtemp(pattern.data());
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the child opens it.
  std::ofstream(folder / "in", std::ios::binary) << input;
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    // Control settings from the developer's own shell are dropped, so a run depends on `env`
    // alone.
    if (std::string_view(*e).starts_with("FLORN_CONTROL_")) continue;
    entries.emplace_back(*e);
  }
  const bool names_token = std::any_of(env.begin(), env.end(), [](const std::string& e) {
    return e.starts_with("FLORN_CONTROL_TOKEN_FILE=");
  });
  // Unless the test names a credential file, the child is pointed at one that does not exist in
  // the fresh folder. It therefore cannot pick up a running editor's credential from a default
  // place.
  if (!names_token) entries.push_back("FLORN_CONTROL_TOKEN_FILE=" + (folder / "absent.token").string());
  for (const auto& e : env) entries.push_back(e);
  // `envp` borrows the strings' buffers, so `entries` must be complete by here: another push_back
  // could move them. The list ends with a null pointer, as exec requires.
  std::vector<char*> envp;
  for (auto& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Plain files rather than pipes: the child can write any amount without someone reading along,
  // so waiting for its exit before reading cannot deadlock.
  posix_spawn_file_actions_addopen(&actions, 0, (folder / "in").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (folder / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, (folder / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string program = florn::app::testing::florn_executable();
  std::string mode = "mcp";
  char* argv[] = {program.data(), mode.data(), nullptr};
  pid_t pid = 0;
  Run run;
  // posix_spawn() returns an error number, 0 meaning success; on failure `status` keeps its -1.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0) {
    ::waitpid(pid, &run.status, 0);
    // waitpid() left the raw wait status here. On Linux exit code 1 arrives as 256 and is decoded
    // to 1; death by a signal becomes -1.
    run.status = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = slurp(folder / "out");
  run.err = slurp(folder / "err");
  fs::remove_all(folder);
  return run;
}

// Two lines, one answer: the request has id 0, while the notification has no id and gets no reply.
// Tests number their own requests from 1 so that they stay distinct from this one.
std::string initialize(std::string_view version) {
  return std::string(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":")") +
         std::string(version) + R"(","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})" + "\n" +
         R"({"jsonrpc":"2.0","method":"notifications/initialized"})" + "\n";
}

// 50 lies below the lower bound of 100. The input is a valid handshake, so the empty output shows
// that the setting is refused before any request is answered.
TEST(McpProcess, RefusesABadSettingBeforeReadingInput) {
  const auto run = run_mcp(initialize("2025-11-25"), {"FLORN_CONTROL_TIMEOUT_MS=50"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "florn mcp: FLORN_CONTROL_TIMEOUT_MS must be 100..600000\n");
  EXPECT_EQ(run.out, "");
}

// Covers no input at all, and a well-formed request that comes without the handshake. Both must
// end with status 1 and exactly one line of explanation.
TEST(McpProcess, FailsWhenInputEndsBeforeInitialization) {
  for (const std::string& input : {std::string(), std::string(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})") + "\n"}) {
    SCOPED_TRACE(input);
    const auto run = run_mcp(input);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("florn mcp: ")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  }
}

// Sixteen lines go in and twelve come out. The silent four are the initialized notification, the
// blank line and the two messages without an id, even though one of those names an unknown method
// and the other calls a tool. Ids come back as they were spelled: 1, 1.0, "1" and 1e2 stay
// distinct. The 130 nested arrays are balanced, so it is their depth that earns the parse error.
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
  // Compared byte for byte, so key order, spacing and the order of the answers are all part of
  // what is checked. An id that could not be read is answered as null, while the wrong "jsonrpc"
  // value still gets its own id 4 back.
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
            R"({"jsonrpc":"2.0","id":6,"error":{"code":-32601,"message":"server/discover"}})" "\n"
            R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})" "\n"
            R"({"jsonrpc":"2.0","id":7,"error":{"code":-32602,"message":"No such tool: Screenshot"}})" "\n");
}

// Under this revision each result also carries "resultType", even the otherwise empty ping result;
// the sessions that ask for 2025-06-18 or 2025-11-25 expect none.
TEST(McpProcess, NegotiatesTheNewestRevisionForAnUnknownOne) {
  const auto run = run_mcp(initialize("2024-10-07") + R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            R"({"jsonrpc":"2.0","id":0,"result":{"capabilities":{"tools":{}},"protocolVersion":"2026-07-28","resultType":"complete","serverInfo":{"name":"florn","version":"0.1.0"}}})" "\n"
            R"({"jsonrpc":"2.0","id":1,"result":{"resultType":"complete"}})" "\n");
}

// Doubled braces are literal ones to the formatter. `arguments` goes in as raw JSON and `name` is
// not escaped, so it must hold no quotes or backslashes.
std::string call_line(int id, std::string_view name, std::string_view arguments) {
  return fmt::format(R"({{"jsonrpc":"2.0","id":{},"method":"tools/call","params":{{"name":"{}","arguments":{}}}}})",
                     id, name, arguments) +
         "\n";
}

// A tool's refusal is an ordinary result marked isError, not a JSON-RPC error. `text_json` must
// already be a quoted and escaped JSON string. There is no "resultType" here, so the line fits
// only sessions on the earlier revisions.
std::string refused_line(int id, std::string_view text_json) {
  return fmt::format(R"({{"jsonrpc":"2.0","id":{},"result":{{"content":[{{"text":{},"type":"text"}}],"isError":true}}}})",
                     id, text_json) +
         "\n";
}

// Call 1 shows the order of the checks: the credential is missing there too, yet the unknown key
// is what gets reported. Call 3 shows that an unknown tool is a protocol error rather than a tool
// result.
TEST(McpProcess, ToolsThatNeedTheEditorSayWhyItCannotBeReached) {
  const std::string head =
      R"({"jsonrpc":"2.0","id":0,"result":{"capabilities":{"tools":{}},"protocolVersion":"2025-11-25","serverInfo":{"name":"florn","version":"0.1.0"}}})" "\n";
  const auto run = run_mcp(initialize("2025-11-25") + call_line(1, "get_state", R"({"bogus":1})") +
                           call_line(2, "get_state", "{}") + call_line(3, "Screenshot", "{}"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            head +
                refused_line(1, R"("get_state was called with arguments it cannot use:\n  (root): Unrecognized key: \"bogus\"")") +
                refused_line(2, R"("Florn is not running. The Florn control credential is missing. Restart Florn and this MCP server together.")") +
                R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,"message":"No such tool: Screenshot"}})" "\n");

  const mcp::testing::Folder folder;
  // With a credential file in place the call gets past the missing-credential refusal and fails at
  // the connection instead, which is the second message to check.
  const auto token = folder.write("token", std::string(64, 'b') + "\n");
  const std::uint16_t port = mcp::testing::unused_port();
  const auto nobody = run_mcp(initialize("2025-11-25") + call_line(1, "get_state", "{}"),
                              {"FLORN_CONTROL_TOKEN_FILE=" + token.string(), fmt::format("FLORN_CONTROL_PORT={}", port)});
  EXPECT_EQ(nobody.status, 0);
  EXPECT_EQ(nobody.out,
            head + refused_line(1, fmt::format(R"("Florn is not running. Nothing is listening on 127.0.0.1:{}. Start Florn with FLORN_CONTROL_PORT={}.")",
                                               port, port)));
}

// `Florn mcp` on pipes, driven line by line.
class LiveServer {
 public:
  // Unlike run_mcp(), this adds no credential file of its own, so callers name one in `env`. The
  // child's error stream is left as the test's own.
  explicit LiveServer(const std::vector<std::string>& env) {
    int in[2];
    int out[2];
    // Close-on-exec keeps the parent's pipe ends out of the child. If the child inherited the
    // write end of its own input, closing input_ here would never give it an end of file and
    // finish() would hang.
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
      if (!std::string_view(*e).starts_with("FLORN_CONTROL_")) entries.emplace_back(*e);
    }
    entries.insert(entries.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made on descriptors 0 and 1 do not carry the close-on-exec flag, so these two
    // survive into the program.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string program = florn::app::testing::florn_executable();
    std::string mode = "mcp";
    char* argv[] = {program.data(), mode.data(), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // This process no longer holds the write end of the output pipe, so next_line() meets an end
    // of file once the child is gone instead of waiting for more.
    input_ = in[1];
    output_ = out[0];
  }
  ~LiveServer() {
    // Both pipes are closed before the wait: the end of input tells the child to stop, and a child
    // blocked on a full output pipe is released. After finish() input_ is -1 and is not closed a
    // second time.
    if (input_ >= 0) ::close(input_);
    ::close(output_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  // `line` must bring its own newline. A short write fails the test rather than being continued.
  void send(const std::string& line) { EXPECT_EQ(::write(input_, line.data(), line.size()), static_cast<ssize_t>(line.size())); }
  // The next output line, or "" when none comes within the wait.
  std::string next_line(std::chrono::milliseconds wait = std::chrono::seconds(20)) {
    // One read may bring several lines or part of one. With "A\nB" buffered, "A\n" is returned and
    // "B" stays until later bytes complete it.
    for (;;) {
      const auto feed = buffer_.find('\n');
      if (feed != std::string::npos) {
        std::string line = buffer_.substr(0, feed + 1);
        buffer_.erase(0, feed + 1);
        return line;
      }
      pollfd ready{output_, POLLIN, 0};
      // The wait applies to each poll, so a line that arrives in pieces may take longer in total.
      // A wait of 0 only takes what is already there.
      if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return "";
      char chunk[4096];
      const ssize_t got = ::read(output_, chunk, sizeof chunk);
      // At the end of the output an unfinished last line stays in buffer_ and is not returned.
      if (got <= 0) return "";
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }
  // Closes the input and returns the exit status.
  int finish() {
    ::close(input_);
    // Keeps the destructor from closing the same number again, when it might already belong to
    // another file. output_ stays open, so what the process wrote can still be read after
    // finish().
    input_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  // Bytes read from the child but not yet handed out by next_line().
  std::string buffer_;
};

// Counts what a stand-in editor saw, for the test thread to wait on.
struct Seen {
  std::mutex mutex;
  std::condition_variable changed;
  int authenticated = 0;
  int requested = 0;
  int closed = 0;
  // `count` picks the counter to raise. The lock is released before notifying, so a woken waiter
  // does not run straight into it.
  void bump(int Seen::*count) {
    {
      const std::lock_guard lock(mutex);
      ++(this->*count);
    }
    changed.notify_all();
  }
  // Returns at once when the count is already there, so a bump that came before the wait is not
  // missed; false after 20 seconds without it.
  bool wait_for(int Seen::*count, int at_least) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [&] { return this->*count >= at_least; });
  }
};

TEST(McpProcess, ACancelledCallLetsGoOfASilentEditorAndTheNextCallConnectsAfresh) {
  const mcp::testing::Folder folder;
  const std::string token(64, 'c');
  const auto token_file = folder.write("token", token + "\n");
  Seen seen;
  // The first connection is never answered; later ones take the credential.
  mcp::testing::StandIn editor([&](int fd) {
    // Decided before the bump below, which counts credentials received rather than accepted. The
    // silent connection therefore counts too, and later ones find a non-zero count.
    const bool first = seen.authenticated == 0;
    // The literal is split because a hex escape takes in every hex digit that follows: "\x1f1"
    // would be read as a single escape.
    if (mcp::testing::read_line(fd) != "auth\x1f" "1\x1f" + token) return;
    if (!first) mcp::testing::send_all(fd, "ok\n");
    seen.bump(&Seen::authenticated);
    // Only a connection that was told "ok" gets this far with a request. The request is counted
    // but never answered, so the call stays pending until it is cancelled.
    if (!first && !mcp::testing::read_line(fd).empty()) seen.bump(&Seen::requested);
    while (!mcp::testing::read_line(fd).empty()) {
    }
    seen.bump(&Seen::closed);
  });
  LiveServer server({"FLORN_CONTROL_TOKEN_FILE=" + token_file.string(),
                     fmt::format("FLORN_CONTROL_PORT={}", editor.port())});
  server.send(initialize("2025-11-25"));
  ASSERT_NE(server.next_line(), "");
  server.send(call_line(5, "get_state", "{}"));
  // From here the process has sent its credential and waits for an "ok" that does not come, so the
  // cancellation below meets a call in the middle of connecting.
  ASSERT_TRUE(seen.wait_for(&Seen::authenticated, 1));
  // The call waits on the editor; the session goes on.
  server.send(R"({"jsonrpc":"2.0","id":6,"method":"ping"})" "\n");
  EXPECT_EQ(server.next_line(), R"({"jsonrpc":"2.0","id":6,"result":{}})" "\n");
  server.send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":5}})" "\n");
  ASSERT_TRUE(seen.wait_for(&Seen::closed, 1));
  // The next call connects afresh and is let go of the same way.
  server.send(call_line(7, "get_state", "{}"));
  // Cancelled once its request waits on the editor: a cancellation that
  // lands just as the credential is accepted keeps the idle connection.
  ASSERT_TRUE(seen.wait_for(&Seen::requested, 1));
  server.send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":7}})" "\n");
  // The count includes the first connection, so 2 means that the second one was dropped as well.
  ASSERT_TRUE(seen.wait_for(&Seen::closed, 2));
  // finish() returns after the process has exited, so anything it wrote is already in the pipe and
  // the check below needs no waiting time.
  EXPECT_EQ(server.finish(), 0);
  // Nothing more was written: neither call was answered.
  EXPECT_EQ(server.next_line(std::chrono::milliseconds(0)), "");
}

TEST(McpProcess, InputEndingWhileTheEditorConnectionIsOpenEndsCleanly) {
  const mcp::testing::Folder folder;
  const std::string token(64, 'd');
  const auto token_file = folder.write("token", token + "\n");
  Seen seen;
  // A refusal keeps the connection: it is still open when the input ends.
  mcp::testing::StandIn editor([&](int fd) {
    if (mcp::testing::read_line(fd) != "auth\x1f" "1\x1f" + token) return;
    mcp::testing::send_all(fd, "ok\n");
    while (!mcp::testing::read_line(fd).empty()) mcp::testing::send_all(fd, "no\x1fnot now\n");
    // Reached when read_line() comes back empty, which here follows from the process closing its
    // side.
    seen.bump(&Seen::closed);
  });
  LiveServer server({"FLORN_CONTROL_TOKEN_FILE=" + token_file.string(),
                     fmt::format("FLORN_CONTROL_PORT={}", editor.port())});
  server.send(initialize("2025-11-25"));
  ASSERT_NE(server.next_line(), "");
  server.send(call_line(5, "get_state", "{}"));
  // The text after the separator in the editor's "no" reply is passed on to the client. Having
  // this answer also proves that the connection was accepted before the input ends.
  EXPECT_NE(server.next_line().find("The editor refused: not now"), std::string::npos);
  // The process closes the connection before its runtime goes (a sanitizer
  // build fails the exit status otherwise).
  EXPECT_EQ(server.finish(), 0);
  // The handler may notice the closed connection a little after the process has exited, hence a
  // wait rather than a direct look at the counter.
  EXPECT_TRUE(seen.wait_for(&Seen::closed, 1));
}

TEST(McpProcess, TheSdkClientSeesTheWholeToolSurface) {
  const std::string client_dir = mcp::testing::client_folder();
  const std::string missing = mcp::testing::client_packages_missing();
  // Missing client packages fail the test instead of skipping it, and the message says what is
  // missing.
  ASSERT_TRUE(missing.empty()) << missing;
  // The process id keeps test programs running at the same time from sharing one file.
  const std::string out = (fs::temp_directory_path() / fmt::format("florn-sdk-{}.txt", ::getpid())).string();
  std::string script = client_dir + "/sdk_session.mjs";
  std::string program = florn::app::testing::florn_executable();
  std::string node = "node";
  // The script receives the executable's path as its argument and starts the server itself.
  char* argv[] = {node.data(), script.data(), program.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The folder is changed in the child only; the test process keeps its own. This is an extension
  // to POSIX, as the _np suffix marks.
  posix_spawn_file_actions_addchdir_np(&actions, client_dir.c_str());
  pid_t pid = 0;
  // posix_spawnp() looks for "node" on the PATH; when it is not found, the test stops here.
  ASSERT_EQ(posix_spawnp(&pid, "node", &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ::waitpid(pid, &status, 0);
  const std::string failures = slurp(out);
  fs::remove(out);
  // Both are required: exit status 0, and nothing on the error stream, whose text is shown when
  // either check fails.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << failures;
  EXPECT_EQ(failures, "");
}

TEST(McpProcess, GeneratedCasesGetTheSameVerdictThroughTheProcess) {
  // Serves only to list the tools and their schemas inside the test; the calls themselves go to
  // the child process.
  const mcp::McpServer server(mcp::control::ControlConfig{});
  std::vector<mcp::testing::ToolSchema> schemas;
  // One tool of each distinct schema (most undeclared records publish the
  // same closed empty object).
  std::set<std::string> distinct;
  for (const mcp::ToolRecord& tool : server.tools()) {
    // Schemas are compared by their serialized text, and insert() reports whether that text is
    // new. The first tool with a given schema stands for the rest.
    if (distinct.insert(json::to_text(*tool.input_schema)).second) schemas.push_back({tool.name, tool.input_schema});
  }
  auto cases = mcp::testing::generate_cases(schemas, 20261217, 1);

  ASSERT_TRUE(cases.has_value()) << cases.error();
  // Borrowed pointers into `schemas`, which must stay unchanged while this map is in use.
  std::map<std::string, const json::Value*> schema_of;
  for (const auto& entry : schemas) schema_of[entry.tool] = entry.schema.get();
  std::string input = initialize("2025-11-25");
  std::vector<std::pair<std::string, bool>> expected;
  // Every call parses the manifest anew: one accepted and one refused case
  // of each tool keep the run short.
  std::set<std::pair<std::string, bool>> taken;
  for (const json::Value& item : cases->as_array()) {
    const std::string tool(item.find("tool")->as_string());
    const json::Value& value = *item.find("value");
    // The library's own verdict, from the same tool name, value and schema: an empty message means
    // that the arguments are accepted.
    const bool refused = !mcp::check_tool_arguments(tool, value, *schema_of.at(tool)).empty();
    if (!taken.emplace(tool, refused).second) continue;
    expected.emplace_back(tool, refused);
    // The id is the list's size after the append, so ids start at 1 and the third kept case has id
    // 3 and sits at expected[2].
    input += call_line(static_cast<int>(expected.size()), tool, json::to_text(value));
  }
  const auto run = run_mcp(input);
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  std::size_t answered = 0;
  std::size_t refused = 0;
  while (std::getline(lines, line)) {
    const json::Value answer = mcp::testing::json_of(line);
    const std::uint64_t id = answer.find("id")->as_unsigned();
    // The handshake's answer, which is no case. Skipping it also keeps `id - 1` below from
    // wrapping around.
    if (id == 0) continue;
    ++answered;
    ASSERT_LE(id, expected.size());
    // Looked up by id because tool calls run in tasks of their own and their answers need not come
    // in the order asked.
    const auto& [tool, refused_here] = expected[id - 1];
    const json::Value* result = answer.find("result");
    ASSERT_NE(result, nullptr) << line;
    // isError alone does not settle it: with no credential, a call whose arguments are fine can
    // still fail for want of an editor. Only the opening words of the text mark a refusal of the
    // arguments.
    const bool refused_there = result->find("isError")->as_bool() &&
                               result->find("content")->as_array().front().find("text")->as_string().starts_with(
                                   tool + " was called with arguments it cannot use:");
    if (refused_there) ++refused;
    EXPECT_EQ(refused_there, refused_here) << line;
  }
  // A call left without an answer would go unnoticed in the loop, which sees only the lines that
  // came.
  EXPECT_EQ(answered, expected.size());
  // Both verdicts must occur; otherwise a process that refused every call, or none, could agree
  // with a one-sided set of cases.
  EXPECT_GT(refused, 0u);
  EXPECT_LT(refused, answered);
}

}  // namespace FLORN_UNIT
}  // namespace florn::app
