#pragma once

#include <array>
#include <string>
#include <vector>

#include <QDialog>

#include "base/ui/PageWorker.h"
#include "db/Database.h"
#include "db/RangeChoice.h"
#include "numbers/AppContext.h"

class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QRadioButton;
class QTreeWidget;

namespace qorvane {

class NumberListModel;

/// "选择插入号段": regions from add.dat on the left; choosing one (a province or a city) lists
/// the segments 手机分类 holds for it, narrowed by the range radios; `插入` hands the selected
/// segments back in list order. data.mdb stays open on the window's own connection from its
/// opening until it closes. "导入号段数据…" merges a segment file into 手机分类 on a worker and
/// lists the chosen region again.
class SegmentPickerDialog : public QDialog {
    Q_OBJECT
public:
    SegmentPickerDialog(AppContext& context, QWidget* parent);

    /// The segments chosen by `插入`, ascending; empty when the window was closed otherwise.
    const std::vector<std::string>& pickedSegments() const { return m_picked; }

    void done(int result) override;

private:
    void buildRangeGroup();
    void fillTree();
    /// Lists the segments of the selected region for the selected radio.
    void listRegion();
    RangeChoice rangeChoice() const;
    void showSelectionCount();
    void insert();
    void importSegmentData();
    /// Disables what reads or picks from the table while an import writes it.
    void setImporting(bool importing);

    AppContext& m_context;
    /// The window's connection to data.mdb (外部数据库1), open while the window is.
    Database m_db;
    QTreeWidget* m_tree = nullptr;
    std::array<QRadioButton*, 5> m_radios{};
    QLineEdit* m_low = nullptr;
    QLineEdit* m_high = nullptr;
    QListView* m_list = nullptr;
    NumberListModel* m_model = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_totalLabel = nullptr;
    QLabel* m_selectedLabel = nullptr;
    std::vector<std::string> m_picked;
    /// Last member: it is destroyed first, so a running import stops before the rest goes.
    PageWorker m_importWorker;
};

} // namespace qorvane
