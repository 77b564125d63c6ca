#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "import/ImportError.h"

struct _GsfInfile;
struct _GsfInput;

namespace qorvane {

/// A Microsoft compound file (.xls, .doc) read through libgsf: its named streams, read within
/// the bounds of ImportLimits.h.
class CompoundFile {
public:
    CompoundFile() = default;
    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    /// WrongFormat when the file does not start with the compound file signature.
    ImportError open(const std::filesystem::path& path);

    bool hasStream(const char* name) const;

    /// The size of stream `name`, or -1 when there is none.
    std::int64_t streamSize(const char* name) const;

    /// Reads `size` bytes at `offset` of stream `name` into `out`. Damaged when they lie past
    /// its end, TooLarge when the stream is larger than kMaxStreamBytes.
    ImportError read(const char* name, std::uint64_t offset, std::uint64_t size,
                     std::string& out) const;

    /// Reads the whole stream.
    ImportError readAll(const char* name, std::string& out) const;

    struct NamedStream {
        const char* name;
        std::string_view bytes;
    };

    /// Writes a new compound file at `path` holding these streams. Returns false on failure.
    static bool writeStreams(const std::filesystem::path& path,
                             std::initializer_list<NamedStream> streams);

private:
    _GsfInput* m_input = nullptr;
    _GsfInfile* m_infile = nullptr;
};

} // namespace qorvane
