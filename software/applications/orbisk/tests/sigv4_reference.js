// Reference signer of the signature tests: takes a JSON array of requests in
// its argument and prints, one line each, the reference signer's
// "Authorization" value for the same method, host, path, query, headers and
// time with the test key pair.
const { SignatureV4 } = require('@smithy/signature-v4');
const { Hash } = require('@smithy/hash-node');

(async () => {
  for (const r of JSON.parse(process.argv[2])) {
    const signer = new SignatureV4({
      credentials: { accessKeyId: r.accessKeyId, secretAccessKey: r.secretAccessKey },
      region: r.region, service: r.service, sha256: Hash.bind(null, 'sha256'), uriEscapePath: false,
    });
    const out = await signer.sign({ method: r.method, protocol: 'https:', hostname: r.host, path: r.path,
      headers: r.headers, query: r.query }, { signingDate: new Date(r.date) });
    console.log(out.headers.authorization);
  }
})();
