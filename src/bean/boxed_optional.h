#pragma once

#include <memory>
#include <optional>
#include <utility>

// An optional value kept on the heap: the holder itself is one pointer, so a
// record with a large, mostly absent member stays small (a list of twenty
// thousand bills without extra data holds no extra data at all). It reads
// and writes like std::optional (`if (h)`, `h->field = x`, `*h`,
// `h.value_or(...)`, `h.emplace()`, `h = value`, `h = std::nullopt`,
// conversion to std::optional) and copies its value as std::optional does:
// every holder owns its own value, nothing is shared.
template <typename T>
class BoxedOptional {
public:
    using value_type = T;

    BoxedOptional() noexcept = default;
    BoxedOptional(std::nullopt_t) noexcept {}
    BoxedOptional(const T& value) : _value(std::make_unique<T>(value)) {}
    BoxedOptional(T&& value) : _value(std::make_unique<T>(std::move(value))) {}
    BoxedOptional(const std::optional<T>& value) {
        if (value) _value = std::make_unique<T>(*value);
    }
    BoxedOptional(std::optional<T>&& value) {
        if (value) _value = std::make_unique<T>(std::move(*value));
    }

    BoxedOptional(const BoxedOptional& other) {
        if (other._value) _value = std::make_unique<T>(*other._value);
    }
    BoxedOptional(BoxedOptional&&) noexcept = default;
    BoxedOptional& operator=(const BoxedOptional& other) {
        if (this == &other) return *this;
        if (!other._value) {
            _value.reset();
        } else if (_value) {
            *_value = *other._value;
        } else {
            _value = std::make_unique<T>(*other._value);
        }
        return *this;
    }
    BoxedOptional& operator=(BoxedOptional&&) noexcept = default;
    BoxedOptional& operator=(std::nullopt_t) noexcept {
        _value.reset();
        return *this;
    }
    BoxedOptional& operator=(const T& value) {
        if (_value) {
            *_value = value;
        } else {
            _value = std::make_unique<T>(value);
        }
        return *this;
    }
    BoxedOptional& operator=(T&& value) {
        if (_value) {
            *_value = std::move(value);
        } else {
            _value = std::make_unique<T>(std::move(value));
        }
        return *this;
    }
    BoxedOptional& operator=(const std::optional<T>& value) {
        if (value) return *this = *value;
        _value.reset();
        return *this;
    }
    BoxedOptional& operator=(std::optional<T>&& value) {
        if (value) return *this = std::move(*value);
        _value.reset();
        return *this;
    }

    bool has_value() const noexcept { return _value != nullptr; }
    explicit operator bool() const noexcept { return _value != nullptr; }

    const T& operator*() const noexcept { return *_value; }
    T& operator*() noexcept { return *_value; }
    const T* operator->() const noexcept { return _value.get(); }
    T* operator->() noexcept { return _value.get(); }
    const T& value() const {
        if (!_value) throw std::bad_optional_access();
        return *_value;
    }
    T& value() {
        if (!_value) throw std::bad_optional_access();
        return *_value;
    }
    template <typename U>
    T value_or(U&& fallback) const {
        return _value ? *_value : static_cast<T>(std::forward<U>(fallback));
    }

    void reset() noexcept { _value.reset(); }
    template <typename... Args>
    T& emplace(Args&&... args) {
        _value = std::make_unique<T>(std::forward<Args>(args)...);
        return *_value;
    }
    void swap(BoxedOptional& other) noexcept { _value.swap(other._value); }

    operator std::optional<T>() const { return _value ? std::optional<T>(*_value) : std::nullopt; }

    friend bool operator==(const BoxedOptional& a, std::nullopt_t) noexcept { return !a._value; }

private:
    std::unique_ptr<T> _value;
};
