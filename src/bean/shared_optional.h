#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// An optional value that copies share: copying the holder copies a pointer,
// never the value, so a thousand bills of one category hold one Category.
//
// It reads like std::optional (`if (h)`, `h->name`, `*h`, `h.value_or(...)`,
// `h = value`, `h = std::nullopt`, conversion to std::optional) but hands out
// the value read-only, also through a non-const holder: a holder reached
// through a shared bill must not copy its value on every read. A change goes
// through edit(), which first makes the value this holder's own when others
// share it (copy on write), so no other holder ever sees it.
template <typename T>
class SharedOptional {
public:
    using value_type = T;

    SharedOptional() noexcept = default;
    SharedOptional(std::nullopt_t) noexcept {}
    SharedOptional(const T& value) : _value(std::make_shared<T>(value)) {}
    SharedOptional(T&& value) : _value(std::make_shared<T>(std::move(value))) {}
    SharedOptional(const std::optional<T>& value) {
        if (value) _value = std::make_shared<T>(*value);
    }
    SharedOptional(std::optional<T>&& value) {
        if (value) _value = std::make_shared<T>(std::move(*value));
    }
    // Shares a value made elsewhere (null: none).
    explicit SharedOptional(std::shared_ptr<T> value) noexcept : _value(std::move(value)) {}

    SharedOptional(const SharedOptional&) noexcept = default;
    SharedOptional(SharedOptional&&) noexcept = default;
    SharedOptional& operator=(const SharedOptional&) noexcept = default;
    SharedOptional& operator=(SharedOptional&&) noexcept = default;
    SharedOptional& operator=(std::nullopt_t) noexcept {
        _value.reset();
        return *this;
    }

    bool has_value() const noexcept { return _value != nullptr; }
    explicit operator bool() const noexcept { return _value != nullptr; }

    const T& operator*() const noexcept { return *_value; }
    const T* operator->() const noexcept { return _value.get(); }
    const T* get() const noexcept { return _value.get(); }
    const T& value() const {
        if (!_value) throw std::bad_optional_access();
        return *_value;
    }
    template <typename U>
    T value_or(U&& fallback) const {
        return _value ? *_value : static_cast<T>(std::forward<U>(fallback));
    }

    void reset() noexcept { _value.reset(); }
    template <typename... Args>
    const T& emplace(Args&&... args) {
        _value = std::make_shared<T>(std::forward<Args>(args)...);
        return *_value;
    }
    void swap(SharedOptional& other) noexcept { _value.swap(other._value); }

    // The value to change in place, this holder's own (a default-made one
    // when there was none). Valid until the holder is next copied or set.
    T& edit() {
        if (!_value) {
            _value = std::make_shared<T>();
        } else if (_value.use_count() > 1) {
            _value = std::make_shared<T>(*_value);
        }
        return *_value;
    }

    // The shared value itself (null: none), for holders that hand it on.
    std::shared_ptr<const T> shared() const noexcept { return _value; }

    operator std::optional<T>() const { return _value ? std::optional<T>(*_value) : std::nullopt; }

    friend bool operator==(const SharedOptional& a, std::nullopt_t) noexcept { return !a._value; }
    friend bool operator==(const SharedOptional& a, const SharedOptional& b)
        requires std::equality_comparable<T>
    {
        if (a._value == b._value) return true;
        return a._value && b._value && *a._value == *b._value;
    }

private:
    std::shared_ptr<T> _value;
};
