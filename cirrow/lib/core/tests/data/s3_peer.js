// Loopback S3 peer for the transfer tests, behind the test's TLS terminator:
// an S3 store (s3rver) that takes only requests whose SigV4 authorization the
// reference signer reproduces with the store's key pair, and the service's
// remote-signing endpoint, which signs strings with that same secret.
// Arguments: store folder, signer port, S3 port, access key id, secret,
// expected identity id, expected fingerprint, bucket, the terminator's CA
// file and the S3 host name its certificate carries.
const fs = require('fs');
const http = require('http');
const https = require('https');
const S3rver = require('s3rver');
const { SignatureV4 } = require('@smithy/signature-v4');
const { Hash } = require('@smithy/hash-node');
const S3Object = require('s3rver/lib/models/object');

const [dir, signerPort, s3Port, accessKeyId, secretAccessKey, identity, fingerprint, bucket, caFile, s3Host, portsFile] =
  process.argv.slice(2);
// Ports given as 0 are chosen by the system; the two taken are written to the
// ports file once both listen, so that parallel runs never race for a port.
const listening = {};
function listened(name, server) {
  listening[name] = server.address().port;
  if (portsFile && listening.s3 !== undefined && listening.signer !== undefined) {
    fs.writeFileSync(portsFile + '.tmp', JSON.stringify(listening));
    fs.renameSync(portsFile + '.tmp', portsFile);
  }
}
const credentials = { accessKeyId, secretAccessKey };
// Injected failures and what was seen, read and set through /control on the signer port.
const state = { fail503: 0, failSigner403: 0, truncateGets: 0, failPut400: 0, requests: [], signatures: 0, rejected: 0, aborted: 0 };

function amzDateToDate(text) {
  const m = /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})Z$/.exec(text || '');
  return m ? new Date(Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6])) : null;
}

function signerFor(region, service) {
  return new SignatureV4({ credentials, region, service, sha256: Hash.bind(null, 'sha256'), uriEscapePath: false });
}

function readBody(req) {
  return new Promise((resolve) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => resolve(Buffer.concat(chunks)));
  });
}

// The reference client, straight to the store (no TLS terminator), for
// multipart ETags and for same-run timings; loaded only when first used.
let sdk;
let reference;
function referenceClient() {
  if (!reference) {
    sdk = require('@aws-sdk/client-s3');
    reference = new sdk.S3Client({
      region: 'eu-west-2', endpoint: `http://127.0.0.1:${listening.s3}`, forcePathStyle: true, credentials,
      requestChecksumCalculation: 'WHEN_REQUIRED', responseChecksumValidation: 'WHEN_REQUIRED',
    });
  }
  return reference;
}

// The same reference client through the TLS terminator the library talks to
// (its port set through /control?tlsPort=), so timings compare like with like.
let tlsReference;
let tlsReferencePort = 0;
function tlsReferenceClient() {
  if (!tlsReference || tlsReferencePort !== state.tlsPort) {
    sdk = sdk || require('@aws-sdk/client-s3');
    const { NodeHttpHandler } = require('@smithy/node-http-handler');
    tlsReferencePort = state.tlsPort;
    tlsReference = new sdk.S3Client({
      region: 'eu-west-2', endpoint: `https://127.0.0.1:${tlsReferencePort}`, forcePathStyle: true, credentials,
      requestChecksumCalculation: 'WHEN_REQUIRED', responseChecksumValidation: 'WHEN_REQUIRED',
      requestHandler: new NodeHttpHandler({
        httpsAgent: new https.Agent({ keepAlive: true, ca: fs.readFileSync(caFile), servername: s3Host }),
      }),
    });
  }
  return tlsReference;
}

