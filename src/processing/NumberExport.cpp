/*
 * Exports a number list to text files in one of six modes and keeps an account of what was
 * written. runExport sets up a Meter for the progress bar and a FileWriter that shares the
 * ExportResult. It then calls one mode function, which builds groups of item indices and hands
 * each group to FileWriter::write. write copies the items out in blocks and streams them through a
 * LineBuffer into an AtomicFileWriter, recording each finished or failed file. Items in finished
 * files are marked exported so that removeExported can drop them afterwards, and reportExport
 * turns the result into one message.
 */
#include "processing/NumberExport.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <optional>
#include <unordered_map>

#include "base/TextFile.h"
#include "db/DataMdb.h"
#include "numbers/LineBuffer.h"
#include "processing/GroupIndex.h"
#include "processing/ItemGroups.h"
#include "processing/NumberText.h"

namespace qorvane {
namespace {

// All, Batches and Prefix files end each line with CR LF, while the other modes use CR only;
// runExport picks one line end per export.
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kCr = "\r";
/// What a name taken from the data must not hold: a path's separators, and the end of a C
/// string. Without them no part can be a ".." of its own, being glued to "_" and a suffix.
constexpr std::string_view kNotInNames{"/\\\0", 3};

// Only pads and never cuts: padded(7, 4) is "0007", and padded(12345, 4) stays "12345".
std::string padded(std::size_t value, int width)
{
    std::string digits = std::to_string(value);
    if (digits.size() < static_cast<std::size_t>(width))
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

/// Drives a progress bar over the numbers written, in a few hundred steps at most.
class Meter {
public:
    // The step is total/500, but at least 1, so 1,000,000 items update the bar every 2000 items,
    // about 500 times in all.
    Meter(Progress* progress, std::size_t total, bool inHundreds)
        : m_progress(progress)
        , m_inHundreds(inHundreds)
        , m_step(std::max<std::size_t>(1, total / 500))
    {
        if (m_progress) {
            m_progress->setMaximum(scaled(total));
            m_progress->setPosition(0);
        }
    }
    // A position is reported only after at least a step's worth of items since the last report, so
    // the last few items may go unreported before finish.
    void advance(std::size_t items)
    {
        m_done += items;
        if (m_progress && m_done - m_reported >= m_step) {
            m_reported = m_done;
            m_progress->setPosition(scaled(m_done));
        }
    }
    void finish()
    {
        // Setting 0 empties the bar whether the export finished, stopped or failed.
        if (m_progress)
            m_progress->setPosition(0);
    }

private:
    std::int64_t scaled(std::size_t n) const
    {
        return static_cast<std::int64_t>(m_inHundreds ? n / 100 : n);
    }

    Progress* m_progress;
    bool m_inHundreds;
    std::size_t m_step;
    std::size_t m_done = 0;
    std::size_t m_reported = 0;
};

/// Writes the files of one export and keeps its account.
class FileWriter {
public:
    // The writer holds references only: the list, meter, stop token and result must outlive it,
    // and every file of one export adds to the same result.
    FileWriter(const NumberList& list, std::string_view lineEnd, Meter& meter,
               const std::stop_token& stop, ExportResult& result)
        : m_list(list)
        , m_lineEnd(lineEnd)
        , m_meter(meter)
        , m_stop(stop)
        , m_result(result)
    {
    }

    /// Writes `count` items, the k-th being item indexAt(k), to `path`. True once the file is
    /// complete and in place.
    template <typename IndexAt>
    bool write(const std::string& path, std::size_t count, IndexAt indexAt)
    {
        // Checking before the file is created means a stop between files leaves no empty file
        // behind.
        if (m_stop.stop_requested()) {
            m_result.stopped = true;
            return false;
        }
        constexpr std::size_t kBlock = 4096;
        AtomicFileWriter file{std::filesystem::path(path)};
        // The sink returns the file's own write result, and lines are buffered in 64 KiB before
        // reaching the file.
        LineBuffer lines([&](std::string_view bytes) { return file.write(bytes); }, m_lineEnd,
                         std::size_t(1) << 16);
        std::vector<std::size_t> block;
        block.reserve(kBlock);
        // The items go in blocks of kBlock, e.g. 10000 items as blocks of 4096, 4096 and 1808.
        for (std::size_t first = 0; first < count; first += kBlock) {
            // Gathering a block of handles first lets the loads of scattered items overlap;
            // spelling them one by one would wait for each in turn.
            block.clear();
            for (std::size_t k = first; k < count && k < first + kBlock; ++k)
                block.push_back(indexAt(k));
            // copyAt copies just the block's items into a separate list, whose texts are then
            // spelled out in block order.
            const NumberList part = m_list.copyAt(block);
            part.forEachText([&](std::string_view t) { lines.add(t); });
            // The meter counts items across all files of the export, not per file.
            m_meter.advance(part.size());
            if (m_stop.stop_requested()) {
                m_result.stopped = true;
                return false; // the temporary file goes with `file`
            }
        }
        // isOpen is checked only here, so a file that never opened still runs the loop and then
        // counts as failed; a file counts as written only when flush and commit both succeed.
        const bool ok = file.isOpen() && lines.flush() && file.commit();
        if (ok)
            ++m_result.filesWritten;
        else
            m_result.failedFiles.push_back(path);
        return ok;
    }

    /// Whether a stop ended the export: no later file is begun.
    bool stopped() const { return m_result.stopped; }

    /// Notes items as exported.
    void markExported(std::size_t index)
    {
        // The flag vector is sized to the whole list on the first mark only, so it stays empty
        // when nothing is exported.
        if (m_result.exported.empty())
            m_result.exported.assign(m_list.size(), false);
        m_result.exported[index] = true;
        ++m_result.exportedCount;
    }

private:
    const NumberList& m_list;
    std::string_view m_lineEnd;
    Meter& m_meter;
    const std::stop_token& m_stop;
    ExportResult& m_result;
};

void exportAll(const NumberList& list, const ExportRequest& request, FileWriter& writer)
{
    // The All file marks nothing as exported, so removeExported leaves the list untouched after
    // it.
    writer.write(allFileName(request.base, list.size()), list.size(),
                 [](std::size_t k) { return k; });
}

void exportBatches(const NumberList& list, const ExportRequest& request, FileWriter& writer)
{
    const std::size_t n = list.size();
    const std::size_t size = request.batchSize;
    // With 2500 items and a batch size of 1000, the files are batches 0001 and 0002 with 1000
    // items each and 0003 with 500, if autoBatch is set.
    for (std::size_t batch = 1, first = 0; first < n; ++batch, first += size) {
        const std::size_t count = std::min(size, n - first);
        if (writer.write(batchFileName(request.base, batch, count), count,
                         [first](std::size_t k) { return first + k; })) {
            for (std::size_t k = 0; k < count; ++k)
                writer.markExported(first + k);
        }
        // Without autoBatch only the first batch is written; a failed batch does not end the loop,
        // but a stop does.
        if (!request.autoBatch || writer.stopped())
            break;
    }
}

/// One file per group; `nameOf(group, count)` gives the file's path.
template <typename NameOf>
void exportGroups(const ItemGroups& groups, FileWriter& writer, NameOf&& nameOf)
{
    // Items are marked exported only for files that were committed, so a failed group stays in the
    // list.
    for (std::size_t g = 0; g < groups.groupCount() && !writer.stopped(); ++g) {
        auto items = groups.group(g);
        if (writer.write(nameOf(items), items.size(), [&](std::size_t k) { return items[k]; })) {
            for (std::uint32_t index : items)
                writer.markExported(index);
        }
    }
}

void exportByPrefix(const NumberList& list, const ExportRequest& request, FileWriter& writer,
                    ExportResult& result)
{
    const std::size_t length = request.prefixLength;
    // Items are grouped by the prefix as it goes into the file name, so that two prefixes that
    // differ only in a separator share one file rather than one replacing the other's.
    std::string scratch;
    const ItemGroups groups =
        groupItemsByKey(list, [&](std::string_view text) -> std::optional<std::string_view> {
            // Every item yields a key, so all items are chosen; e.g. with length 3, "13/…" and
            // "13\…" both key as "13_" and share one file.
            const std::string_view prefix = leadingBytes(text, length);
            if (isFileNamePart(prefix))
                return prefix;
            scratch = fileNamePart(prefix);
            return scratch;
        });
    result.chosen = groups.itemCount();
    exportGroups(groups, writer, [&](std::span<const std::uint32_t> items) {
        // The name is rebuilt from the group's first item, and sanitizing its prefix gives the
        // same text as the group's key.
        return prefixFileName(request.base,
                              fileNamePart(leadingBytes(list.text(items.front()), length)));
    });
}

void exportByRepeat(const NumberList& list, const ExportRequest& request, FileWriter& writer,
                    ExportResult& result)
{
    // Pass p takes the p-th copy of every text: group p − 1 holds the items that have p − 1
    // equal items before them.
    std::vector<std::uint32_t> ranks = list.occurrenceRanks();
    // For texts A, B, A, A the ranks are 0, 0, 1, 2, so there are 3 passes: file 1 holds A and B,
    // file 2 one A, and file 3 the last A.
    std::size_t passes = 0;
    for (std::uint32_t rank : ranks)
        passes = std::max<std::size_t>(passes, std::size_t(rank) + 1);
    // Every rank from 0 up to the largest occurs, so no group is empty.
    const ItemGroups groups = ItemGroups::fromIds(std::move(ranks), passes);
    result.chosen = groups.itemCount();
    std::size_t pass = 0;
    exportGroups(groups, writer, [&](std::span<const std::uint32_t> items) {
        // nameOf is called once per group, in group order, so ++pass numbers the files 001, 002
        // and so on in step with their groups.
        return repeatFileName(request.base, ++pass, items.size());
    });
}

void exportByRegion(const NumberList& list, const ExportRequest& request, RegionLookup& regions,
                    FileWriter& writer, ExportResult& result, const std::stop_token& stop)
{
    // Each item's segment, numbered in the order segments first appear, and the first item of
    // each.
    std::vector<std::uint32_t> ids;
    ids.reserve(list.size());
    std::vector<std::uint32_t> firstItem;
    {
        GroupIndex segments; // gone before the files are written
        list.forEachText([&](std::string_view text) {
            // A segment is the first 7 bytes, and a new id equals the number of segments seen so
            // far, which is how its first item is recorded.
            const std::uint32_t id = segments.idOf(leadingBytes(text, 7));
            if (id == firstItem.size())
                firstItem.push_back(static_cast<std::uint32_t>(ids.size()));
            ids.push_back(id);
        });
    }
    // Every segment's region before the first file: a database that fails part way must not
    // leave the files of half an answer. One file per region, by the name that goes into the
    // file name, the regions numbered in the order their first number appears.
    std::vector<std::string> regionNames;
    std::unordered_map<std::string, std::uint32_t> regionIds;
    std::vector<std::uint32_t> regionOfSegment(firstItem.size());
    // The lookup runs once per distinct segment, not per item, and a stop is checked before each
    // lookup.
    for (std::size_t s = 0; s < firstItem.size(); ++s) {
        if (stop.stop_requested()) {
            result.stopped = true;
            return;
        }
        std::optional<std::string> region =
            regions.regionOf(leadingBytes(list.text(firstItem[s]), 7));
        if (!region) {
            result.regionError = regions.failure();
            // A lookup that gives no reason still leaves a non-empty regionError, which is what
            // reportExport tests.
            if (result.regionError.empty())
                result.regionError = "the regions cannot be read";
            return;
        }
        // Regions are keyed by their sanitized names, so two names that differ only in a forbidden
        // byte share one file and one id.
        auto [at, added] = regionIds.try_emplace(fileNamePart(*region),
                                                 static_cast<std::uint32_t>(regionNames.size()));
        if (added)
            regionNames.push_back(at->first);
        regionOfSegment[s] = at->second;
    }
    for (std::uint32_t& id : ids)
        id = regionOfSegment[id];
    const ItemGroups groups = ItemGroups::fromIds(std::move(ids), regionNames.size());
    result.chosen = groups.itemCount();
    std::size_t group = 0;
    exportGroups(groups, writer, [&](std::span<const std::uint32_t> items) {
        // group counts the groups as exportGroups names them, so it indexes regionNames in the
        // same order.
        return regionFileName(request.base, regionNames[group++], items.size());
    });
}

void exportByType(const NumberList& list, const ExportRequest& request, const NumberRules& rules,
                  FileWriter& writer, ExportResult& result)
{
    const TypeCriterion& type = request.type;
    // The carrier test of a three-digit prefix, remembered: -1 not yet asked.
    std::array<signed char, 1000> carrierOf;
    // Each cached slot is -1 until asked, then 0 or 1; the cache treats the carrier test as fixed
    // by the first three digits.
    carrierOf.fill(-1);
    auto meets = [&](std::string_view text) {
        if (type.kind != TypeCriterion::Kind::Carrier || text.size() < 3)
            return type.matches(text, rules);
        // A non-digit byte wraps around to a large unsigned value, so the a > 9 test below also
        // catches bytes below '0'.
        const auto a = static_cast<unsigned>(static_cast<unsigned char>(text[0]) - '0');
        const auto b = static_cast<unsigned>(static_cast<unsigned char>(text[1]) - '0');
        const auto c = static_cast<unsigned>(static_cast<unsigned char>(text[2]) - '0');
        if (a > 9 || b > 9 || c > 9)
            return type.matches(text, rules);
        // E.g. "139…" uses slot 139.
        signed char& known = carrierOf[a * 100 + b * 10 + c];
        if (known < 0)
            known = type.matches(text, rules) ? 1 : 0;
        return known == 1;
    };
    // Carrier numbers grouped by their three-digit prefix in the order each prefix first
    // appears; a range keeps list order.
    const ItemGroups groups =
        groupItemsByKey(list, [&](std::string_view text) -> std::optional<std::string_view> {
            if (!meets(text))
                return std::nullopt;
            // Carrier matches group by their three-digit prefix, while every range match shares
            // the empty key and so forms one group in list order.
            return type.kind == TypeCriterion::Kind::Carrier ? leadingBytes(text, 3)
                                                             : std::string_view();
        });
    result.chosen = groups.itemCount();
    // When nothing matches no file is written, and reportExport shows its no-data message instead.
    if (groups.itemCount() == 0)
        return;
    const std::string path = typeFileName(request.base, type.fileKind(), groups.itemCount());
    // All groups go into one file, one group after another, following groups.order.
    if (writer.write(path, groups.itemCount(), [&](std::size_t k) { return groups.order[k]; })) {
        for (std::uint32_t index : groups.order)
            writer.markExported(index);
    }
}

} // namespace

bool isFileNamePart(std::string_view text)
{
    return text.find_first_of(kNotInNames) == std::string_view::npos;
}

std::string fileNamePart(std::string_view text)
{
    std::string part(text);
    // Every forbidden byte becomes '_', e.g. "a/b" becomes "a_b"; the length stays the same.
    for (std::size_t at = part.find_first_of(kNotInNames); at != std::string::npos;
         at = part.find_first_of(kNotInNames, at + 1))
        part[at] = '_';
    return part;
}

std::string exportBaseName(std::string_view chosenPath)
{
    constexpr std::string_view kTxt = ".txt";
    // Only one exact, case-sensitive ".txt" is removed: "out.txt" gives "out", while "out.TXT" is
    // kept whole.
    if (chosenPath.size() >= kTxt.size() && chosenPath.ends_with(kTxt))
        chosenPath.remove_suffix(kTxt.size());
    return std::string(chosenPath);
}

std::string allFileName(std::string_view base, std::size_t count)
{
    // E.g. base "out" with 1200 items gives "out_1200条.txt".
    return std::string(base) + "_" + std::to_string(count) + "条.txt";
}

std::string batchFileName(std::string_view base, std::size_t batch, std::size_t count)
{
    return std::string(base) + "_" + padded(batch, 4) + "_" + std::to_string(count) + "条.txt";
}

std::string prefixFileName(std::string_view base, std::string_view prefix)
{
    return std::string(base) + "_" + std::string(prefix) + "段.txt";
}

std::string repeatFileName(std::string_view base, std::size_t pass, std::size_t count)
{
    return std::string(base) + "_重复" + padded(pass, 3) + "_" + std::to_string(count) + "条.txt";
}

std::string regionFileName(std::string_view base, std::string_view region, std::size_t count)
{
    return std::string(base) + "_" + std::string(region) + "_" + std::to_string(count) + "条.txt";
}

std::string typeFileName(std::string_view base, std::string_view kind, std::size_t count)
{
    return std::string(base) + "_" + std::string(kind) + "_" + std::to_string(count) + "条.txt";
}

ExportResult runExport(const NumberList& list, const ExportRequest& request,
                       const NumberRules& rules, RegionLookup* regions, Progress* progress,
                       std::stop_token stop)
{
    ExportResult result;
    const std::size_t n = list.size();
    // Indices are stored as std::uint32_t, so a list this large is refused at once, with the base
    // name recorded as the failed file.
    if (n >= std::numeric_limits<std::uint32_t>::max()) {
        result.failedFiles.push_back(request.base);
        return result;
    }
    // The bar counts in hundreds only for All and Type, and only when the request asks for it.
    const bool hundreds = request.progressInHundreds &&
                          (request.mode == ExportMode::All || request.mode == ExportMode::Type);
    std::size_t total = n;
    // Without autoBatch only the first batch is written, so with 2500 items and batches of 1000
    // the bar's total is 1000.
    if (request.mode == ExportMode::Batches && !request.autoBatch)
        total = std::min(n, request.batchSize);
    Meter meter(progress, total, hundreds);
    FileWriter writer(list,
                      request.mode == ExportMode::All || request.mode == ExportMode::Batches ||
                              request.mode == ExportMode::Prefix
                          ? kCrLf
                          : kCr,
                      meter, stop, result);
    switch (request.mode) {
    case ExportMode::All:
        result.chosen = n;
        exportAll(list, request, writer);
        break;
    case ExportMode::Batches:
        // A batch size or prefix length of 0 and a missing region lookup all write nothing and
        // leave chosen at 0.
        if (request.batchSize > 0) {
            result.chosen = total;
            exportBatches(list, request, writer);
        }
        break;
    case ExportMode::Prefix:
        if (request.prefixLength > 0)
            exportByPrefix(list, request, writer, result);
        break;
    case ExportMode::Repeat:
        exportByRepeat(list, request, writer, result);
        break;
    case ExportMode::Region:
        if (regions)
            exportByRegion(list, request, *regions, writer, result, stop);
        break;
    case ExportMode::Type:
        exportByType(list, request, rules, writer, result);
        break;
    }
    // The bar is emptied on every path through the switch.
    meter.finish();
    return result;
}

void removeExported(NumberList& list, const ExportResult& result)
{
    // A flag vector sized for a different list means the list no longer matches the export, so
    // nothing is removed.
    if (result.exportedCount == 0 || result.exported.size() != list.size())
        return;
    if (result.exportedCount == list.size()) {
        list.clear();
        return;
    }
    // removeIf visits the items once each, in order.
    std::size_t i = 0;
    // i advances once per visit, so the i-th flag decides the i-th item.
    list.removeIf([&](std::string_view) { return result.exported[i++]; });
}

std::string writeFailureText(const ExportResult& result, bool consuming)
{
    if (result.failedFiles.empty())
        return {};
    // At most five names are listed; with more, the total number of failed files is appended.
    constexpr std::size_t kShown = 5;
    std::string text = "写入文件失败！请检查文件";
    for (std::size_t i = 0; i < result.failedFiles.size() && i < kShown; ++i)
        text += "【" + result.failedFiles[i] + "】";
    if (result.failedFiles.size() > kShown)
        text += "等" + std::to_string(result.failedFiles.size()) + "个文件";
    if (consuming)
        text += "\n这些文件的号码仍留在列表中。";
    return text;
}

void reportExport(const ExportRequest& request, const ExportResult& result,
                  std::size_t countAtStart, MessageBox& messages)
{
    // The checks run in order: a stop shows nothing, a region failure shows the database message,
    // a type export with no match says so, a write failure warns, and only a whole-list export
    // reports success, using the count from its start.
    if (result.stopped)
        return;
    if (!result.regionError.empty()) {
        showDatabaseFailure(messages);
        return;
    }
    if (request.mode == ExportMode::Type && result.chosen == 0) {
        messages.show("没有符合要求的数据！", MessageIcon::Information);
        return;
    }
    if (result.failed()) {
        messages.show(writeFailureText(result, request.consumes()), MessageIcon::Warning,
                      MessageButtons::Ok, "警告");
        return;
    }
    if (request.mode == ExportMode::All)
        messages.show("成功导出" + std::to_string(countAtStart) + "条手机号！");
}

} // namespace qorvane
