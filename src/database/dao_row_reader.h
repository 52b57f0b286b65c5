#pragma once

#include <memory>
#include <optional>
#include <utility>

// A record read from a row (none when the row gives none) as the shared
// pointer the DAOs hand out.
template <class T>
std::shared_ptr<T> sharedRecordOf(std::optional<T>&& record) {
    return record ? std::make_shared<T>(std::move(*record)) : nullptr;
}

template <class T>
std::shared_ptr<T> sharedRecordOf(T&& record) {
    return std::make_shared<T>(std::forward<T>(record));
}