let store;
async function handleReference(url, req, res) {
  const key = url.searchParams.get('key');
  const started = process.hrtime.bigint();
  let out = {};
  if (url.pathname === '/put') {
    // Objects the tests start from go into the store directly.
    const body = await readBody(req);
    const r = await store.store.putObject(new S3Object(bucket, key, body, {}));
    // The store answers before its file is written out; wait (bounded) until it is.
    for (let i = 0; i < 600; i++) {
      const m = await store.store.getMetadata(bucket, key).catch(() => null);
      if (m && m['content-length'] === body.length) break;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    out = { etag: JSON.stringify(r.md5) };
  } else if (url.pathname === '/multipart') {
    const {
      CreateMultipartUploadCommand, UploadPartCommand, CompleteMultipartUploadCommand,
    } = sdk || require('@aws-sdk/client-s3');
    const client = referenceClient();
    const body = await readBody(req);
    const partSize = Number(url.searchParams.get('part'));
    const { UploadId } = await client.send(new CreateMultipartUploadCommand({ Bucket: bucket, Key: key }));
    const parts = [];
    for (let at = 0, n = 1; at < body.length; at += partSize, n++) {
      const r = await client.send(new UploadPartCommand({
        Bucket: bucket, Key: key, UploadId, PartNumber: n, Body: body.subarray(at, at + partSize),
      }));
      parts.push({ ETag: r.ETag, PartNumber: n });
    }
    const r = await client.send(new CompleteMultipartUploadCommand({
      Bucket: bucket, Key: key, UploadId, MultipartUpload: { Parts: parts },
    }));
    out = { etag: r.ETag };
  } else if (url.pathname === '/head') {
    try {
      const m = await store.store.getMetadata(bucket, key);
      out = { etag: m.etag, size: m['content-length'] };
    } catch (e) {
      out = { missing: true };
    }
  } else if (url.pathname === '/get') {
    const client = url.searchParams.get('tls') === '1' ? tlsReferenceClient() : referenceClient();
    const r = await client.send(new sdk.GetObjectCommand({ Bucket: bucket, Key: key }));
    const bytes = await r.Body.transformToByteArray();
    out = { size: bytes.length };
  }
  out.ms = Number(process.hrtime.bigint() - started) / 1e6;
  res.setHeader('content-type', 'application/json');
  res.end(JSON.stringify(out));
}

async function handleSigner(req, res) {
  const url = new URL(req.url, 'http://signer');
  if (['/put', '/multipart', '/head', '/get'].includes(url.pathname)) {
    await handleReference(url, req, res);
    return;
  }
  if (url.pathname === '/control') {
    for (const [k, v] of url.searchParams) {
      if (k === 'clear') state.requests = [];
      else state[k] = Number(v);
    }
    res.setHeader('content-type', 'application/json');
    res.end(JSON.stringify(state));
    return;
  }
  const q = url.searchParams;
  const toSign = q.get('to_sign') || '';
  const lines = toSign.split('\n');
  const scope = (lines[2] || '').split('/');
  const date = amzDateToDate(q.get('datetime'));
  if (state.failSigner403 > 0) {
    state.failSigner403--;
    res.statusCode = 403;
    res.end('{"message":"refused"}');
    return;
  }
  if (url.pathname !== '/file_uploads/sign' || q.get('cognito_identity') !== identity ||
      q.get('fingerprint') !== fingerprint || lines.length !== 4 || lines[1] !== q.get('datetime') ||
      scope.length !== 4 || !date) {
    res.statusCode = 400;
    res.end('{"message":"bad signing request"}');
    return;
  }
  const signature = await signerFor(scope[1], scope[2]).sign(toSign, { signingDate: date });
  state.signatures++;
  res.setHeader('content-type', 'application/json');
  res.end(JSON.stringify({ signature, accessKeyId }));
}

async function verified(req) {
  const auth = req.headers.authorization || '';
  const m = /^AWS4-HMAC-SHA256 Credential=([^/]+)\/(\d{8})\/([^/]+)\/([^/]+)\/aws4_request, ?SignedHeaders=([^,]+), ?Signature=([0-9a-f]{64})$/.exec(auth);
  if (!m || m[1] !== accessKeyId) return false;
  const url = new URL(req.url, 'https://' + req.headers.host);
  const headers = {};
  for (const name of m[5].split(';')) {
    if (req.headers[name] === undefined) return false;
    headers[name] = req.headers[name];
  }
  const query = {};
  for (const [k, v] of url.searchParams) query[k] = v;
  const request = {
    method: req.method, protocol: 'https:', hostname: req.headers.host,
    path: req.url.split('?')[0], headers, query,
  };
  const signed = await signerFor(m[3], m[4]).sign(request, { signingDate: amzDateToDate(req.headers['x-amz-date']) });
  return signed.headers.authorization.endsWith('Signature=' + m[6]) &&
    signed.headers.authorization.includes('SignedHeaders=' + m[5] + ',');
}

(async () => {
  store = new S3rver({ directory: dir, silent: true, configureBuckets: [{ name: bucket }] });
  await store.configureBuckets();
  const handleStore = store.callback();
  const s3Server = http.createServer((req, res) => {
    state.requests.push({ method: req.method, url: req.url, range: req.headers.range || null });
    if (state.fail503 > 0) {
      state.fail503--;
      res.statusCode = 503;
      res.end();
      return;
    }
    if (req.method === 'PUT' && state.failPut400 > 0) {
      state.failPut400--;
      // Refused once the whole part has arrived, as the store would.
      readBody(req).then(() => {
        res.statusCode = 400;
        res.setHeader('content-type', 'application/xml');
        res.end('<?xml version="1.0" encoding="UTF-8"?><Error><Code>InvalidPart</Code><Message>part</Message></Error>');
      });
      return;
    }
    if (req.method === 'GET' && state.truncateGets > 0) {
      // The answer breaks off after its first bytes, as a dropped connection leaves it.
      state.truncateGets--;
      res.writeHead(200, { 'content-length': '100000', etag: '"truncated"' });
      res.write(Buffer.alloc(16));
      setTimeout(() => res.destroy(), 20);
      return;
    }
    verified(req).then((ok) => {
      // s3rver 3.7.1 has no AbortMultipartUpload: the signed request is answered here.
      if (ok && req.method === 'DELETE' && /[?&]uploadId=/.test(req.url)) {
        state.aborted++;
        res.statusCode = 204;
        res.end();
        return;
      }
      if (ok) return handleStore(req, res);
      state.rejected++;
      res.statusCode = 403;
      res.setHeader('content-type', 'application/xml');
      res.end('<?xml version="1.0" encoding="UTF-8"?><Error><Code>SignatureDoesNotMatch</Code><Message>signature</Message></Error>');
    });
  }).listen(Number(s3Port), '127.0.0.1', () => listened('s3', s3Server));
  const signerServer = http.createServer((req, res) => {
    handleSigner(req, res).catch((e) => {
      res.statusCode = 500;
      res.end(JSON.stringify({ error: String(e) }));
    });
  }).listen(Number(signerPort), '127.0.0.1', () => listened('signer', signerServer));
})();
