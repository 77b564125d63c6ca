/*
 * Reads and writes compound-document files through libgsf. open() checks that the path is a
 * regular file with the expected eight-byte header before handing it to libgsf, and keeps the
 * input and its msole infile until the destructor releases them. streamSize, hasStream, read and
 * readAll then look up named child streams, each one opened and released within the call.
 * writeStreams builds a new file from named byte strings in one pass. initGsf runs once before any
 * libgsf use, in reading and in writing.
 */
#include "import/CompoundFile.h"

#include <fstream>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <mutex>

#include "import/ImportLimits.h"

namespace qorvane {
namespace {

// Compared with a file's first eight bytes; a mismatch is reported as WrongFormat rather than
// Damaged.
constexpr std::string_view kSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

void initGsf()
{
    // call_once sets up libgsf and the silent log handlers a single time, even when several
    // threads open files at once.
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // A damaged file is reported by the reader's own error; libgsf's notes on what it found
        // wrong would only clutter standard error.
        for (const char* domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(
                domain,
                static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL |
                                            G_LOG_LEVEL_MESSAGE),
                [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
}

/// A child stream, released when it goes out of scope.
struct Child {
    // Holds the one reference returned by gsf_infile_child_by_name; it is null when the stream is
    // absent.
    GsfInput* input;
    ~Child()
    {
        if (input)
            g_object_unref(input);
    }
};

} // namespace

CompoundFile::~CompoundFile()
{
    // Either pointer may be null when open() failed partway.
    if (m_infile)
        g_object_unref(m_infile);
    if (m_input)
        g_object_unref(m_input);
}

ImportError CompoundFile::open(const std::filesystem::path& path)
{
    std::error_code ec;
    // The error_code form turns a missing or inaccessible path into CannotOpen instead of an
    // exception.
    if (!std::filesystem::is_regular_file(path, ec))
        return ImportError::CannotOpen;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ImportError::CannotOpen;
    char head[8] = {};
    in.read(head, sizeof head);
    // A file shorter than eight bytes (gcount below 8) is WrongFormat too.
    if (in.gcount() != sizeof head || std::string_view(head, sizeof head) != kSignature)
        return ImportError::WrongFormat;

    initGsf();
    GError* error = nullptr;
    // GError details are discarded; each failure maps to one ImportError.
    m_input = gsf_input_stdio_new(path.c_str(), &error);
    if (!m_input) {
        if (error)
            g_error_free(error);
        return ImportError::CannotOpen;
    }
    m_infile = gsf_infile_msole_new(m_input, &error);
    if (!m_infile) {
        if (error)
            g_error_free(error);
        // The header matched but libgsf could not parse the directory, so the file counts as
        // damaged.
        return ImportError::Damaged;
    }
    return ImportError::None;
}

bool CompoundFile::hasStream(const char* name) const
{
    // A stream of size zero still counts as present.
    return streamSize(name) >= 0;
}

std::int64_t CompoundFile::streamSize(const char* name) const
{
    if (!m_infile)
        return -1;
    Child child{gsf_infile_child_by_name(m_infile, name)};
    // -1 covers both a file not opened and a name not found.
    return child.input ? static_cast<std::int64_t>(gsf_input_size(child.input)) : -1;
}

ImportError CompoundFile::read(const char* name, std::uint64_t offset, std::uint64_t size,
                               std::string& out) const
{
    out.clear();
    if (!m_infile)
        return ImportError::CannotRead;
    Child child{gsf_infile_child_by_name(m_infile, name)};
    if (!child.input)
        return ImportError::WrongFormat;
    const auto total = static_cast<std::uint64_t>(gsf_input_size(child.input));
    // The whole stream's size is checked against the limit, even when only a small range is asked
    // for.
    if (total > importlimits::kMaxStreamBytes)
        return ImportError::TooLarge;
    // Written so that offset + size cannot overflow: total 100, offset 90, size 20 fails because
    // 20 > 10.
    if (offset > total || size > total - offset)
        return ImportError::Damaged;
    // gsf_input_seek returns TRUE on failure.
    if (gsf_input_seek(child.input, static_cast<gsf_off_t>(offset), G_SEEK_SET))
        return ImportError::Damaged;
    // On every failure out is left empty, because it was cleared on entry and is cleared again if
    // a block read fails.
    out.resize(static_cast<std::size_t>(size));
    // Reads in one-MiB blocks.
    constexpr std::size_t kBlock = 1u << 20;
    for (std::size_t at = 0; at < out.size(); at += kBlock) {
        std::size_t n = std::min(kBlock, out.size() - at);
        // gsf_input_read returns null when it cannot supply the bytes.
        if (!gsf_input_read(child.input, n, reinterpret_cast<guint8*>(out.data() + at))) {
            out.clear();
            return ImportError::Damaged;
        }
    }
    return ImportError::None;
}

ImportError CompoundFile::readAll(const char* name, std::string& out) const
{
    std::int64_t size = streamSize(name);
    if (size < 0)
        return ImportError::WrongFormat;
    // The stream is looked up twice, once for its size and once in read().
    return read(name, 0, static_cast<std::uint64_t>(size), out);
}

bool CompoundFile::writeStreams(const std::filesystem::path& path,
                                std::initializer_list<NamedStream> streams)
{
    initGsf();
    GError* error = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(path.c_str(), &error);
    if (!sink) {
        if (error)
            g_error_free(error);
        return false;
    }
    GsfOutfile* file = gsf_outfile_msole_new(sink);
    bool ok = file != nullptr;
    if (ok) {
        for (const NamedStream& s : streams) {
            // FALSE makes a plain stream, not a storage.
            GsfOutput* stream = gsf_outfile_new_child(file, s.name, FALSE);
            // `ok` is only combined at the end, so later streams are still written and closed
            // after an earlier failure.
            ok = stream &&
                 gsf_output_write(stream, s.bytes.size(),
                                  reinterpret_cast<const guint8*>(s.bytes.data())) &&
                 ok;
            if (stream) {
                ok = gsf_output_close(stream) && ok;
                g_object_unref(stream);
            }
        }
        ok = gsf_output_close(GSF_OUTPUT(file)) && ok;
        g_object_unref(file);
    }
    // Closing the outfile may already close the sink, so the sink is closed only if it is still
    // open.
    ok = (gsf_output_is_closed(sink) || gsf_output_close(sink)) && ok;
    g_object_unref(sink);
    return ok;
}

} // namespace qorvane
