/*
 * Checks that a named mutex has one owner at a time, backed by a lock file in the runtime folder,
 * which the test points at a temporary one.
 */
#include "os/named_mutex.h"
#include "scoped_environment.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(NamedMutex, TheFirstHolderOwnsItUntilItGoes)
{
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const ScopedEnvironment xdg("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const std::string name = "tirnel_test-{C4CE8C1C}/with slash";
    const QString path = QString::fromStdString(Os::NamedMutex::lockFilePath(name));
    EXPECT_EQ(QFileInfo(path).absolutePath(), runtime.path());
    // The slash in the name becomes "_", so it can't act as a folder separator; braces and the
    // space stay.
    EXPECT_TRUE(path.endsWith(QStringLiteral("tirnel_test-{C4CE8C1C}_with slash.lock")));

    auto first = std::make_unique<Os::NamedMutex>();
    EXPECT_TRUE(first->create(name, true));
    Os::NamedMutex second;
    EXPECT_FALSE(second.create(name, true));
    EXPECT_FALSE(second.owned());
    first.reset();
    Os::NamedMutex third;
    EXPECT_TRUE(third.create(name, true));
    Os::NamedMutex unowned;
    // Nobody holds "other", yet create returns false when ownership isn't asked for.
    EXPECT_FALSE(unowned.create("other", false));
}
