/*
 * Serves the icon catalog from the local table and, on request, replaces it with the server's
 * list. getAll reads only the table, so what refresh fetched appears there once it has been
 * stored.
 */
#include "category/category_icon_presenter.h"

#include <QDebug>

#include "core/network/api/category_api.h"
#include "database/category_icon_dao.h"

QList<CategoryIcon> CategoryIconPresenter::getAll(const std::optional<QString>& keyword) const {
    QList<CategoryIcon> icons;
    for (const CategoryIconDao::Ptr& row : CategoryIconDao().getAll(keyword))
        if (row) icons.append(*row);
    return icons;
}

QCoro::Task<std::optional<QList<CategoryIcon>>> CategoryIconPresenter::refresh() const {
    CategoryAPI api;
    const APIResult result = co_await api.iconList();
    if (!result.isSuccess()) co_return std::nullopt;
    const QList<CategoryIcon>* icons = result.dataAs<QList<CategoryIcon>>();
    // A successful answer without a list is treated as an empty catalog, not as a failure.
    QList<CategoryIcon> list = icons ? *icons : QList<CategoryIcon>();
    CategoryIconDao::List rows;
    for (const CategoryIcon& icon : list) rows.append(std::make_shared<CategoryIcon>(icon));
    // A failed write is only logged; the caller still gets the fetched icons.
    try {
        CategoryIconDao().saveAll(rows, true);
    } catch (const std::exception& error) {
        qWarning() << "CategoryIconPresenter: storing the icons failed:" << error.what();
    }
    co_return list;
}
