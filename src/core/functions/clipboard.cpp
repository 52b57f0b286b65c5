/*
 * Routes clipboard access through one replaceable pointer, falling back to a Qt-backed
 * implementation when none is installed.
 */
#include "core/functions/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

class SystemClipboard final : public Clipboard {
public:
    void setText(const QString& text) override {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    }
    QString text() const override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->text() : QString();
    }
};

// Returned by reference so that install can overwrite the pointer.
Clipboard*& installedClipboard() {
    static Clipboard* installed = nullptr;
    return installed;
}

}  // namespace

Clipboard& Clipboard::current() {
    static SystemClipboard system;
    Clipboard* installed = installedClipboard();
    return installed ? *installed : system;
}

// Only the pointer is kept, so the object must outlive its installation.
void Clipboard::install(Clipboard* clipboard) { installedClipboard() = clipboard; }
