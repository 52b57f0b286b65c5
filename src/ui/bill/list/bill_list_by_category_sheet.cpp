/*
 * Lists the bills of one category, and for a first-level category those of its subcategories too.
 * show opens the sheet with the current book; the base class then works through loadFromDB, which
 * passes test as the per-bill predicate to queryByTime. The title row carries the sort and
 * statistics buttons.
 */
#include "ui/bill/list/bill_list_by_category_sheet.h"

#include "bean/book.h"
#include "bean/filter/book_filter.h"
#include "book/book_manager.h"
#include "database/category_dao.h"
#include "generated/l10n/s.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include <QPointer>
#include "utils/login_session.h"

BillListByCategorySheet::BillListByCategorySheet(BillListFilterArgs args, Category category, bool firstLevel,
                                                 QWidget* parent)
    : AbsBillListByFilterState(std::move(args), parent), _category(std::move(category)), _firstLevel(firstLevel) {
    // The subcategory ids are read once here and kept, so test needs no database query per bill.
    if (_firstLevel && _category.id) {
        for (qint64 id : CategoryDao().getSubListIds(*_category.id)) _subIds.insert(id);
    }
}

bool BillListByCategorySheet::test(const Bill& bill) const {
    // Without this check a bill lacking a category would match a category lacking an id, since two
    // empty ids compare equal.
    if (!_category.id) return false;
    if (bill.cateid == _category.id) return true;
    if (!_firstLevel) return false;
    if (bill.cateid && _subIds.contains(*bill.cateid)) return true;
    // Catches a subcategory missing from _subIds when the bill carries its own category data.
    return bill.category && bill.category->parentId == _category.id;
}

std::optional<QList<Bill>> BillListByCategorySheet::loadFromDB() {
    return queryByTime([this](const Bill& b) { return test(b); });
}

QList<ActionItem> BillListByCategorySheet::buildActions() {
    QList<ActionItem> actions;
    // Sorting is offered from five bills on, counted when the title is built.
    if (items().size() > 4) actions.append(sortAction(true));
    ActionItem stat;
    stat.text = S::current().stat_title();
    QPointer<BillListByCategorySheet> self(this);
    stat.onTap = [self] {
        if (self) app_pages::openSingleStat(self, self->_category);
    };
    actions.append(stat);
    return actions;
}

QWidget* BillListByCategorySheet::buildTitle() {
    SheetTitleOptions options;
    options.actions = buildActions();
    return new SheetTitleWidget(titleText(), options);
}

void BillListByCategorySheet::show(QWidget* context, const Category& category, bool firstLevel,
                                   const DateFilter& dateFilter, const QString& title) {
    const std::optional<Book>& current = BookManager::instance().currentBook();
    const Book book = current ? *current : Book(Book::kDefaultBookId, LoginSession::current().loginUserId());
    openSheet(context, [=](QWidget* route) -> QWidget* {
        // A local is enough, because the sheet copies the filter during construction.
        const BookFilter books(book);
        BillListFilterArgs args;
        args.title = title;
        args.dateFilter = dateFilter;
        args.bookFilter = &books;
        auto* sheet = new BillListByCategorySheet(args, category, firstLevel, route);
        return sheet;
    }, SheetOptions{.isFullHeight = true});
}
