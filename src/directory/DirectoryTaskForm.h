#pragma once

#include <array>
#include <string>
#include <vector>

#include "directory/DirectoryHosts.h"
#include "directory/DirectoryQuery.h"

namespace qorvane {

/// A combo box of the task dialog: its items, its text and its selected index (-1: none).
struct ComboState {
    std::vector<std::string> items;
    std::string text;
    int index = -1;

    void clear();
};

/// The task dialog "添加任务" without its window: the site, the six filter combo boxes with
/// their fillers, the city list that follows the province, and the query its settings give.
class DirectoryTaskForm {
public:
    /// The combo boxes 组合框1 … 组合框6.
    enum Combo { Province, City, BusinessMode, Industry, Time, Member };
    static constexpr int kComboCount = 6;

    /// As the dialog opens: Alibaba, scope "全部", the combos filled for Alibaba.
    DirectoryTaskForm();

    DirectorySite site() const { return m_site; }
    /// A site radio was clicked: the combos are emptied and filled for the site.
    void setSite(DirectorySite site);

    const ComboState& combo(Combo which) const { return m_combos[which]; }
    /// The user picks item `index` of a combo; picking a province fills the city combo.
    void selectItem(Combo which, int index);

    std::string name;     ///< 编辑框2, as typed
    std::string keyword;  ///< 编辑框1
    bool scopeAll = true; ///< 单选框1 "全部" rather than 单选框2 "公司名"

    /// The query settings, with `year` as the current year.
    DirectoryQueryInput queryInput(int year) const;

private:
    void fillAlibaba();
    void fillHc360();
    void provinceChanged();

    DirectorySite m_site = DirectorySite::Alibaba;
    std::array<ComboState, kComboCount> m_combos;
};

} // namespace qorvane
