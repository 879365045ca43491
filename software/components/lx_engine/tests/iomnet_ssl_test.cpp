/*
 * Runs short Lua scripts against net.SslCertificate, net.SslKey and net.SslConfiguration and
 * compares the text they return with expected values. The suite calls the openssl program once to
 * write keys and certificates into a temporary folder, and before each test their bytes become Lua
 * globals such as cert_pem and rsa_key. Scripts take their input from those globals of the 2.4.0
 * environment, while a few checks bypass Lua and hand whole file bytes to the C++ constructors. If
 * a key could not be made, a test stops in its set-up instead of failing later with a puzzling
 * parse result.
 */
#include "iomnet_test_support.h"

#include "lx_engine/io_modules/io_m_ssl.h"

#include <QFile>
#include <QSslSocket>
#include <QTemporaryDir>

namespace {

// Certificates and keys made once with the openssl program.
class IoMNetSsl : public IoMNetTest::Lua
{
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        const QString d = folder->path() + "/";
        // The order matters, since later steps read files of earlier ones: cert.der comes from
        // cert.pem, dsa.key from dsa.param, and each .pub file from its .key file.
        const std::vector<QStringList> steps{
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "rsa.key", "-out", d + "cert.pem",
             "-subj", "/CN=localhost", "-days", "2"},
            {"x509", "-in", d + "cert.pem", "-outform", "DER", "-out", d + "cert.der"},
            {"pkey", "-in", d + "rsa.key", "-outform", "DER", "-out", d + "rsa.der"},
            {"genpkey", "-genparam", "-algorithm", "DSA", "-pkeyopt", "dsa_paramgen_bits:1024", "-out",
             d + "dsa.param"},
            {"genpkey", "-paramfile", d + "dsa.param", "-out", d + "dsa.key"},
            {"pkey", "-in", d + "dsa.key", "-pubout", "-out", d + "dsa.pub"},
            {"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", d + "ec.key"},
            {"pkey", "-in", d + "ec.key", "-pubout", "-out", d + "ec.pub"}};
        for (const QStringList &step : steps) {
            QByteArray output;
            // After one failed step the short circuit runs no further program, but the message
            // below is still printed for the remaining steps, with empty output. The first line
            // printed is therefore the one that tells the cause.
            made = made && IoMNetTest::runProgram("openssl", step, &output) == 0;
            if (!made)
                std::fprintf(stderr, "openssl %s: %s\n", qPrintable(step.join(' ')), output.constData());
        }
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    // A failed assertion here makes GoogleTest skip the test body, so the tests can rely on the
    // globals being set.
    void SetUp() override
    {
        IoMNetTest::Lua::SetUp();
        ASSERT_TRUE(made) << "openssl could not make the test keys";
        // The file names turn into global names with an underscore, cert.pem into cert_pem,
        // because Lua would read a dot as a field access.
        for (const char *name : {"cert.pem", "cert.der", "rsa.key", "rsa.der", "dsa.key", "dsa.pub", "ec.key",
                                 "ec.pub"}) {
            const QByteArray bytes = file(name);
            // The explicit length keeps the NUL bytes inside the DER files, so cert_der and
            // rsa_der are complete as Lua strings and are cut only once a constructor takes them.
            lua_pushlstring(state(), bytes.constData(), size_t(bytes.size()));
            setGlobal(QByteArray(name).replace('.', '_').constData());
        }
    }

