#include "import/ZipArchive.h"

#include <cerrno>
#include <fstream>
#include <zip.h>

#include "import/ImportLimits.h"

namespace qorvane {
namespace {

/// What libzip's error means for a file that exists and could be opened: a read or seek that
/// fails on an offset the archive claims is damage, not a failing disk (EIO).
ImportError errorOf(const zip_error_t& error)
{
    switch (zip_error_code_zip(&error)) {
    case ZIP_ER_OK:
        return ImportError::None;
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
        return ImportError::CannotOpen;
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
        return zip_error_code_system(&error) == EIO ? ImportError::CannotRead
                                                    : ImportError::Damaged;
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

/// The same for a member of an archive that opened: whatever fails in it is damage, never
/// the wrong kind of file.
ImportError memberErrorOf(const zip_error_t& error)
{
    const ImportError why = errorOf(error);
    return why == ImportError::None || why == ImportError::WrongFormat ? ImportError::Damaged : why;
}

/// Whether the file starts as a zip archive does (a member's header, or the end record of an
/// empty archive): libzip's "not a zip archive" then means a damaged one.
bool startsLikeZip(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    in.read(head, sizeof head);
    const std::string_view bytes(head, static_cast<std::size_t>(in.gcount()));
    return bytes == std::string_view("PK\x03\x04", 4) ||
           bytes == std::string_view("PK\x05\x06", 4) || bytes == std::string_view("PK\x07\x08", 4);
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
    zip_error_t error;
    zip_error_init(&error);
    if (zip_source_t* source = zip_source_file_create(path.c_str(), 0, -1, &error)) {
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!m_zip)
            zip_source_free(source);
    }
    if (!m_zip) {
        ImportError why = errorOf(error);
        zip_error_fini(&error);
        if (why == ImportError::WrongFormat && startsLikeZip(path))
            why = ImportError::Damaged; // cut short, or its directory overwritten
        return why;
    }
    zip_error_fini(&error);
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
        return memberErrorOf(*zip_get_error(m_zip));
    // The declared size bounds the read: one byte more than declared means a lying header.
    out.resize(static_cast<std::size_t>(size) + 1);
    std::uint64_t got = 0;
    ImportError error = ImportError::None;
    while (got < out.size()) {
        zip_int64_t n = zip_fread(file, out.data() + got, out.size() - got);
        if (n < 0) {
            error = memberErrorOf(*zip_file_get_error(file));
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
