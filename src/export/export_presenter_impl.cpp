/*
 * Holds the options of the export page, turns them into a bill query and copies the matching bills
 * page by page into a CSV file. The setters end in _reset(), which forgets the last file and tells
 * the view to redraw. _startExport() is a coroutine that counts the bills, asks for a path, then
 * overlaps reading one page with writing the one before. Since the presenter can be destroyed
 * while it waits, it holds a share of the _alive flag and tests it before touching members again.
 */
#include "export/export_presenter_impl.h"

#include <QFileInfo>
#include <QFuture>
#include <QUrl>
#include <chrono>
#include <exception>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include "account/account_manager.h"
#include "bean/bill.h"
#include "bean/book_config.h"
#include "book/book_manager.h"
#include "core/functions/functions.h"
#include "core/platform/url_launcher.h"
#include "database/bill_export_reader.h"
#include "export/export_factory.h"
#include "generated/l10n/s.h"
#include "utils/client_settings.h"
#include "utils/clock.h"
#include "utils/date_time_extension.h"
#include "utils/logger.h"
#include "utils/login_session.h"

namespace {

// With the 28 bytes of prefix, underscore, time stamp and ending around it, a book part of 200
// bytes gives a name of at most 228 bytes, below the 255 that common file systems allow.
constexpr qsizetype kFileNameBookPartBytes = 200;

// Falls back to the user's default book when no book is current, so the page starts with one book
// chosen rather than none.
BookFilter exportStartBooks() {
    const std::optional<Book>& current = BookManager::instance().currentBook();
    if (current) return BookFilter(*current);
    return BookFilter(Book(Book::kDefaultBookId, LoginSession::current().loginUserId()));
}

// Besides the nine listed characters, which Windows refuses in names, this matches both control
// ranges: below 0x20, and 0x7f to 0x9f.
bool isForbiddenInFileName(QChar c) {
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    const char16_t u = c.unicode();
    return forbidden.contains(c) || u < 0x20 || (u >= 0x7f && u <= 0x9f);
}

}  // namespace

const QList<int>& ExportPresenterImpl::billTypeChoices() {
    static const QList<int> types = {TypesFilter::kAllTypes, Bill::kTypeSpend,  Bill::kTypeIncome,
                                     Bill::kTypeBaoxiao,     Bill::kTypeTransfer, Bill::kTypeCreditRepay,
                                     Bill::kTypeRefund,      Bill::kTypeBaoxiaoed};
    return types;
}

ExportPresenterImpl::ExportPresenterImpl(ExportView* view) : _view(view) { _state.bookFilter = exportStartBooks(); }

// The flag is shared and not a plain member, because a waiting _startExport() reads it after this
// object is gone.
ExportPresenterImpl::~ExportPresenterImpl() { *_alive = false; }

void ExportPresenterImpl::_changed() {
    if (_view) _view->onExportStateChanged();
}

// A changed option makes the last file outdated, so its path goes before the view is told; the
// view then reads a state without a result.
void ExportPresenterImpl::_reset() {
    _state.filePath.reset();
    _changed();
}

// --- the rows' texts ------------------------------------------------------------

QString ExportPresenterImpl::_getSortName() const {
    return _state.newestFirst ? S::current().sort_time_desc() : S::current().sort_time_asc();
}

QString ExportPresenterImpl::_getBooksName() const {
    if (_state.bookFilter.isEmpty()) return S::current().common_to_select();
    QStringList names;
    for (const Book& book : _state.bookFilter.books) names.append(book.shownName());
    return names.join(QLatin1Char(','));
}

QString ExportPresenterImpl::_getExportDateName() const {
    const DateFilter& filter = _state.dateFilter;
    // Both ends are dereferenced unchecked, so a time range must have start and end set. The
    // two-year range is left out here and shows its title instead.
    if (filter.isTimeRange() && !filter.isThis2Year()) {
        return DateTimeExtension::formattedDate(*filter.start) + QStringLiteral(" ~ ") +
               DateTimeExtension::formattedDate(*filter.end);
    }
    return filter.getTitle();
}

QString ExportPresenterImpl::_getExportTypeName() const {
    const std::optional<TypesFilter>& types = _state.typesFilter;
    // No filter, a filter of everything and an empty list all read as "all"; buildQuery() treats
    // the same three cases alike by setting no types.
    if (!types || types->isAll() || types->types.isEmpty()) return S::current().all();
    QStringList titles;
    for (const int type : types->types) titles.append(Bill::getBillTitle(type, nullptr, -1, false));
    return titles.join(QLatin1Char(','));
}

