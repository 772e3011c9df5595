// The rows tool_table.mjs runs, in order, against one editor that starts
// with no project open. Rows build on what earlier rows saved ("$name.a").
// Each tool group adds its tools' rows in its own section; keep a row per
// tool, its arguments as a client would send them and the answer expected.
// A row whose handler or editor side is not built yet carries `pending`.
import { inflateSync } from "node:zlib";

const unbuilt = "the tool's handler is not on the call path yet";
// The document tools' handlers are built; their rows wait for the editor's
// control handling and edit verbs to answer them end to end.
const editorSide = "the editor's side of this request is not merged yet";
const isId = (text) => typeof text === "string" && /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/.test(text);
const stamped = (value) =>
  isId(value.version?.session) && isId(value.version?.document) && /^[0-9]+$/.test(value.version?.revision ?? "")
    ? true
    : `no version stamp in ${JSON.stringify(value)}`;

// While the window grows out of Welcome into the editor it still answers
// with the welcome gate's refusal.
const welcomeGate = "Choose a project in Welcome";
// A replaced document: its note first, then the answer.
const replaced = (value, saved, result) =>
  result.content.length === 2 && result.content[0].text.startsWith("The open document has been replaced.")
    ? stamped(value)
    : `content ${JSON.stringify(result.content.map((item) => item.text?.slice(0, 40)))}`;
