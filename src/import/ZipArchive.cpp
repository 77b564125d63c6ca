#include "import/ZipArchive.h"

#include <zip.h>

#include "import/ImportLimits.h"

namespace qorvane {
namespace {

ImportError errorOfCode(int code)
{
    switch (code) {
    case ZIP_ER_OK:
        return ImportError::None;
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
        return ImportError::CannotOpen;
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return ImportError::CannotRead;
    case ZIP_ER_NOZIP:
        return ImportError::WrongFormat;
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
        return ImportError::Encrypted;
    case ZIP_ER_MEMORY:
        return ImportError::TooLarge;
    default:
        return ImportError::Damaged;
    }
}

} // namespace

ZipArchive::~ZipArchive()
{
    if (m_zip)
        zip_discard(m_zip);
}

ImportError ZipArchive::open(const std::filesystem::path& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return ImportError::CannotOpen;
    int code = 0;
    m_zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!m_zip)
        return errorOfCode(code);
    zip_int64_t entries = zip_get_num_entries(m_zip, 0);
    if (entries < 0)
        return ImportError::Damaged;
    if (static_cast<std::uint64_t>(entries) > importlimits::kMaxZipEntries)
        return ImportError::TooLarge;
    return ImportError::None;
}

bool ZipArchive::contains(std::string_view name) const
{
    return m_zip && zip_name_locate(m_zip, std::string(name).c_str(), ZIP_FL_NOCASE) >= 0;
}

ImportError ZipArchive::read(std::string_view name, std::string& out, std::uint64_t limit)
{
    out.clear();
    if (!m_zip)
        return ImportError::CannotRead;
    zip_int64_t index = zip_name_locate(m_zip, std::string(name).c_str(), ZIP_FL_NOCASE);
    if (index < 0)
        return ImportError::WrongFormat;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE))
        return ImportError::Damaged;
    const std::uint64_t size = st.size;
    const std::uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    if (size > limit || size > importlimits::kMaxZipEntryBytes ||
        m_totalRead + size > importlimits::kMaxZipTotalBytes)
        return ImportError::TooLarge;
    if (size > (1u << 20) && size / std::max<std::uint64_t>(packed, 1) > importlimits::kMaxZipRatio)
        return ImportError::TooLarge;

    zip_file_t* file = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0);
    if (!file)
        return errorOfCode(zip_error_code_zip(zip_get_error(m_zip)));
    // The declared size bounds the read: one byte more than declared means a lying header.
    out.resize(static_cast<std::size_t>(size) + 1);
    std::uint64_t got = 0;
    ImportError error = ImportError::None;
    while (got < out.size()) {
        zip_int64_t n = zip_fread(file, out.data() + got, out.size() - got);
        if (n < 0) {
            error = errorOfCode(zip_error_code_zip(zip_file_get_error(file)));
            if (error == ImportError::None)
                error = ImportError::Damaged;
            break;
        }
        if (n == 0)
            break;
        got += static_cast<std::uint64_t>(n);
    }
    zip_fclose(file);
    if (error == ImportError::None && got != size)
        error = ImportError::Damaged;
    if (error != ImportError::None) {
        out.clear();
        return error;
    }
    out.resize(static_cast<std::size_t>(size));
    m_totalRead += size;
    return ImportError::None;
}

} // namespace qorvane
