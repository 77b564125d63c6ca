/*
 * Turns an ImportError into words for a person: importErrorMessage names the file's last component
 * in quotes, in Chinese, for the window; importErrorReason names the whole path, in English, for
 * the command line. Both return an empty string for None and choose the WrongFormat wording by the
 * lower-cased extension.
 */
#include "import/ImportError.h"

namespace qorvane {
namespace {

// The last component of the path, or the whole path when it has none, such as a path ending in a
// separator.
std::string nameOf(const std::filesystem::path& path)
{
    auto name = path.filename().u8string();
    if (name.empty())
        name = path.u8string();
    return std::string(name.begin(), name.end());
}

// Only ASCII letters are lowered, so "Book.XLSX" gives ".xlsx" and gets the Excel wording; other
// bytes, such as those of UTF-8 characters, pass unchanged.
std::string extensionOf(const std::filesystem::path& path)
{
    auto ext = path.extension().u8string();
    std::string lower;
    for (char8_t c : ext)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower;
}

} // namespace

std::string importErrorMessage(ImportError error, const std::filesystem::path& path)
{
    const std::string name = "“" + nameOf(path) + "”";
    const std::string ext = extensionOf(path);
    switch (error) {
    case ImportError::None:
        return {};
    case ImportError::CannotOpen:
        return "无法打开文件" + name + "。";
    case ImportError::CannotRead:
        return "读取文件" + name + "时出错。";
    case ImportError::WrongFormat:
        if (ext == ".xls" || ext == ".xlsx")
            return "文件" + name + "不是有效的Excel文件。";
        if (ext == ".doc" || ext == ".docx")
            return "文件" + name + "不是有效的Word文件。";
        return "文件" + name + "的格式无法识别。";
    case ImportError::Encrypted:
        return "文件" + name + "已加密，无法读取。";
    case ImportError::TooLarge:
        return "文件" + name + "过大或结构异常，已拒绝读取。";
    case ImportError::Damaged:
        return "文件" + name + "已损坏，无法读取。";
    case ImportError::Stopped:
        return "已停止读取文件" + name + "。";
    }
    // Each enumerator returns inside the switch, so this is reached only for a value outside them.
    return {};
}

std::string importErrorReason(ImportError error, const std::filesystem::path& path)
{
    // The path as given: a command may name many files of one name in different folders.
    const auto whole = path.u8string();
    const std::string name(whole.begin(), whole.end());
    const std::string ext = extensionOf(path);
    switch (error) {
    case ImportError::None:
        return {};
    case ImportError::CannotOpen:
        return "cannot open " + name;
    case ImportError::CannotRead:
        return "cannot read " + name;
    case ImportError::WrongFormat:
        if (ext == ".xls" || ext == ".xlsx")
            return name + " is not an Excel workbook";
        if (ext == ".doc" || ext == ".docx")
            return name + " is not a Word document";
        return name + " is not in a format that can be read";
    case ImportError::Encrypted:
        return name + " is encrypted";
    case ImportError::TooLarge:
        return name + " is too large or malformed; refused";
    case ImportError::Damaged:
        return name + " is damaged";
    case ImportError::Stopped:
        return "stopped reading " + name;
    }
    return {};
}

} // namespace qorvane
