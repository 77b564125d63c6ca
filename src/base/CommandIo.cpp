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
    std::error_code error;
    auto bytes = readFileBytes(file, &error);
    if (!bytes)
        io.err << "qorvane: cannot read " << file << ": " << error.message() << '\n';
    return bytes;
}

bool finishOutput(CommandIo& io)
{
    io.out.flush();
    if (io.out)
        return true;
    io.err << "qorvane: cannot write the output\n";
    return false;
}

std::optional<IniFile> readSettingsFile(CommandIo& io, bool* missing)
{
    const auto path = io.programDir.file("sys.ini");
    std::error_code error;
    IniFile ini = IniFile::load(path, &error);
    if (missing)
        *missing = error == std::errc::no_such_file_or_directory;
    if (error && error != std::errc::no_such_file_or_directory) {
        io.err << "qorvane: cannot read " << path.string() << ": " << error.message() << '\n';
        return std::nullopt;
    }
    return ini;
}

} // namespace qorvane
