// Reference SRP computation with the published user-pool client helper and an injected private value.
// Arguments: a-hex pool-name user-id-for-srp password B-hex salt-hex secret-block-base64 timestamp
// Prints: A-hex, the 16-byte key in hex and the claim signature in Base64, one per line.
const AuthenticationHelper = require('amazon-cognito-identity-js/lib/AuthenticationHelper').default;
const BigInteger = require('amazon-cognito-identity-js/lib/BigInteger').default;
const { Sha256 } = require('@aws-crypto/sha256-js');
const [aHex, pool, user, password, bHex, saltHex, secretBlock, timestamp] = process.argv.slice(2);
const helper = new AuthenticationHelper(pool);
helper.smallAValue = new BigInteger(aHex, 16);
helper.largeAValue = undefined;
helper.getLargeAValue((err, A) => {
  if (err) throw err;
  helper.getPasswordAuthenticationKey(user, password, new BigInteger(bHex, 16), new BigInteger(saltHex, 16), (e, hkdf) => {
    if (e) throw e;
    const h = new Sha256(hkdf);
    h.update(Buffer.concat([Buffer.from(pool, 'utf8'), Buffer.from(user, 'utf8'),
      Buffer.from(secretBlock, 'base64'), Buffer.from(timestamp, 'utf8')]));
    console.log(A.toString(16));
    console.log(Buffer.from(hkdf).toString('hex'));
    console.log(Buffer.from(h.digestSync()).toString('base64'));
  });
});
