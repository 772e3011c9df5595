// Builds test cases for published input schemas and asks ajv for its verdict
// on each. Usage: node schema_cases.mjs SCHEMAS.json SEED ROUNDS
//
// SCHEMAS.json maps tool names to schemas. For every schema and round a
// seeded generator builds one valid value and mutations of it (wrong kind,
// bound +-1, length +-1 with characters beyond U+FFFF, breaks of each
// published pattern, missing required member, unknown member, foreign tag,
// wrong tuple length, integers past 2^53). Writes a JSON array of
// {"tool", "labels", "valid", "value"} to standard output, where "valid" is
// ajv's verdict (draft 2020-12, strict) and "labels" name what the case did.
import fs from "node:fs";
import Ajv2020Module from "ajv/dist/2020.js";

const Ajv2020 = Ajv2020Module.default ?? Ajv2020Module;

const [file, seedText, roundsText] = process.argv.slice(2);
const schemas = JSON.parse(fs.readFileSync(file, "utf8"));
const rounds = Number(roundsText ?? "8");

// --- seeded randomness (mulberry32)
let state = Number(seedText ?? "1") >>> 0;
function random() {
  state = (state + 0x6d2b79f5) >>> 0;
  let t = state;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const below = (n) => Math.floor(random() * n);
const pick = (list) => list[below(list.length)];

// --- texts for the published patterns
const HANDLE = "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$";
const LOWER_UUID = "^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$";
const ASSET = "^b3-[0-9a-f]{64}$";
const ROOT = "^[1-9]\\d*$";

function hex(count, digits) {
  let text = "";
  for (let i = 0; i < count; ++i) text += digits[below(digits.length)];
  return text;
}
function uuid(digits) {
  return [8, 4, 4, 4, 12].map((n) => hex(n, digits)).join("-");
}
const LOWER = "0123456789abcdef";
const MIXED = "0123456789abcdefABCDEF";

const PATTERNS = {
  [HANDLE]: {
    good: () => uuid(MIXED),
    bad: () => ["abc", uuid(LOWER).replace(/^./, "g"), uuid(LOWER).slice(1), uuid(LOWER) + "0", uuid(LOWER).replace(/-/g, "_")],
  },
  [LOWER_UUID]: { good: () => uuid(LOWER), bad: () => [uuid("ABCDEF"), "abc"] },
  [ASSET]: { good: () => "b3-" + hex(64, LOWER), bad: () => ["b3-" + hex(63, LOWER), "B3-" + hex(64, LOWER), "b3-" + hex(64, "ABCDEF")] },
  [ROOT]: { good: () => pick(["1", "42", "4294967295"]), bad: () => ["0", "007", "", "12a", "-7", "4294967296"] },
  "^(0|[1-9]\\d*)$": { good: () => pick(["0", "17"]), bad: () => ["01", "x", ""] },
  "^(0|[1-9][0-9]*)$": { good: () => pick(["0", "3"]), bad: () => ["00", "y", ""] },
  "^[^\\p{Cc}]+$": { good: () => pick(["Brand kit", "Ünïcode"]), bad: () => ["a\u0007b", ""] },
  "^[^\\p{Cc}]+\\.florn$": { good: () => pick(["kit.florn", "libs/kit.florn"]), bad: () => ["kit.txt", "a\nb.florn"] },
};

// --- the loose union choice that validation uses, for labelling
function sameJson(a, b) {
  return JSON.stringify(a) === JSON.stringify(b) && typeof a === typeof b;
}
function variantMatches(alternative, value) {
  if (typeof alternative !== "object" || alternative === null || Object.keys(alternative).length === 0) return true;
  const props = alternative.properties;
  if (typeof props === "object" && props !== null && !Array.isArray(props)) {
    if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
    for (const [name, schema] of Object.entries(props)) {
      if (typeof schema !== "object" || schema === null || !("const" in schema)) continue;
      if (!(name in value) || !sameJson(value[name], schema.const)) return false;
    }
    return true;
  }
  switch (alternative.type) {
    case "null": return value === null;
    case "boolean": return typeof value === "boolean";
    case "string": return typeof value === "string";
    case "array": return Array.isArray(value);
    case "number": case "integer": return typeof value === "number";
    default: return true;
  }
}
// A union variant yields to a later variant that fits closely.
function fitsClosely(alternative, value) {
  if (!variantMatches(alternative, value)) return false;
  if (typeof alternative !== "object" || alternative === null || "properties" in alternative || "type" in alternative) return true;
  const inner = alternative.oneOf ?? alternative.anyOf;
  if (!Array.isArray(inner)) return true;
  return inner.some((nested) => fitsClosely(nested, value));
}
function ourChoice(alternatives, value) {
  const close = alternatives.findIndex((alternative) => fitsClosely(alternative, value));
  return close !== -1 ? close : alternatives.findIndex((alternative) => variantMatches(alternative, value));
}

const ajv = new Ajv2020({ strict: true, allErrors: false });
const compiled = new Map();
function validator(schema) {
  const key = JSON.stringify(schema);
  if (!compiled.has(key)) compiled.set(key, ajv.compile(schema));
  return compiled.get(key);
}
const alternativesOf = (schema) => schema.oneOf ?? schema.anyOf;

// --- valid values
function textFor(schema) {
  const pattern = PATTERNS[schema.pattern];
  if (pattern) return pattern.good();
  const least = schema.minLength ?? 0;
  const most = Math.min(schema.maxLength ?? least + 8, least + 8);
  const length = least + below(most - least + 1);
  let text = "";
  for (let i = 0; i < length; ++i) text += pick(["a", "b", "z", " ", "é", "-"]);
  return text;
}

function numberFor(schema, whole) {
  let least = schema.minimum ?? (schema.exclusiveMinimum !== undefined ? schema.exclusiveMinimum : -1000);
  let most = schema.maximum ?? (schema.exclusiveMaximum !== undefined ? schema.exclusiveMaximum : 1000);
  least = Math.max(least, -1e6);
  most = Math.min(most, 1e6);
  if (whole) {
    let low = Math.ceil(least);
    let high = Math.floor(most);
    if (schema.exclusiveMinimum !== undefined && low <= schema.exclusiveMinimum) low += 1;
    if (schema.exclusiveMaximum !== undefined && high >= schema.exclusiveMaximum) high -= 1;
    return low + below(high - low + 1);
  }
  const x = least + (most - least) * (0.05 + 0.9 * random());
  return Math.round(x * 1000) / 1000;
}

function generate(schema) {
  if (typeof schema !== "object" || schema === null) return null;
  const alternatives = alternativesOf(schema);
  if (alternatives) return generate(pick(alternatives));
  if ("const" in schema) return schema.const;
  if (schema.enum) return pick(schema.enum);
  switch (schema.type) {
    case "null": return null;
    case "boolean": return random() < 0.5;
    case "string": return textFor(schema);
    case "integer": return numberFor(schema, true);
    case "number": return numberFor(schema, false);
    case "array": {
      if (schema.prefixItems) return schema.prefixItems.map(generate);
      const least = schema.minItems ?? 0;
      const most = Math.min(schema.maxItems ?? least + 3, least + 3);
      const out = [];
      for (let n = least + below(most - least + 1); n > 0; --n) out.push(generate(schema.items));
      return out;
    }
    case "object": {
      const out = {};
      const required = new Set(schema.required ?? []);
      for (const [name, member] of Object.entries(schema.properties ?? {})) {
        if (required.has(name) || random() < 0.6) out[name] = generate(member);
      }
      return out;
    }
    default: return null;
  }
}

// --- mutations
const clone = (value) => structuredClone(value);
function setAt(root, path, value) {
  if (path.length === 0) return value;
  const copy = clone(root);
  let node = copy;
  for (const key of path.slice(0, -1)) node = node[key];
  node[path[path.length - 1]] = value;
  return copy;
}
function deleteAt(root, path, key) {
  const copy = clone(root);
  let node = copy;
  for (const step of path) node = node[step];
  delete node[key];
  return copy;
}
function wrongKind(type) {
  switch (type) {
    case "string": return 17;
    case "number": case "integer": return "17";
    case "boolean": return "true";
    case "null": return 0;
    case "array": return {};
    case "object": return [];
    default: return undefined;
  }
}

// Mutations of the value at `path` (under `schema`), each [labels, value].
function mutations(schema, value, path, tagged, out) {
  if (typeof schema !== "object" || schema === null) return;
  const alternatives = alternativesOf(schema);
  if (alternatives) {
    for (const other of [[], "zz", 12345.5, {}, true]) out.push([["union-kind"], path, other]);
    const chosen = alternatives.find((alternative) => validator(alternative)(value));
    if (chosen) mutations(chosen, value, path, schema.oneOf !== undefined, out);
    return;
  }
  if ("const" in schema) {
    const other = typeof schema.const === "string" ? "zz" : schema.const + 10;
    out.push([[tagged ? "tag" : "const-outside-tag"], path, other]);
  }
  if (schema.enum) out.push([["enum"], path, "bogus"]);
  const wrong = wrongKind(schema.type);
  if (wrong !== undefined) out.push([["kind"], path, wrong]);
  if (schema.type === "integer") {
    out.push([["kind"], path, value + 0.5]);
    out.push([["safe-int"], path, 2 ** 53 + 2]);
    out.push([["safe-int"], path, -(2 ** 53 + 2)]);
  }
  if (schema.type === "integer" || schema.type === "number") {
    const step = schema.type === "integer" ? 1 : 0.5;
    if (schema.minimum !== undefined) out.push([["bound"], path, schema.minimum - 1], [["bound"], path, schema.minimum]);
    if (schema.maximum !== undefined) out.push([["bound"], path, schema.maximum + 1], [["bound"], path, schema.maximum]);
    if (schema.exclusiveMinimum !== undefined) out.push([["bound"], path, schema.exclusiveMinimum], [["bound"], path, schema.exclusiveMinimum + step]);
    if (schema.exclusiveMaximum !== undefined) out.push([["bound"], path, schema.exclusiveMaximum], [["bound"], path, schema.exclusiveMaximum - step]);
  }
  if (schema.type === "string") {
    // Lengths made of plain letters break most patterns too.
    const other = schema.pattern !== undefined && schema.pattern !== HANDLE && schema.pattern !== ASSET ? ["other-pattern"] : [];
    const length = (label) => [label, ...other];
    if (schema.maxLength !== undefined && schema.maxLength <= 5000) {
      out.push([length("length"), path, "a".repeat(schema.maxLength + 1)]);
      out.push([length("length"), path, "a".repeat(schema.maxLength)]);
      if (schema.maxLength > 0) out.push([length("utf16-length"), path, "\u{1F600}".repeat(schema.maxLength)]);
    }
    if (schema.minLength !== undefined && schema.minLength > 0) {
      out.push([length("length"), path, "a".repeat(schema.minLength - 1)]);
      if (schema.minLength >= 2) out.push([length("utf16-length"), path, "\u{1F600}".repeat(Math.ceil(schema.minLength / 2))]);
    }
    const pattern = PATTERNS[schema.pattern];
    if (pattern) {
      const label = schema.pattern === HANDLE || schema.pattern === ASSET ? "pattern" : "other-pattern";
      for (const bad of pattern.bad()) out.push([[label], path, bad]);
      out.push([["pattern-sample"], path, pattern.good()]);
      if (schema.pattern === HANDLE) out.push([["pattern-sample"], path, uuid("0123456789ABCDEF")]);
    }
  }
  if (schema.type === "array" && Array.isArray(value)) {
    if (schema.prefixItems) {
      out.push([["tuple"], path, [...value, value[value.length - 1]]]);
      out.push([["tuple"], path, value.slice(0, -1)]);
      schema.prefixItems.forEach((element, i) => mutations(element, value[i], [...path, i], false, out));
    } else {
      if (schema.minItems !== undefined && schema.minItems > 0) out.push([["items"], path, value.slice(0, schema.minItems - 1)]);
      if (schema.maxItems !== undefined && schema.maxItems <= 2048) {
        const long = [];
        while (long.length <= schema.maxItems) long.push(generate(schema.items));
        out.push([["items"], path, long]);
      }
      value.slice(0, 3).forEach((element, i) => mutations(schema.items, element, [...path, i], false, out));
    }
  }
  if (schema.type === "object" && typeof value === "object" && value !== null && !Array.isArray(value)) {
    const properties = schema.properties;
    out.push([[properties ? "unknown" : "no-properties"], path, { ...value, zzUnknown: 1 }]);
    for (const name of schema.required ?? []) {
      if (name in value) out.push([["required"], path, deleteAt(value, [], name)]);
    }
    for (const [name, member] of Object.entries(properties ?? {})) {
      if (name in value) mutations(member, value[name], [...path, name], tagged, out);
    }
  }
}

// Labels a case whose union choices differ: validation takes the first
// alternative that fits loosely, ajv any alternative that validates.
function unionLabels(schema, value, path) {
  const labels = [];
  let node = schema;
  let current = value;
  for (let depth = 0; ; ++depth) {
    while (node && alternativesOf(node)) {
      const alternatives = alternativesOf(node);
      const ours = ourChoice(alternatives, current);
      const theirs = alternatives.findIndex((alternative) => validator(alternative)(current));
      if (theirs !== -1 && ours !== theirs) labels.push("first-fit-union");
      // A constant alternative outside a tag is chosen by kind alone.
      if (ours !== -1 && typeof alternatives[ours] === "object" && "const" in alternatives[ours]) labels.push("const-outside-tag");
      node = alternatives[ours];
    }
    if (depth === path.length || !node || current === null || typeof current !== "object") break;
    const key = path[depth];
    if (Array.isArray(current)) node = node.prefixItems?.[key] ?? node.items;
    else node = node.properties?.[key];
    current = current[key];
  }
  return labels;
}

const cases = [];
for (const [tool, schema] of Object.entries(schemas)) {
  const validate = validator(schema);
  for (let round = 0; round < rounds; ++round) {
    const value = generate(schema);
    if (!validate(value)) {
      throw new Error(`generated an invalid value for ${tool}: ${JSON.stringify(value)} ${JSON.stringify(validate.errors)}`);
    }
    cases.push({ tool, labels: ["valid", ...unionLabels(schema, value, [])], valid: true, value });
    const found = [];
    mutations(schema, value, [], false, found);
    for (const [labels, path, replacement] of found) {
      const mutated = setAt(value, path, replacement);
      cases.push({ tool, labels: [...labels, ...unionLabels(schema, mutated, path)], valid: validate(mutated), value: mutated });
    }
  }
}
process.stdout.write(JSON.stringify(cases));
