/*
 * Maps a file's extension or the chosen import source to an ImportFormat, gives the file dialog
 * its filters, and sends the file to the reader for its format. importFormatFor uses
 * importFormatOf and keeps the result within the source's two formats. readImportFile turns
 * exceptions thrown by any reader into ImportError values.
 */
#include "import/ImportFormat.h"

#include <exception>
#include <new>

#include "import/DocReader.h"
#include "import/DocxReader.h"
#include "import/TextReader.h"
#include "import/XlsReader.h"
#include "import/XlsxReader.h"

namespace qorvane {
namespace {

std::string lowerExtension(const std::filesystem::path& path)
{
    // The extension keeps its dot and is empty when there is none. Only ASCII letters are lowered,
    // so UTF-8 bytes pass unchanged; "a.tar.XLSX" gives ".xlsx".
    std::string ext = path.extension().string();
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return ext;
}

} // namespace

ImportFormat importFormatOf(const std::filesystem::path& path)
{
    const std::string ext = lowerExtension(path);
    if (ext == ".xls")
        return ImportFormat::Xls;
    if (ext == ".xlsx")
        return ImportFormat::Xlsx;
    if (ext == ".doc")
        return ImportFormat::Doc;
    if (ext == ".docx")
        return ImportFormat::Docx;
    // A name with no extension also lands here.
    return ImportFormat::Text;
}

std::vector<FileFilter> importFilters(ImportSource source)
{
    switch (source) {
    case ImportSource::Text:
        return {{"文本文件", "*.txt"}};
    case ImportSource::Excel:
        return {{"Excel文件", "*.xls;*.xlsx"}};
    case ImportSource::Word:
        return {{"Word文件", "*.doc;*.docx"}};
    }
    return {};
}

ImportFormat importFormatFor(ImportSource source, const std::filesystem::path& path)
{
    // For example, Word with "notes.txt" names Text, which is neither Docx nor Doc, so it is read
    // as Doc.
    const ImportFormat named = importFormatOf(path);
    switch (source) {
    case ImportSource::Text:
        return ImportFormat::Text;
    case ImportSource::Excel:
        return named == ImportFormat::Xlsx ? ImportFormat::Xlsx : ImportFormat::Xls;
    case ImportSource::Word:
        return named == ImportFormat::Docx ? ImportFormat::Docx : ImportFormat::Doc;
    }
    return ImportFormat::Text;
}

ImportError readImportFile(const std::filesystem::path& path, ImportFormat format, TextSink& sink)
{
    // What the libraries behind the readers throw (out of memory, a path they cannot take)
    // fails this file with its message instead of ending the program.
    try {
        switch (format) {
        case ImportFormat::Text:
            return readTextFile(path, sink);
        case ImportFormat::Xls:
            return readXls(path, sink);
        case ImportFormat::Xlsx:
            return readXlsx(path, sink);
        case ImportFormat::Doc:
            return readDoc(path, sink);
        case ImportFormat::Docx:
            return readDocx(path, sink);
        }
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so it must be caught first or it would be
        // reported as CannotRead.
        return ImportError::TooLarge;
    } catch (const std::exception&) {
        return ImportError::CannotRead;
    }
    // Reached only for a format value outside the five listed ones.
    return ImportError::WrongFormat;
}

} // namespace qorvane
