/*
 * Sends texts to two message sinks through their MessageHandler base and checks that one collects
 * them in arrival order while the other can itself be read as the latest text.
 */
#include "tarnix_core/util/message_handler.h"

#include <gtest/gtest.h>

namespace {

// Both helpers take the base reference, so overload lookup starts in MessageHandler whatever the
// sink's own class declares.
void reportThroughBase(MessageHandler &sink, const QString &text) { sink.message(text); }
void reportKindThroughBase(MessageHandler &sink, int kind, const QString &text) { sink.message(kind, text); }

TEST(MessageSinks, CollectingKeepsArrivalOrderWithAndWithoutAnnotation)
{
    MultipleAnnotatedMessageHandler sink;
    EXPECT_TRUE(sink.messages().isEmpty());
    reportThroughBase(sink, QStringLiteral("first"));
    sink.annotatedMessage(QStringLiteral("second"), QStringLiteral("/tmp/file.txt"));
    reportKindThroughBase(sink, 7, QStringLiteral("third"));
    sink.annotatedMessage(QString(), 42);

    // Stops the test on a wrong count, since the indexing below would otherwise run past the end
    // of the list. The kind given with "third" leaves no trace in the annotation.
    ASSERT_EQ(sink.messages().size(), 4);
    EXPECT_EQ(sink.messages()[0].text, "first");
    EXPECT_FALSE(sink.messages()[0].annotation.isValid());
    EXPECT_EQ(sink.messages()[1].text, "second");
    EXPECT_EQ(sink.messages()[1].annotation.toString(), "/tmp/file.txt");
    EXPECT_EQ(sink.messages()[2].text, "third");
    EXPECT_FALSE(sink.messages()[2].annotation.isValid());
    EXPECT_TRUE(sink.messages()[3].text.isEmpty());
    EXPECT_EQ(sink.messages()[3].annotation.toInt(), 42);
}

TEST(MessageSinks, LastMessageIsTheSinksOwnText)
{
    LastMessageHandler sink;
    EXPECT_TRUE(sink.isEmpty());
    reportThroughBase(sink, QStringLiteral("one"));
    reportKindThroughBase(sink, 3, QStringLiteral("two"));
    reportThroughBase(sink, QStringLiteral("three"));
    EXPECT_EQ(static_cast<const QString &>(sink), "three");
    reportThroughBase(sink, QString());
    EXPECT_TRUE(sink.isEmpty()) << "an empty last message replaces the text before it";
}

} // namespace
