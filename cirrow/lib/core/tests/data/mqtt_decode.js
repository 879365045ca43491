// Decodes each hex argument as one MQTT 3.1.1 packet and prints it as JSON, one line each.
const mqtt = require('mqtt-packet');
for (const hex of process.argv.slice(2)) {
  const parser = mqtt.parser({ protocolVersion: 4 });
  let out = null;
  parser.on('packet', (p) => { out = p; });
  parser.on('error', (e) => { out = { error: e.message }; });
  parser.parse(Buffer.from(hex, 'hex'));
  if (out && out.payload && Buffer.isBuffer(out.payload)) out.payload = out.payload.toString('hex');
  if (out && out.password && Buffer.isBuffer(out.password)) out.password = out.password.toString();
  console.log(JSON.stringify(out === null ? { error: 'incomplete' } : out));
}
