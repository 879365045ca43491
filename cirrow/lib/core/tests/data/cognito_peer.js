// Cognito-like HTTPS peer for the client tests, on 127.0.0.1 only.
// Arguments: port, certificate, key, mode ("ok" or "forbidden").
// Logs each request's method, path, raw headers and body, then answers by
// its x-amz-target with a "Date" one hour ahead of the real clock.
const fs = require('fs');
const https = require('https');

const [port, certFile, keyFile, mode] = process.argv.slice(2);
const answers = {
  'AWSCognitoIdentityProviderService.InitiateAuth': {
    ChallengeName: 'PASSWORD_VERIFIER',
    ChallengeParameters: { SALT: 'a1', SECRET_BLOCK: 'blk', SRP_B: 'b2', USERNAME: 'u-id', USER_ID_FOR_SRP: 'user' },
  },
  'AWSCognitoIdentityProviderService.RespondToAuthChallenge': {
    AuthenticationResult: { AccessToken: 'acc', ExpiresIn: 3600, IdToken: 'idt', RefreshToken: 'ref', TokenType: 'Bearer' },
    ChallengeParameters: {},
  },
  'AWSCognitoIdentityService.GetId': { IdentityId: 'eu-west-2:identity' },
  'AWSCognitoIdentityService.GetCredentialsForIdentity': {
    Credentials: { AccessKeyId: 'AKID', Expiration: 1765890000.0, SecretKey: 'sec' },
    IdentityId: 'eu-west-2:identity',
  },
};

const server = https.createServer({ cert: fs.readFileSync(certFile), key: fs.readFileSync(keyFile) }, (req, res) => {
  let body = '';
  req.on('data', (d) => (body += d));
  req.on('end', () => {
    const target = req.headers['x-amz-target'];
    process.stdout.write(`request ${req.method} ${req.url}\n`);
    process.stdout.write(`headers ${JSON.stringify(req.rawHeaders)}\n`);
    process.stdout.write(`body ${body}\n`);
    const date = new Date(Date.now() + 3600 * 1000).toUTCString();
    const status = mode === 'forbidden' ? 403 : 200;
    const reply = mode === 'forbidden' ? { __type: 'NotAuthorizedException', message: 'Incorrect username or password.' }
                                       : answers[target] || {};
    const text = JSON.stringify(reply);
    res.writeHead(status, { Date: date, 'Content-Type': 'application/x-amz-json-1.1', 'Content-Length': Buffer.byteLength(text) });
    res.end(text);
  });
});
server.listen(Number(port), '127.0.0.1', () => process.stdout.write('listening\n'));
setTimeout(() => process.exit(0), 60000).unref();
