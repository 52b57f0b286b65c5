#pragma once

#include <QString>
#include <optional>

// The view of the export page.
class ExportView {
public:
    virtual ~ExportView() = default;
    // Busy, the progress, the options or the result changed: redraw.
    virtual void onExportStateChanged() = 0;
    // The system's save dialog offering the name; none when cancelled.
    virtual std::optional<QString> chooseSaveFile(const QString& suggestedName) = 0;
};
