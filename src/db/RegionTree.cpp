/*
 * Turns the region file of the program folder into a RegionTree. load refuses anything that is not
 * a regular file or is past the size bound, decodes the bytes and passes the text to parse. parse
 * cuts the text into lines, and namesOf cuts each line into names. The first name of a line
 * becomes a province and the rest become its cities.
 */
#include "db/RegionTree.h"

#include "base/Encoding.h"
#include "base/TextFile.h"

namespace qorvane {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// The names of one line: split at every space, each trimmed, empty ones left out.
std::vector<std::string> namesOf(std::string_view line)
{
    std::vector<std::string> names;
    std::size_t at = 0;
    // Runs once more with at equal to the size, so the last name is taken; at then becomes size +
    // 1 and the loop ends. Two spaces in a row give an empty name, which is dropped.
    while (at <= line.size()) {
        std::size_t end = line.find(' ', at);
        if (end == std::string_view::npos)
            end = line.size();
        std::string_view name = line.substr(at, end - at);
        while (!name.empty() && isBlank(name.front()))
            name.remove_prefix(1);
        while (!name.empty() && isBlank(name.back()))
            name.remove_suffix(1);
        if (!name.empty())
            names.emplace_back(name);
        at = end + 1;
    }
    return names;
}

} // namespace

RegionTree RegionTree::parse(std::string_view text)
{
    RegionTree tree;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = text.size();
        // A CR LF ending stops the line at the CR. The LF then begins an empty line, whose names
        // come back empty, so it adds no province.
        std::vector<std::string> names = namesOf(text.substr(at, end - at));
        if (!names.empty()) {
            Province province{std::move(names.front()), {}};
            province.cities.assign(std::make_move_iterator(names.begin() + 1),
                                   std::make_move_iterator(names.end()));
            tree.provinces.push_back(std::move(province));
        }
        at = end + 1;
    }
    return tree;
}

RegionTree RegionTree::load(const ProgramDir& dir)
{
    // A few kilobytes; anything far larger, or not a file, is no region tree.
    constexpr std::size_t kMaxBytes = std::size_t(16) << 20;
    std::error_code ec;
    const auto path = dir.file(kRegionFileName);
    if (!std::filesystem::is_regular_file(path, ec))
        return {};
    const auto bytes = readFileBytes(path, nullptr, kMaxBytes);
    if (!bytes || bytes->size() > kMaxBytes)
        return {};
    return parse(decodeText(*bytes));
}

} // namespace qorvane
