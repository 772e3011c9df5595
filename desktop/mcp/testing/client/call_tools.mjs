// Calls tools of `Florn mcp` in order with the official SDK client, one
// session for all. Usage: node call_tools.mjs FLORN CALLS
//
// CALLS is a JSON array of {"tool", "arguments", "retry", "until"}; a call
// whose answer is a refusal holding the text `retry`, or whose answer does
// not hold the text `until` (a read waiting for what the editor reports),
// is made again (every 250 ms, for at most two minutes). Prints a JSON
// array with one {"isError", "text"} per call on standard output (the last
// text item of each answer); exits 1 when the session could not run.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const [executable, callsText] = process.argv.slice(2);
const calls = JSON.parse(callsText);
const transport = new StdioClientTransport({ command: executable, args: ["mcp"], env: { ...process.env }, stderr: "pipe" });
const client = new Client({ name: "florn-calls", version: "1.0.0" });
const answers = [];
let status = 0;
try {
  await client.connect(transport);
  for (const { tool, arguments: args, retry, until } of calls) {
    const call = async () => {
      const result = await client.callTool({ name: tool, arguments: args ?? {} }, undefined, { timeout: 120000 });
      const text = (result.content ?? []).filter((item) => item.type === "text").at(-1)?.text ?? "";
      return { isError: Boolean(result.isError), text };
    };
    let answer = await call();
    const deadline = Date.now() + 120000;
    const again = (a) => (retry && a.isError && a.text.includes(retry)) || (until && !a.text.includes(until));
    while (again(answer) && Date.now() < deadline) {
      await new Promise((done) => setTimeout(done, 250));
      answer = await call();
    }
    answers.push(answer);
  }
} catch (error) {
  console.error(`session failed: ${error.stack ?? error}`);
  status = 1;
} finally {
  await client.close().catch(() => {});
}
console.log(JSON.stringify(answers));
process.exit(status);
