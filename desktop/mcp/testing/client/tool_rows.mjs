// The rows tool_table.mjs runs, in order, against one editor that starts
// with no project open. Rows build on what earlier rows saved ("$name.a").
// Each tool group adds its tools' rows in its own section; keep a row per
// tool, its arguments as a client would send them and the answer expected.
// A row whose handler or editor side is not built yet carries `pending`.
const unbuilt = "the tool's handler is not on the call path yet";
// The document tools' handlers are built; their rows wait for the editor's
// control handling and edit verbs to answer them end to end.
const editorSide = "the editor's side of this request is not merged yet";
const isId = (text) => typeof text === "string" && /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/.test(text);
const stamped = (value) =>
  isId(value.version?.session) && isId(value.version?.document) && /^[0-9]+$/.test(value.version?.revision ?? "")
    ? true
    : `no version stamp in ${JSON.stringify(value)}`;

export const rows = [
  // --- the harness itself: a refusal that never needs the editor
  {
    tool: "set_node_opacity",
    label: "argument check",
    args: {},
    expect: { error: true, includes: "set_node_opacity was called with arguments it cannot use:" },
  },

  // --- session and document tools: the road every tool takes
  { pending: editorSide, tool: "list_project_roots", expect: { check: (v) => (v.roots?.length === 1 ? stamped(v) : "no root") }, save: "roots" },
  {
    pending: editorSide,
    tool: "new_project",
    args: { discard: true, name: "Plan" },
    expect: { match: { name: "Plan" }, check: stamped },
  },
  { pending: editorSide, tool: "create_scene", args: { name: "Second" }, expect: { check: stamped }, save: "scene" },
  { pending: editorSide, tool: "list_scenes", expect: { check: (v) => (v.scenes?.length >= 1 ? stamped(v) : "no scenes") }, save: "scenes" },
  {
    pending: editorSide,
    tool: "create_frame",
    args: { x: 10, y: 20, width: 100, height: 50, name: "Card" },
    expect: { match: { name: "Card", kind: "frame", x: 10, y: 20, width: 100, height: 50 } },
    save: "frame",
  },
  {
    pending: editorSide,
    tool: "apply_edits",
    args: { edits: [{ kind: "moveNode", node: "$frame.handle", x: 40, y: 60 }, { kind: "setNodeName", node: "$frame.handle", name: "Moved" }] },
    expect: { check: (v) => (v.nodes?.length === 2 ? stamped(v) : `nodes ${JSON.stringify(v.nodes)}`) },
  },
  { pending: editorSide, tool: "get_nodes", expect: { check: (v) => (v.nodes?.some((n) => n.name === "Moved" && n.x === 40 && n.y === 60) ? true : "no moved frame") } },
  { pending: editorSide, tool: "get_styles", expect: { match: { styles: [] } } },
  { pending: editorSide, tool: "rename_node", label: "rename_node refused", args: { node: "00000000-0000-7000-8000-000000000000", name: "x" }, expect: { error: true, includes: "The editor refused:" } },
  {
    pending: editorSide,
    tool: "get_state",
    label: "get_state before a project",
    expect: { error: true, text: "The editor refused: Choose a project in Welcome before controlling the editor" },
  },
  { pending: editorSide, tool: "get_capabilities", expect: { check: stamped } },
  { pending: editorSide, tool: "get_diagnostics", expect: { check: stamped } },
  { pending: editorSide, tool: "get_project", expect: { check: stamped } },
  { pending: editorSide, tool: "get_state", expect: { check: stamped } },
  { pending: editorSide, tool: "rename_scene", args: { scene: "$scene.handle", name: "Detail" }, expect: { check: stamped } },
  { pending: editorSide, tool: "activate_scene", args: { index: 1 }, expect: { match: { active: 1, name: "Detail" }, check: stamped } },
  { pending: editorSide, tool: "activate_scene", label: "activate_scene past the end", args: { index: 9 }, expect: { error: true, includes: "There is no scene 9. The document has 2 scenes: 0 " } },
  { pending: editorSide, tool: "create_text", args: { x: 0, y: 0, size: 16, content: "Hello" }, expect: { check: stamped }, save: "text" },
  { pending: editorSide, tool: "set_node_text", args: { node: "$text.handle", content: "Hello there" }, expect: { check: stamped } },
  {
    pending: editorSide,
    tool: "set_text_spans",
    args: { node: "$text.handle", spans: [{ text: "Hello", family: "Inter", size: 16, color: { red: 1, green: 0, blue: 0, alpha: 1 } }] },
    expect: { check: stamped },
  },
  { pending: editorSide, tool: "set_text_style", args: { node: "$text.handle", style: { align: "center" } }, expect: { check: stamped } },
  {
    pending: editorSide,
    tool: "create_path",
    args: { index: 0, x: 0, y: 0, subpaths: [{ start: { x: 0, y: 0 }, closed: true, segments: [{ type: "line", to: { x: 10, y: 0 } }, { type: "line", to: { x: 0, y: 10 } }] }] },
    expect: { check: stamped },
    save: "path",
  },
  {
    pending: editorSide,
    tool: "create_path",
    label: "create_path second",
    args: { index: 0, x: 5, y: 5, subpaths: [{ start: { x: 0, y: 0 }, closed: true, segments: [{ type: "line", to: { x: 10, y: 0 } }, { type: "line", to: { x: 0, y: 10 } }] }] },
    expect: { check: stamped },
    save: "path2",
  },
  { pending: editorSide, tool: "combine_paths", args: { nodes: ["$path.handle", "$path2.handle"], operation: "union" }, expect: { check: stamped }, save: "combined" },
  { pending: editorSide, tool: "set_node_fill", args: { node: "$frame.handle", colors: [{ red: 0, green: 0.5, blue: 1, alpha: 1 }] }, expect: { check: stamped } },
  {
    pending: editorSide,
    tool: "set_node_strokes",
    args: { node: "$frame.handle", strokes: [{ paints: [{ type: "solid", color: { red: 0, green: 0, blue: 0, alpha: 1 } }], width: 2, alignment: "inside" }] },
    expect: { check: stamped },
  },
  { pending: editorSide, tool: "set_node_effects", args: { node: "$frame.handle", effects: [] }, expect: { check: stamped } },
  { pending: editorSide, tool: "set_node_exports", args: { node: "$frame.handle", exports: [{ format: "png", scale: 2 }] }, expect: { check: stamped } },
  { pending: editorSide, tool: "set_node_corner_radius", args: { node: "$frame.handle", radius: 8 }, expect: { check: stamped } },
  { pending: editorSide, tool: "set_auto_layout", args: { node: "$frame.handle", autoLayout: { gap: 8 } }, expect: { check: stamped } },
  { pending: editorSide, tool: "set_constraints", args: { node: "$text.handle", constraints: { horizontal: "left", vertical: "top" } }, expect: { check: stamped } },
  { pending: editorSide, tool: "set_frame_scroll", args: { node: "$frame.handle", scroll: "vertical" }, expect: { check: stamped } },
  { pending: editorSide, tool: "set_sizing", args: { node: "$frame.handle", sizing: { width: { kind: "fixed" }, height: { kind: "hug" } } }, expect: { check: stamped } },
  {
    pending: editorSide,
    tool: "create_style",
    args: { name: "Brand", value: { kind: "color", color: { red: 1, green: 0, blue: 0, alpha: 1 } } },
    expect: { check: stamped },
    save: "style",
  },
  { pending: editorSide, tool: "set_style", args: { style: "$style.handle", value: { kind: "color", color: { red: 0, green: 1, blue: 0, alpha: 1 } } }, expect: { check: stamped } },
  { pending: editorSide, tool: "set_node_style", args: { node: "$frame.handle", style: "$style.handle" }, expect: { check: stamped } },
  { pending: editorSide, tool: "clear_node_style", args: { node: "$frame.handle", kind: "color" }, expect: { check: stamped } },
  { pending: editorSide, tool: "restack_node", args: { node: "$text.handle", order: "front" }, expect: { check: stamped } },
  {
    pending: editorSide,
    tool: "create_scene_instance",
    args: { target: "$scene.handle", index: 0, x: 200, y: 0, width: 100, height: 100 },
    expect: { check: stamped },
    save: "instance",
  },
  { pending: editorSide, tool: "set_override", args: { instance: "$instance.handle", path: [], value: { key: "opacity", opacity: 0.5 } }, expect: { check: stamped } },
  {
    pending: editorSide,
    tool: "add_interaction",
    args: { node: "$frame.handle", index: 0, trigger: { type: "hover" }, action: { type: "closeOverlay" }, transition: { kind: "instant", direction: "left", durationMs: 0, easing: "linear" } },
    expect: { check: stamped },
  },
  { pending: editorSide, tool: "select_nodes", args: { nodes: ["$frame.handle"] }, expect: { check: stamped } },
  { pending: editorSide, tool: "screenshot", expect: { match: { capture: {} }, check: stamped } },
  { pending: editorSide, tool: "screenshot", label: "screenshot framed", args: { frame: {} }, expect: { check: stamped } },
  { pending: editorSide, tool: "import_png", args: { root: "$roots.roots.0.id", relative: "picture.png", index: 0, x: 0, y: 0 }, expect: { check: stamped } },
  {
    pending: editorSide,
    tool: "export_png",
    args: { target: { type: "scene", scene: "$scene.handle" }, width: 64, height: 64, background: { type: "transparent" }, root: "$roots.roots.0.id", path: "out.png" },
    expect: { match: { width: 64, height: 64 } },
  },
  { pending: editorSide, tool: "export_node", args: { scene: "$scene.handle", node: "$frame.handle", root: "$roots.roots.0.id", path: "card.png" }, expect: { check: stamped } },
  { pending: editorSide, tool: "delete_node", args: { node: "$combined.handle" }, expect: { check: stamped } },
  { pending: editorSide, tool: "save_project", args: { root: "$roots.roots.0.id", path: "plan.florn" }, expect: { check: stamped } },
  { pending: editorSide, tool: "open_project", args: { root: "$roots.roots.0.id", path: "plan.florn", discard: true }, expect: { check: stamped } },

  // --- node tools (nodeasset)

  // --- asset tools (nodeasset)

  // --- canvas input, prototype and recovery tools (interact)

  // --- comment tools
  { pending: editorSide, tool: "list_comments", args: { state: "all" }, expect: { check: stamped }, save: "comments" },
  { pending: editorSide, tool: "reply_to_comment", label: "reply_to_comment blank", args: { comment: "00000000-0000-7000-8000-000000000000", text: " \n" }, expect: { error: true, text: "Reply text is empty; provide non-empty text." } },
  { pending: editorSide, tool: "reply_to_comment", args: { comment: "$comments.comments.0.handle", text: "Done" }, expect: { check: stamped } },
  { pending: editorSide, tool: "resolve_comment", args: { comment: "$comments.comments.0.handle" }, expect: { check: stamped } },
];
