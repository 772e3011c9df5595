// A minimal MCP server on the official SDK, the peer of the server
// benchmark: it lists the tool records of TOOLS.json (a tools/list result's
// "tools" array) and answers every call with one refused text result, as
// get_state does when no editor runs. Usage: node bench_server.mjs TOOLS.json
import fs from "node:fs";
import { Server } from "@modelcontextprotocol/sdk/server/index.js";
import { StdioServerTransport } from "@modelcontextprotocol/sdk/server/stdio.js";
import { CallToolRequestSchema, ListToolsRequestSchema } from "@modelcontextprotocol/sdk/types.js";

const tools = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const refusal =
  "Florn is not running. The Florn control credential is missing. Restart Florn and this MCP server together.";
const server = new Server({ name: "florn", version: "0.1.0" }, { capabilities: { tools: {} } });
server.setRequestHandler(ListToolsRequestSchema, async () => ({ tools }));
server.setRequestHandler(CallToolRequestSchema, async () => ({
  content: [{ type: "text", text: refusal }],
  isError: true,
}));
await server.connect(new StdioServerTransport());
