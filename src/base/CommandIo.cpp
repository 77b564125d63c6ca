#include "base/CommandIo.h"

#include <istream>
#include <iterator>
#include <ostream>

#include "base/TextFile.h"

namespace qorvane {

std::optional<std::string> readCommandInput(const std::string& file, CommandIo& io)
{
    if (file.empty() || file == "-")
        return std::string(std::istreambuf_iterator<char>(io.in), std::istreambuf_iterator<char>());
    auto bytes = readFileBytes(file);
    if (!bytes)
        io.err << "qorvane: cannot read " << file << '\n';
    return bytes;
}

} // namespace qorvane
