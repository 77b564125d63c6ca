#include "base/ProgramDir.h"

namespace qorvane {

ProgramDir ProgramDir::current()
{
    std::error_code ec;
    auto dir = std::filesystem::current_path(ec);
    return ProgramDir(ec ? std::filesystem::path(".") : dir);
}

std::filesystem::path ProgramDir::file(const std::string& name) const
{
    // Linux paths are bytes and our texts are UTF-8 already.
    return m_dir / name;
}

} // namespace qorvane