QString ExportPresenterImpl::_getAssetsName() const {
    const std::optional<AssetsFilter>& assets = _state.assetsFilter;
    if (!assets || assets->isAll()) return S::current().all();
    // A single asset is shown by name, several only by number: three assets give the short title
    // followed by (3).
    if (assets->assets.size() == 1) return assets->assets.first().name;
    return S::current().asset_title_short() + QLatin1Char('(') + QString::number(assets->assets.size()) + QLatin1Char(')');
}

QString ExportPresenterImpl::tutorialUrl() {
    return ClientSettings::current().docsSiteBaseUrl + QStringLiteral("/export_guide_ios.html");
}

// --- options ------------------------------------------------------------------------

void ExportPresenterImpl::flipSort() {
    _state.newestFirst = !_state.newestFirst;
    _reset();
}

bool ExportPresenterImpl::canChooseFilters() const { return AccountManager::instance().checkLogin(); }

void ExportPresenterImpl::setDateFilter(const DateFilter& filter) {
    _state.dateFilter = filter;
    _reset();
}

void ExportPresenterImpl::setTypesFilter(const std::optional<TypesFilter>& filter) {
    _state.typesFilter = filter;
    _reset();
}

void ExportPresenterImpl::setAssets(const QList<Asset>& assets) {
    _state.assetsFilter = AssetsFilter(std::nullopt, assets);
    _reset();
}

// Must run before the chooser is shown: the toggles change only this copy, so leaving without
// confirmChooseBook() needs no undo.
void ExportPresenterImpl::startChooseBook() { _chooseBooks.copy(_state.bookFilter, false); }

void ExportPresenterImpl::toggleChooseBook(const Book& book) { _chooseBooks.toggle(book); }

void ExportPresenterImpl::setChooseBooks(const QList<Book>& books) {
    _chooseBooks.books.clear();
    for (const Book& book : books) _chooseBooks.addBook(book);
}

bool ExportPresenterImpl::confirmChooseBook() {
    // An empty choice is refused before anything is copied, so the page keeps its earlier books
    // and its result row.
    if (_chooseBooks.isEmpty()) {
        functions::toast(S::current().filter_error_choose_book());
        return false;
    }
    _state.bookFilter.copy(_chooseBooks, false);
    _reset();
    return true;
}

// --- the export ---------------------------------------------------------------------

BillExportQuery ExportPresenterImpl::buildQuery() const {
    BillExportQuery query;
    query.userId = AccountManager::instance().getLoginUserId();
    query.bookIds = _state.bookFilter.ids();
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(_state.dateFilter, nullptr);
    // value() gives 0 for a missing entry, so a range list with fewer than two entries is not read
    // past its end.
    query.start = range.value(0);
    query.end = range.value(1);
    query.newestFirst = _state.newestFirst;
    const std::optional<TypesFilter>& types = _state.typesFilter;
    // The types are set only for a real restriction; otherwise the query keeps its default.
    if (types && !types->isAll() && !types->types.isEmpty()) query.types = types->types;
    if (_state.assetsFilter && !_state.assetsFilter->isAll()) query.assetIds = _state.assetsFilter->ids();
    return query;
}

std::optional<QString> ExportPresenterImpl::_generateExportFile() {
    // A detached view cannot ask for a path, and that counts the same as a cancelled dialog, as
    // does an empty path.
    if (!_view) return std::nullopt;
    std::optional<QString> path = _view->chooseSaveFile(_getSaveFileName());
    if (path && path->isEmpty()) path.reset();
    return path;
}

// The shared end of a run that got past the busy mark. An exit that skips it while the presenter
// lives would leave busy set, and later taps would do nothing.
void ExportPresenterImpl::_onExportFinished(qint64 count) {
    _state.busy = false;
    _state.exportedCount = count;
    _state.progressDone = 0;
    _state.progressTotal = 0;
    _changed();
}

