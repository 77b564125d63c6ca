#pragma once

#include <cstddef>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/Prompts.h"
#include "numbers/NumberList.h"
#include "numbers/NumberRules.h"
#include "processing/ExportRequest.h"
#include "processing/ExportResult.h"
#include "processing/RegionLookup.h"

namespace qorvane {

/// The chosen path without a final ".txt" (lower case only): every file of an export is named
/// this followed by its suffix.
std::string exportBaseName(std::string_view chosenPath);

/// A text from the data (a prefix, a region) as part of a file name: '/', '\\' and NUL become
/// '_', so the file stays beside the chosen path. isFileNamePart: nothing needs replacing.
std::string fileNamePart(std::string_view text);
bool isFileNamePart(std::string_view text);

/// File names (UTF-8 paths). Numbers below the padding width get leading zeros; wider numbers
/// are written whole, so every batch and every pass has a name of its own.
std::string allFileName(std::string_view base, std::size_t count);                      // _n条.txt
std::string batchFileName(std::string_view base, std::size_t batch, std::size_t count); // _0001_n条
std::string prefixFileName(std::string_view base, std::string_view prefix);             // _K段.txt
std::string repeatFileName(std::string_view base, std::size_t pass,
                           std::size_t count); // _重复001_n条
std::string regionFileName(std::string_view base, std::string_view region, std::size_t count);
std::string typeFileName(std::string_view base, std::string_view kind, std::size_t count);

/// Writes the files of one export of `list` and says which items went into files that were
/// written completely; it does not change the list (see removeExported), so it can run on a
/// worker thread while the window still shows the list. Each grouping mode reads the list
/// once, whatever the number of groups; Region writes one file per region, its numbers in list
/// order. Prefix and Region name their files through fileNamePart. Files are written through a
/// temporary name and renamed into place; a file that fails is left out and named in the
/// result. A stop ends the export between two blocks of a file: the files finished stay, the
/// one being written goes. Line ends: CR LF for All, Batches and Prefix; CR for Repeat, Region
/// and Type. `regions` is needed for Region only. `progress` (may be null) is called from this
/// thread. Lists of 2^32 − 1 items or more are refused (every file fails).
ExportResult runExport(const NumberList& list, const ExportRequest& request,
                       const NumberRules& rules, RegionLookup* regions,
                       Progress* progress = nullptr, std::stop_token stop = {});

/// Removes the exported items from the list runExport read (unchanged since), in one pass.
void removeExported(NumberList& list, const ExportResult& result);

/// "写入文件失败！请检查文件【…】" naming the failed files (the first few of many), with a
/// note for a consuming export that their numbers stay in the list. Empty when none failed.
std::string writeFailureText(const ExportResult& result, bool consuming);

/// The messages after an export of `countAtStart` items: the database warning when the regions
/// could not be read; a failed file (warning, "警告"); for
/// All without failure "成功导出" + n + "条手机号！"; for Type when nothing met the criterion
/// "没有符合要求的数据！" (information).
void reportExport(const ExportRequest& request, const ExportResult& result,
                  std::size_t countAtStart, MessageBox& messages);

} // namespace qorvane
