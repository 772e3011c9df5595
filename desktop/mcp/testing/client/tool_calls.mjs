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
import { answerText, callTool, resolve } from "./tool_calling.mjs";

const [executable, calls] = process.argv.slice(2);
const answers = [];

const transport = new StdioClientTransport({ command: executable, args: ["mcp"], env: { ...process.env }, stderr: "pipe" });
let stderr = "";
transport.stderr?.on("data", (chunk) => (stderr += chunk));
const client = new Client({ name: "florn-tool-calls", version: "1.0.0" });
let status = 0;
try {
  await client.connect(transport);
  for (const { tool, args, retry, image } of JSON.parse(calls)) {
    const result = await callTool(client, tool, resolve(args ?? {}, answers), retry);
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
