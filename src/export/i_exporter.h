#pragma once

#include <qcoro/qcorotask.h>

// An exporter of data of type T into the file it was made for.
template <typename T>
class IExporter {
public:
    virtual ~IExporter() = default;
    // Writes the whole file from the data; true once it is complete on the
    // disk. A failure leaves no file behind and any earlier file untouched.
    virtual QCoro::Task<bool> startExport(T data) = 0;
};
