#pragma once

#include <QString>

// One column of an ORDER BY clause.
struct OrderByCol {
    QString column;
    bool asc = true;

    // The column, a blank and ASC or DESC.
    QString toString() const;
};
