#pragma once

#include <optional>

#include "bean/filter/types_filter.h"

// The working choice of the bill-type sheet: none until a row is tapped.
// Tapping "All" (-1) makes it the whole choice; tapping a type adds it and
// drops "All"; tapping a chosen type keeps it chosen.
class ExportTypeChoice {
public:
    explicit ExportTypeChoice(const std::optional<TypesFilter>& start = std::nullopt) : _filter(start) {}

    const std::optional<TypesFilter>& filter() const { return _filter; }
    bool isChosen(int type) const { return _filter && _filter->contains(type); }
    // Adds the type; true when the choice now means every type, which the
    // sheet hands over at once.
    bool tap(int type) {
        if (!_filter) _filter.emplace(false);
        _filter->add(type);
        return _filter->isAll();
    }

private:
    std::optional<TypesFilter> _filter;
};
