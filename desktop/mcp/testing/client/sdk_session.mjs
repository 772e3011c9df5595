// Drives `Florn mcp` with the official SDK client, as an outside MCP client
// would, and checks what it sees. Usage: node sdk_session.mjs FLORN [PORT]
//
// The server runs with a credential path that does not exist, so no editor
// is reachable. Checks the initialize result, ping, the tool list (every
// input schema valid draft 2020-12 and compiling with ajv in strict mode,
// colour channels said to be sRGB), an unknown tool and the no-editor refusal. Prints one line per failed
// check to standard error and exits 1 when any failed.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import Ajv2020Module from "ajv/dist/2020.js";

const Ajv2020 = Ajv2020Module.default ?? Ajv2020Module;
const [executable] = process.argv.slice(2);
const failures = [];
const check = (ok, what) => {
  if (!ok) failures.push(what);
};
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// Keeps the revision the client settled on.
class RecordingTransport extends StdioClientTransport {
  setProtocolVersion(version) {
    this.protocolVersion = version;
  }
}

const folder = fs.mkdtempSync(path.join(os.tmpdir(), "florn-sdk-"));
const env = { ...process.env, FLORN_CONTROL_TOKEN_FILE: path.join(folder, "absent.token") };
delete env.FLORN_CONTROL_PORT;
delete env.FLORN_CONTROL_TIMEOUT_MS;
// The SDK's default environment would drop FLORN_*: pass it whole.
const transport = new RecordingTransport({ command: executable, args: ["mcp"], env, stderr: "pipe" });
let stderr = "";
transport.stderr?.on("data", (chunk) => (stderr += chunk));
const client = new Client({ name: "florn-sdk-test", version: "1.0.0" });

try {
  await client.connect(transport);
  check(transport.protocolVersion === "2025-11-25", `negotiated ${transport.protocolVersion}`);
  check(same(client.getServerVersion(), { name: "florn", version: "0.1.0" }),
        `serverInfo ${JSON.stringify(client.getServerVersion())}`);
  check(same(client.getServerCapabilities(), { tools: {} }),
        `capabilities ${JSON.stringify(client.getServerCapabilities())}`);
  check(client.getInstructions() === undefined, "instructions given");
  check(same(await client.ping(), {}), "ping");

  const listed = await client.listTools({ cursor: "anything" });
  const tools = listed.tools;
  check(tools.length === 136, `${tools.length} tools`);
  check(!("nextCursor" in listed), "a nextCursor was given");
  const names = tools.map((tool) => tool.name);
  const sorted = [...names].sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
  check(same(names, sorted), "tools are not in byte order of their names");
  check(new Set(names).size === names.length, "a name is listed twice");
  check(tools.filter((tool) => typeof tool.title === "string").length === 77, "titles are not on exactly 77 tools");

  // A tool that takes colour channels, or reads them back, says what they
  // mean: a client knows colours from CSS.
  const colourWords = "sRGB channels in 0..1, as in CSS (#3366FF = 0.2, 0.4, 1.0)";
  const takesColour = (schema) =>
    schema !== null && typeof schema === "object" &&
    (["red", "green", "blue"].every((channel) => schema.properties?.[channel] !== undefined) ||
      Object.values(schema).some(takesColour));
  const readsColour = ["get_nodes", "get_styles", "get_instance_nodes", "list_devices"];
  for (const tool of tools) {
    if (!takesColour(tool.inputSchema) && !readsColour.includes(tool.name)) continue;
    check(tool.description.includes(colourWords), `${tool.name}: its colour channels are not said to be sRGB`);
  }

  const ajv = new Ajv2020({ strict: true });
  const hintNames = ["readOnlyHint", "destructiveHint", "idempotentHint", "openWorldHint"];
  for (const tool of tools) {
    const schema = tool.inputSchema;
    check(schema.$schema === "https://json-schema.org/draft/2020-12/schema", `${tool.name}: $schema`);
    check(ajv.validateSchema(schema) === true, `${tool.name}: not a valid 2020-12 schema: ${ajv.errorsText(ajv.errors)}`);
    try {
      ajv.compile(schema);
    } catch (error) {
      failures.push(`${tool.name}: does not compile in strict mode: ${error.message}`);
    }
    check(typeof tool.description === "string" && tool.description.length > 0, `${tool.name}: description`);
    const hints = tool.annotations ?? {};
    check(same(Object.keys(hints).sort(), [...hintNames].sort()), `${tool.name}: hints ${JSON.stringify(hints)}`);
    check(hintNames.every((hint) => typeof hints[hint] === "boolean"), `${tool.name}: hint kinds`);
    check(hints.openWorldHint === false, `${tool.name}: open world`);
    const destructiveOnly = hints.destructiveHint === true && hints.idempotentHint === false;
    check(destructiveOnly === (tool.name === "combine_paths"), `${tool.name}: destructive and not idempotent`);
  }

  try {
    await client.callTool({ name: "Screenshot", arguments: {} });
    failures.push("Screenshot was answered");
  } catch (error) {
    check(error.code === -32602 && error.message.includes("No such tool: Screenshot"), `Screenshot: ${error.message}`);
  }
  const refused = await client.callTool({ name: "get_state", arguments: { bogus: 1 } });
  check(refused.isError === true && same(refused.content, [{ type: "text",
        text: 'get_state was called with arguments it cannot use:\n  (root): Unrecognized key: "bogus"' }]),
        `get_state {bogus}: ${JSON.stringify(refused)}`);
  const missing = await client.callTool({ name: "get_state", arguments: {} });
  check(missing.isError === true && same(missing.content, [{ type: "text",
        text: "Florn is not running. The Florn control credential is missing. Restart Florn and this MCP server together." }]),
        `get_state {}: ${JSON.stringify(missing)}`);
  // The process goes on serving after a refusal.
  check(same(await client.ping(), {}), "ping after the calls");
} catch (error) {
  failures.push(`session failed: ${error.stack ?? error}`);
} finally {
  await client.close();
  fs.rmSync(folder, { recursive: true, force: true });
}
check(stderr === "", `the server wrote to standard error: ${stderr}`);
for (const failure of failures) process.stderr.write(failure + "\n");
process.exit(failures.length === 0 ? 0 : 1);
