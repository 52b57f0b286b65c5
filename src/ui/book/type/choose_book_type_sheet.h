#pragma once

#include <functional>

#include "bean/book_type.h"
#include "ui/widget/abs_list_sheet.h"

class OverlayRoute;

// The types a new book can start from: the local copy at once, the server's
// list when the copy is empty or more than two hours old. A row shows the
// type's icon, name and description; a pick calls back with the type.
class ChooseBookTypeSheet : public AbsListSheetState<BookType> {
    Q_OBJECT
public:
    ChooseBookTypeSheet(const QString& title, std::function<void(const BookType&)> onChosen, QWidget* parent = nullptr);

    // Opens the sheet; a pick closes it, then calls back.
    static OverlayRoute* show(QWidget* context, const QString& title, std::function<void(const BookType&)> onChosen);

protected:
    QCoro::Task<std::optional<Items>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(const std::optional<Items>& local) override;
    QCoro::Task<std::optional<Items>> loadFromAPI() override;
    QWidget* buildItem(const BookType& item, int index) override;
};
