#include "import/ExtractCommand.h"

#include <ostream>

#include "import/ImportFormat.h"
#include "import/NumberExtractor.h"
#include "import/TextReader.h"

namespace qorvane {

int runExtractCommand(std::span<const std::string> args, CommandIo& io)
{
    std::string out;
    auto flush = [&] {
        io.out.write(out.data(), static_cast<std::streamsize>(out.size()));
        out.clear();
    };
    // Text cannot fail once it is open, so its numbers go out as they come; the numbers of an
    // Office file wait until the whole file has been read.
    bool streaming = false;
    NumberExtractor extractor([&](std::string_view number) {
        out.append(number);
        out += '\n';
        if (streaming && out.size() >= (1u << 20))
            flush();
    });

    std::vector<std::string> files(args.begin(), args.end());
    if (files.empty())
        files.emplace_back("-");
    int code = 0;
    for (const std::string& file : files) {
        ImportError error;
        const ImportFormat format = file == "-" ? ImportFormat::Text : importFormatOf(file);
        streaming = format == ImportFormat::Text;
        if (file == "-") {
            auto bytes = readCommandInput(file, io);
            if (!bytes) {
                code = 1;
                continue;
            }
            error = readTextBytes(*bytes, extractor);
        } else {
            error = readImportFile(file, format, extractor);
        }
        extractor.finish();
        if (error != ImportError::None) {
            // A file that fails adds nothing, not the numbers read before the failure.
            out.clear();
            io.err << "qorvane: " << importErrorReason(error, file) << '\n';
            code = 1;
            continue;
        }
        flush();
    }
    io.out.flush();
    return code;
}

} // namespace qorvane
