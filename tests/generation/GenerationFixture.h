#pragma once

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QTreeWidget>

#include "base/Encoding.h"
#include "db/DbFixture.h"
#include "db/Tables.h"
#include "numbers/AppContext.h"
#include "numbers/NumberListModel.h"
#include "support/FakePrompts.h"
#include "support/GuiTest.h"
#include "support/TempDir.h"

namespace qorvane::test {

/// A program folder with add.dat (GBK) and a small data.mdb of the shipped layout:
/// 广东 with 广州 and 深圳, and 北京.
class GenerationFixture : public ::testing::Test {
protected:
    GenerationFixture()
        : context{ProgramDir(dir.path()), {}, fakes.prompts()}
    {
        dir.write("add.dat", utf8ToGb18030("广东 广州 深圳\r\n北京\r\n"));
    }

    void writeDatabase()
    {
        createDatabase(dir.file("data.mdb"),
                       {kCreateClassificationTable, kCreateClassificationIndex,
                        "INSERT INTO 手机分类 VALUES ('1500003', '广东省深圳市', '移动')",
                        "INSERT INTO 手机分类 VALUES ('1390000', '广东省深圳市', '移动')",
                        "INSERT INTO 手机分类 VALUES ('1300001', '广东省深圳市', '联通')",
                        "INSERT INTO 手机分类 VALUES ('1380005', '广东省深圳市', '移动')",
                        "INSERT INTO 手机分类 VALUES ('1330002', '广东省深圳市', '电信')",
                        "INSERT INTO 手机分类 VALUES ('1380001', '广东省广州市', '移动')",
                        "INSERT INTO 手机分类 VALUES ('1390005', '北京市', '移动')"});
    }

    /// What a control shows as its caption: a button's or label's text, a group's title.
    static QString captionOf(QWidget* w)
    {
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return b->text();
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text();
        if (auto* g = qobject_cast<QGroupBox*>(w))
            return g->title();
        return {};
    }

    /// Clicks a push button or a radio button.
    static void press(QObject* root, const char* name)
    {
        if (auto* button = child<QAbstractButton>(root, name))
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    }

    /// The texts a list view shows, in order.
    static std::vector<std::string> shown(QAbstractItemView* view)
    {
        return static_cast<NumberListModel*>(view->model())->list().texts();
    }

    static void chooseRegion(QWidget* picker, const char* name)
    {
        auto* tree = child<QTreeWidget>(picker, "树型框1");
        const auto items =
            tree->findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << name;
        tree->setCurrentItem(items.front());
    }

    /// Selects rows of the picker's list as a user's clicks would.
    /// Clicks the rows, by default with Ctrl held: each click adds its row or takes it away.
    static void selectRows(QWidget* picker, std::initializer_list<int> rows,
                           Qt::KeyboardModifiers keys = Qt::ControlModifier)
    {
        auto* list = child<QListView>(picker, "列表框1");
        for (int row : rows) {
            const QModelIndex index = list->model()->index(row, 0);
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, keys,
                              list->visualRect(index).center());
        }
    }

    TempDir dir;
    FakePrompts fakes;
    AppContext context;
};

} // namespace qorvane::test
