// What tool_table.mjs and tool_calls.mjs share: references to earlier
// answers inside arguments, a call repeated while the editor refuses it for
// a passing reason, and an answer's text.

// `value` with every string "$name.a.b" in it replaced by the member a.b of
// `saved[name]`.
export function resolve(value, saved) {
  if (typeof value === "string" && value.startsWith("$")) {
    const [name, ...path] = value.slice(1).split(".");
    let found = saved[name];
    for (const step of path) found = found?.[step];
    if (found === undefined) throw new Error(`nothing saved at ${value}`);
    return found;
  }
  if (Array.isArray(value)) return value.map((inner) => resolve(inner, saved));
  if (value !== null && typeof value === "object") {
    return Object.fromEntries(Object.entries(value).map(([key, inner]) => [key, resolve(inner, saved)]));
  }
  return value;
}

// The answer is the last text item: a replaced document's note and a
// screenshot's picture sit beside it.
export function answerText(result) {
  return (result.content ?? []).filter((item) => item.type === "text").at(-1)?.text ?? "";
}

// Calls `tool`; while the answer is a refusal holding `retry` (when given),
// calls again every 250 ms, for at most two minutes.
export async function callTool(client, tool, args, retry) {
  const call = () => client.callTool({ name: tool, arguments: args }, undefined, { timeout: 120000 });
  let result = await call();
  const deadline = Date.now() + 120000;
  while (retry && result.isError && answerText(result).includes(retry) && Date.now() < deadline) {
    await new Promise((done) => setTimeout(done, 250));
    result = await call();
  }
  return result;
}
