/*
 * Joins the settings list to the page that a chosen row opens beside it. SettingsPage gives a
 * responsive widget two plain lists and the two-column layout to choose from. In the two-column
 * layout the choice travels through settingPageIndexProvider(): a row sets the index, the listener
 * calls _show(), and _getRight() makes the matching page. That index lives outside the widgets, so
 * the layout clears it both on opening and on closing.
 */
#include "ui/settings/settings_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "book/book_manager.h"
#include "settings/settings_presenter_impl.h"
#include "ui/book/clear/clear_book_page.h"
#include "ui/category/manage/category_manage_page.h"
#include "ui/currency/currency_manage_page.h"
#include "ui/export/export_page.h"
#include "ui/import/import_page.h"
#include "ui/responsive/responsive_views.h"
#include "ui/settings/crossplatform/cross_platform_page.h"
#include "ui/settings/labs_page.h"
#include "ui/settings/settings_page_content.h"
#include "ui/widget/zt_widget_support.h"

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SettingsPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _responsive = new ResponsiveWidget(new SettingsPageContent(false), new SettingsPageContent(false),
                                       new SettingsPagePCDelegate, this);
    column->addWidget(_responsive);
}

// The cast holds because the constructor stores nothing but a ResponsiveWidget in _responsive.
QWidget* SettingsPage::shown() const { return static_cast<ResponsiveWidget*>(_responsive)->shown(); }

SettingsPagePCDelegate::SettingsPagePCDelegate(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SettingsPagePCDelegate"));
    settingPageIndexProvider().set(std::nullopt);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _content = new SettingsPageContent(true, this);
    row->addWidget(_content, 2);
    _listener = settingPageIndexProvider().addListener([this] { _show(); });
    base::followLanguage(this, [this] { _rebuildRight(); });
}

SettingsPagePCDelegate::~SettingsPagePCDelegate() {
    // The listener goes first, so that clearing the index below does not call _show() on a layout
    // that is being destroyed.
    settingPageIndexProvider().removeListener(_listener);
    // The next opening of the layout starts without a right-hand page.
    settingPageIndexProvider().set(std::nullopt);
}

QWidget* SettingsPagePCDelegate::_getRight(const QString& index, QWidget* parent) {
    using P = SettingsPresenterImpl;
    if (index == P::kRowCrossPlatform) return new CrossPlatformPage(parent);
    if (index == P::kRowImport) return new ImportPage(parent);
    if (index == P::kRowExport) return new ExportPage(parent);
    if (index == P::kRowClearBook) return new ClearBookPage(std::nullopt, parent);
    if (index == P::kRowCategory) {
        const BookManager& books = BookManager::instance();
        // Without a current book a default one stands in, and it takes over the current book id so
        // that the page is opened for that id.
        Book book = books.currentBook() ? *books.currentBook() : Book::newDefaultBook(true);
        if (!books.currentBook()) book.bookId = books.getCurrentBookId();
        return new CategoryManagePage(std::move(book), 0, parent);
    }
    if (index == P::kRowCurrency) return new CurrencyManagePage(false, parent);
    if (index == QLatin1String("lab")) return new LabsPage(parent);
    return nullptr;
}

// _right must be cleared before _show(), which would otherwise return early because the index has
// not changed.
void SettingsPagePCDelegate::_rebuildRight() {
    if (!_right) return;
    _right->hide();
    _right->deleteLater();
    _right.clear();
    _show();
}

void SettingsPagePCDelegate::_show() {
    const std::optional<QString> index = settingPageIndexProvider().value();
    if (index && _right && *index == _rightIndex) return;
    if (_right) {
        // deleteLater() frees the page only once the event loop runs again, so it is hidden now to
        // keep it from showing beside its successor.
        _right->hide();
        _right->deleteLater();
        _right.clear();
    }
    _rightIndex = index.value_or(QString());
    auto* row = static_cast<QHBoxLayout*>(layout());
    if (!index) return;
    _right = _getRight(*index, this);
    if (_right) {
        row->addWidget(_right, 3);
        _right->show();
    }
}
