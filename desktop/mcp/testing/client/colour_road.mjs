// Sets colours on named nodes of the open document with the official SDK
// client, exports one node in every format, and prints what get_nodes reads
// back. Usage: node colour_road.mjs FLORN PLAN
//
// The environment names the editor's control port and credential file
// (FLORN_CONTROL_PORT, FLORN_CONTROL_TOKEN_FILE). PLAN is JSON:
//   { fills: [[name, "RRGGBB"], ...],
//     gradient: [name, "RRGGBB", "RRGGBB"],   stops held flat over each end
//     stroke: [name, "RRGGBB", width],         an inside stroke
//     board: name,  exported into the first approved root
//     exports: ["board.png", "board.jpeg", "board.webp", "board.pdf"],
//     html: "site" }
// Colours are sent as CSS gives them: each byte ÷ 255. Prints one line
// "nodes <JSON>" (the get_nodes answer) on success; on any refusal prints
// "FAIL <what>" and exits 1.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const [executable, planText] = process.argv.slice(2);
const plan = JSON.parse(planText);
const welcomeGate = "Choose a project in Welcome";

const colour = (hex) => ({
  red: parseInt(hex.slice(0, 2), 16) / 255,
  green: parseInt(hex.slice(2, 4), 16) / 255,
  blue: parseInt(hex.slice(4, 6), 16) / 255,
  alpha: 1,
});
const answerText = (result) => (result.content ?? []).filter((item) => item.type === "text").at(-1)?.text ?? "";

const transport = new StdioClientTransport({ command: executable, args: ["mcp"], env: { ...process.env }, stderr: "pipe" });
let stderr = "";
transport.stderr?.on("data", (chunk) => (stderr += chunk));
const client = new Client({ name: "florn-colour-road", version: "1.0.0" });

// One call; a refusal ends the run. Retries while the welcome gate is shut.
async function call(tool, args) {
  const deadline = Date.now() + 120000;
  for (;;) {
    const result = await client.callTool({ name: tool, arguments: args }, undefined, { timeout: 120000 });
    const text = answerText(result);
    if (!result.isError) return JSON.parse(text);
    if (!text.includes(welcomeGate) || Date.now() > deadline) throw new Error(`${tool} refused: ${text}`);
    await new Promise((done) => setTimeout(done, 250));
  }
}

let status = 0;
try {
  await client.connect(transport);
  const handles = new Map((await call("get_nodes", {})).nodes.map((node) => [node.name, node.handle]));
  const handle = (name) => {
    if (!handles.has(name)) throw new Error(`no node named ${name}`);
    return handles.get(name);
  };
  for (const [name, hex] of plan.fills) await call("set_node_fill", { node: handle(name), colors: [colour(hex)] });
  if (plan.gradient) {
    const [name, from, to] = plan.gradient;
    const stops = [[from, 0], [from, 0.3], [to, 0.7], [to, 1]].map(([hex, position]) => ({ color: colour(hex), position }));
    await call("set_node_paints", { node: handle(name), paints: [{ type: "gradient", gradient: { gradientType: "linear", stops } }] });
  }
  if (plan.stroke) {
    const [name, hex, width] = plan.stroke;
    await call("set_node_stroke", { node: handle(name), stroke: { colors: [colour(hex)], width, alignment: "inside" } });
  }
  const scene = (await call("list_scenes", {})).scenes[0].handle;
  const root = (await call("list_project_roots", {})).roots[0].id;
  for (const path of plan.exports ?? []) {
    const format = path.slice(path.lastIndexOf(".") + 1);
    await call("export_node", { scene, node: handle(plan.board), format, root, path, overwrite: true });
  }
  if (plan.html) await call("export_html", { node: handle(plan.board), root, path: plan.html });
  console.log(`nodes ${JSON.stringify(await call("get_nodes", {}))}`);
} catch (error) {
  status = 1;
  console.log(`FAIL ${error.message}`);
} finally {
  await client.close().catch(() => {});
}
if (stderr) console.error(stderr);
process.exit(status);