    // An unreadable file gives an empty array, which then shows up as a null certificate or key in
    // the test that uses it.
    static QByteArray file(const char *name)
    {
        QFile f(folder->path() + "/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QTemporaryDir *folder;
    static bool made;
};

QTemporaryDir *IoMNetSsl::folder = nullptr;
// Starts true because the steps are joined with a logical and; one failure turns it false for the
// rest of the suite.
bool IoMNetSsl::made = true;

// Tells a Qt build or machine without TLS apart from a defect in the Lua classes, as the parsing
// tests would fail in both cases.
TEST_F(IoMNetSsl, QtHasTls)
{
    EXPECT_TRUE(QSslSocket::supportsSsl());
}

TEST_F(IoMNetSsl, ClassesAndConstantsByVersion)
{
    // The values are joined without a separator: PEM 0 and DER 1 give "01", and in the next check
    // RSA 0, DSA 1, EC 2, PRIVATE 0 and PUBLIC 1 give "01201".
    EXPECT_EQ(run("return net.SslEncoding.PEM .. net.SslEncoding.DER"), "01");
    EXPECT_EQ(run("local k = net.SslKey return k.RSA .. k.DSA .. k.EC .. k.PRIVATE .. k.PUBLIC"), "01201");
    // Version 2.0.0 must not know the classes at all, while 2.1.0 must already have them.
    EXPECT_EQ(run("return tostring(net.SslCertificate)", SoftwareVersion(2, 0, 0)), "nil");
    for (const SoftwareVersion &version : {SoftwareVersion(2, 1, 0), SoftwareVersion(2, 4, 0)})
        EXPECT_EQ(run("return type(net.SslCertificate.new) .. type(net.SslConfiguration.new) .. "
                      "type(net.SslKey.new) .. type(net.SslEncoding)",
                      version),
                  "functionfunctionfunctiontable");
    // The write raises a Lua error that run returns as text, so the message is searched for inside
    // the result.
    EXPECT_NE(run("net.SslKey.RSA = 5").find("read-only"), std::string::npos);
    EXPECT_NE(run("net.SslEncoding.DER = 0").find("read-only"), std::string::npos);
}

TEST_F(IoMNetSsl, CertificatesFromText)
{
    struct Case
    {
        const char *code;
        const char *expected;
    };
    // The null property tells whether parsing succeeded. The doubled backslash leaves the escape
    // to Lua, which puts a real NUL byte into the string: behind the certificate it only cuts off
    // the garbage, in front of it nothing is left to parse.
    const Case cases[] = {
        {"return net.SslCertificate.new(cert_pem).null", "false"},
        {"return net.SslCertificate.new(cert_pem, net.SslEncoding.PEM).null", "false"},
        {"return net.SslCertificate.new(cert_pem, 'x').null", "false"}, // a non-number counts as PEM
        {"return net.SslCertificate.new(cert_pem, net.SslEncoding.DER).null", "true"},
        {"return net.SslCertificate.new(cert_pem .. '\\0 trailing garbage').null", "false"},
        {"return net.SslCertificate.new('\\0' .. cert_pem).null", "true"},
        {"return net.SslCertificate.new('-----BEGIN CERTIFICATE-----\\nAAAA\\n-----END CERTIFICATE-----').null",
         "true"},
        // DER holds NUL bytes early on: cut there, it cannot parse.
        {"return net.SslCertificate.new(cert_der, net.SslEncoding.DER).null", "true"},
        {"return net.SslCertificate.new(5).null", "true"},
        {"return select(2, pcall(function() net.SslCertificate.new(5).null = 1 end))",
         "net:1: 'null' of SslCertificate is read-only"},
        {"return select(2, pcall(function() net.SslCertificate.new(5).nope = 1 end))",
         "net:1: no writable member 'nope' of SslCertificate"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(c.code), c.expected) << c.code;
    // A missing argument and a table raise an error, unlike the number 5 above, which is taken as
    // text and merely yields a null certificate.
    EXPECT_NE(run("return net.SslCertificate.new()").find("error"), std::string::npos);
    EXPECT_NE(run("return net.SslCertificate.new({})").find("error"), std::string::npos);
    // The DER path itself works when the bytes arrive whole.
    EXPECT_FALSE(IoMNetSslCertificate(file("cert.der"), 1).certificate().isNull());
    // Encoding 0 means PEM, so the same DER bytes that parse with 1 give a null certificate here.
    EXPECT_TRUE(IoMNetSslCertificate(file("cert.der"), 0).certificate().isNull());
}

TEST_F(IoMNetSsl, KeysWithAlgorithmEncodingAndType)
{
    struct Case
    {
        const char *arguments;
        const char *expected; // null, algorithm, type
    };
    // The arguments after the key text are algorithm, encoding and type. Any type number other
    // than 0 counts as public, so 9 reads back as 1, and an algorithm that does not fit the key
    // makes it null.
    const Case cases[] = {
        {"rsa_key", "false 0 0"},
        {"rsa_key, net.SslKey.RSA, net.SslEncoding.PEM, net.SslKey.PRIVATE", "false 0 0"},
        {"dsa_pub, net.SslKey.DSA, net.SslEncoding.PEM, net.SslKey.PUBLIC", "false 1 1"},
        {"dsa_key, net.SslKey.DSA", "false 1 0"}, // encoding and type omitted count as 0
        {"dsa_key, 1.0", "false 1 0"},
        {"ec_key, 7", "false 2 0"},       // any other number is EC
        {"ec_pub, net.SslKey.EC, 0, 9", "false 2 1"},
        {"ec_key, 'DSA'", "true"},        // a non-number algorithm counts as RSA
        {"rsa_key, net.SslKey.DSA", "true"},
        {"rsa_key, net.SslKey.RSA, net.SslEncoding.DER", "true"},
        {"rsa_der, net.SslKey.RSA, net.SslEncoding.DER", "true"}, // cut at its first NUL
        {"'garbage'", "true"},
    };
    for (const Case &c : cases) {
        // A null key returns early with just "true", so algorithm and type are compared only for
        // keys that parsed. The dsa_pub case, for example, gives "false 1 1" for not null, DSA and
        // PUBLIC.
        const std::string code = std::string("local k = net.SslKey.new(") + c.arguments +
                                 ") if k.null then return 'true' end return tostring(k.null) .. ' ' .. "
                                 "k.algorithm .. ' ' .. k.type";
        EXPECT_EQ(run(code), c.expected) << c.arguments;
    }
    // Whole DER bytes parse through the same constructor.
    const IoMNetSslKey der(file("rsa.der"), 0, 1, 0);
    EXPECT_FALSE(der.key().isNull());
    EXPECT_EQ(der.key().algorithm(), QSsl::Rsa);
}

TEST_F(IoMNetSsl, ConfigurationMembers)
{
    // A fresh configuration has an empty chain, a null certificate and a null key rather than nil,
    // so scripts can read .null without a check. The 3 is Qt's AutoVerifyPeer.
    EXPECT_EQ(run("local c = net.SslConfiguration.new() return c.peer_verify_mode .. ' ' .. "
                  "#c.local_certificate_chain .. ' ' .. tostring(c.local_certificate.null) .. ' ' .. "
                  "tostring(c.private_key.null)"),
              "3 0 true true");
    // Getters hand out copies; setters copy in; nil clears.
    EXPECT_EQ(run("local c = net.SslConfiguration.new() "
                  "c.local_certificate = net.SslCertificate.new(cert_pem) "
                  "c.private_key = net.SslKey.new(rsa_key) "
                  "local a, b = c.local_certificate, c.local_certificate "
                  "local r = tostring(a == b) .. ' ' .. tostring(a.null) .. ' ' .. tostring(c.private_key.null) "
                  "c.local_certificate = nil c.private_key = nil "
                  "return r .. ' ' .. tostring(c.local_certificate.null) .. ' ' .. tostring(c.private_key.null)"),
              "false false false true true");
    // The setter stores any integer unchanged: 7 names no verify mode and still reads back as 7,
    // whereas the text 'x' further down is refused with an error.
    EXPECT_EQ(run("local c = net.SslConfiguration.new() c.peer_verify_mode = net.SslSocket.VERIFY_PEER "
                  "local r = c.peer_verify_mode c.peer_verify_mode = 7 return r .. ' ' .. c.peer_verify_mode"),
              "2 7");
    EXPECT_NE(run("local c = net.SslConfiguration.new() c.local_certificate = net.SslKey.new(rsa_key)")
                  .find("SslCertificate expected"),
              std::string::npos);
    EXPECT_NE(run("local c = net.SslConfiguration.new() c.peer_verify_mode = 'x'").find("integer expected"),
              std::string::npos);
    EXPECT_NE(run("net.SslConfiguration.new().no_such = 1").find("no writable member"), std::string::npos);
}

TEST_F(IoMNetSsl, CertificateChainAndCaCertificates)
{
    // Of the five entries, the number, the text and the null certificate made from 'x' are
    // skipped, which leaves 2. Assigning something that is no table changes nothing, so the chain
    // is still 2 long, and only the empty table clears it.
    EXPECT_EQ(run("local c = net.SslConfiguration.new() "
                  "c.local_certificate_chain = {net.SslCertificate.new(cert_pem), 5, net.SslCertificate.new('x'), "
                  "'text', net.SslCertificate.new(cert_pem)} "
                  "local n = #c.local_certificate_chain "
                  "c.local_certificate_chain = 'not a table' "
                  "local kept = #c.local_certificate_chain "
                  "local first = c.local_certificate_chain[1] "
                  "c.local_certificate_chain = {} "
                  "return n .. ' ' .. kept .. ' ' .. tostring(first.null) .. ' ' .. #c.local_certificate_chain"),
              "2 2 false 0");
    // A userdata of another class is an argument error, and the chain stays.
    EXPECT_EQ(run("c = net.SslConfiguration.new() c.local_certificate_chain = {net.SslCertificate.new(cert_pem)} "
                  "local ok, e = pcall(function() c.local_certificate_chain = {net.SslKey.new(rsa_key)} end) "
                  "return tostring(ok) .. ' ' .. #c.local_certificate_chain"),
              "false 1");

    // The variable ca is deliberately not local: it lands in the environment table, where the C++
    // code below can fetch it after the script has ended.
    EXPECT_EQ(run("ca = net.SslConfiguration.new() ca:add_ca_certificate(net.SslCertificate.new(cert_pem)) "
                  "ca:add_ca_certificate(net.SslCertificate.new(cert_pem)) return 'ok'"),
              "ok");
    // This pushes the environment table and the next line the object, which is why two values are
    // popped at the end.
    IoMEnvironment::push(state(), environment());
    lua_getfield(state(), -1, "ca");
    IoMNetSslConfiguration *configuration = IoMNetSslConfiguration::test(state(), -1);
    ASSERT_NE(configuration, nullptr);
    const QSslCertificate certificate(file("cert.pem"), QSsl::Pem);
    EXPECT_EQ(configuration->configuration().caCertificates().count(certificate), 2) << "duplicates are kept";
    lua_pop(state(), 2);
    EXPECT_NE(run("net.SslConfiguration.new():add_ca_certificate(nil)").find("nil passed to reference"),
              std::string::npos);
}

TEST_F(IoMNetSsl, ObjectsAreCountedAndFreedByTheCollector)
{
    // Each turn drops a configuration, a certificate and a key copy. Two collections are needed
    // because Lua runs an object's finalizer in one cycle and frees its memory in a later one.
    EXPECT_EQ(run("for i = 1, 300 do local c = net.SslConfiguration.new() "
                  "c.local_certificate = net.SslCertificate.new(cert_pem) local k = c.private_key end "
                  "collectgarbage() collectgarbage() return 'ok'"),
              "ok");
    // LUA_GCCOUNT answers in KiB, so the limit is 4 MiB for everything the state still holds.
    EXPECT_LT(lua_gc(state(), LUA_GCCOUNT, 0), 4 * 1024) << "KiB held after collection";
}

} // namespace
