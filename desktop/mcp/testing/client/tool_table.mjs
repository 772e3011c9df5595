// Calls tools of `Florn mcp` against a running editor with the official SDK
// client, one row of tool_rows.mjs after another, and checks each answer.
// Usage: node tool_table.mjs FLORN [ONLY]
//
// The environment names the editor's control port and credential file
// (FLORN_CONTROL_PORT, FLORN_CONTROL_TOKEN_FILE); the server gets it whole.
// ONLY, when given, keeps the rows whose tool or label starts with it.
// A row: { tool, args, expect, save, label, pending, retry, pause }.
//   args     the arguments; a string "$name.a.b" anywhere in them is the
//            member a.b of the answer saved as `name` by an earlier row.
//   expect   { error: true } for a refusal, else a success;
//            { text: "..." } the whole answer text;
//            { includes: "..." } a part of it;
//            { match: {...} } a subset of the parsed JSON answer (objects
//            by member, arrays element by element, values exactly);
//            { check: (value, saved, result) => true or a complaint text },
//            given the parsed answer, the saved answers and the whole result.
//   save     a name for the parsed answer, for later rows.
//   pending  a reason: the row is listed as pending and not run.
//   retry    a text: while the answer is a refusal holding it, the row is
//            called again (every 250 ms, for at most two minutes), as the
//            editor shuts its gate while its window grows out of Welcome.
//   pause    milliseconds to wait after the row, as a client thinking
//            between two calls.
// Prints "ok <label>", "pending <label>: <reason>" or "FAIL <label>: <what>"
// per row on standard output; exits 1 when any row failed.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { answerText, callTool, resolve } from "./tool_calling.mjs";
import { rows } from "./tool_rows.mjs";

const [executable, only] = process.argv.slice(2);
const saved = {};

// The first place where `actual` does not hold `expected`, or null.
function mismatch(expected, actual, where = "") {
  if (expected !== null && typeof expected === "object") {
    if (actual === null || typeof actual !== "object") return `${where || "answer"} is ${JSON.stringify(actual)}`;
    for (const [key, inner] of Object.entries(expected)) {
      const found = mismatch(inner, actual[key], `${where}/${key}`);
      if (found) return found;
    }
    return null;
  }
  return Object.is(expected, actual) ? null : `${where} is ${JSON.stringify(actual)}, not ${JSON.stringify(expected)}`;
}

function judge(row, result) {
  const expect = row.expect ?? {};
  const text = answerText(result);
  if (Boolean(result.isError) !== Boolean(expect.error)) {
    return `${result.isError ? "refused" : "answered"}: ${text}`;
  }
  if (expect.text !== undefined && text !== expect.text) return `answered ${JSON.stringify(text)}`;
  if (expect.includes !== undefined && !text.includes(expect.includes)) return `answered ${JSON.stringify(text)}`;
  if (expect.error) return null;
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    return `not JSON: ${text}`;
  }
  if (row.save) saved[row.save] = value;
  if (expect.match !== undefined) {
    const found = mismatch(expect.match, value);
    if (found) return found;
  }
  if (expect.check !== undefined) {
    const verdict = expect.check(value, saved, result);
    if (verdict !== true) return String(verdict);
  }
  return null;
}

const transport = new StdioClientTransport({ command: executable, args: ["mcp"], env: { ...process.env }, stderr: "pipe" });
let stderr = "";
transport.stderr?.on("data", (chunk) => (stderr += chunk));
const client = new Client({ name: "florn-tool-table", version: "1.0.0" });
let failed = 0;
try {
  await client.connect(transport);
  for (const row of rows) {
    const label = row.label ?? row.tool;
    if (only && !label.startsWith(only) && !row.tool.startsWith(only)) continue;
    if (row.pending) {
      console.log(`pending ${label}: ${row.pending}`);
      continue;
    }
    let verdict;
    try {
      const result = await callTool(client, row.tool, resolve(row.args ?? {}, saved), row.retry);
      verdict = judge(row, result);
      if (row.pause) await new Promise((done) => setTimeout(done, row.pause));
    } catch (error) {
      verdict = `threw ${error.message}`;
    }
    if (verdict === null) {
      console.log(`ok ${label}`);
    } else {
      failed += 1;
      console.log(`FAIL ${label}: ${verdict}`);
    }
  }
} catch (error) {
  failed += 1;
  console.log(`FAIL session: ${error.message}`);
} finally {
  await client.close().catch(() => {});
}
if (stderr) console.error(stderr);
process.exit(failed === 0 ? 0 : 1);
