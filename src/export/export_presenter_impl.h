#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/asset.h"
#include "bean/book.h"
#include "bean/filter/assets_filter.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/types_filter.h"
#include "export/export_contract.h"

struct BillExportQuery;

// What the export page holds.
struct ExportState {
    bool busy = false;            // an export runs
    qint64 exportedCount = 0;     // bills of the last export
    bool newestFirst = true;
    DateFilter dateFilter;        // all time
    BookFilter bookFilter;        // the current book
    std::optional<TypesFilter> typesFilter;    // none: every type
    std::optional<AssetsFilter> assetsFilter;  // none or empty: every asset
    std::optional<QString> filePath;           // set: the result row shows
    // While busy: bills written so far, of how many.
    qint64 progressDone = 0;
    qint64 progressTotal = 0;
};

// The export page's logic: the options, their row texts, and the export
// itself. The bills are read from the local database page by page on the UI
// thread and the file is built and written on the exporter's own thread,
// so the window keeps drawing and memory stays bounded however many bills
// there are; the progress moves with each page. A failed or abandoned
// write leaves no file behind.
class ExportPresenterImpl {
public:
    // The bill types of the type sheet, in its order (-1: all).
    static const QList<int>& billTypeChoices();

    explicit ExportPresenterImpl(ExportView* view = nullptr);
    ~ExportPresenterImpl();
    ExportPresenterImpl(const ExportPresenterImpl&) = delete;
    ExportPresenterImpl& operator=(const ExportPresenterImpl&) = delete;

    // Forgets the view; an export still running finishes without it.
    void detachView() { _view = nullptr; }
    const ExportState& state() const { return _state; }

    // --- the rows' texts --------------------------------------------------------
    QString _getSortName() const;
    QString _getBooksName() const;
    QString _getExportDateName() const;
    QString _getExportTypeName() const;
    QString _getAssetsName() const;
    // The export tutorial on the documentation site.
    static QString tutorialUrl();

    // --- options (each change brings the start button back) ---------------------
    void flipSort();
    // The date, type and asset rows need a logged-in user: false, with the
    // toast, without one.
    bool canChooseFilters() const;
    void setDateFilter(const DateFilter& filter);
    // None: every type.
    void setTypesFilter(const std::optional<TypesFilter>& filter);
    // The asset sheet's last reported selection (empty: every asset).
    void setAssets(const QList<Asset>& assets);

    // The book chooser: a working copy of the chosen books.
    void startChooseBook();
    const BookFilter& chooseBooks() const { return _chooseBooks; }
    void toggleChooseBook(const Book& book);
    // "Select all" ticked these books (none: every tick was cleared).
    void setChooseBooks(const QList<Book>& books);
    // Takes the working books; with none it shows "Please select at least
    // one account book" and gives false.
    bool confirmChooseBook();

    // --- the export -------------------------------------------------------------
    // Reads the chosen bills, asks where to save them and writes the file;
    // the toasts tell how it went. Taps while busy do nothing.
    QCoro::Task<> _startExport();
    // "Zelto_<book part>_<yyyy-MM-dd_HHmmss>.csv" at the given local time.
    static QString _getSaveFileName(const BookFilter& books, const QDateTime& now);
    QString _getSaveFileName() const;
    // The book part of a file name: without \ / : * ? " < > |, control
    // characters and leading dots, at most 200 bytes of UTF-8.
    static QString _filterFileName(const QString& name);
    // Opens the exported file with the system's program for it; false when
    // there is none or the system refused.
    bool _startShareFile() const;

    // The query of the options as they stand.
    BillExportQuery buildQuery() const;
    // Bills read per page (tests use small pages).
    void setPageSize(int pageSize) { _pageSize = pageSize; }

private:
    std::optional<QString> _generateExportFile();
    void _onExportFinished(qint64 count);
    void _reset();
    void _changed();

    ExportView* _view;
    ExportState _state;
    BookFilter _chooseBooks;
    int _pageSize = 2000;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
