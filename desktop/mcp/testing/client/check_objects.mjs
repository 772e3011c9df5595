// Compiles input schemas with ajv (draft 2020-12, strict) and checks values
// against them. Usage: node check_objects.mjs INPUT.json
//
// INPUT.json: {"schemas": {tool: schema}, "values": [{"tool", "value"}]}.
// Writes to standard output {"compiled": n, "faults": [text]}: one text per
// schema that does not compile, per value of a tool without a schema and per
// value the tool's schema refuses (with ajv's errors).
import fs from "node:fs";
import Ajv2020Module from "ajv/dist/2020.js";

const Ajv2020 = Ajv2020Module.default ?? Ajv2020Module;

const input = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const ajv = new Ajv2020({ strict: true, allErrors: true });
const validators = new Map();
const faults = [];
for (const [tool, schema] of Object.entries(input.schemas)) {
  try {
    validators.set(tool, ajv.compile(schema));
  } catch (error) {
    faults.push(`${tool}: the schema does not compile: ${error.message}`);
  }
}
for (const { tool, value } of input.values) {
  const validate = validators.get(tool);
  if (validate === undefined) {
    if (!(tool in input.schemas)) faults.push(`${tool}: no schema for ${JSON.stringify(value)}`);
    continue;
  }
  if (!validate(value)) faults.push(`${tool}: ${JSON.stringify(value)} refused: ${JSON.stringify(validate.errors)}`);
}
process.stdout.write(JSON.stringify({ compiled: validators.size, faults }));
