// An Office file (.xls, .xlsx, .doc or .docx: QORVANE_FUZZ_FORMAT, one target each) through the
// reader the import uses, from a path as the import gives it.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "import/ImportFormat.h"

using namespace qorvane;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::useOwnTemporaryFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::MemoryFile file;
    fuzz::CheckingSink sink;
    // Any refusal is fine; what the sink was handed before it must still be sound.
    (void)readImportFile(file.write(data, size), ImportFormat::QORVANE_FUZZ_FORMAT, sink);
    sink.checkRunningText();
    return 0;
}
