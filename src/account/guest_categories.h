#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "database/bill_dao.h"

// The categories of the bills recorded while nobody was logged in, in the
// tree of the account that takes them over. Those bills name categories of
// the logged-out tree, whose ids the account's tree (made by the server) does
// not have: each takes the account's category of the same type, level and
// name, under a parent of the same name for a subcategory. A category the
// account lacks is made on the server first and then stored here, so the
// bills never reach the server with a category it does not know.
namespace guest_categories {

// For the logged-in user (held, not yet stored): reads the account's tree
// of every book that such bills use, makes what is missing and gives the
// move of each category those bills use. Empty when no such bill has a
// category; none when the tree could not be read or a category could not
// be made, and then nothing is to be taken over yet.
QCoro::Task<std::optional<QList<BillCategoryMove>>> prepare(QString userId);

}  // namespace guest_categories
