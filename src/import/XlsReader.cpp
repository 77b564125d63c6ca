#include "import/XlsReader.h"

#include <cstdlib>
#include <cstring>
#include <freexl.h>
#include <unistd.h>

#include "import/CellText.h"
#include "import/CompoundFile.h"
#include "import/ImportLimits.h"
#include "import/LittleEndian.h"

namespace qorvane {
namespace {

using le::u16;
using le::u32;

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kMaxRecordLength = 8224;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kBiff8 = 0x0600;

/// Whether the text of a FORMAT or LABEL record lies within the record: libfreexl copies as many
/// characters as the record's count says, wherever they end.
bool textFits(std::uint16_t type, std::string_view body, bool biff8)
{
    if (type != kFormat && type != kLabel)
        return true;
    // The count follows the format's index, or the cell's row, column and format.
    const std::size_t at = type == kFormat ? 2 : 6;
    if (!biff8) {
        // BIFF5: 8-bit characters after a count of one byte (FORMAT) or two (LABEL).
        const std::size_t countBytes = type == kFormat ? 1 : 2;
        if (body.size() < at + countBytes)
            return false;
        const std::size_t chars =
            type == kFormat ? static_cast<unsigned char>(body[at]) : u16(body, at);
        return at + countBytes + chars <= body.size();
    }
    // BIFF8: a count, option flags (16-bit characters, rich-text runs, phonetic data), then the
    // runs' and the phonetic data's sizes when present.
    if (body.size() < at + 3)
        return false;
    const std::size_t chars = u16(body, at);
    const auto flags = static_cast<unsigned char>(body[at + 2]);
    const std::size_t header = at + 3 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
    return header + chars * ((flags & 0x01) ? 2 : 1) <= body.size();
}

/// Walks the workbook stream's records: BIFF5/8 only, no record longer than BIFF allows,
/// no encryption, no format or label text running past its record, and the used ranges of all
/// sheets within kMaxXlsCells together.
ImportError checkWorkbook(const std::filesystem::path& path, std::string& bytes)
{
    CompoundFile file;
    if (ImportError error = file.open(path); error != ImportError::None)
        return error;
    const char* stream = file.hasStream("Workbook") ? "Workbook" : "Book";
    if (ImportError error = file.readAll(stream, bytes); error != ImportError::None)
        return error;
    if (bytes.size() < 4 || u16(bytes, 0) != kBof)
        return ImportError::WrongFormat;
    const bool biff8 = bytes.size() >= 6 && u16(bytes, 4) == kBiff8;
    std::uint64_t cells = 0;
    std::size_t at = 0;
    while (at + 4 <= bytes.size()) {
        const std::uint16_t type = u16(bytes, at);
        const std::uint16_t length = u16(bytes, at + 2);
        if (length > kMaxRecordLength || at + 4 + length > bytes.size())
            return ImportError::Damaged;
        std::string_view body = std::string_view(bytes).substr(at + 4, length);
        if (type == kFilePass)
            return ImportError::Encrypted;
        if (!textFits(type, body, biff8))
            return ImportError::Damaged;
        if (type == kDimensions) {
            std::uint64_t rows = 0;
            std::uint64_t columns = 0;
            if (length >= 14) {
                rows = u32(body, 4);
                columns = u16(body, 10);
            } else if (length >= 10) {
                rows = u16(body, 2);
                columns = u16(body, 6);
            } else {
                // libfreexl would take the range from whatever its buffer last held.
                return ImportError::Damaged;
            }
            cells += rows * columns;
            if (cells > importlimits::kMaxXlsCells)
                return ImportError::TooLarge;
        }
        at += 4 + length;
    }
    return ImportError::None;
}

ImportError errorOfFreexl(int code)
{
    switch (code) {
    case FREEXL_OK:
        return ImportError::None;
    case FREEXL_FILE_NOT_FOUND:
        return ImportError::CannotOpen;
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return ImportError::WrongFormat;
    case FREEXL_INSUFFICIENT_MEMORY:
        return ImportError::TooLarge;
    case FREEXL_CFBF_READ_ERROR:
        return ImportError::CannotRead;
    default:
        return ImportError::Damaged;
    }
}

/// A temporary file, removed when it goes out of scope.
struct TempFile {
    std::filesystem::path path;
    ~TempFile()
    {
        if (!path.empty()) {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
    }
};

bool makeTempFile(TempFile& file)
{
    // TMPDIR may name something that is no folder: /tmp serves then.
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec)
        folder = "/tmp";
    std::string pattern = (folder / "qorvane-xls-XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    ::close(fd);
    file.path = pattern;
    return true;
}

struct Workbook {
    const void* handle = nullptr;
    ~Workbook()
    {
        if (handle)
            freexl_close(handle);
    }
};

} // namespace

ImportError readXls(const std::filesystem::path& path, TextSink& sink)
{
    std::string stream;
    if (ImportError error = checkWorkbook(path, stream); error != ImportError::None)
        return error;
    // freexl reads a clean compound file that holds only the checked workbook stream: its own
    // reading of a damaged container (directory names, sector chains) is not safe.
    if (sink.stopRequested())
        return ImportError::Stopped;
    TempFile clean;
    if (!makeTempFile(clean) || !CompoundFile::writeStreams(clean.path, {{"Workbook", stream}}))
        return ImportError::CannotRead;
    stream = std::string();
    Workbook book;
    if (ImportError error = errorOfFreexl(freexl_open(clean.path.c_str(), &book.handle));
        error != ImportError::None)
        return error;
    // Opening parses the whole workbook: a stop asked meanwhile is heeded before the cells.
    if (sink.stopRequested())
        return ImportError::Stopped;
    unsigned password = 0;
    if (freexl_get_info(book.handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
        password == FREEXL_BIFF_OBFUSCATED)
        return ImportError::Encrypted;
    unsigned sheets = 0;
    if (ImportError error =
            errorOfFreexl(freexl_get_info(book.handle, FREEXL_BIFF_SHEET_COUNT, &sheets));
        error != ImportError::None)
        return error;

    for (unsigned s = 0; s < sheets; ++s) {
        if (ImportError error = errorOfFreexl(
                freexl_select_active_worksheet(book.handle, static_cast<unsigned short>(s)));
            error != ImportError::None)
            return error;
        unsigned rows = 0;
        unsigned short columns = 0;
        if (ImportError error =
                errorOfFreexl(freexl_worksheet_dimensions(book.handle, &rows, &columns));
            error != ImportError::None)
            return error;
        sink.sheet(rows);
        for (unsigned r = 0; r < rows; ++r) {
            if (sink.stopRequested())
                return ImportError::Stopped;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                if (ImportError error =
                        errorOfFreexl(freexl_get_cell_value(book.handle, r, c, &value));
                    error != ImportError::None)
                    return error;
                switch (value.type) {
                case FREEXL_CELL_INT:
                    sink.cell(numericCellText(static_cast<double>(value.value.int_value)), r + 1);
                    break;
                case FREEXL_CELL_DOUBLE:
                    sink.cell(numericCellText(value.value.double_value), r + 1);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    if (value.value.text_value && *value.value.text_value)
                        sink.cell(value.value.text_value, r + 1);
                    break;
                default:
                    break;
                }
            }
        }
    }
    return ImportError::None;
}

} // namespace qorvane
