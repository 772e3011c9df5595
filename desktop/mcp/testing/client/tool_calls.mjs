// Calls tools of `Florn mcp` against a running editor with the official SDK
// client, in order, and prints one line per call: the JSON of { tool,
// isError, text } (text: the answer's last text item). Usage:
//   node tool_calls.mjs FLORN CALLS
// CALLS is a JSON array of { tool, args, retry, image }:
//   args   the arguments; a string "$n.a.b" anywhere in them is the member
//          a.b of the parsed answer of call n (counted from 0);
//   retry  a text: while the answer is a refusal holding it, the call is
//          made again (every 250 ms, for at most two minutes);
//   image  a file path: the answer's first image item is written there.
// The environment names the editor's control port and credential file
// (FLORN_CONTROL_PORT, FLORN_CONTROL_TOKEN_FILE); the server gets it whole.
// Exits 1 when the session itself failed.
import fs from "node:fs";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const [executable, calls] = process.argv.slice(2);
const answers = [];
const answerText = (result) => (result.content ?? []).filter((item) => item.type === "text").at(-1)?.text ?? "";

function resolve(value) {
  if (typeof value === "string" && value.startsWith("$")) {
    const [index, ...path] = value.slice(1).split(".");
    let found = answers[Number(index)];
    for (const step of path) found = found?.[step];
    if (found === undefined) throw new Error(`nothing at ${value}`);
    return found;
  }
  if (Array.isArray(value)) return value.map(resolve);
  if (value !== null && typeof value === "object") {
    return Object.fromEntries(Object.entries(value).map(([key, inner]) => [key, resolve(inner)]));
  }
  return value;
}

const transport = new StdioClientTransport({ command: executable, args: ["mcp"], env: { ...process.env }, stderr: "pipe" });
let stderr = "";
transport.stderr?.on("data", (chunk) => (stderr += chunk));
const client = new Client({ name: "florn-tool-calls", version: "1.0.0" });
let status = 0;
try {
  await client.connect(transport);
  for (const { tool, args, retry, image } of JSON.parse(calls)) {
    const call = () => client.callTool({ name: tool, arguments: resolve(args ?? {}) }, undefined, { timeout: 120000 });
    let result = await call();
    const deadline = Date.now() + 120000;
    while (retry && result.isError && answerText(result).includes(retry) && Date.now() < deadline) {
      await new Promise((done) => setTimeout(done, 250));
      result = await call();
    }
    const picture = (result.content ?? []).find((item) => item.type === "image");
    if (image && picture) fs.writeFileSync(image, Buffer.from(picture.data, "base64"));
    const text = answerText(result);
    let parsed = null;
    try {
      parsed = JSON.parse(text);
    } catch {}
    answers.push(parsed);
    console.log(JSON.stringify({ tool, isError: Boolean(result.isError), text }));
  }
} catch (error) {
  status = 1;
  console.log(`FAIL session: ${error.message}`);
} finally {
  await client.close().catch(() => {});
}
if (stderr) console.error(stderr);
process.exit(status);
