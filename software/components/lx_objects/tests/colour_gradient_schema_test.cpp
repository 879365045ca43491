// The compiled-in schema of colour gradient files, checked against files a
// gradient can be written as and files it cannot.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Q_INIT_RESOURCE declares an external function and so cannot be used inside a namespace. This
// wrapper stays at global scope for the fixture in the unnamed namespace to call.
static void gradientSchemaInitResources()
{
    Q_INIT_RESOURCE(colour_gradient_schema);
}

namespace {

// Runs documents through xmllint against the compiled-in schema. The schema is first copied to a
// real file, because another process cannot open a Qt resource path.
class GradientSchemaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before the open below, since the resource may not be registered until then if
        // it is linked from a static library.
        gradientSchemaInitResources();
        QFile schema(QStringLiteral(":/schemas/gradient.xsd"));
        ASSERT_TRUE(schema.open(QIODevice::ReadOnly)) << "the schema is compiled in";
        schemaPath = folder.filePath(QStringLiteral("gradient.xsd"));
        QFile copy(schemaPath);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        // The copy is flushed when it goes out of scope at the end of SetUp, before a test body
        // starts the checker.
        copy.write(schema.readAll());
    }
    // The checker's verdict: 0 valid, 3 or 4 invalid, anything else broken.
    int validate(const QByteArray &xml, QString *errors = nullptr)
    {
        const QString path = folder.filePath(QStringLiteral("file.xml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return -1;
        file.write(xml);
        // Closing flushes the buffered bytes; without it the checker could read an empty or
        // partial document.
        file.close();
        QProcess checker;
        checker.start(QStringLiteral("xmllint"),
                      {QStringLiteral("--noout"), QStringLiteral("--schema"), schemaPath, path});
        // False covers both a checker that cannot be started and one still running after 20
        // seconds. Both become -1, which is neither a valid nor an invalid verdict.
        if (!checker.waitForFinished(20000))
            return -1;
        if (errors)
            *errors = QString::fromLocal8Bit(checker.readAllStandardError());
        // The exit code has no meaning after a crash, so that is turned into -1 as well.
        return checker.exitStatus() == QProcess::NormalExit ? checker.exitCode() : -1;
    }

    QTemporaryDir folder;
    QString schemaPath;
};

TEST_F(GradientSchemaTest, AcceptsGradientsAndPacksAndRefusesWhatAGradientCannotHold)
{
    // The refused cases each break one rule next to a form that is accepted: 65535 is a legal
    // position and 65536 is not, and 255 is a legal component and 256 is not.
    struct Case
    {
        const char *what;
        const char *xml;
        bool valid;
    } cases[] = {
        {"pack",
         "<gradients name=\"Warm\"><gradient name=\"Sunset\">"
         "<point position=\"0\" id=\"0\" red=\"255\" green=\"64\" blue=\"0\"/>"
         "<point position=\"65535\" id=\"1\" red=\"64\" green=\"0\" blue=\"128\" intensity=\"200\""
         " temperature=\"10\" mask=\"24\" aux=\"1\"/></gradient><gradient/></gradients>",
         true},
        {"one gradient",
         "<gradient><point position=\"7\" id=\"3\" red=\"1\" green=\"2\" blue=\"3\"/></gradient>", true},
        {"two points at one position",
         "<gradient><point position=\"9\" id=\"0\" red=\"1\" green=\"2\" blue=\"3\"/>"
         "<point position=\"9\" id=\"1\" red=\"1\" green=\"2\" blue=\"3\"/></gradient>",
         false},
        {"one id twice",
         "<gradient><point position=\"1\" id=\"4\" red=\"1\" green=\"2\" blue=\"3\"/>"
         "<point position=\"2\" id=\"4\" red=\"1\" green=\"2\" blue=\"3\"/></gradient>",
         false},
        {"position past 16 bits",
         "<gradient><point position=\"65536\" id=\"0\" red=\"1\" green=\"2\" blue=\"3\"/>"
         "</gradient>",
         false},
        {"component past a byte",
         "<gradient><point position=\"0\" id=\"0\" red=\"256\" green=\"2\" blue=\"3\"/>"
         "</gradient>",
         false},
        {"no colour", "<gradient><point position=\"0\" id=\"0\"/></gradient>", false},
        {"other root", "<ramp/>", false},
    };
    for (const Case &c : cases) {
        QString errors;
        const int verdict = validate(c.xml, &errors);
        // A refusal needs 3 or 4 exactly, so a missing or crashed checker fails the test instead
        // of passing as a refusal.
        if (c.valid)
            EXPECT_EQ(verdict, 0) << c.what << ": " << errors.toStdString();
        else
            EXPECT_TRUE(verdict == 3 || verdict == 4) << c.what << ": " << verdict;
    }
}

} // namespace
