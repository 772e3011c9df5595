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

  // --- node tools (nodeasset)

  // --- asset tools (nodeasset)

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
