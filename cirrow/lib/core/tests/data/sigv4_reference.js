// Reference signer for the SigV4 tests: takes one request as JSON in its
// argument and prints the reference signer's presigned query or authorization.
const { SignatureV4 } = require('@smithy/signature-v4');
const { Hash } = require('@smithy/hash-node');

(async () => {
  const r = JSON.parse(process.argv[2]);
  const signer = new SignatureV4({
    credentials: { accessKeyId: r.accessKeyId, secretAccessKey: r.secretAccessKey },
    region: r.region,
    service: r.service,
    sha256: Hash.bind(null, 'sha256'),
    uriEscapePath: false,
  });
  const request = {
    method: r.method,
    protocol: 'https:',
    hostname: r.host,
    path: r.path,
    headers: r.headers,
    query: r.query || {},
    body: r.body,
  };
  const signingDate = new Date(r.date);
  if (r.mode === 'presign') {
    const out = await signer.presign(request, { expiresIn: r.expires, signingDate });
    const q = out.query;
    // Signed pairs in canonical order, then the signature, as a presigned URL carries them.
    const signed = Object.keys(q).filter((k) => k !== 'X-Amz-Signature').sort();
    console.log([...signed, 'X-Amz-Signature'].map((k) => `${k}=${encodeURIComponent(q[k])}`).join('&'));
  } else {
    const out = await signer.sign(request, { signingDate });
    console.log(out.headers.authorization);
  }
})();
