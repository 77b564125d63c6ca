#include "processing/ClassificationRegions.h"

#include "db/SegmentQueries.h"

namespace qorvane {
namespace {

// Past this many distinct segments one read of the table costs less than a query each.
constexpr std::size_t kQueriesBeforeTableRead = 2000;

} // namespace

ClassificationRegions::ClassificationRegions(Database& db)
    : m_db(db)
{
}

void ClassificationRegions::loadTable()
{
    std::unordered_map<std::string, std::string> table;
    Recordset r = m_db.query("select * from 手机分类");
    for (; !r.atEnd(); r.next()) {
        std::string segment = r.text(1);
        if (!segment.empty())
            table.try_emplace(std::move(segment), r.text(2)); // the first row of a segment
    }
    if (r.ok())
        m_table = std::move(table);
    else
        m_error = r.error();
}

std::optional<std::string> ClassificationRegions::regionOf(std::string_view segment)
{
    if (!m_table && m_error.empty() && ++m_queries == kQueriesBeforeTableRead + 1)
        loadTable(); // once
    if (!m_error.empty())
        return std::nullopt;

    if (m_table) {
        auto it = m_table->find(std::string(segment));
        return it == m_table->end() ? std::string(kOtherRegion) : it->second;
    }
    QueryAnswer<std::optional<SegmentInfo>> info = lookupSegment(m_db, segment);
    if (!info.ok()) {
        m_error = info.error;
        return std::nullopt;
    }
    return info.value ? info.value->region : std::string(kOtherRegion);
}

} // namespace qorvane
