/*
 * Hands the caller a new CSV exporter, reading its texts now.
 */
#include "export/export_factory.h"

std::unique_ptr<CsvExporter> ExportFactory::getExporter(const QString& file) { return std::make_unique<CsvExporter>(file); }
