#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "bean/category_icon.h"

// The icon catalog: the local table first, the server when asked.
class CategoryIconPresenter {
public:
    // Every stored icon in stored order; with a keyword only those whose
    // name contains it (taken literally).
    QList<CategoryIcon> getAll(const std::optional<QString>& keyword = std::nullopt) const;
    // Asks the server for the catalog; on success the local table is
    // replaced with it (in one transaction) and the list returned. None when
    // the call failed; the table is then untouched.
    QCoro::Task<std::optional<QList<CategoryIcon>>> refresh() const;
};
