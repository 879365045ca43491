// WebSocket-over-TLS peer for the transport tests, on 127.0.0.1 only.
// Arguments: port, certificate, key, secret access key, mode.
// Modes: "ok", "skew-once" (a clock-skew 403 while the request's date is off),
// "skew-always", "unauthorized", "bad-accept", "teapot".
// After the upgrade, binary messages are commands ("two", "split", "ping",
// "masked", "close", "big:<n>"); any other message is echoed back.
const fs = require('fs');
const http = require('http');
const tls = require('tls');
const crypto = require('crypto');
const { WebSocketServer } = require('ws');
const { SignatureV4 } = require('@smithy/signature-v4');
const { Hash } = require('@smithy/hash-node');

const [port, certFile, keyFile, secret, mode] = process.argv.slice(2);
const wss = new WebSocketServer({ noServer: true, handleProtocols: (p) => (p.has('mqttv3.1.1') ? 'mqttv3.1.1' : false) });
const httpServer = http.createServer();
let requests = 0;

function log(line) {
  process.stdout.write(line + '\n');
}

function frame(opcode, payload, { fin = true, masked = false } = {}) {
  const len = payload.length;
  const head = [(fin ? 0x80 : 0) | opcode];
  let ext = Buffer.alloc(0);
  if (len < 126) head.push((masked ? 0x80 : 0) | len);
  else if (len < 65536) {
    head.push((masked ? 0x80 : 0) | 126);
    ext = Buffer.alloc(2);
    ext.writeUInt16BE(len);
  } else {
    head.push((masked ? 0x80 : 0) | 127);
    ext = Buffer.alloc(8);
    ext.writeBigUInt64BE(BigInt(len));
  }
  const mask = masked ? Buffer.from([1, 2, 3, 4]) : Buffer.alloc(0);
  const body = Buffer.from(payload);
  if (masked) for (let i = 0; i < body.length; ++i) body[i] ^= mask[i % 4];
  return Buffer.concat([Buffer.from(head), ext, mask, body]);
}

async function signatureValid(url, host) {
  const q = url.searchParams;
  const amzDate = q.get('X-Amz-Date');
  // The access key id may itself hold slashes: the scope is the last four parts.
  const credential = q.get('X-Amz-Credential').split('/');
  const scope = credential.splice(credential.length - 4);
  const signer = new SignatureV4({
    credentials: { accessKeyId: credential.join('/'), secretAccessKey: secret },
    region: scope[1],
    service: scope[2],
    sha256: Hash.bind(null, 'sha256'),
    uriEscapePath: false,
  });
  const date = new Date(
    `${amzDate.slice(0, 4)}-${amzDate.slice(4, 6)}-${amzDate.slice(6, 8)}T${amzDate.slice(9, 11)}:` +
      `${amzDate.slice(11, 13)}:${amzDate.slice(13, 15)}Z`
  );
  const out = await signer.presign(
    { method: 'GET', protocol: 'https:', hostname: host, path: url.pathname, headers: { host }, query: {} },
    { expiresIn: Number(q.get('X-Amz-Expires')), signingDate: date }
  );
  return { valid: out.query['X-Amz-Signature'] === q.get('X-Amz-Signature'), date };
}

function answer(socket, status, headers, body) {
  const lines = [`HTTP/1.1 ${status}`, ...headers, `Content-Length: ${Buffer.byteLength(body)}`, '', body];
  socket.write(lines.join('\r\n'));
}

httpServer.on('upgrade', async (req, socket, head) => {
  requests += 1;
  const url = new URL(req.url, 'https://' + req.headers.host);
  log(`request ${requests} ${req.url}`);
  log(`key ${req.headers['sec-websocket-key']}`);
  const { valid, date } = await signatureValid(url, req.headers.host);
  const skewed = Math.abs(Date.now() - date.getTime()) > 5 * 60 * 1000;
  log(`signature ${valid ? 'valid' : 'invalid'} ${skewed ? 'skewed' : 'current'}`);
  // Keep the connection for the client's next attempt: a fresh parser takes it.
  const again = () => {
    if (head.length) socket.unshift(head);
    httpServer.emit('connection', socket);
  };
  if (mode === 'skew-always' || (mode === 'skew-once' && skewed)) {
    const message = `Signature expired: ${url.searchParams.get('X-Amz-Date')} is now earlier than the allowed window.`;
    answer(socket, '403 Forbidden', [`date: ${new Date().toUTCString()}`, 'Content-Type: application/json'],
      JSON.stringify({ message }));
    return again();
  }
  if (!valid) {
    answer(socket, '403 Forbidden', ['Content-Type: application/json'], JSON.stringify({ message: 'Forbidden' }));
    return again();
  }
  if (mode === 'unauthorized') return answer(socket, '401 Unauthorized', [], '');
  if (mode === 'teapot') return answer(socket, '418 I am a teapot', [], '');
  if (mode === 'bad-accept') {
    // Named in a third letter case, so only the value can be what fails.
    return socket.write('HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n' +
      'SEC-WEBSOCKET-ACCEPT: AAAAAAAAAAAAAAAAAAAAAAAAAAA=\r\n\r\n');
  }
  wss.handleUpgrade(req, socket, head, (ws) => {
    const raw = ws._socket;
    ws.on('pong', () => ws.send(Buffer.from('pong-seen')));
    ws.on('message', (data, isBinary) => {
      const text = data.toString();
      log(`message ${isBinary ? 'binary' : 'text'} ${data.length}`);
      if (text === 'two') raw.write(frame(2, 'AAAABBBB'));
      else if (text === 'split') {
        raw.write(frame(2, 'one-', { fin: false }));
        raw.write(frame(0, 'two-', { fin: false }));
        raw.write(frame(0, 'three', { fin: true }));
      } else if (text === 'ping') {
        raw.write(Buffer.concat([frame(2, 'before'), frame(9, 'hello'), frame(2, 'after')]));
      } else if (text === 'masked') raw.write(frame(2, 'hidden', { masked: true }));
      else if (text === 'close') raw.write(frame(8, Buffer.from([0x03, 0xe8])));
      else if (text.startsWith('big:')) raw.write(frame(2, Buffer.alloc(Number(text.slice(4)), 0x61)));
      else ws.send(data);
    });
  });
});

const server = tls.createServer({ cert: fs.readFileSync(certFile), key: fs.readFileSync(keyFile) }, (socket) =>
  httpServer.emit('connection', socket)
);
server.listen(Number(port), '127.0.0.1', () => log('listening'));
// The test ends the peer; a forgotten one ends itself.
setTimeout(() => process.exit(0), 60000).unref();
