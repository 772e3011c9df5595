// Two `Florn mcp` servers against one editor, each driven by the official
// SDK client. Usage: node two_clients.mjs FLORN
//
// The first takes the editor's controller slot with a call; the second's
// call then meets the busy editor. Once the first server has exited, the
// second calls again (every 250 ms, for at most two minutes) until the editor
// serves it. Prints {"first", "busy", "after"} on standard output, each a
// call's {"isError", "text"}; exits 1 when a session could not run.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const [executable] = process.argv.slice(2);
const busyText = "another MCP client is controlling this editor; try again when it disconnects";

const connect = async (name) => {
  const transport = new StdioClientTransport({ command: executable, args: ["mcp"], env: { ...process.env }, stderr: "pipe" });
  const client = new Client({ name, version: "1.0.0" });
  await client.connect(transport);
  return client;
};
const answer = async (client) => {
  const result = await client.callTool({ name: "get_project", arguments: {} }, undefined, { timeout: 60000 });
  return { isError: Boolean(result.isError), text: (result.content ?? []).map((item) => item.text ?? "").join("") };
};

let status = 0;
const seen = {};
try {
  const first = await connect("florn-first");
  seen.first = await answer(first);
  const second = await connect("florn-second");
  seen.busy = await answer(second);
  await first.close();
  const deadline = Date.now() + 120000;
  seen.after = await answer(second);
  while (seen.after.isError && seen.after.text === busyText && Date.now() < deadline) {
    await new Promise((done) => setTimeout(done, 250));
    seen.after = await answer(second);
  }
  await second.close();
} catch (error) {
  console.error(`session failed: ${error.stack ?? error}`);
  status = 1;
}
console.log(JSON.stringify(seen));
process.exit(status);
