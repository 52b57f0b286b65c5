#pragma once

#include <QString>
#include <memory>

#include "export/csv_exporter.h"

// Makes the exporter of a file; CSV is the one export format.
class ExportFactory {
public:
    static std::unique_ptr<CsvExporter> getExporter(const QString& file);
};
