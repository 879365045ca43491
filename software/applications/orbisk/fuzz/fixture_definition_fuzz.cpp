// One fixture-definition file, as a user or the online library hands it in;
// the same bytes go through the manufacturer and function list readers.

#include "fixture_test_support.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const TestFunctions functions;
    const QByteArray text = bytesOf(data, size);
    functions.read(text);

    QByteArray copy = text;
    QBuffer manufacturers(&copy);
    manufacturers.open(QIODevice::ReadOnly);
    readManufacturerLines(manufacturers, [](const FixtureLibraryTypes::Manufacturer &) {});

    QBuffer list(&copy);
    list.open(QIODevice::ReadOnly);
    readFunctionLines(list, [](const Function &) {});
    return 0;
}
