// Turns the pinned icon package into the sorted C++ icon table.
// Usage: node make_icon_table.mjs <icons folder> <output .inc> [expected count]
// Fails (exit 1, one line on standard error) when the data breaks what the
// icon reader relies on: the expected count and byte order of names, the
// seven supported elements with their own attributes only, double-quoted
// values in the 24-unit box, and the markup size limit.
import { readdirSync, writeFileSync, renameSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const DEFAULT_COUNT = 1903;
const MAX_MARKUP = 808;
const ATTRIBUTES = {
  path: { required: ['d'], optional: [] },
  circle: { required: ['cx', 'cy', 'r'], optional: [], ignored: ['fill'] },
  rect: { required: ['x', 'y', 'width', 'height'], optional: ['rx', 'ry'] },
  line: { required: ['x1', 'y1', 'x2', 'y2'], optional: [] },
  ellipse: { required: ['cx', 'cy', 'rx', 'ry'], optional: [] },
  polyline: { required: ['points'], optional: [] },
  polygon: { required: ['points'], optional: [] },
};

function fail(message) {
  process.stderr.write(`icon table: ${message}\n`);
  process.exit(1);
}

function byteCompare(a, b) {
  return Buffer.compare(Buffer.from(a, 'utf8'), Buffer.from(b, 'utf8'));
}

function markupOf(name, nodes) {
  if (!Array.isArray(nodes) || nodes.length === 0) fail(`${name}: no elements`);
  let markup = '';
  for (const node of nodes) {
    const [tag, attributes] = node;
    const rule = ATTRIBUTES[tag];
    if (!rule) fail(`${name}: unsupported element "${tag}"`);
    const allowed = new Set([...rule.required, ...rule.optional]);
    const ignored = new Set(rule.ignored ?? []);
    for (const key of Object.keys(attributes)) {
      if (!allowed.has(key) && !ignored.has(key)) fail(`${name}: attribute "${key}" on ${tag}`);
    }
    for (const key of rule.required) {
      if (!(key in attributes)) fail(`${name}: ${tag} without "${key}"`);
    }
    markup += `<${tag}`;
    for (const key of [...rule.required, ...rule.optional]) {
      if (!(key in attributes)) continue;
      const value = String(attributes[key]);
      if (/["<>\\]/.test(value) || /[^\x20-\x7e]/.test(value)) fail(`${name}: unsafe value in ${tag} ${key}`);
      if (['cx', 'cy', 'x', 'y', 'x1', 'y1', 'x2', 'y2'].includes(key)) {
        const number = Number(value);
        if (!Number.isFinite(number) || number < 0 || number > 24) fail(`${name}: ${tag} ${key} outside the 24-unit box`);
      }
      markup += ` ${key}="${value}"`;
    }
    markup += '/>';
  }
  if (Buffer.byteLength(markup, 'utf8') > MAX_MARKUP) fail(`${name}: markup longer than ${MAX_MARKUP} bytes`);
  return markup;
}

async function main() {
  const [folder, output, count] = process.argv.slice(2);
  const expected = count === undefined ? DEFAULT_COUNT : Number(count);
  if (!folder || !output) fail('usage: make_icon_table.mjs <icons folder> <output>');
  let files;
  try {
    files = readdirSync(folder).filter((file) => file.endsWith('.mjs'));
  } catch (error) {
    fail(`cannot read ${folder} (run scripts/install-deps): ${error.message}`);
  }
  const names = files.map((file) => file.slice(0, -4)).sort(byteCompare);
  if (names.length !== expected) fail(`${names.length} icons, expected ${expected}`);
  const entries = [];
  for (let i = 0; i < names.length; i += 1) {
    const name = names[i];
    if (!/^[a-z0-9]+(-[a-z0-9]+)*$/.test(name)) fail(`bad icon name "${name}"`);
    if (i > 0 && byteCompare(names[i - 1], name) >= 0) fail(`names out of order at "${name}"`);
    const module = await import(pathToFileURL(resolve(join(folder, `${name}.mjs`))).href);
    entries.push([name, markupOf(name, module.default)]);
  }
  const lines = [
    '// Generated from the pinned icon package by make_icon_table.mjs; do not edit.',
    `// ${entries.length} entries sorted by name in byte order.`,
  ];
  for (const [name, markup] of entries) lines.push(`{${JSON.stringify(name)}, ${JSON.stringify(markup)}},`);
  const staged = `${output}.tmp`;
  writeFileSync(staged, `${lines.join('\n')}\n`);
  renameSync(staged, output);
}

await main();
