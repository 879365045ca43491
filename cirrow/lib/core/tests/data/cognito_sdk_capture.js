// Sends the four Cognito requests through the reference SDK clients to a
// loopback capture server and prints, per request, its content type, target
// and body as one JSON line. Argument: the request parameters as JSON.
const http = require('http');
const { CognitoIdentityProviderClient, InitiateAuthCommand, RespondToAuthChallengeCommand } =
  require('@aws-sdk/client-cognito-identity-provider');
const { CognitoIdentityClient, GetIdCommand, GetCredentialsForIdentityCommand } =
  require('@aws-sdk/client-cognito-identity');

const p = JSON.parse(process.argv[2]);
const captured = [];
const server = http.createServer((req, res) => {
  let body = '';
  req.on('data', (d) => (body += d));
  req.on('end', () => {
    captured.push({ contentType: req.headers['content-type'], target: req.headers['x-amz-target'], path: req.url,
                    method: req.method, body });
    res.writeHead(400, { 'Content-Type': 'application/x-amz-json-1.1' });
    res.end(JSON.stringify({ __type: 'InvalidParameterException', message: 'captured' }));
  });
});

server.listen(0, '127.0.0.1', async () => {
  const endpoint = `http://127.0.0.1:${server.address().port}`;
  const common = { region: 'eu-west-2', endpoint, maxAttempts: 1,
                   credentials: { accessKeyId: 'AKID', secretAccessKey: 'secret' } };
  const idp = new CognitoIdentityProviderClient(common);
  const identity = new CognitoIdentityClient(common);
  const send = async (client, command) => {
    try { await client.send(command); } catch (e) { /* the capture answers with an error */ }
  };
  await send(idp, new InitiateAuthCommand({ AuthFlow: 'USER_SRP_AUTH', ClientId: p.clientId,
    AuthParameters: { USERNAME: p.username, SRP_A: p.srpA, SECRET_HASH: p.secretHash } }));
  await send(idp, new RespondToAuthChallengeCommand({ ChallengeName: 'PASSWORD_VERIFIER', ClientId: p.clientId,
    Session: p.session, ChallengeResponses: { USERNAME: p.username, SECRET_HASH: p.secretHash,
      PASSWORD_CLAIM_SIGNATURE: p.signature, PASSWORD_CLAIM_SECRET_BLOCK: p.secretBlock, TIMESTAMP: p.timestamp } }));
  await send(idp, new RespondToAuthChallengeCommand({ ChallengeName: 'NEW_PASSWORD_REQUIRED', ClientId: p.clientId,
    ChallengeResponses: { USERNAME: p.username, SECRET_HASH: p.secretHash, NEW_PASSWORD: p.newPassword } }));
  await send(identity, new GetIdCommand({ IdentityPoolId: p.identityPoolId, Logins: { [p.provider]: p.idToken } }));
  await send(identity, new GetCredentialsForIdentityCommand({ IdentityId: p.identityId,
    Logins: { [p.provider]: p.idToken } }));
  for (const c of captured) console.log(JSON.stringify(c));
  server.close();
});
