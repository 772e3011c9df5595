// The rows tool_table.mjs runs, in order, against one editor that starts
// with no project open. Rows build on what earlier rows saved ("$name.a").
// Each tool group adds its tools' rows in its own section; keep a row per
// tool, its arguments as a client would send them and the answer expected.
// A row whose handler or editor side is not built yet carries `pending`.
const unbuilt = "the tool's handler is not on the call path yet";
const isId = (text) => typeof text === "string" && /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/.test(text);
const stamped = (value) =>
  isId(value.version?.session) && isId(value.version?.document) && /^[0-9]+$/.test(value.version?.revision ?? "")
    ? true
    : `no version stamp in ${JSON.stringify(value)}`;

export const rows = [
  // --- the harness itself: a refusal that never needs the editor
  {
    tool: "get_state",
    label: "argument check",
    args: { unheard: 1 },
    expect: { error: true, includes: "get_state was called with arguments it cannot use:" },
  },

  // --- session and document tools: the road every tool takes
  { pending: unbuilt, tool: "list_project_roots", expect: { check: (v) => (v.roots?.length === 1 ? stamped(v) : "no root") }, save: "roots" },
  {
    pending: unbuilt,
    tool: "new_project",
    args: { discard: true, name: "Plan" },
    expect: { match: { name: "Plan" }, check: stamped },
  },
  { pending: unbuilt, tool: "create_scene", args: { name: "Second" }, expect: { check: stamped }, save: "scene" },
  { pending: unbuilt, tool: "list_scenes", expect: { check: (v) => (v.scenes?.length >= 1 ? stamped(v) : "no scenes") }, save: "scenes" },
  {
    pending: unbuilt,
    tool: "create_frame",
    args: { x: 10, y: 20, width: 100, height: 50, name: "Card" },
    expect: { match: { name: "Card", kind: "frame", x: 10, y: 20, width: 100, height: 50 } },
    save: "frame",
  },
  {
    pending: unbuilt,
    tool: "apply_edits",
    args: { edits: [{ kind: "moveNode", node: "$frame.handle", x: 40, y: 60 }, { kind: "setNodeName", node: "$frame.handle", name: "Moved" }] },
    expect: { check: (v) => (v.nodes?.length === 2 ? stamped(v) : `nodes ${JSON.stringify(v.nodes)}`) },
  },
  { pending: unbuilt, tool: "get_nodes", expect: { check: (v) => (v.nodes?.some((n) => n.name === "Moved" && n.x === 40 && n.y === 60) ? true : "no moved frame") } },
  { pending: unbuilt, tool: "get_styles", expect: { match: { styles: [] } } },
  { pending: unbuilt, tool: "rename_node", label: "rename_node refused", args: { node: "00000000-0000-7000-8000-000000000000", name: "x" }, expect: { error: true, includes: "The editor refused:" } },

  // --- node tools (nodeasset)

  // --- asset tools (nodeasset)

  // --- canvas input, prototype and recovery tools (interact)

  // --- comment tools
];
