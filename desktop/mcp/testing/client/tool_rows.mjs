// The rows tool_table.mjs runs, in order, against one editor that starts
// with no project open. Rows build on what earlier rows saved ("$name.a").
// Each tool group adds its tools' rows in its own section; keep a row per
// tool, its arguments as a client would send them and the answer expected.
// A row whose handler or editor side is not built yet carries `pending`.
const unbuilt = "the tool's handler is not on the call path yet";
const editorSide = "the editor side of canvas input, playback and recovery is not built yet";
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

  // --- comment tools
];
