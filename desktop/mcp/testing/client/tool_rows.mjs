// The rows tool_table.mjs runs, in order, against one editor that starts
// with no project open. Rows build on what earlier rows saved ("$name.a").
// Each tool group adds its tools' rows in its own section; keep a row per
// tool, its arguments as a client would send them and the answer expected.
// A row whose handler or editor side is not built yet carries `pending`.
import { inflateSync } from "node:zlib";

const unbuilt = "the tool's handler is not on the call path yet";
// Rows whose editor side is not in this build.
const editorSide = "the editor's side of this request is not merged yet";
const isId = (text) => typeof text === "string" && /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/.test(text);
const stamped = (value) =>
  isId(value.version?.session) && isId(value.version?.document) && /^[0-9]+$/.test(value.version?.revision ?? "")
    ? true
    : `no version stamp in ${JSON.stringify(value)}`;

// While the window grows out of Welcome into the editor it still answers
// with the welcome gate's refusal.
const welcomeGate = "Choose a project in Welcome";
// The editor's capture road is not in this build.
const captureRoad = "the editor answers \"this request is not available in this build\"";
// A replaced document: its note first, then the answer.
const replaced = (value, saved, result) =>
  result.content.length === 2 && result.content[0].text.startsWith("The open document has been replaced.")
    ? stamped(value)
    : `content ${JSON.stringify(result.content.map((item) => item.text?.slice(0, 40)))}`;
// A creation answers the one node it made.
const created = (value) => (value.nodes?.length === 1 && isId(value.nodes[0]) ? stamped(value) : `nodes ${JSON.stringify(value.nodes)}`);
// A screenshot: the description, then a PNG image that decodes: its
// signature, its header, and one IDAT whose rows inflate to the header's
// size (8-bit RGB, a filter byte a row).
const picture = (value, saved, result) => {
  const image = result.content[1];
  if (image?.type !== "image" || image.mimeType !== "image/png") return `content ${JSON.stringify(result.content.map((item) => item.type))}`;
  const bytes = Buffer.from(image.data, "base64");
  if (bytes.subarray(0, 8).toString("hex") !== "89504e470d0a1a0a") return "the image is no PNG";
  const width = bytes.readUInt32BE(16);
  const height = bytes.readUInt32BE(20);
  const idat = bytes.indexOf("IDAT", 33);
  if (idat < 0) return "the PNG has no IDAT";
  const rows = inflateSync(bytes.subarray(idat + 4, idat + 4 + bytes.readUInt32BE(idat - 4)));
  if (rows.length !== height * (1 + 3 * width)) return `the PNG's rows hold ${rows.length} bytes for ${width}x${height}`;
  return typeof value.path === "string" && value.width > 0 && value.height > 0 ? stamped(value) : `answered ${JSON.stringify(value)}`;
};
// The nodes made and edited by the rows, as the reopened project reads them.
const readBack = (value, saved) => {
  const nodes = new Map((value.nodes ?? []).map((node) => [node.handle, node]));
  const frame = nodes.get(saved.frame.nodes[0]);
  const text = nodes.get(saved.text.nodes[0]);
  const combined = nodes.get(saved.combined.nodes[0]);
  const instance = nodes.get(saved.instance.nodes[0]);
  const image = nodes.get(saved.image.nodes[0]);
  const checks = [
    ["frame moved and renamed", frame?.name === "Moved" && frame.x === 40 && frame.y === 60],
    ["fill", frame?.fill?.[0]?.color?.green === 0.5 && frame.fill[0].color.blue === 1],
    ["strokes", frame?.strokes?.length === 1 && frame.strokes[0].width === 2],
    ["effects", frame?.effects?.length === 1 && frame.effects[0].kind === "drop shadow"],
    ["auto layout", frame?.autoLayout?.gap === 8],
    ["sizing", frame?.sizing?.height?.mode === "hug" && frame.sizing.height.min === 10],
    ["constraints", text?.constraints?.horizontal === "center" && text.constraints.vertical === "end"],
    ["text spans", text?.textSpans?.length === 2 && text.textSpans[0].text === "Hel" && text.textSpans[1].text === "lo"],
    ["path", combined?.kind === "path" && combined.name === "Union"],
    ["instance override", instance?.overrides?.[0]?.key === "opacity" && instance.overrides[0].value?.opacity === 0.5],
    ["image", image?.kind === "image"],
    ["deleted node gone", !nodes.has(saved.spare.nodes[0])],
  ];
  const failed = checks.filter(([, held]) => !held).map(([name]) => name);
  if (failed.length === 0) return stamped(value);
  const shown = [frame, text, combined, instance, image].map((node) => JSON.stringify(node));
  return `not read back: ${failed.join(", ")}; nodes ${shown.join(" ")}`;
};

