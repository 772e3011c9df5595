export const rows = [
  { tool: "new_project", args: { discard: true, name: "P" } },
  { tool: "create_text", args: { x: -100, y: -100, size: 24, content: "Type" }, save: "t" },
  { tool: "get_nodes" },
  { tool: "click", args: { x: 555, y: 272 } },
  { tool: "click", args: { x: 555, y: 272, count: 2 } },
  { tool: "get_state" },
  { tool: "type_text", args: { text: "dx" } },
  { tool: "press_key", args: { key: "enter" } },
  { tool: "type_text", label: "again", args: { text: "dy" } },
  { tool: "press_key", args: { key: "escape" } },
  { tool: "get_nodes", label: "after" },
];
