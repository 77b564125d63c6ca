#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/Database.h"
#include "processing/RegionLookup.h"

namespace qorvane {

/// Regions from table 手机分类 of an open data.mdb: a segment's region is the 省份 of its row.
/// The first lookups query the table one segment at a time; a list with many distinct segments
/// then reads the whole table once instead. After the table fails to read (a damaged file)
/// every lookup fails.
class ClassificationRegions : public RegionLookup {
public:
    explicit ClassificationRegions(Database& db);

    std::optional<std::string> regionOf(std::string_view segment) override;
    std::string failure() const override { return m_error; }

private:
    void loadTable();

    Database& m_db;
    std::size_t m_queries = 0;
    std::optional<std::unordered_map<std::string, std::string>> m_table;
    std::string m_error;
};

} // namespace qorvane