// An edit of one node, a creation included, answers the node as it now
// reads (handle, kind and the rest of get_nodes' record) and the version.
const reported = (value) => (isId(value.handle) && typeof value.kind === "string" ? stamped(value) : `not a node report: ${JSON.stringify(value).slice(0, 400)}`);
// An image import answers the handle of the node it placed.
const placed = (value) => (value.nodes?.length === 1 && isId(value.nodes[0]) ? stamped(value) : `nodes ${JSON.stringify(value.nodes)}`);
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
  const frame = nodes.get(saved.frame.handle);
  const text = nodes.get(saved.text.handle);
  const combined = nodes.get(saved.combined.handle);
  const instance = nodes.get(saved.instance.handle);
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
    ["deleted node gone", !nodes.has(saved.spare.handle)],
  ];
  const failed = checks.filter(([, held]) => !held).map(([name]) => name);
  if (failed.length === 0) return stamped(value);
  const shown = [frame, text, combined, instance, image].map((node) => JSON.stringify(node));
  return `not read back: ${failed.join(", ")}; nodes ${shown.join(" ")}`;
};
// Within a float's rounding of `want`.
const near = (found, want) => typeof found === "number" && Math.abs(found - want) < 1e-3;
// A check that keeps what `pick` finds in the answer under `name` for later
// rows, and fails when it finds nothing.
const keep = (name, pick) => (value, saved) => {
  const found = pick(value);
  if (found === undefined) return `nothing to keep as ${name} in ${JSON.stringify(value).slice(0, 400)}`;
  saved[name] = found;
  return stamped(value);
};
// The node of a get_nodes answer with this handle.
const byHandle = (value, handle) => value.nodes?.find((node) => node.handle === handle);
// A get_nodes check: the node the edit saved as `name` answered is read
// back as the edit reported it, the report's version stamp aside.
const readsAsReported = (name) => (value, saved) => {
  const { version, ...report } = saved[name] ?? {};
  if (!isId(report.handle) || version === undefined) return `${name} is no node report: ${JSON.stringify(saved[name])?.slice(0, 300)}`;
  const row = byHandle(value, report.handle);
  return JSON.stringify(row) === JSON.stringify(report) ? stamped(value) : `get_nodes reads ${JSON.stringify(row)}; ${name} reported ${JSON.stringify(report)}`;
};
// A path after add, move, insert and move handle: four segments, one ending
// at the moved point (6, -6), the last a cubic with its handle at (2, 2).
const pathShows = (value) => {
  const text = JSON.stringify(value);
  const segments = value.subpaths?.[0]?.segments ?? [];
  return segments.length === 4 && text.includes('{"x":6,"y":-6}') && segments[3].type === "cubic" && text.includes('{"x":2,"y":2}')
    ? stamped(value)
    : `path ${text}`;
};
// The authored settings as the settings tools left them.
const authoredShows = (value) => {
  const text = JSON.stringify(value);
  return ["iphone-16", '"snap":"page"', '"sticky"', '"offset":12'].every((part) => text.includes(part)) ? stamped(value) : `authored ${text}`;
};
// A running playback whose current screen is the frame `handle`.
const onScreen = (value, handle) =>
  value.state?.type === "running" && JSON.stringify(value.state.screen ?? value.state.current ?? {}).includes(handle)
    ? stamped(value)
    : `state ${JSON.stringify(value.state)}`;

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
  { tool: "create_frame", args: { x: 10, y: 20, width: 100, height: 50, name: "Card" }, expect: { check: reported }, save: "frame" },
  { tool: "get_nodes", label: "get_nodes reads the frame as create_frame reported it", expect: { check: readsAsReported("frame") } },
  {
    tool: "apply_edits",
    args: { edits: [{ kind: "moveNode", node: "$frame.handle", x: 40, y: 60 }, { kind: "setNodeName", node: "$frame.handle", name: "Moved" }] },
    expect: { check: (v) => (v.nodes?.length === 2 ? stamped(v) : `nodes ${JSON.stringify(v.nodes)}`) },
  },
  { tool: "get_nodes", expect: { check: (v) => (v.nodes?.some((n) => n.name === "Moved" && n.x === 40 && n.y === 60) ? stamped(v) : "no moved frame") } },
  { tool: "get_nodes", label: "get_nodes under the frame", args: { under: "$frame.handle" }, expect: { check: (v) => (v.nodes?.[0]?.name === "Moved" ? stamped(v) : `nodes ${JSON.stringify(v.nodes)}`) } },
  { tool: "get_nodes", label: "get_nodes under a bad handle", args: { under: "node-1" }, expect: { error: true, includes: "  under: must be a node handle from a create tool or get_nodes" } },
  { tool: "get_styles", expect: { check: (v) => (Array.isArray(v.styles) ? stamped(v) : "no styles") } },
  { tool: "rename_node", label: "rename_node refused", args: { node: "00000000-0000-7000-8000-000000000000", name: "x" }, expect: { error: true, includes: "The editor refused:" } },
  { tool: "rename_node", args: { node: "$frame.handle", name: "Moved" }, expect: { check: stamped } },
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
  { tool: "create_frame", label: "create_frame in Detail", args: { x: 0, y: 0, width: 30, height: 30, name: "Inner" }, expect: { check: reported }, save: "inner" },
  { tool: "activate_scene", label: "activate_scene back", args: { index: 0 }, expect: { match: { active: 0, name: "Review" } } },
  { tool: "activate_scene", label: "activate_scene past the end", args: { index: 9 }, expect: { error: true, text: "There is no scene 9. The document has 2 scenes: 0 Review, 1 Detail" } },
  { tool: "create_text", args: { x: 0, y: 200, size: 16, content: "Hi" }, expect: { check: reported }, save: "text" },
  { tool: "set_node_text", args: { node: "$text.handle", content: "Hello" }, expect: { check: stamped } },
  {
    tool: "set_text_spans",
    args: { node: "$text.handle", spans: [{ text: "Hel", family: "Inter", size: 16, color: { red: 1, green: 0, blue: 0, alpha: 1 } }, { text: "lo", family: "Inter", size: 20, weight: "bold", color: { red: 0, green: 0, blue: 1 } }] },
    expect: { check: stamped },
  },
  { tool: "set_text_style", args: { node: "$text.handle", style: { align: "center" } }, expect: { check: stamped } },
  {
    tool: "create_path",
    args: { index: 0, x: 0, y: 300, subpaths: [{ start: { x: 0, y: 0 }, closed: true, segments: [{ type: "line", to: { x: 10, y: 0 } }, { type: "line", to: { x: 0, y: 10 } }] }] },
    expect: { check: reported },
    save: "path",
  },
  {
    tool: "create_path",
    label: "create_path second",
    args: { index: 0, x: 5, y: 305, subpaths: [{ start: { x: 0, y: 0 }, closed: true, segments: [{ type: "line", to: { x: 10, y: 0 } }, { type: "line", to: { x: 0, y: 10 } }] }] },
    expect: { check: reported },
    save: "path2",
  },
  { tool: "combine_paths", args: { nodes: ["$path.handle", "$path2.handle"], operation: "union", name: "Union" }, expect: { check: reported }, save: "combined" },
  { tool: "set_node_fill", args: { node: "$frame.handle", colors: [{ red: 0, green: 0.5, blue: 1, alpha: 1 }] }, expect: { check: reported }, save: "filled" },
  { tool: "get_nodes", label: "get_nodes reads the frame as set_node_fill reported it", expect: { check: readsAsReported("filled") } },
  {
    tool: "set_node_strokes",
    args: { node: "$frame.handle", strokes: [{ paints: [{ type: "solid", color: { red: 0, green: 0, blue: 0, alpha: 1 } }], width: 2, alignment: "inside" }] },
    expect: { check: stamped },
  },
  {
    tool: "set_node_effects",
    args: { node: "$frame.handle", effects: [{ kind: "drop shadow", offsetX: 2, offsetY: 3, blur: 4, color: { red: 0, green: 0, blue: 0, alpha: 0.5 } }] },
    expect: { check: stamped },
  },
  { tool: "set_node_exports", args: { node: "$frame.handle", exports: [{ format: "png", scale: 2 }] }, expect: { check: stamped } },
  { tool: "set_node_corner_radius", args: { node: "$frame.handle", radius: 8 }, expect: { check: stamped } },
  { tool: "set_auto_layout", args: { node: "$frame.handle", autoLayout: { gap: 8 } }, expect: { check: stamped } },
  { tool: "set_constraints", args: { node: "$text.handle", constraints: { horizontal: "center", vertical: "end" } }, expect: { check: stamped } },
  { tool: "set_frame_scroll", args: { node: "$frame.handle", scroll: "vertical" }, expect: { check: stamped } },
  { tool: "set_sizing", args: { node: "$frame.handle", sizing: { width: { mode: "fixed" }, height: { mode: "hug", min: 10 } } }, expect: { check: stamped } },
  {
    tool: "create_style",
    args: { name: "Brand", value: { kind: "color", paints: [{ type: "solid", color: { red: 1, green: 0, blue: 0 } }] } },
    expect: { check: (v) => (v.styles?.some((s) => s.name === "Brand" && s.style === v.subject) ? stamped(v) : "no Brand style") },
    save: "style",
  },
  { tool: "set_style", args: { style: "$style.subject", value: { kind: "color", paints: [{ type: "solid", color: { red: 0, green: 1, blue: 0 } }] } }, expect: { check: stamped } },
  { tool: "set_node_style", args: { node: "$frame.handle", style: "$style.subject" }, expect: { check: stamped } },
  { tool: "clear_node_style", args: { node: "$frame.handle", kind: "color" }, expect: { check: stamped } },
  { tool: "restack_node", args: { node: "$text.handle", order: "front" }, expect: { check: stamped } },
  {
    tool: "create_scene_instance",
    args: { target: "$scene.scenes.1.handle", index: 0, x: 200, y: 0, width: 100, height: 100 },
    expect: { check: reported },
    save: "instance",
  },
  { tool: "set_override", args: { instance: "$instance.handle", path: ["$inner.handle"], value: { key: "opacity", opacity: 0.5 } }, expect: { check: stamped } },
  {
    tool: "add_interaction",
    args: { node: "$frame.handle", index: 0, trigger: { type: "hover" }, action: { type: "closeOverlay" }, transition: { kind: "instant", direction: "left", durationMs: 0, easing: "linear" } },
    expect: { check: stamped },
  },
  { tool: "select_nodes", args: { nodes: ["$frame.handle", "$text.handle"] }, expect: { check: (v) => (v.nodes?.length === 2 ? stamped(v) : `selection ${JSON.stringify(v)}`) } },
  { tool: "select_nodes", label: "select_nodes bad second handle", args: { nodes: ["$frame.handle", "00000000-0000-7000-8000-00000000000g"] }, expect: { error: true } },
  { tool: "screenshot", expect: { match: { capture: {} }, check: picture } },
  { tool: "screenshot", label: "screenshot framed", args: { frame: {} }, expect: { check: picture } },
  { tool: "import_png", args: { root: "$roots.roots.0.id", relative: "picture.png", index: 0, x: 0, y: 400 }, expect: { check: placed }, save: "image" },
  {
    tool: "export_png",
    args: { target: { type: "scene", scene: "$scene.scenes.0.handle" }, width: 64, height: 64, background: { type: "transparent" }, root: "$roots.roots.0.id", path: "out.png" },
    expect: { match: { width: 64, height: 64, path: "out.png", root: "1" }, check: stamped },
  },
  {
    tool: "export_node",
    args: { scene: "$scene.scenes.0.handle", node: "$frame.handle", root: "$roots.roots.0.id", path: "card.png" },
    expect: { match: { path: "card.png" }, check: stamped },
  },
  { tool: "create_frame", label: "create_frame to delete", args: { x: 0, y: 0, width: 5, height: 5, name: "Spare" }, expect: { check: reported }, save: "spare" },
  { tool: "delete_node", args: { node: "$spare.handle" }, expect: { check: (v, saved) => (v.message === `Deleted ${saved.spare.handle}.` ? stamped(v) : `message ${v.message}`) } },
  { tool: "save_project", args: { root: "$roots.roots.0.id", path: "plan.florn" }, expect: { match: { path: "plan.florn" }, check: stamped } },
  { tool: "open_project", args: { root: "$roots.roots.0.id", path: "plan.florn", discard: true }, expect: { match: { path: "plan.florn", scenes: 2 }, check: replaced } },
  { tool: "get_nodes", label: "get_nodes after reopening", retry: welcomeGate, expect: { check: (v, saved) => readBack(v, saved) } },
  {
    tool: "list_comments",
    label: "list_comments after reopening",
    args: { state: "all" },
    expect: { match: { comments: [{ state: "resolved", messages: [{ author: "person" }, { author: "florn-tool-table", text: "Done" }] }] } },
  },

  // --- node, asset, canvas-input, prototype and recovery tools: they open
  // a project of their own, so they stand on nothing the rows above made.
  { tool: "list_project_roots", label: "nodes: roots", expect: { check: (v) => (v.roots?.length === 1 ? stamped(v) : "no root") }, save: "nRoots" },
  { tool: "new_project", label: "nodes: project", args: { discard: true, name: "Nodes" }, expect: { check: stamped } },
  { tool: "create_scene", label: "nodes: scene", args: { name: "Detail" }, expect: { check: stamped }, save: "nScene" },
  { tool: "activate_scene", label: "nodes: into the second scene", args: { index: 1 }, expect: { check: stamped } },
  { tool: "create_frame", label: "nodes: inner frame", args: { x: 0, y: 0, width: 40, height: 40, name: "Inner" }, expect: { check: stamped }, save: "nInner" },
  { tool: "activate_scene", label: "nodes: back to the first scene", args: { index: 0 }, expect: { check: stamped } },
  { tool: "list_scenes", label: "nodes: scenes", expect: { check: (v) => (v.scenes?.length === 2 ? stamped(v) : "not two scenes") }, save: "nScenes" },
  { tool: "create_frame", label: "nodes: frame", args: { x: 10, y: 20, width: 100, height: 50, name: "Card" }, expect: { check: stamped }, save: "nFrame" },
  { tool: "create_frame", label: "nodes: second frame", args: { x: 300, y: 20, width: 100, height: 50, name: "Second" }, expect: { check: stamped }, save: "nFrame2" },
  { tool: "create_text", label: "nodes: text", args: { x: 10, y: 200, size: 16, content: "Hello" }, expect: { check: stamped }, save: "nText" },
  { tool: "get_nodes", label: "nodes: all", expect: { check: stamped } },
  // --- node tools: selection, creation, transforms, properties, paints,
  // structure, notes, the grid, undo and redo; get_nodes reads each change
  // back.
  { tool: "add_to_selection", args: { nodes: ["$nFrame.handle"] }, expect: { check: (v, s) => (v.nodes?.includes?.(s.nFrame.handle) || JSON.stringify(v).includes(s.nFrame.handle) ? stamped(v) : `selection ${JSON.stringify(v)}`) } },
  { tool: "get_selection", expect: { check: (v, s) => (JSON.stringify(v).includes(s.nFrame.handle) ? stamped(v) : `selection ${JSON.stringify(v)}`) } },
  { tool: "clear_selection", expect: { check: (v, s) => (!JSON.stringify(v).includes(s.nFrame.handle) ? stamped(v) : `selection ${JSON.stringify(v)}`) } },
  { tool: "create_group", args: { index: 0, x: 0, y: 0, name: "Group" }, expect: { check: stamped }, save: "nGroup" },
  { tool: "create_shape", args: { shape: { kind: "polygon", sides: 6 }, x: 200, y: 200, width: 40, height: 40, name: "Hex" }, expect: { check: stamped }, save: "nHex" },
  { tool: "create_shape", label: "create_shape line", args: { shape: { kind: "line" }, x: 300, y: 300, width: 40, height: 0, name: "Rule" }, expect: { check: stamped }, save: "nLine" },
  { tool: "set_shape", args: { handle: "$nHex.handle", shape: { kind: "star", points: 5, ratio: 0.5 } }, expect: { check: stamped } },
  { tool: "move_node", args: { node: "$nHex.handle", x: 220, y: 240 }, expect: { check: reported }, save: "nMoved" },
  { tool: "get_nodes", label: "get_nodes reads the shape as move_node reported it", expect: { check: readsAsReported("nMoved") } },
  { tool: "resize_node", args: { node: "$nHex.handle", width: 60, height: 50 }, expect: { check: stamped } },
  { tool: "set_node_rotation", args: { node: "$nHex.handle", degrees: 30 }, expect: { check: stamped } },
  { tool: "set_node_scale", args: { node: "$nHex.handle", x: 1.5, y: 1.5 }, expect: { check: stamped } },
  { tool: "set_node_opacity", args: { node: "$nHex.handle", opacity: 0.5 }, expect: { check: stamped } },
  { tool: "set_node_blend_mode", args: { node: "$nHex.handle", mode: "multiply" }, expect: { check: stamped } },
  { tool: "set_node_visibility", args: { node: "$nLine.handle", visible: false }, expect: { check: stamped } },
  { tool: "set_node_locked", args: { node: "$nLine.handle", locked: true }, expect: { check: stamped } },
  { tool: "set_node_clips_content", args: { node: "$nFrame.handle", clipsContent: false }, expect: { check: stamped } },
  { tool: "set_node_mask", args: { handle: "$nLine.handle", mask: true }, expect: { check: stamped } },
  { tool: "set_node_paints", args: { node: "$nHex.handle", paints: [{ type: "solid", color: { red: 1, green: 0, blue: 0 } }] }, expect: { check: stamped } },
  { tool: "set_node_stroke", args: { node: "$nHex.handle", stroke: { colors: [{ red: 0, green: 0, blue: 1 }], width: 2, alignment: "center", dashes: [4, 2] } }, expect: { check: stamped } },
  { tool: "set_node_stroke_paints", args: { node: "$nFrame.handle", stroke: { paints: [{ type: "solid", color: { red: 0, green: 1, blue: 0 } }], width: 3, alignment: "inside" } }, expect: { check: stamped } },
  {
    tool: "get_nodes",
    label: "get_nodes reads the node edits back",
    expect: {
      check: (v, s) => {
        const hex = byHandle(v, s.nHex.handle);
        const line = byHandle(v, s.nLine.handle);
        const frame = byHandle(v, s.nFrame.handle);
        if (!hex || !line || !frame) return `nodes ${JSON.stringify(v.nodes?.map((n) => n.name))}`;
        const wants = [
          [hex.name, "Hex"], [hex.x, 220], [hex.y, 240], [hex.width, 60], [hex.height, 50], [near(hex.rotationDegrees, 30), true],
          [hex.scaleX, 1.5], [hex.scaleY, 1.5], [hex.opacity, 0.5], [hex.blendMode, "multiply"],
          [hex.shape?.kind, "star"], [hex.shape?.points, 5], [hex.fill?.[0]?.color?.red, 1], [hex.fill?.[0]?.color?.green, 0],
          [hex.strokes?.[0]?.width, 2], [hex.strokes?.[0]?.alignment, "center"], [hex.strokes?.[0]?.paints?.[0]?.color?.blue, 1], [JSON.stringify(hex.strokes?.[0]?.dashes), "[4,2]"],
          [line.visible, false], [line.locked, true], [line.mask, true], [line.shape?.kind, "line"],
          [frame.clipsContent, false], [frame.strokes?.[0]?.width, 3], [frame.strokes?.[0]?.alignment, "inside"], [frame.strokes?.[0]?.paints?.[0]?.color?.green, 1],
        ];
        const wrong = wants.findIndex(([found, want]) => found !== want);
        return wrong < 0 ? true : `want ${JSON.stringify(wants[wrong][1])}, found ${JSON.stringify(wants[wrong][0])} (check ${wrong}): ${JSON.stringify([hex, line, frame])}`;
      },
    },
  },
  { tool: "scale_nodes", args: { handles: ["$nHex.handle"], factor: 2, origin: "centre" }, expect: { check: stamped } },
  { tool: "get_nodes", label: "get_nodes reads the scale back", expect: { check: (v, s) => { const hex = byHandle(v, s.nHex.handle); return near(hex?.width * hex?.scaleX, 180) && near(hex?.height * hex?.scaleY, 150) ? true : JSON.stringify(hex); } } },
  { tool: "copy_node", args: { node: "$nHex.handle" }, expect: { check: stamped } },
  { tool: "paste_node", expect: { check: stamped }, save: "nPasted" },
  { tool: "duplicate_node", args: { node: "$nHex.handle" }, expect: { check: stamped }, save: "nTwin" },
  { tool: "align_nodes", args: { nodes: ["$nFrame.handle", "$nFrame2.handle"], align: "top" }, expect: { check: stamped } },
  { tool: "distribute_nodes", args: { nodes: ["$nFrame.handle", "$nText.handle", "$nFrame2.handle"], along: "horizontally" }, expect: { check: stamped } },
  { tool: "group_nodes", args: { nodes: ["$nTwin.handle"], name: "Pair" }, expect: { check: reported }, save: "nPair" },
  { tool: "get_nodes", label: "get_nodes reads the group as group_nodes reported it", expect: { check: readsAsReported("nPair") } },
  { tool: "ungroup_node", args: { node: "$nPair.handle" }, expect: { check: stamped } },
  { tool: "reparent_node", args: { node: "$nLine.handle", parent: "$nGroup.handle" }, expect: { check: stamped } },
  { tool: "create_note", args: { kind: "prompt", text: "Make it blue", x: 0, y: 400 }, expect: { check: stamped }, save: "nNote" },
  { tool: "set_note_text", args: { node: "$nNote.handle", text: "Make it green" }, expect: { check: stamped } },
  { tool: "set_document_grid", args: { pixel_grid: false, snap_to_pixel: true }, expect: { check: stamped } },
  {
    tool: "get_nodes",
    label: "get_nodes reads the structure back",
    expect: {
      check: (v, s) => {
        const byName = (name) => v.nodes?.filter((n) => n.name === name) ?? [];
        const line = byHandle(v, s.nLine.handle);
        const note = byHandle(v, s.nNote.handle);
        const frame = byHandle(v, s.nFrame.handle);
        const second = byHandle(v, s.nFrame2.handle);
        if (line?.parent !== s.nGroup.handle) return `line ${JSON.stringify(line)}`;
        if (!JSON.stringify(note ?? {}).includes("Make it green")) return `note ${JSON.stringify(note)}`;
        if (byName("Hex").length < 3) return `hexes ${byName("Hex").length}`;
        if (byName("Pair").length !== 0) return "the group Pair is still there";
        if (frame?.y !== second?.y) return `top alignment ${frame?.y} ${second?.y}`;
        return true;
      },
    },
  },
  { tool: "get_project", label: "get_project reads the grid back", expect: { match: { pixel_grid: false, snap_to_pixel: true } } },
  { tool: "move_node", label: "move before undo", args: { node: "$nHex.handle", x: 500, y: 500 }, expect: { check: stamped } },
  { tool: "undo", expect: { match: { message: "Undone." }, check: stamped } },
  { tool: "get_nodes", label: "get_nodes after undo", expect: { check: (v, s) => (byHandle(v, s.nHex.handle)?.x !== 500 ? true : "undo left the move") } },
  { tool: "redo", expect: { match: { message: "Redone." }, check: stamped } },
  { tool: "get_nodes", label: "get_nodes after redo", expect: { check: (v, s) => (byHandle(v, s.nHex.handle)?.x === 500 && byHandle(v, s.nHex.handle)?.y === 500 ? true : JSON.stringify(byHandle(v, s.nHex.handle))) } },

  // --- asset tools: paths, instances, styles, themes, libraries, icons,
  // imports and export; the C++ test puts logo.svg, photo.png, design.zqv
  // and kit.florn in the root.
  {
    tool: "create_path",
    label: "assets: path",
    args: { index: 0, x: 0, y: 0, name: "Wedge", subpaths: [{ start: { x: 0, y: 0 }, closed: false, segments: [{ type: "line", to: { x: 10, y: 0 } }, { type: "cubic", control1: { x: 12, y: 2 }, control2: { x: 12, y: 8 }, to: { x: 10, y: 10 } }] }] },
    expect: { check: stamped },
    save: "aPath",
  },
  { tool: "get_path", args: { node: "$aPath.handle" }, expect: { check: (v, s) => (v.subpaths?.[0]?.segments?.length === 2 && v.node?.handle === s.aPath.handle && v.localBounds?.maxX > 10 ? stamped(v) : `path ${JSON.stringify(v)}`) } },
  { tool: "add_path_point", args: { node: "$aPath.handle", subpath: 0, point: 1, x: 5, y: -5 }, expect: { check: reported }, save: "aPointed" },
  { tool: "get_nodes", label: "get_nodes reads the path as add_path_point reported it", expect: { check: readsAsReported("aPointed") } },
  { tool: "move_path_point", args: { node: "$aPath.handle", subpath: 0, point: 1, x: 6, y: -6 }, expect: { check: stamped } },
  { tool: "insert_path_point", args: { node: "$aPath.handle", subpath: 0, segment: 0, t: 0.5 }, expect: { check: stamped } },
  { tool: "set_point_kind", args: { node: "$aPath.handle", subpath: 0, point: 2, smooth: true }, expect: { check: stamped } },
  { tool: "move_path_handle", args: { node: "$aPath.handle", subpath: 0, segment: 3, handle: "outgoing", x: 2, y: 2 }, expect: { check: stamped } },
  { tool: "get_path", label: "get_path reads the edits back", expect: { check: (v) => pathShows(v) }, args: { node: "$aPath.handle" } },
  { tool: "remove_path_point", args: { node: "$aPath.handle", subpath: 0, point: 1 }, expect: { check: stamped } },
  { tool: "connect_points", args: { node: "$aPath.handle", subpath: 0, point: 0, otherSubpath: 0, otherPoint: 3 }, expect: { check: stamped } },
  { tool: "get_path", label: "get_path after remove and connect", args: { node: "$aPath.handle" }, expect: { check: (v) => (v.subpaths?.[0]?.closed === true ? stamped(v) : `path ${JSON.stringify(v)}`) } },
  {
    tool: "create_scene_instance",
    label: "assets: instance",
    args: { target: "$nScene.scenes.1.handle", index: 0, x: 600, y: 0, width: 100, height: 100 },
    expect: { check: stamped },
    save: "aInstance",
  },
  { tool: "get_scene_instances", args: { scene: "$nScene.scenes.1.handle" }, expect: { check: (v) => (JSON.stringify(v).length > 0 ? stamped(v) : "no instances") } },
  { tool: "get_instance_nodes", args: { path: ["$aInstance.handle"] }, expect: { check: (v, s) => (JSON.stringify(v).includes(s.nInner.handle) ? stamped(v) : `instance nodes ${JSON.stringify(v)}`) } },
  { tool: "set_override", label: "assets: override", args: { instance: "$aInstance.handle", path: ["$nInner.handle"], value: { key: "opacity", opacity: 0.5 } }, expect: { check: stamped } },
  { tool: "clear_override", args: { instance: "$aInstance.handle", path: ["$nInner.handle"], key: "opacity" }, expect: { check: stamped } },
  { tool: "swap_instance", args: { node: "$aInstance.handle", scene: "$nScene.scenes.1.handle" }, expect: { check: stamped } },
  { tool: "create_style", label: "assets: style", args: { name: "Brand", value: { kind: "color", paints: [{ type: "solid", color: { red: 1, green: 0, blue: 0 } }] } }, expect: { check: keep("aBrand", (v) => v.styles?.find((style) => style.name === "Brand")) } },
  { tool: "set_node_style", label: "assets: node style", args: { node: "$nFrame.handle", style: "$aBrand.style" }, expect: { check: stamped } },
  { tool: "rename_style", args: { style: "$aBrand.style", name: "Brand red" }, expect: { check: stamped } },
  { tool: "detach_style", args: { node: "$nFrame.handle", kind: "color", slot: "fill" }, expect: { check: stamped } },
  { tool: "delete_style", args: { style: "$aBrand.style" }, expect: { check: stamped } },
  { tool: "get_styles", label: "get_styles after delete", expect: { check: (v) => (v.styles?.some((style) => style.name.startsWith("Brand")) ? `styles ${JSON.stringify(v.styles.map((style) => style.name))}` : true) } },
  { tool: "list_themes", expect: { check: (v) => (typeof v.view === "string" && v.names?.[0] === "Florn Light" ? stamped(v) : `themes ${JSON.stringify(v)}`) }, save: "aThemes" },
  { tool: "create_theme", args: { view: "$aThemes.view", name: "Night" }, expect: { check: stamped } },
  { tool: "list_themes", label: "list_themes again", expect: { check: (v) => (v.names?.includes("Night") ? stamped(v) : `themes ${JSON.stringify(v)}`) }, save: "aThemes2" },
  { tool: "apply_theme", label: "apply_theme stale view", args: { view: "$aThemes.view", index: 0 }, expect: { error: true, includes: "theme view is stale; list themes again" } },
  { tool: "apply_theme", args: { view: "$aThemes2.view", index: 2 }, expect: { check: stamped } },
  { tool: "list_themes", label: "list_themes after apply", expect: { check: (v) => (v.activeTheme === "Night" ? stamped(v) : `themes ${JSON.stringify(v)}`) }, save: "aThemes3" },
  {
    tool: "export_theme",
    args: { view: "$aThemes3.view", index: 2 },
    // The package under another name, as a client would import a copy.
    expect: {
      check: (v, s) => {
        if (typeof v.package !== "string") return `no package: ${JSON.stringify(v)}`;
        const theme = JSON.parse(v.package);
        if (theme.name !== "Night") return `package ${v.package.slice(0, 200)}`;
        s.aCopy = { package: JSON.stringify({ ...theme, name: "Dawn" }) };
        return stamped(v);
      },
    },
    save: "aExported",
  },
  { tool: "list_themes", label: "list_themes before import", expect: { check: stamped }, save: "aThemes4" },
  { tool: "import_theme", label: "import_theme of a row's name", args: { view: "$aThemes4.view", package: "$aExported.package" }, expect: { error: true, includes: "invalid theme: check version, names, unique style names, kinds, values and limits" } },
  { tool: "list_themes", label: "list_themes after the refusal", expect: { check: (v) => (v.names?.length === 3 ? stamped(v) : `themes ${JSON.stringify(v)}`) }, save: "aThemes5" },
  { tool: "import_theme", args: { view: "$aThemes5.view", package: "$aCopy.package" }, expect: { check: stamped } },
  { tool: "list_themes", label: "list_themes after import", expect: { check: (v) => (JSON.stringify(v.names) === JSON.stringify(["Florn Light", "Florn Dark", "Night", "Dawn"]) && v.activeTheme === "Night" ? stamped(v) : `themes ${JSON.stringify(v)}`) } },
  { tool: "attach_library", args: { name: "Kit", source: { type: "file", value: "kit.florn" } }, expect: { check: stamped } },
  { tool: "list_libraries", expect: { check: (v) => (JSON.stringify(v).includes("Kit") ? stamped(v) : `libraries ${JSON.stringify(v)}`) } },
  { tool: "detach_library", args: { name: "Kit" }, expect: { check: stamped } },
  { tool: "list_icons", args: { query: "arrow" }, expect: { check: (v) => (JSON.stringify(v).includes("arrow") ? stamped(v) : `icons ${JSON.stringify(v).slice(0, 200)}`) } },
  { tool: "list_icons", label: "list_icons first page", args: {}, expect: { check: (v) => (v.names?.length === 100 && v.total > 100 ? stamped(v) : `icons ${JSON.stringify(v).slice(0, 200)}`) }, save: "aIcons" },
  {
    tool: "list_icons",
    label: "list_icons second page",
    args: { offset: 100, limit: 5 },
    expect: { check: (v, s) => (v.names?.length === 5 && v.total === s.aIcons.total && !s.aIcons.names.includes(v.names[0]) ? stamped(v) : `icons ${JSON.stringify(v).slice(0, 200)}`) },
  },
  {
    tool: "attach_library",
    label: "attach_library built-in Lucide",
    args: { name: "Icons", source: { type: "builtIn", value: "Lucide" } },
    expect: { error: true, includes: '  source.value: Invalid input: expected "lucide"' },
  },
  { tool: "attach_library", label: "attach_library built-in icons", args: { name: "Icons", source: { type: "builtIn", value: "lucide" } }, expect: { check: stamped } },
  { tool: "create_icon", args: { icon: "arrow-right", index: 0, x: 10, y: 20 }, expect: { check: stamped } },
  { tool: "import_image", args: { root: "$nRoots.roots.0.id", relative: "photo.png", index: 0, x: 0, y: 0, name: "Photo" }, expect: { check: stamped }, save: "aPhoto" },
  { tool: "import_svg", args: { root: "$nRoots.roots.0.id", relative: "logo.svg", index: 0, x: 0, y: 0, name: "Logo" }, expect: { check: stamped } },
  { tool: "get_nodes", label: "get_nodes finds the imports", expect: { check: (v) => (["Photo", "Logo"].every((name) => v.nodes?.some((n) => n.name === name)) ? true : `names ${JSON.stringify(v.nodes?.map((n) => n.name))}`) }, save: "aNodes" },
  { tool: "get_asset_status", args: { asset: "b3-" + "0".repeat(64) }, expect: { check: stamped } },
  { tool: "export_html", args: { node: "$nFrame.handle", root: "$nRoots.roots.0.id", path: "site" }, expect: { check: stamped } },
  { tool: "create_scene", label: "assets: spare scene", args: { name: "Spare" }, expect: { check: keep("aSpare", (v) => v.scenes?.find((scene) => scene.name === "Spare")) } },
  { tool: "delete_scene", args: { scene: "$aSpare.handle" }, expect: { check: stamped } },
  { tool: "list_scenes", label: "list_scenes after delete_scene", expect: { check: (v) => (v.scenes?.some((scene) => scene.name === "Spare") ? "Spare is still there" : stamped(v)) } },
  { tool: "save_project", label: "assets: save", args: { root: "$nRoots.roots.0.id", path: "nodes.florn", overwrite: true }, expect: { check: stamped } },

  // --- canvas input, prototype playback, interaction rows, prototype
  // settings and recovery. Refused before the editor is asked, and the
  // catalogue, which needs none.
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
  // Two frames wired: a click on Card goes to Second, whose delay comes back.
  { tool: "create_frame", label: "prototype: first", args: { x: 0, y: 0, width: 200, height: 300, name: "Start" }, expect: { check: stamped }, save: "pStart" },
  { tool: "create_frame", label: "prototype: second", args: { x: 400, y: 0, width: 200, height: 300, name: "Next" }, expect: { check: stamped }, save: "pNext" },
  { tool: "create_frame", label: "prototype: overlay", args: { x: 800, y: 0, width: 100, height: 100, name: "Sheet" }, expect: { check: stamped }, save: "pSheet" },
  { tool: "create_frame", label: "prototype: anchor", args: { x: 0, y: 200, width: 50, height: 50, parent: "$pStart.handle", name: "Anchor" }, expect: { check: stamped }, save: "pAnchor" },
  {
    tool: "add_interaction",
    label: "prototype: click navigates",
    args: { node: "$pStart.handle", index: 0, trigger: { type: "click" }, action: { type: "navigate", to: { type: "artboard", node: "$pNext.handle" } }, transition: { kind: "instant", durationMs: 0, easing: "linear" } },
    expect: { check: stamped },
  },
  {
    tool: "add_interaction",
    label: "prototype: delay navigates",
    args: { node: "$pNext.handle", index: 0, trigger: { type: "afterDelay", ms: 500 }, action: { type: "navigate", to: { type: "artboard", node: "$pStart.handle" } }, transition: { kind: "instant", durationMs: 0, easing: "linear" } },
    expect: { check: stamped },
  },
  {
    tool: "add_interaction",
    label: "prototype: spare row",
    args: { node: "$pStart.handle", index: 1, trigger: { type: "hover" }, action: { type: "closeOverlay" }, transition: { kind: "instant", durationMs: 0, easing: "linear" } },
    expect: { check: stamped },
  },
  { tool: "get_interactions", args: { node: "$pStart.handle" }, expect: { check: (v) => (v.interactions?.length === 2 ? stamped(v) : `interactions ${JSON.stringify(v)}`) } },
  { tool: "remove_interaction", args: { node: "$pStart.handle", index: 1 }, expect: { check: stamped } },
  { tool: "get_interactions", label: "get_interactions after remove", args: { node: "$pStart.handle" }, expect: { check: (v) => (v.interactions?.length === 1 && v.interactions[0].trigger?.type === "click" ? stamped(v) : `interactions ${JSON.stringify(v)}`) } },
  { tool: "remove_interaction", label: "remove_interaction past the end", args: { node: "$pStart.handle", index: 5 }, expect: { error: true, includes: "The editor refused:" } },
  { tool: "set_frame_scroll", label: "prototype: scrolling frame", args: { node: "$pStart.handle", scroll: "vertical" }, expect: { check: stamped } },
  { tool: "set_frame_scroll_behaviour", args: { node: "$pStart.handle", behaviour: { snap: "page", scrollbars: "never", bounce: true, start: { type: "top" } } }, expect: { check: stamped } },
  { tool: "set_scroll_position", args: { node: "$pAnchor.handle", position: { type: "sticky", edge: "top", offset: 12, until: "frameEnds" } }, expect: { check: stamped } },
  { tool: "set_prototype_device", args: { device: { model: "iphone-16", finish: "black", orientation: "portrait", show: "deviceFrame", statusBar: "simulated", background: null } }, expect: { check: stamped } },
  { tool: "get_prototype", label: "get_prototype authored", args: { authored: true }, expect: { check: (v) => authoredShows(v) } },
  { tool: "get_prototype", expect: { match: { state: { type: "stopped" } }, check: stamped } },
  { tool: "start_prototype", args: { screen: { type: "artboard", scene: "$nScenes.scenes.0.handle", node: "$pStart.handle" } }, expect: { match: { state: { type: "running" } }, check: stamped }, save: "play" },
  {
    tool: "trigger_prototype",
    args: { prototypeSession: "$play.prototypeSession", prototypeRevision: "$play.prototypeRevision", trigger: "click", activation: { type: "node", node: "$pStart.handle" } },
    expect: { check: (v, s) => onScreen(v, s.pNext.handle) },
    save: "play2",
  },
  {
    tool: "trigger_prototype",
    label: "trigger_prototype stale",
    args: { prototypeSession: "$play.prototypeSession", prototypeRevision: "$play.prototypeRevision", trigger: "click", activation: { type: "node", node: "$pStart.handle" } },
    expect: { error: true, includes: "The editor refused:" },
  },
  { tool: "get_prototype", label: "get_prototype after the stale call", expect: { check: (v, s) => (v.prototypeRevision === s.play2.prototypeRevision ? onScreen(v, s.pNext.handle) : `revision ${v.prototypeRevision}`) } },
  {
    tool: "advance_prototype_clock",
    args: { prototypeSession: "$play2.prototypeSession", prototypeRevision: "$play2.prototypeRevision", ms: 600 },
    expect: { check: (v, s) => onScreen(v, s.pStart.handle) },
    save: "play3",
  },
  { tool: "prototype_back", args: { prototypeSession: "$play3.prototypeSession", prototypeRevision: "$play3.prototypeRevision" }, expect: { check: (v, s) => onScreen(v, s.pNext.handle) }, save: "play4" },
  { tool: "advance_prototype_clock", label: "advance_prototype_clock back to the start", args: { prototypeSession: "$play4.prototypeSession", prototypeRevision: "$play4.prototypeRevision", ms: 600 }, expect: { check: (v, s) => onScreen(v, s.pStart.handle) }, save: "play5" },
  { tool: "scroll_prototype_to", args: { prototypeSession: "$play5.prototypeSession", prototypeRevision: "$play5.prototypeRevision", to: "$pAnchor.handle" }, expect: { check: (v) => (v.state?.scrolls?.length > 0 ? stamped(v) : `state ${JSON.stringify(v.state)}`) }, save: "play6" },
  { tool: "open_prototype_overlay", args: { prototypeSession: "$play6.prototypeSession", prototypeRevision: "$play6.prototypeRevision", overlay: "$pSheet.handle" }, expect: { check: (v, s) => (JSON.stringify(v.state?.overlays).includes(s.pSheet.handle) ? stamped(v) : `state ${JSON.stringify(v.state)}`) }, save: "play7" },
  { tool: "stop_prototype", args: { prototypeSession: "$play7.prototypeSession", prototypeRevision: "$play7.prototypeRevision" }, expect: { match: { state: { type: "stopped" } }, check: stamped } },
  // A person's input on the canvas, in surface pixels. The camera shows the
  // world point `centre` at the surface's centre (640, 360 here), `zoom`
  // surface pixels to a unit; the window was fitted to the content, so the
  // nodes the rows below press are made around that point, where the
  // canvas shows between the panels. A click selects Target, a
  // press-move-release drag moves it 50 units right and down, a double
  // click and typing edit the text node below it.
  {
    tool: "get_state",
    label: "input: viewport",
    expect: {
      check: (v, s) => {
        if (JSON.stringify(v.viewport) !== "[1280,720]") return `viewport ${JSON.stringify(v.viewport)}`;
        const zoom = v.camera?.zoom;
        const [cx, cy] = v.camera?.centre ?? [];
        if (typeof zoom !== "number" || typeof cx !== "number" || typeof cy !== "number") return `camera ${JSON.stringify(v.camera)}`;
        const at = (x, y) => ({ x: Math.round((x - cx) * zoom + 640), y: Math.round((y - cy) * zoom + 360) });
        // Target's corner, 100 units above and left of the centre; the
        // text's, 50 units below Target.
        const target = { x: Math.round(cx) - 100, y: Math.round(cy) - 150 };
        const text = { x: target.x, y: target.y + 150 };
        const start = at(target.x + 60, target.y + 60);
        s.iAt = {
          target,
          text,
          moved: { x: target.x + 50, y: target.y + 50 },
          press: at(target.x + 50, target.y + 50),
          dragStart: start,
          dragEnd: { x: Math.round(start.x + 50 * zoom), y: Math.round(start.y + 50 * zoom) },
          typing: at(text.x + 15, text.y + 12),
          zoom,
        };
        const all = [s.iAt.press, s.iAt.dragStart, s.iAt.dragEnd, s.iAt.typing];
        if (!all.every((p) => p.x > 280 && p.x < 1000 && p.y > 48 && p.y < 720)) return `points off the canvas ${JSON.stringify(all)}`;
        return stamped(v);
      },
    },
  },
  { tool: "create_frame", label: "input: target", args: { x: "$iAt.target.x", y: "$iAt.target.y", width: 100, height: 100, name: "Target" }, expect: { check: stamped }, save: "iTarget" },
  { tool: "create_text", label: "input: text", args: { x: "$iAt.text.x", y: "$iAt.text.y", size: 24, content: "Type" }, expect: { check: stamped }, save: "iText" },
  { tool: "clear_selection", label: "input: nothing selected", expect: { check: stamped } },
  { tool: "click", args: { x: "$iAt.press.x", y: "$iAt.press.y" }, expect: { check: (v) => (/^Clicked at /.test(v.message ?? "") ? stamped(v) : `message ${v.message}`) } },
  { tool: "get_selection", label: "input: the click selected Target", expect: { check: (v, s) => (v.nodes?.length === 1 && JSON.stringify(v.nodes).includes(s.iTarget.handle) ? stamped(v) : `selection ${JSON.stringify(v).slice(0, 400)}`) } },
  { tool: "move_cursor", args: { x: "$iAt.dragStart.x", y: "$iAt.dragStart.y", modifiers: { shift: false } }, expect: { check: stamped } },
  { tool: "press_pointer", args: { pressed: true }, expect: { check: stamped } },
  { tool: "move_cursor", label: "move_cursor while pressed", args: { x: "$iAt.dragEnd.x", y: "$iAt.dragEnd.y" }, expect: { check: stamped } },
  { tool: "press_pointer", label: "press_pointer release", args: { pressed: false }, expect: { check: stamped } },
  {
    tool: "get_nodes",
    label: "input: the drag moved Target",
    expect: {
      check: (v, s) => {
        const target = byHandle(v, s.iTarget.handle);
        return Math.abs((target?.x ?? 0) - s.iAt.moved.x) < 1 && Math.abs((target?.y ?? 0) - s.iAt.moved.y) < 1
          ? true
          : `target ${JSON.stringify(target && [target.x, target.y])}, not ${JSON.stringify(s.iAt.moved)}`;
      },
    },
  },
  { tool: "click", label: "click twice on the text", args: { x: "$iAt.typing.x", y: "$iAt.typing.y", count: 2 }, expect: { check: (v) => (/^Clicked at /.test(v.message ?? "") ? stamped(v) : `message ${v.message}`) } },
  { tool: "press_key", label: "press_key end of line", args: { key: "arrowright" }, expect: { check: stamped } },
  // The pause outlasts the 750 ms after which the typed run closes by
  // itself; closing it changes no text, so the next key quotes the version
  // this answer carried.
  { tool: "type_text", args: { text: "d😀" }, expect: { match: { message: "Typed 2 characters." }, check: stamped }, pause: 1500 },
  { tool: "press_key", args: { key: "escape" }, expect: { match: { message: "tap escape." }, check: stamped } },
  {
    tool: "get_nodes",
    label: "input: typing edited the text",
    expect: { check: (v, s) => (byHandle(v, s.iText.handle)?.text?.includes("d😀") ? true : `text ${JSON.stringify(byHandle(v, s.iText.handle)?.text)}`) },
  },
  { tool: "scroll", args: { x: 640, y: 360, dx: 0, dy: -10 }, expect: { check: stamped } },
  // Recovery: this run's own state is not abandoned; unknown ids are refused.
  { tool: "get_recovery", retry: "a recovery journal write is in progress", expect: { check: (v) => (Array.isArray(v.states) ? stamped(v) : "no states") } },
  { tool: "adopt_recovery", label: "adopt_recovery unknown", args: { recovery: "00000000-0000-7000-8000-000000000000" }, expect: { error: true, includes: "The editor refused:" } },
  { tool: "discard_recovery", label: "discard_recovery unknown", args: { recovery: "00000000-0000-7000-8000-000000000000" }, expect: { error: true, includes: "The editor refused:" } },
  // Last: the Tovrek import replaces the document.
  { tool: "import_zqv", args: { root: "$nRoots.roots.0.id", path: "design.zqv", discard: true }, expect: { check: stamped } },
];
