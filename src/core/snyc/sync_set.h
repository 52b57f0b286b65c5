#pragma once

#include <QList>

// The records of one push: the changed ones (status 2) and the deleted ones
// (status 0).
template <typename T>
struct SyncSet {
    QList<T> changeList;
    QList<T> delList;

    bool isEmpty() const { return changeList.isEmpty() && delList.isEmpty(); }
    qsizetype size() const { return changeList.size() + delList.size(); }
};
