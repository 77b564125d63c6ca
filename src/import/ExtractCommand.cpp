#include "import/ExtractCommand.h"

#include <cstring>
#include <functional>
#include <iostream>
#include <unistd.h>

#include "base/InterruptGuard.h"
#include "import/ImportFormat.h"
#include "import/NumberExtractor.h"
#include "import/TextReader.h"
#include "numbers/RulesSettings.h"

namespace qorvane {
namespace {

/// A stream other than the process's standard input (a test's), read like a file.
class StreamSource : public ByteSource {
public:
    explicit StreamSource(std::istream& in)
        : m_in(in)
    {
    }

    ImportError read(char* into, std::size_t size, std::size_t& got) override
    {
        m_in.read(into, static_cast<std::streamsize>(size));
        got = static_cast<std::size_t>(m_in.gcount());
        return m_in.bad() ? ImportError::CannotRead : ImportError::None;
    }

private:
    std::istream& m_in;
};

/// The extraction routine, also told when a piece of running text has been read through, and
/// stopped once the numbers can go nowhere.
class PieceExtractor : public NumberExtractor {
public:
    PieceExtractor(const RecognitionRule& rule, OnNumbers onNumbers, std::function<void()> onPiece,
                   const std::ostream& out)
        : NumberExtractor(rule, std::move(onNumbers))
        , m_onPiece(std::move(onPiece))
        , m_out(out)
    {
    }

    void text(std::string_view utf8) override
    {
        NumberExtractor::text(utf8);
        m_onPiece();
    }

    void take(std::string_view lines, const LineFindings& found) override
    {
        NumberExtractor::take(lines, found);
        m_onPiece();
    }

    bool stopRequested() const override { return !m_out || InterruptGuard::requested(); }

private:
    std::function<void()> m_onPiece;
    const std::ostream& m_out;
};

} // namespace

int runExtractCommand(std::span<const std::string> args, CommandIo& io)
{
    // The numbers recognised are those sys.ini's prefixes allow; without the file, or without
    // a "1" + digit prefix in it, the classic 1[358] rule.
    const auto ini = readSettingsFile(io);
    if (!ini)
        return 1;
    const RecognitionRule rule =
        RecognitionRule::fromRules(RulesSettings::fromIni(*ini).toStartupRules());

    std::string out;
    auto flush = [&] {
        io.out.write(out.data(), static_cast<std::streamsize>(out.size()));
        out.clear();
    };
    // Text goes out as it is read, each piece's numbers at once: standard input may be a pipe
    // that never ends. The numbers of an Office file wait until the whole file has been read,
    // so one that fails adds nothing.
    bool streaming = false;
    PieceExtractor extractor(
        rule,
        [&](const std::string_view* numbers, std::size_t count) {
            // Every number is 11 digits: a line is 12 bytes, written in place.
            const std::size_t at = out.size();
            out.resize(at + count * 12);
            char* line = out.data() + at;
            for (std::size_t i = 0; i < count; ++i, line += 12) {
                std::memcpy(line, numbers[i].data(), 11);
                line[11] = '\n';
            }
            if (streaming && out.size() >= (1u << 20))
                flush();
        },
        [&] {
            if (streaming && !out.empty()) {
                flush();
                io.out.flush();
            }
        },
        io.out);

    std::vector<std::string> files(args.begin(), args.end());
    if (files.empty())
        files.emplace_back("-");
    int code = 0;
    for (const std::string& file : files) {
        if (!io.out)
            break;
        ImportError error;
        const ImportFormat format = file == "-" ? ImportFormat::Text : importFormatOf(file);
        streaming = format == ImportFormat::Text;
        if (file == "-" && !checkStandardInput(io)) {
            code = 1;
            continue;
        }
        if (file == "-") {
            // The process's own standard input is read with read(2), which hands on what a
            // pipe has sent so far; a stream's read waits until its buffer is full.
            if (io.in.rdbuf() == std::cin.rdbuf()) {
                InputFile input;
                error = input.borrow(STDIN_FILENO);
                if (error == ImportError::None)
                    error = readTextFrom(input, extractor);
            } else {
                StreamSource input(io.in);
                error = readTextFrom(input, extractor);
            }
        } else if (format == ImportFormat::Text) {
            error = readImportFile(file, format, extractor);
        } else {
            // An Office file may need a temporary copy (a .xls's workbook stream): Ctrl-C or
            // SIGTERM stops the reader between rows, which removes it, and the command.
            InterruptGuard interrupts;
            error = readImportFile(file, format, extractor);
            // A reader stopped for a failed output is no interruption: that ends below.
            if (InterruptGuard::requested() || (error == ImportError::Stopped && io.out)) {
                io.err << "qorvane: interrupted while reading " << file << '\n';
                io.out.flush();
                return InterruptGuard::kExitCode;
            }
        }
        extractor.finish();
        if (!io.out)
            break; // standard input may never end: stop reading what cannot be written
        if (error != ImportError::None) {
            // A file that fails adds nothing more, not the numbers read before the failure.
            out.clear();
            io.err << "qorvane: " << importErrorReason(error, file) << '\n';
            code = 1;
            continue;
        }
        flush();
    }
    return finishOutput(io) ? code : 1;
}

} // namespace qorvane
