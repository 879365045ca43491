// One stored object of any registered class, as an array slot holds it: the
// opening tag names the class, its reader takes the rest. Whatever reads
// without an error is written back, so a reader that leaves an object its
// writer cannot stream shows too.

#include "fuzz_input_file.h"

#include "lx_objects/registrations.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"
#include "tarnix_core/io/text_in_stream.h"
#include "tarnix_core/io/version_exception.h"

#include <exception>
#include <memory>

namespace {

void readObject(InStream &in)
{
    const uint32_t code = in.peekTag();
    std::unique_ptr<Archive::ObjectBase> object(Archive::Registry::createObject(code));
    in.beginTag(code);
    object->read(in);
    in.endTag(code);

    BinaryOutStream out(CurrentStreamVersion);
    out.open(FuzzInput::scratchFolder() + QStringLiteral("/written.wrel"));
    out.beginTag(code, true);
    object->write(out);
    out.endTag(code);
    out.close();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    LxObjects::registrationCount();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const bool binary = FuzzInput::isBinaryStream(data, size);
    const QString path = FuzzInput::write(data, size, binary ? QStringLiteral("object.wrel") : QStringLiteral("object.wrelt"));
    try {
        if (binary) {
            BinaryInStream in;
            in.open(path, CurrentStreamVersion);
            readObject(in);
        } else {
            TextInStream in;
            in.open(path, CurrentStreamVersion);
            readObject(in);
        }
    } catch (const version_exception &) {
    } catch (const std::exception &) {
    }
    return 0;
}