export const rows = [
  // --- the harness itself: a refusal that never needs the editor
  {
    tool: "get_state",
    label: "argument check",
    args: { unheard: 1 },
    expect: { error: true, includes: "get_state was called with arguments it cannot use:" },
  },

  // --- session, document and comment tools: the road every tool takes.
  // The root holds review.florn (the scene "Review" with one open comment
  // by "person") and picture.png; the rows end with plan.florn saved and
  // opened again, which the test then reads with the storage reader.
  {
    tool: "get_state",
    label: "get_state before a project",
    expect: { error: true, text: "The editor refused: Choose a project in Welcome before controlling the editor" },
  },
  { tool: "list_project_roots", expect: { check: (v) => (v.roots?.length === 1 ? stamped(v) : "no root") }, save: "roots" },
  { tool: "new_project", args: { discard: true, name: "Plan" }, expect: { match: { name: "Plan", path: null }, check: replaced } },
  { tool: "get_state", label: "get_state in the new project", retry: welcomeGate, expect: { check: stamped } },
  {
    tool: "open_project",
    label: "open_project review.florn",
    args: { root: "$roots.roots.0.id", path: "review.florn", discard: true },
    retry: welcomeGate,
    expect: { match: { path: "review.florn", scenes: 1 }, check: replaced },
  },
  {
    tool: "list_comments",
    retry: welcomeGate,
    expect: {
      match: { comments: [{ state: "open", messages: [{ author: "person", text: "Bigger?" }] }] },
      check: (v) => (v.comments.length === 1 ? stamped(v) : `comments ${JSON.stringify(v.comments)}`),
    },
    save: "comments",
  },
  { tool: "reply_to_comment", label: "reply_to_comment blank", args: { comment: "$comments.comments.0.comment", text: " \n" }, expect: { error: true, text: "Reply text is empty; provide non-empty text." } },
  { tool: "reply_to_comment", args: { comment: "$comments.comments.0.comment", text: "Done" }, expect: { check: (v) => (Object.keys(v).length === 1 ? stamped(v) : `answered ${JSON.stringify(v)}`) } },
  {
    tool: "list_comments",
    label: "list_comments shows the reply",
    args: { state: "all", scene: "$comments.comments.0.scene" },
    expect: { match: { comments: [{ messages: [{ author: "person" }, { author: "florn-tool-table", text: "Done" }] }] } },
  },
  { tool: "resolve_comment", args: { comment: "$comments.comments.0.comment" }, expect: { check: stamped } },
  { tool: "list_comments", label: "list_comments open after resolving", expect: { match: { comments: [] }, check: (v) => (v.comments.length === 0 ? true : "still open") } },
  { tool: "list_comments", label: "list_comments resolved", args: { state: "resolved" }, expect: { match: { comments: [{ state: "resolved" }] } } },
  {
    tool: "create_scene",
    args: { name: "Second" },
    expect: { match: { scenes: [{ name: "Review" }, { name: "Second", index: 1 }] }, check: stamped },
    save: "scene",
  },
  { tool: "list_scenes", expect: { check: (v) => (v.scenes?.length === 2 ? stamped(v) : "not two scenes") }, save: "scenes" },
  { tool: "create_frame", args: { x: 10, y: 20, width: 100, height: 50, name: "Card" }, expect: { check: created }, save: "frame" },
  {
    tool: "apply_edits",
    args: { edits: [{ kind: "moveNode", node: "$frame.nodes.0", x: 40, y: 60 }, { kind: "setNodeName", node: "$frame.nodes.0", name: "Moved" }] },
    expect: { check: (v) => (v.nodes?.length === 2 ? stamped(v) : `nodes ${JSON.stringify(v.nodes)}`) },
  },
  { tool: "get_nodes", expect: { check: (v) => (v.nodes?.some((n) => n.name === "Moved" && n.x === 40 && n.y === 60) ? stamped(v) : "no moved frame") } },
  { tool: "get_nodes", label: "get_nodes under the frame", args: { under: "$frame.nodes.0" }, expect: { check: (v) => (v.nodes?.[0]?.name === "Moved" ? stamped(v) : `nodes ${JSON.stringify(v.nodes)}`) } },
  { tool: "get_nodes", label: "get_nodes under a bad handle", args: { under: "node-1" }, expect: { error: true, includes: "  under: must be a node handle from a create tool or get_nodes" } },
  { tool: "get_styles", expect: { check: (v) => (Array.isArray(v.styles) ? stamped(v) : "no styles") } },
  { tool: "rename_node", label: "rename_node refused", args: { node: "00000000-0000-7000-8000-000000000000", name: "x" }, expect: { error: true, includes: "The editor refused:" } },
  { tool: "rename_node", args: { node: "$frame.nodes.0", name: "Moved" }, expect: { check: stamped } },
  { tool: "get_capabilities", expect: { check: stamped } },
  { tool: "get_diagnostics", expect: { check: (v) => (Array.isArray(v.rows) ? stamped(v) : "no rows") } },
  { tool: "get_project", expect: { match: { path: "review.florn", scenes: 2 }, check: stamped } },
  { tool: "get_state", expect: { check: stamped } },
  { tool: "rename_scene", args: { scene: "$scene.scenes.1.handle", name: "Detail" }, expect: { check: stamped } },
  {
    tool: "activate_scene",
    args: { index: 1 },
    expect: { match: { active: 1, name: "Detail", threeD: false }, check: (v, saved) => (v.handle === saved.scene.scenes[1].handle ? stamped(v) : `handle ${v.handle}`) },
  },
  { tool: "create_frame", label: "create_frame in Detail", args: { x: 0, y: 0, width: 30, height: 30, name: "Inner" }, expect: { check: created }, save: "inner" },
  { tool: "activate_scene", label: "activate_scene back", args: { index: 0 }, expect: { match: { active: 0, name: "Review" } } },
  { tool: "activate_scene", label: "activate_scene past the end", args: { index: 9 }, expect: { error: true, text: "There is no scene 9. The document has 2 scenes: 0 Review, 1 Detail" } },
  { tool: "create_text", args: { x: 0, y: 200, size: 16, content: "Hi" }, expect: { check: created }, save: "text" },
  { tool: "set_node_text", args: { node: "$text.nodes.0", content: "Hello" }, expect: { check: stamped } },
  {
    tool: "set_text_spans",
    args: { node: "$text.nodes.0", spans: [{ text: "Hel", family: "Inter", size: 16, color: { red: 1, green: 0, blue: 0, alpha: 1 } }, { text: "lo", family: "Inter", size: 20, weight: "bold", color: { red: 0, green: 0, blue: 1 } }] },
    expect: { check: stamped },
  },
  { tool: "set_text_style", args: { node: "$text.nodes.0", style: { align: "center" } }, expect: { check: stamped } },
  {
    tool: "create_path",
    args: { index: 0, x: 0, y: 300, subpaths: [{ start: { x: 0, y: 0 }, closed: true, segments: [{ type: "line", to: { x: 10, y: 0 } }, { type: "line", to: { x: 0, y: 10 } }] }] },
    expect: { check: created },
    save: "path",
  },
  {
    tool: "create_path",
    label: "create_path second",
    args: { index: 0, x: 5, y: 305, subpaths: [{ start: { x: 0, y: 0 }, closed: true, segments: [{ type: "line", to: { x: 10, y: 0 } }, { type: "line", to: { x: 0, y: 10 } }] }] },
    expect: { check: created },
    save: "path2",
  },
  { tool: "combine_paths", args: { nodes: ["$path.nodes.0", "$path2.nodes.0"], operation: "union", name: "Union" }, expect: { check: created }, save: "combined" },
  { tool: "set_node_fill", args: { node: "$frame.nodes.0", colors: [{ red: 0, green: 0.5, blue: 1, alpha: 1 }] }, expect: { check: stamped } },
  {
    tool: "set_node_strokes",
    args: { node: "$frame.nodes.0", strokes: [{ paints: [{ type: "solid", color: { red: 0, green: 0, blue: 0, alpha: 1 } }], width: 2, alignment: "inside" }] },
    expect: { check: stamped },
  },
  {
    tool: "set_node_effects",
    args: { node: "$frame.nodes.0", effects: [{ kind: "drop shadow", offsetX: 2, offsetY: 3, blur: 4, color: { red: 0, green: 0, blue: 0, alpha: 0.5 } }] },
    expect: { check: stamped },
  },
  { tool: "set_node_exports", args: { node: "$frame.nodes.0", exports: [{ format: "png", scale: 2 }] }, expect: { check: stamped } },
  { tool: "set_node_corner_radius", args: { node: "$frame.nodes.0", radius: 8 }, expect: { check: stamped } },
  { tool: "set_auto_layout", args: { node: "$frame.nodes.0", autoLayout: { gap: 8 } }, expect: { check: stamped } },
  { tool: "set_constraints", args: { node: "$text.nodes.0", constraints: { horizontal: "center", vertical: "end" } }, expect: { check: stamped } },
  { tool: "set_frame_scroll", args: { node: "$frame.nodes.0", scroll: "vertical" }, expect: { check: stamped } },
  { tool: "set_sizing", args: { node: "$frame.nodes.0", sizing: { width: { mode: "fixed" }, height: { mode: "hug", min: 10 } } }, expect: { check: stamped } },
  {
    tool: "create_style",
    args: { name: "Brand", value: { kind: "color", paints: [{ type: "solid", color: { red: 1, green: 0, blue: 0 } }] } },
    expect: { check: (v) => (v.styles?.some((s) => s.name === "Brand" && s.style === v.subject) ? stamped(v) : "no Brand style") },
    save: "style",
  },
  { tool: "set_style", args: { style: "$style.subject", value: { kind: "color", paints: [{ type: "solid", color: { red: 0, green: 1, blue: 0 } }] } }, expect: { check: stamped } },
  { tool: "set_node_style", args: { node: "$frame.nodes.0", style: "$style.subject" }, expect: { check: stamped } },
  { tool: "clear_node_style", args: { node: "$frame.nodes.0", kind: "color" }, expect: { check: stamped } },
  { tool: "restack_node", args: { node: "$text.nodes.0", order: "front" }, expect: { check: stamped } },
  {
    tool: "create_scene_instance",
    args: { target: "$scene.scenes.1.handle", index: 0, x: 200, y: 0, width: 100, height: 100 },
    expect: { check: created },
    save: "instance",
  },
  { tool: "set_override", args: { instance: "$instance.nodes.0", path: ["$inner.nodes.0"], value: { key: "opacity", opacity: 0.5 } }, expect: { check: stamped } },
  {
    tool: "add_interaction",
    args: { node: "$frame.nodes.0", index: 0, trigger: { type: "hover" }, action: { type: "closeOverlay" }, transition: { kind: "instant", direction: "left", durationMs: 0, easing: "linear" } },
    expect: { check: stamped },
  },
  { tool: "select_nodes", args: { nodes: ["$frame.nodes.0", "$text.nodes.0"] }, expect: { check: (v) => (v.nodes?.length === 2 ? stamped(v) : `selection ${JSON.stringify(v)}`) } },
  { tool: "select_nodes", label: "select_nodes bad second handle", args: { nodes: ["$frame.nodes.0", "00000000-0000-7000-8000-00000000000g"] }, expect: { error: true } },
  { pending: captureRoad, tool: "screenshot", expect: { match: { capture: {} }, check: picture } },
  { pending: captureRoad, tool: "screenshot", label: "screenshot framed", args: { frame: {} }, expect: { check: picture } },
  { tool: "import_png", args: { root: "$roots.roots.0.id", relative: "picture.png", index: 0, x: 0, y: 400 }, expect: { check: created }, save: "image" },
  {
    tool: "export_png",
    args: { target: { type: "scene", scene: "$scene.scenes.0.handle" }, width: 64, height: 64, background: { type: "transparent" }, root: "$roots.roots.0.id", path: "out.png" },
    expect: { match: { width: 64, height: 64, path: "out.png", root: "1" }, check: stamped },
  },
  {
    tool: "export_node",
    args: { scene: "$scene.scenes.0.handle", node: "$frame.nodes.0", root: "$roots.roots.0.id", path: "card.png" },
    expect: { match: { path: "card.png" }, check: stamped },
  },
  { tool: "create_frame", label: "create_frame to delete", args: { x: 0, y: 0, width: 5, height: 5, name: "Spare" }, expect: { check: created }, save: "spare" },
  { tool: "delete_node", args: { node: "$spare.nodes.0" }, expect: { check: (v, saved) => (v.message === `Deleted ${saved.spare.nodes[0]}.` ? stamped(v) : `message ${v.message}`) } },
  { tool: "save_project", args: { root: "$roots.roots.0.id", path: "plan.florn" }, expect: { match: { path: "plan.florn" }, check: stamped } },
  { tool: "open_project", args: { root: "$roots.roots.0.id", path: "plan.florn", discard: true }, expect: { match: { path: "plan.florn", scenes: 2 }, check: replaced } },
  { tool: "get_nodes", label: "get_nodes after reopening", retry: welcomeGate, expect: { check: (v, saved) => readBack(v, saved) } },
  {
    tool: "list_comments",
    label: "list_comments after reopening",
    args: { state: "all" },
    expect: { match: { comments: [{ state: "resolved", messages: [{ author: "person" }, { author: "florn-tool-table", text: "Done" }] }] } },
  },

  // --- node tools (nodeasset): they build on the frame above, so they wait
  // for the session rows; the editor side of their requests is the edit
  // verbs' and the control handling's.
  ...[
    { tool: "get_selection", expect: { check: stamped } },
    { tool: "add_to_selection", args: { nodes: ["$frame.handle"] }, expect: { check: stamped } },
    { tool: "clear_selection", expect: { check: stamped } },
    { tool: "create_group", args: { index: 0, x: 0, y: 0, name: "Group" }, expect: { match: { name: "Group" } }, save: "group" },
    { tool: "create_shape", args: { shape: { kind: "polygon", sides: 6 }, x: 200, y: 200, width: 40, height: 40, name: "Hex" }, expect: { match: { name: "Hex" } }, save: "hex" },
    { tool: "create_shape", label: "create_shape line", args: { shape: { kind: "line" }, x: 300, y: 300, width: 40, height: 0 }, expect: { check: stamped }, save: "line" },
    { tool: "set_shape", args: { handle: "$hex.handle", shape: { kind: "star", points: 5, ratio: 0.5 } }, expect: { check: stamped } },
    { tool: "move_node", args: { node: "$hex.handle", x: 220, y: 240 }, expect: { match: { x: 220, y: 240 } } },
    { tool: "resize_node", args: { node: "$hex.handle", width: 60, height: 50 }, expect: { match: { width: 60, height: 50 } } },
    { tool: "set_node_rotation", args: { node: "$hex.handle", degrees: 30 }, expect: { check: stamped } },
    { tool: "set_node_scale", args: { node: "$hex.handle", x: 1.5, y: 1.5 }, expect: { check: stamped } },
    { tool: "scale_nodes", args: { handles: ["$hex.handle"], factor: 2, origin: "centre" }, expect: { check: stamped } },
    { tool: "set_node_opacity", label: "set_node_opacity", args: { node: "$hex.handle", opacity: 0.5 }, expect: { check: stamped } },
    { tool: "set_node_blend_mode", args: { node: "$hex.handle", mode: "multiply" }, expect: { check: stamped } },
    { tool: "set_node_visibility", args: { node: "$hex.handle", visible: true }, expect: { check: stamped } },
    { tool: "set_node_locked", args: { node: "$hex.handle", locked: false }, expect: { check: stamped } },
    { tool: "set_node_clips_content", args: { node: "$frame.handle", clipsContent: true }, expect: { check: stamped } },
    { tool: "set_node_mask", args: { handle: "$line.handle", mask: false }, expect: { check: stamped } },
    { tool: "set_node_paints", args: { node: "$hex.handle", paints: [{ type: "solid", color: { red: 1, green: 0, blue: 0 } }] }, expect: { check: stamped } },
    { tool: "set_node_stroke", args: { node: "$hex.handle", stroke: { colors: [{ red: 0, green: 0, blue: 1 }], width: 2, alignment: "center" } }, expect: { check: stamped } },
    { tool: "set_node_stroke_paints", args: { node: "$hex.handle", stroke: { paints: [{ type: "solid", color: { red: 0, green: 1, blue: 0 } }], width: 1, alignment: "inside" } }, expect: { check: stamped } },
    { tool: "copy_node", args: { node: "$hex.handle" }, expect: { check: stamped } },
    { tool: "paste_node", expect: { check: stamped }, save: "pasted" },
    { tool: "duplicate_node", args: { node: "$hex.handle" }, expect: { check: stamped }, save: "twin" },
    { tool: "align_nodes", args: { nodes: ["$hex.handle", "$twin.handle"], align: "left" }, expect: { check: stamped } },
    { tool: "distribute_nodes", args: { nodes: ["$hex.handle", "$twin.handle", "$line.handle"], along: "horizontally" }, expect: { check: stamped } },
    { tool: "group_nodes", args: { nodes: ["$twin.handle"], name: "Pair" }, expect: { check: stamped }, save: "pair" },
    { tool: "ungroup_node", args: { node: "$pair.handle" }, expect: { check: stamped } },
    { tool: "reparent_node", args: { node: "$line.handle", parent: "$group.handle" }, expect: { check: stamped } },
    { tool: "create_note", args: { kind: "prompt", text: "Make it blue", x: 0, y: 400 }, expect: { check: stamped }, save: "note" },
    { tool: "set_note_text", args: { node: "$note.handle", text: "Make it green" }, expect: { check: stamped } },
    { tool: "set_document_grid", args: { pixel_grid: true, snap_to_pixel: false }, expect: { check: stamped } },
    { tool: "move_node", label: "move before undo", args: { node: "$hex.handle", x: 500, y: 500 }, expect: { match: { x: 500, y: 500 } } },
    { tool: "undo", expect: { match: { message: "Undone." } } },
    { tool: "redo", expect: { match: { message: "Redone." } } },
  ].map((row) => ({ pending: "waits for the session rows and the editor side of the node requests", ...row })),

  // --- asset tools (nodeasset): the root holds logo.svg, photo.png,
  // design.zqv and kit.florn.
  ...[
    { tool: "create_path", args: { data: "M0 0 L10 0 L10 10 Z", x: 0, y: 0 }, expect: { check: stamped }, save: "path" },
    { tool: "get_path", args: { node: "$path.handle" }, expect: { check: (v) => (v.subpaths?.length === 1 ? stamped(v) : "no subpath") } },
    { tool: "add_path_point", args: { node: "$path.handle", subpath: 0, point: 1, x: 5, y: -5 }, expect: { check: stamped } },
    { tool: "move_path_point", args: { node: "$path.handle", subpath: 0, point: 1, x: 6, y: -6 }, expect: { check: stamped } },
    { tool: "insert_path_point", args: { node: "$path.handle", subpath: 0, segment: 0, t: 0.5 }, expect: { check: stamped } },
    { tool: "set_point_kind", args: { node: "$path.handle", subpath: 0, point: 1, smooth: true }, expect: { check: stamped } },
    { tool: "move_path_handle", args: { node: "$path.handle", subpath: 0, segment: 0, handle: "outgoing", x: 2, y: 2 }, expect: { check: stamped } },
    { tool: "remove_path_point", args: { node: "$path.handle", subpath: 0, point: 1 }, expect: { check: stamped } },
    { tool: "connect_points", args: { node: "$path.handle", subpath: 0, point: 0, otherSubpath: 0, otherPoint: 1 }, expect: { check: stamped } },
    { tool: "create_scene_instance", args: { scene: "$scene.handle", x: 0, y: 0 }, expect: { check: stamped }, save: "instance" },
    { tool: "get_scene_instances", args: { scene: "$scene.handle" }, expect: { check: (v) => (Array.isArray(v.instances) ? stamped(v) : "no instances") } },
    { tool: "get_instance_nodes", args: { path: ["$instance.handle"] }, expect: { check: stamped } },
    { tool: "clear_override", args: { instance: "$instance.handle", path: ["$instance.handle"], key: "opacity" }, expect: { check: stamped } },
    { tool: "swap_instance", args: { node: "$instance.handle", scene: "$scene.handle" }, expect: { check: stamped } },
    { tool: "create_style", args: { name: "Brand", value: { kind: "color", color: { red: 1, green: 0, blue: 0 } } }, expect: { check: stamped }, save: "style" },
    { tool: "rename_style", args: { style: "$style.style", name: "Brand red" }, expect: { check: stamped } },
    { tool: "detach_style", args: { node: "$hex.handle", kind: "color", slot: "fill" }, expect: { check: stamped } },
    { tool: "delete_style", args: { style: "$style.style" }, expect: { check: stamped } },
    { tool: "list_themes", expect: { check: (v) => (typeof v.view === "string" ? stamped(v) : "no view") }, save: "themes" },
    { tool: "create_theme", args: { view: "$themes.view", name: "Night" }, expect: { check: stamped } },
    { tool: "list_themes", label: "list_themes again", expect: { check: stamped }, save: "themes2" },
    { tool: "apply_theme", args: { view: "$themes2.view", index: 0 }, expect: { check: stamped } },
    { tool: "export_theme", args: { view: "$themes2.view", index: 0 }, expect: { check: (v) => (typeof v.package === "string" ? stamped(v) : "no package") }, save: "exported" },
    { tool: "import_theme", args: { view: "$themes2.view", package: "$exported.package" }, expect: { check: stamped } },
    { tool: "attach_library", args: { name: "Kit", source: { type: "file", value: "kit.florn" } }, expect: { check: stamped } },
    { tool: "list_libraries", expect: { check: stamped } },
    { tool: "detach_library", args: { name: "Kit" }, expect: { check: stamped } },
    { tool: "list_icons", args: { query: "arrow" }, expect: { check: (v) => (v.names?.length > 0 ? stamped(v) : "no icons") }, save: "icons" },
    { tool: "create_icon", args: { icon: "arrow-right", index: 0, x: 10, y: 20 }, expect: { check: stamped } },
    { tool: "import_image", args: { root: "$roots.roots.0.id", relative: "photo.png", index: 0, x: 0, y: 0 }, expect: { check: stamped } },
    { tool: "import_svg", args: { root: "$roots.roots.0.id", relative: "logo.svg", index: 0, x: 0, y: 0 }, expect: { check: stamped } },
    { tool: "get_asset_status", args: { asset: "b3-" + "0".repeat(64) }, expect: { check: stamped } },
    { tool: "export_html", args: { node: "$frame.handle", root: "$roots.roots.0.id", path: "site" }, expect: { match: { kind: "htmlExported" } } },
    { tool: "delete_scene", args: { scene: "$scene.handle" }, expect: { check: stamped } },
    { tool: "import_zqv", args: { root: "$roots.roots.0.id", path: "design.zqv", discard: true }, expect: { check: stamped } },
  ].map((row) => ({ pending: "waits for the session rows and the editor side of the asset requests", ...row })),

  // --- canvas input, prototype and recovery tools (interact)
  // Refused before the editor is asked, and the catalogue, which needs none.
  {
    tool: "list_devices",
    expect: {
      check: (v) =>
        v.devices?.length === 20 && v.devices.find((d) => d.id === "iphone-se")?.cutout?.type === "none"
          ? true
          : `devices ${JSON.stringify(v.devices?.map((d) => d.id))}`,
    },
  },
  { tool: "press_key", label: "press_key unknown key", args: { key: "ctrl" }, expect: { error: true, includes: "  key: must be a single character or one of:" } },
  { tool: "click", label: "click count 4", args: { x: 1, y: 1, count: 4 }, expect: { error: true, includes: "  count: Invalid input" } },
  {
    tool: "trigger_prototype",
    label: "trigger_prototype revision",
    args: { prototypeSession: "00000000-0000-7000-8000-000000000000", prototypeRevision: "007", trigger: "click", activation: { type: "point", x: 1, y: 1 } },
    expect: { error: true, includes: "  prototypeRevision: must be canonical unsigned decimal" },
  },
  // The editor side of canvas input, playback and recovery.
  { pending: editorSide, tool: "click", args: { x: 200, y: 200 }, expect: { match: { message: "Clicked at 200, 200." }, check: stamped } },
  { pending: editorSide, tool: "move_cursor", args: { x: 210, y: 210, modifiers: { shift: false } }, expect: { match: { message: "The pointer is at 210, 210." } } },
  { pending: editorSide, tool: "press_pointer", args: { pressed: true }, expect: { match: { message: "The left button is down." } } },
  { pending: editorSide, tool: "press_pointer", label: "press_pointer release", args: { pressed: false }, expect: { match: { message: "The left button is up." } } },
  { pending: editorSide, tool: "scroll", args: { x: 200, y: 200, dx: 0, dy: -10 }, expect: { match: { message: "Scrolled at 200, 200 by 0, -10." } } },
  { pending: editorSide, tool: "press_key", args: { key: "escape" }, expect: { match: { message: "tap escape." } } },
  { pending: editorSide, tool: "type_text", args: { text: "a😀" }, expect: { match: { message: "Typed 2 characters." } } },
  { pending: editorSide, tool: "get_interactions", args: { node: "$frame.handle" }, expect: { check: stamped } },
  { pending: editorSide, tool: "remove_interaction", label: "remove_interaction refused", args: { node: "$frame.handle", index: 5 }, expect: { error: true, includes: "The editor refused:" } },
  { pending: editorSide, tool: "set_frame_scroll_behaviour", args: { node: "$frame.handle", behaviour: { snap: "page", scrollbars: "never", bounce: true, start: { type: "top" } } }, expect: { check: stamped } },
  { pending: editorSide, tool: "set_scroll_position", args: { node: "$frame.handle", position: { type: "sticky", edge: "top", offset: 12, until: "frameEnds" } }, expect: { check: stamped } },
  { pending: editorSide, tool: "set_prototype_device", args: { device: { model: "iphone-16", finish: "black", orientation: "portrait", show: "deviceFrame", statusBar: "simulated" } }, expect: { check: stamped } },
  { pending: editorSide, tool: "get_prototype", label: "get_prototype authored", args: { authored: true }, expect: { check: stamped } },
  { pending: editorSide, tool: "get_prototype", expect: { match: { state: { type: "stopped" } }, check: stamped }, save: "idle" },
  { pending: editorSide, tool: "start_prototype", args: { screen: { type: "scene", scene: "$scenes.scenes.0.id" } }, expect: { match: { state: { type: "running" } } }, save: "play" },
  { pending: editorSide, tool: "advance_prototype_clock", args: { prototypeSession: "$play.prototypeSession", prototypeRevision: "$play.prototypeRevision", ms: 0 }, expect: { match: { state: { type: "running" } } }, save: "play" },
  { pending: editorSide, tool: "trigger_prototype", label: "trigger_prototype stale", args: { prototypeSession: "$play.prototypeSession", prototypeRevision: "0", trigger: "click", activation: { type: "point", x: 1, y: 1 } }, expect: { error: true, includes: "The editor refused:" } },
  { pending: editorSide, tool: "trigger_prototype", args: { prototypeSession: "$play.prototypeSession", prototypeRevision: "$play.prototypeRevision", trigger: "hover", activation: { type: "point", x: 1, y: 1 } }, expect: { check: stamped }, save: "play" },
  { pending: editorSide, tool: "open_prototype_overlay", args: { prototypeSession: "$play.prototypeSession", prototypeRevision: "$play.prototypeRevision", overlay: "$frame.handle" }, expect: { check: stamped }, save: "play" },
  { pending: editorSide, tool: "prototype_back", args: { prototypeSession: "$play.prototypeSession", prototypeRevision: "$play.prototypeRevision" }, expect: { check: stamped }, save: "play" },
  { pending: editorSide, tool: "scroll_prototype_to", label: "scroll_prototype_to refused", args: { prototypeSession: "$play.prototypeSession", prototypeRevision: "$play.prototypeRevision", to: "$frame.handle" }, expect: { error: true, includes: "The editor refused:" } },
  { pending: editorSide, tool: "stop_prototype", args: { prototypeSession: "$play.prototypeSession", prototypeRevision: "$play.prototypeRevision" }, expect: { match: { state: { type: "stopped" } } } },
  { pending: editorSide, tool: "get_recovery", expect: { check: (v) => (Array.isArray(v.states) ? stamped(v) : "no states") } },
  { pending: editorSide, tool: "adopt_recovery", label: "adopt_recovery unknown", args: { recovery: "00000000-0000-7000-8000-000000000000" }, expect: { error: true, includes: "The editor refused:" } },
  { pending: editorSide, tool: "discard_recovery", label: "discard_recovery unknown", args: { recovery: "00000000-0000-7000-8000-000000000000" }, expect: { error: true, includes: "The editor refused:" } },
];
