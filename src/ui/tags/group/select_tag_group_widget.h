#pragma once

#include <QListView>
#include <QSet>
#include <QString>
#include <functional>

#include "bean/tag_group.h"
#include "ui/widget/abs_list_sheet.h"

class OverlayRoute;
class QStandardItemModel;

// The sheet that picks a stored tag group ("Change group"): the user's
// groups from the local table without those of `excludedIds`, never the
// ungrouped one; it never asks the server. A pick goes to the callback,
// which closes the sheet.
class SelectTagGroupWidget : public AbsListSheetState<TagGroup> {
    Q_OBJECT
public:
    SelectTagGroupWidget(QSet<QString> excludedIds, std::function<void(const TagGroup&)> onSelect,
                         QWidget* parent = nullptr);

    static OverlayRoute* show(QWidget* context, QSet<QString> excludedIds, std::function<void(const TagGroup&)> onSelect);

    QListView* listView() const { return _list; }
    void tapRow(int row);

protected:
    QCoro::Task<std::optional<Items>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(const std::optional<Items>&) override { co_return false; }
    QCoro::Task<std::optional<Items>> loadFromAPI() override { co_return std::nullopt; }
    QWidget* buildItem(const TagGroup&, int) override { return nullptr; }
    QWidget* buildListWidget() override;
    void updateListWidget() override;

private:
    QSet<QString> _excluded;
    std::function<void(const TagGroup&)> _onSelect;
    QListView* _list = nullptr;
    QStandardItemModel* _model = nullptr;
};
