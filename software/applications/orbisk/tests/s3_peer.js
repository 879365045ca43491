// Loopback S3 peer of the upload tests, behind their TLS front: an S3 store
// (s3rver) that takes only requests whose SigV4 authorization the reference
// signer reproduces with the test key pair, answers aborts itself (the store
// has none), and plays the scripted answers of a script file first.
// Arguments: port, store folder, bucket names (comma-separated), public
// domain, script file, log file, test key id, test secret.
const fs = require('fs');
const http = require('http');
const S3rver = require('s3rver');
const { SignatureV4 } = require('@smithy/signature-v4');
const { Hash } = require('@smithy/hash-node');

const [port, dir, buckets, domain, scriptFile, logFile, accessKeyId, secretAccessKey] = process.argv.slice(2);
const credentials = { accessKeyId, secretAccessKey };

// Script entries: {method, query (a substring of the URL), times, status,
// body or code (an error document), headers, dateOffset (seconds: a Date
// header that far ahead; an unparsable one when a text), delay (ms), pass
// (after the delay the request goes on to the store), waitFor (with pass:
// the request waits, at most 60 s, until a scripted answer went to a URL
// holding this text), cut (the answer promises its whole body, sends half
// of it and the connection is closed)}. An entry with times left answers the first request
// it matches.
const answered = [];
let script = [];
let scriptText = '';
function scripted(req) {
  try {
    const text = fs.readFileSync(scriptFile, 'utf8');
    if (text !== scriptText) {
      scriptText = text;
      script = JSON.parse(text);
    }
  } catch (e) {
    script = [];
  }
  for (const entry of script) {
    if ((entry.times || 0) > 0 && entry.method === req.method && req.url.includes(entry.query || '')) {
      entry.times--;
      return entry;
    }
  }
  return null;
}

function log(line) {
  fs.appendFileSync(logFile, line + '\n');
}

function amzDateToDate(text) {
  const m = /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})Z$/.exec(text || '');
  return m ? new Date(Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +m[6])) : null;
}

async function verified(req) {
  const auth = req.headers.authorization || '';
  const m = /^AWS4-HMAC-SHA256 Credential=([^/]+)\/(\d{8})\/([^/]+)\/([^/]+)\/aws4_request,SignedHeaders=([^,]+),Signature=([0-9a-f]{64})$/.exec(auth);
  const date = amzDateToDate(req.headers['x-amz-date']);
  if (!m || m[1] !== accessKeyId || !date) return false;
  const url = new URL(req.url, 'https://' + req.headers.host);
  const headers = {};
  for (const name of m[5].split(';')) {
    if (req.headers[name] === undefined) return false;
    headers[name] = req.headers[name];
  }
  const query = {};
  for (const [k, v] of url.searchParams) query[k] = v;
  const signer = new SignatureV4({ credentials, region: m[3], service: m[4], sha256: Hash.bind(null, 'sha256'), uriEscapePath: false });
  const signed = await signer.sign({ method: req.method, protocol: 'https:', hostname: req.headers.host,
    path: req.url.split('?')[0], headers, query }, { signingDate: date });
  // The reference writes a blank after its commas.
  return signed.headers.authorization.replace(/, /g, ',') === auth;
}

function drain(req) {
  return new Promise((resolve) => {
    req.on('data', () => {});
    req.on('end', resolve);
  });
}

function xmlError(code) {
  return '<?xml version="1.0" encoding="UTF-8"?><Error><Code>' + code + '</Code><Message>' + code + '</Message></Error>';
}

// Uploads with a part that the script answered as stored: the store never
// got it, so their complete is refused as S3 refuses a part it lacks.
const missingParts = new Set();
function uploadIdOf(url) {
  return new URL(url, 'https://peer').searchParams.get('uploadId');
}

process.on('uncaughtException', (e) => log('peer-error ' + e.message));

let partsInFlight = 0;
(async () => {
  fs.writeFileSync(logFile, '');
  const store = new S3rver({ directory: dir, silent: true, serviceEndpoint: domain,
    configureBuckets: buckets.split(',').map((name) => ({ name })) });
  await store.configureBuckets();
  const handleStore = store.callback();
  http.createServer(async (req, res) => {
    const isPart = req.method === 'PUT' && /[?&]partNumber=/.test(req.url);
    if (isPart) {
      partsInFlight++;
      log('parts-in-flight ' + partsInFlight);
      res.on('close', () => partsInFlight--);
    }
    const ok = await verified(req);
    const line = req.method + ' ' + req.headers.host + ' ' + req.url + ' ' + (req.headers['x-amz-date'] || '-') + ' ' + (ok ? 'signed' : 'refused');
    const entry = scripted(req);
    if (entry && entry.pass) {
      await new Promise((resolve) => setTimeout(resolve, entry.delay || 0));
      for (let waited = 0; entry.waitFor && waited < 60000 && !answered.some((url) => url.includes(entry.waitFor)); waited += 20)
        await new Promise((resolve) => setTimeout(resolve, 20));
    } else if (entry) {
      await drain(req);
      if (entry.delay) await new Promise((resolve) => setTimeout(resolve, entry.delay));
      if (isPart && (entry.status || 200) === 200) missingParts.add(uploadIdOf(req.url));
      log(line + ' scripted ' + (entry.status || 200));
      const headers = Object.assign({ 'content-type': 'application/xml' }, entry.headers || {});
      if (typeof entry.dateOffset === 'number') headers.date = new Date(Date.now() + entry.dateOffset * 1000).toUTCString();
      else if (entry.dateOffset !== undefined) headers.date = String(entry.dateOffset);
      const body = entry.code ? xmlError(entry.code) : (entry.body || '');
      answered.push(req.url);
      if (entry.cut) {
        headers['content-length'] = String(Buffer.byteLength(body));
        res.writeHead(entry.status || 200, headers);
        res.write(body.slice(0, Math.floor(body.length / 2)));
        setTimeout(() => req.socket.destroy(), 100);
        return;
      }
      res.writeHead(entry.status || 200, headers);
      res.end(body);
      return;
    }
    if (ok && req.method === 'POST' && missingParts.has(uploadIdOf(req.url))) {
      await drain(req);
      log(line + ' 400');
      res.writeHead(400, { 'content-type': 'application/xml' });
      res.end(xmlError('InvalidPart'));
      return;
    }
    if (!ok) {
      await drain(req);
      log(line + ' 403');
      res.writeHead(403, { 'content-type': 'application/xml' });
      res.end(xmlError('SignatureDoesNotMatch'));
      return;
    }
    if (req.method === 'DELETE' && /[?&]uploadId=/.test(req.url)) {
      log(line + ' abort');
      res.writeHead(204);
      res.end();
      return;
    }
    res.on('finish', () => log(line + ' ' + res.statusCode));
    handleStore(req, res);
  }).listen(Number(port), '127.0.0.1', () => log('listening'));
})();
