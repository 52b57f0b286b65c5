#pragma once

#include <nlohmann/json.hpp>

// Base of the records that are stored locally and exchanged with the server.
// toJson gives the server form; toDbJson the row of the local table, which
// is the same map unless the record keeps nested data as JSON text there.
// Each record reads itself back with a static fromJson of its own.
class IBean {
public:
    virtual ~IBean();

    virtual nlohmann::ordered_json toJson() const = 0;
    virtual nlohmann::ordered_json toDbJson() const;

protected:
    IBean() = default;
    IBean(const IBean&) = default;
    IBean(IBean&&) = default;
    IBean& operator=(const IBean&) = default;
    IBean& operator=(IBean&&) = default;
};
