// A downloaded fixture index: the bytes become the local index file, which
// the online library opens and queries and its model turns into rows.

#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/online_fixture_library.h"
#include "orbisk/fixture_library/online_fixture_library_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct IndexFuzzSetup
{
    // The settings the library reads stay inside the temporary folder.
    QTemporaryDir root;
    bool configured = qputenv("XDG_CONFIG_HOME", root.path().toLocal8Bit());
    int argc = 1;
    char name[20] = "online_index_fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    std::unique_ptr<FixtureLibrary> library;

    IndexFuzzSetup()
    {
        QDir().mkpath(root.path() + QStringLiteral("/downloads/fixtures"));
        library = std::make_unique<FixtureLibrary>(root.path() + "/system", root.path() + "/user",
                                                   root.path() + "/downloads");
        library->load(nullptr);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static IndexFuzzSetup setup;
    {
        QFile index(setup.root.path() + QStringLiteral("/downloads/fixtures/fixture_index.sqlite"));
        if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        index.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    // No server address: the list-file requests fail at once without traffic.
    OnlineFixtureLibrary online(QString(), setup.root.path() + "/system", setup.root.path() + "/user",
                                setup.root.path() + "/downloads");
    OnlineFixtureLibraryModel model(setup.library.get(), &online);
    model.setAllChecked(2);
    online.downloadFixture(*setup.library, FixtureModelKey(1, 2, 3));
    return 0;
}
