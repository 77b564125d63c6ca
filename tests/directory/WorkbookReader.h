#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qorvane::test {

/// A sheet read back from a workbook: its name and its rows of cell texts.
struct ReadSheet {
    std::string name;
    std::vector<std::vector<std::string>> rows;
};

/// Reads an .xls through libfreexl; empty when it cannot be read.
std::vector<ReadSheet> readXls(const std::filesystem::path& path);
/// Reads an .xlsx from its XML (libzip and pugixml); empty when it cannot be read.
std::vector<ReadSheet> readXlsx(const std::filesystem::path& path);

} // namespace qorvane::test