QCoro::Task<> ExportPresenterImpl::_startExport() {
    if (_state.busy) co_return;
    const S& s = S::current();
    if (_state.bookFilter.isEmpty()) {
        functions::toast(s.export_book_empty());
        co_return;
    }
    // Set before the dialog opens: its event loop can deliver a second tap, which the test at the
    // top then turns away.
    _state.busy = true;
    _state.progressDone = 0;
    _state.progressTotal = 0;
    _changed();

    // The query is a copy of the options, so changing them during the export does not mix two
    // selections in one file.
    const BillExportQuery query = buildQuery();
    qint64 total = 0;
    try {
        total = BillExportReader(query).count();
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("Export: the bills could not be counted: ") + QString::fromUtf8(e.what()));
        functions::toast(s.export_failed());
        _onExportFinished(0);
        co_return;
    }
    // Counting comes before the dialog, so the user is not asked for a file name when there is
    // nothing to save.
    if (total == 0) {
        functions::toast(s.common_no_data());
        _onExportFinished(0);
        co_return;
    }
    // The coroutine's own share keeps the flag readable after the presenter is destroyed, so it
    // has to be taken before the dialog.
    std::shared_ptr<bool> alive = _alive;
    // The system's dialog runs its own event loop: the page may be gone after it.
    const std::optional<QString> path = _generateExportFile();
    if (!*alive) co_return;
    if (!path) {
        // A cancelled dialog wrote nothing: the user hears so and is back
        // at the options.
        functions::toast(S::current().export_failed());
        _onExportFinished(total);
        co_return;
    }
    _state.filePath = *path;
    _state.progressTotal = total;
    _changed();

    std::unique_ptr<CsvExporter> exporter = ExportFactory::getExporter(*path);
    BillExportReader reader(query, _pageSize);
    // pending is the future of the latest step asked for, first begin(), then each append. One
    // page is written while the next is read, so at most two pages are held here, 4000 bills at
    // the default size.
    QFuture<bool> pending = exporter->begin();
    qint64 written = 0;
    bool ok = true;
    try {
        for (;;) {
            BillDao::List page = reader.next();
            if (page.isEmpty()) break;
            // The previous page is still being written while this one was read.
            ok = co_await pending;
            if (!*alive) co_return;
            if (!ok) break;
            // The size must be taken before the page is moved away below. Progress counts pages
            // handed over: 4500 bills at 2000 a page show 2000, 4000, 4500.
            written += page.size();
            pending = exporter->appendBills(std::move(page));
            _state.progressDone = written;
            _changed();
            // Lets the window draw between pages, however fast the writer is.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!*alive) co_return;
        }
    } catch (const std::exception& e) {
        // A failed read does not return here but goes on to the common failure path, so the
        // exporter is abandoned and busy is cleared.
        logger::loge(QStringLiteral("Export: the bills could not be read: ") + QString::fromUtf8(e.what()));
        ok = false;
    }
    // The loop leaves on an empty page with the last append still unchecked, so its result is
    // collected before finish() may complete the file.
    if (ok) ok = co_await pending;
    if (!*alive) co_return;
    if (ok) ok = co_await exporter->finish();
    if (!*alive) co_return;
    if (!ok) {
        logger::loge(QStringLiteral("Export: the file could not be written: ") + exporter->writer().errorString());
        exporter->abandon();
    }
    // The writer's error text has to be read before this, since the exporter is gone afterwards.
    exporter.reset();
    const S& texts = S::current();  // the language may have changed meanwhile
    // The file's existence alone proves nothing, as an earlier file may stand at the same path;
    // hence ok is asked first.
    functions::toast(ok && QFileInfo::exists(*path) ? texts.export_finished() : texts.export_failed());
    _onExportFinished(written);
}

// One book gives its name, three give "books3", and none leaves the part empty, so the name starts
// with "Zelto__". The time has no colons, which file names may not hold on Windows.
QString ExportPresenterImpl::_getSaveFileName(const BookFilter& books, const QDateTime& now) {
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
    QString bookPart;
    if (books.books.size() <= 1) {
        if (!books.isEmpty()) bookPart = books.books.first().shownName();
    } else {
        bookPart = QStringLiteral("books") + QString::number(books.books.size());
    }
    return QStringLiteral("Zelto_") + _filterFileName(bookPart) + QLatin1Char('_') + stamp + QStringLiteral(".csv");
}

QString ExportPresenterImpl::_getSaveFileName() const {
    return _getSaveFileName(_state.bookFilter, QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()));
}

QString ExportPresenterImpl::_filterFileName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (isForbiddenInFileName(c)) continue;
        // The test looks at what was kept so far, not at the position in the name: in "?.a" the
        // question mark is dropped, the dot still counts as leading, and "a" remains.
        if (out.isEmpty() && c == QLatin1Char('.')) continue;
        out += c;
    }
    // At most 200 bytes, never cutting a character in two.
    qsizetype bytes = 0;
    qsizetype keep = 0;
    while (keep < out.size()) {
        // A character outside the basic plane takes two QChars and four bytes in UTF-8; both
        // halves are measured and kept together.
        const bool pair = out.at(keep).isHighSurrogate() && keep + 1 < out.size() && out.at(keep + 1).isLowSurrogate();
        const qsizetype width = pair ? 2 : 1;
        const qsizetype size = out.mid(keep, width).toUtf8().size();
        // Seventy characters of three bytes each are cut to 66, which is 198 bytes, because the
        // next would make 201.
        if (bytes + size > kFileNameBookPartBytes) break;
        bytes += size;
        keep += width;
    }
    out.truncate(keep);
    return out;
}

bool ExportPresenterImpl::_startShareFile() const {
    if (!_state.filePath) return false;
    // fromLocalFile() keeps characters such as # and % in the path from being read as parts of a
    // URL.
    return UrlLauncher::current().launch(QUrl::fromLocalFile(*_state.filePath));
}
