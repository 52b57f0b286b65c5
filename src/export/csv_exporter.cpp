#include "export/csv_exporter.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <charconv>
#include <exception>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

#include "account/account_manager.h"
#include "core/config/user_api_configs.h"
#include "database/asset_dao.h"
#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/device_utils.h"
#include "utils/logger.h"

namespace {

// The types a bill can carry; the others get the "other" title.
constexpr int kTitledTypes[] = {
    Bill::kTypeSpend,        Bill::kTypeIncome,         Bill::kTypeTransfer,        Bill::kTypeCreditRepay,
    Bill::kTypeDebtReceive,  Bill::kTypeBaoxiao,        Bill::kTypeDebtBorrow,      Bill::kTypeDebtLend,
    Bill::kTypeDebtRepay,    Bill::kTypeInterestPaid,   Bill::kTypeInterestReceived, Bill::kTypeRefund,
    Bill::kTypeBaoxiaoed,    Bill::kTypeBaoxiaoPack};

const char* const kTitles[CsvExporter::kColumnCount] = {
    "ID",   "时间",   "分类",   "二级分类", "类型",   "金额",   "币种",     "账户1",    "账户2",
    "备注", "已报销", "手续费", "优惠券",   "记账者", "账单标记", "标签", "账单图片", "关联账单"};

const QByteArray kByteOrderMark("\xEF\xBB\xBF", 3);

bool needsQuotes(const QString& cell) {
    for (const QChar c : cell) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u'"' || u == u'\r' || u == u'\n') return true;
    }
    return false;
}

bool looksLikeFormula(const QString& cell) {
    if (cell.isEmpty()) return false;
    const char16_t u = cell.front().unicode();
    return u == u'=' || u == u'+' || u == u'-' || u == u'@' || u == u'\t' || u == u'\r';
}

void appendTwoDigits(QString& out, int value) {
    out += QChar(u'0' + value / 10);
    out += QChar(u'0' + value % 10);
}

constexpr qint64 kSecondsPerDay = 86400;

qint64 floorDays(qint64 seconds) {
    return seconds >= 0 ? seconds / kSecondsPerDay : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
}

// "yyyy-MM-dd HH:mm:ss" of a date and a second of its day, for the years
// of four digits.
QString formatDateAndSecond(const QDate& date, int second) {
    QString out;
    out.reserve(19);
    const int year = date.year();
    out += QChar(u'0' + year / 1000);
    out += QChar(u'0' + year / 100 % 10);
    appendTwoDigits(out, year % 100);
    out += QLatin1Char('-');
    appendTwoDigits(out, date.month());
    out += QLatin1Char('-');
    appendTwoDigits(out, date.day());
    out += QLatin1Char(' ');
    appendTwoDigits(out, second / 3600);
    out += QLatin1Char(':');
    appendTwoDigits(out, second / 60 % 60);
    out += QLatin1Char(':');
    appendTwoDigits(out, second % 60);
    return out;
}

}  // namespace

// The local time's offset from UTC over one UTC day, taken when it is the
// same at the day's first and last second (every day but those a clock
// change falls on), so that the rows of a day look the time zone up twice
// instead of once each.
class CsvLocalTimes {
public:
    QString format(qint64 seconds) {
        // Beyond years of four digits (and far from the limits of the
        // arithmetic below) the time is looked up on its own.
        if (seconds < kFirstSecond || seconds > kLastSecond) return CsvExporter::formatTime(seconds);
        const qint64 day = floorDays(seconds);
        if (day != _day) {
            _day = day;
            const qint64 first = offsetAt(day * kSecondsPerDay);
            const qint64 last = offsetAt(day * kSecondsPerDay + kSecondsPerDay - 1);
            _offset = first == last ? std::optional<qint64>(first) : std::nullopt;
        }
        if (!_offset) return CsvExporter::formatTime(seconds);
        const qint64 local = seconds + *_offset;
        const qint64 localDay = floorDays(local);
        const QDate date = QDate::fromJulianDay(localDay + kUnixEpochJulianDay);
        if (date.year() < 0 || date.year() > 9999) return CsvExporter::formatTime(seconds);
        return formatDateAndSecond(date, int(local - localDay * kSecondsPerDay));
    }

private:
    // The clock's offset as Qt would give it, read without Qt's check of the
    // zone's file where the C library's years allow.
    static qint64 offsetAt(qint64 seconds) {
        if (const std::optional<qint64> offset = date_utils::localOffsetAt(seconds)) return *offset;
        return QDateTime::fromSecsSinceEpoch(seconds).offsetFromUtc();
    }

    static constexpr qint64 kUnixEpochJulianDay = 2440588;
    static constexpr qint64 kFirstSecond = -62167219200 - 2 * kSecondsPerDay;  // about 0000-01-01
    static constexpr qint64 kLastSecond = 253402300799 + 2 * kSecondsPerDay;   // about 9999-12-31
    qint64 _day = std::numeric_limits<qint64>::min();
    std::optional<qint64> _offset;
};

namespace {

}  // namespace

// --- texts --------------------------------------------------------------------

CsvExportTexts CsvExportTexts::ofLanguage() {
    CsvExportTexts texts;
    texts.chinese = DeviceUtils::languageIsChinese();
    texts.otherCategory = S::current().bill_type_other();
    for (const int type : kTitledTypes) texts.typeTitles.insert(type, Bill::getBillTitle(type, nullptr, 0, false));
    return texts;
}

CsvExportTexts CsvExportTexts::current() {
    CsvExportTexts texts = ofLanguage();
    texts.baseCurrency = UserApiConfigs::getBaseCurrency();
    const AccountManager& account = AccountManager::instance();
    texts.loginUserId = account.getLoginUserId();
    if (account.user()) texts.loginUserName = account.user()->name.value_or(QString());
    try {
        for (const AssetDao::Ptr& asset : AssetDao().listAllAssets(texts.loginUserId, -1, -1, std::nullopt, true))
            if (asset) texts.assetNames.insert(asset->assetId, asset->name);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("Export: the asset names could not be read: ") + QString::fromUtf8(e.what()));
    }
    return texts;
}

QString CsvExportTexts::typeTitle(int type) const { return typeTitles.value(type, otherCategory); }

// --- the exporter -----------------------------------------------------------------

CsvExporter::CsvExporter(const QString& file, CsvExportTexts texts)
    : BaseExporter<QList<Bill>>(file), _texts(std::make_shared<const CsvExportTexts>(std::move(texts))) {}

QCoro::Task<bool> CsvExporter::startExport(QList<Bill> bills) {
    BillPtrs ptrs;
    ptrs.reserve(bills.size());
    for (Bill& bill : bills) ptrs.append(std::make_shared<Bill>(std::move(bill)));
    begin();
    appendBills(std::move(ptrs));
    co_return co_await finish();
}

QFuture<bool> CsvExporter::begin() {
    writer().open();
    return writer().write([] {
        QString header;
        appendRow(header, getCsvTitle(), false);
        return kByteOrderMark + header.toUtf8();
    });
}

QFuture<bool> CsvExporter::appendBills(BillPtrs bills) {
    return writer().write([texts = _texts, bills = std::move(bills)] { return _rowsOf(*texts, bills); });
}

QFuture<bool> CsvExporter::finish() { return writer().commit(); }

QFuture<bool> CsvExporter::abandon() { return writer().cancel(); }

QByteArray CsvExporter::_rowsOf(const CsvExportTexts& texts, const BillPtrs& bills) {
    QString out;
    out.reserve(bills.size() * 96);
    CsvLocalTimes times;
    for (const std::shared_ptr<Bill>& bill : bills) {
        if (!bill) continue;
        out += QStringLiteral("\r\n");
        appendRow(out, _parseData(texts, *bill, &times), true);
    }
    return out.toUtf8();
}

QString CsvExporter::buildCsvText(const QList<Bill>& bills) const {
    QString out;
    appendRow(out, getCsvTitle(), false);
    for (const Bill& bill : bills) {
        out += QStringLiteral("\r\n");
        appendRow(out, parseData(bill), true);
    }
    return out;
}

// --- cells ---------------------------------------------------------------------

QStringList CsvExporter::getCsvTitle() {
    QStringList titles;
    titles.reserve(kColumnCount);
    for (const char* title : kTitles) titles.append(QString::fromUtf8(title));
    return titles;
}

QStringList CsvExporter::parseData(const Bill& bill) const { return _parseData(*_texts, bill, nullptr); }

QStringList CsvExporter::_parseData(const CsvExportTexts& texts, const Bill& bill, CsvLocalTimes* times) {
    QStringList cells;
    cells.reserve(kColumnCount);
    cells.append(wrapBillId(bill.id));
    cells.append(times ? times->format(bill.time) : formatTime(bill.time));
    // Category and second-level category.
    const auto nameOf = [](const auto& category) {
        return category && category->name ? *category->name : QString();
    };
    if (bill.parentCategory) {
        cells.append(nameOf(bill.parentCategory));
        const QString own = nameOf(bill.category);
        cells.append(own.isEmpty() ? texts.otherCategory : own);
    } else {
        const QString own = nameOf(bill.category);
        cells.append(own.isEmpty() ? texts.otherCategory : own);
        cells.append(QString());
    }
    cells.append(texts.typeTitle(bill.type));
    cells.append(formatDecimal(bill.money));
    const std::optional<QString>& source =
        bill.extra && bill.extra->curr ? bill.extra->curr->srcSymbol : std::optional<QString>();
    cells.append(source && !source->isEmpty() ? *source : texts.baseCurrency);
    auto [first, second] = parseAccounts(texts, bill);
    cells.append(std::move(first));
    cells.append(std::move(second));
    cells.append(bill.remark.value_or(QString()));
    cells.append(bill.isBaoXiao() && bill.hasBaoxiaoedCompat() ? QStringLiteral("是") : QString());
    const double fee = bill.extra ? bill.extra->transfee : 0;
    cells.append(fee > 0 ? formatDecimal(fee) : QString());
    cells.append(fee < 0 ? formatDecimal(-fee) : QString());
    cells.append(_parseUserName(texts, bill));
    cells.append(parseBillFlag(bill.extra, texts.chinese));
    cells.append(parseTags(bill.tagList));
    cells.append(parseRealImageUrls(bill.images));
    cells.append(getSourceBillId(bill).value_or(QString()));
    return cells;
}

QString CsvExporter::wrapBillId(qint64 id) { return QStringLiteral("zt") + QString::number(id); }

std::optional<QString> CsvExporter::getSourceBillId(const Bill& bill) {
    if (!bill.extra) return std::nullopt;
    if (bill.extra->bxsid > 0) return wrapBillId(bill.extra->bxsid);
    if (bill.extra->refundsid > 0) return wrapBillId(bill.extra->refundsid);
    return std::nullopt;
}

QString CsvExporter::parseTags(const std::optional<QList<Tag>>& tags) {
    if (!tags) return QString();
    QStringList names;
    names.reserve(tags->size());
    for (const Tag& tag : *tags) names.append(tag.name);
    return names.join(QLatin1Char('#'));
}

QString CsvExporter::parseBillFlag(const std::optional<BillExtra>& extra, bool chinese) {
    if (!extra) return QString();
    const bool notCount = extra->isHasFlag(BillExtra::kFlagNotCount);
    const bool notBudget = extra->isHasFlag(BillExtra::kFlagNotBudget);
    if (notCount && notBudget) return chinese ? QStringLiteral("不计收支&预算") : QStringLiteral("nc&nb");
    if (notCount) return chinese ? QStringLiteral("不计收支") : QStringLiteral("nc");
    if (notBudget) return chinese ? QStringLiteral("不计预算") : QStringLiteral("nb");
    return QString();
}

QString CsvExporter::parseUserName(const Bill& bill) const { return _parseUserName(*_texts, bill); }

QString CsvExporter::_parseUserName(const CsvExportTexts& texts, const Bill& bill) {
    if (bill.userName && !bill.userName->isEmpty()) return *bill.userName;
    if (!texts.loginUserId.isEmpty() && bill.userid == texts.loginUserId) return texts.loginUserName;
    return QString();
}

QString CsvExporter::parseRealImageUrls(const std::optional<QStringList>& images) {
    if (!images) return QString();
    QStringList urls;
    for (const QString& key : *images) {
        if (const std::optional<QString> url = Bill::getImageUrls(key, false)) urls.append(*url);
    }
    return urls.join(QLatin1Char(','));
}

std::pair<QString, QString> CsvExporter::parseAccounts(const CsvExportTexts& texts, const Bill& bill) {
    qint64 first = bill.assetid;
    qint64 second = -1;
    switch (bill.type) {
    case Bill::kTypeTransfer:
    case Bill::kTypeCreditRepay:
        first = bill.fromid;
        second = bill.targetid;
        break;
    case Bill::kTypeDebtReceive:
    case Bill::kTypeDebtBorrow:
    case Bill::kTypeDebtLend:
    case Bill::kTypeDebtRepay:
    case Bill::kTypeInterestPaid:
    case Bill::kTypeInterestReceived:
        first = bill.getDebtCurrentAssetId();
        second = bill.getDebtAboutAssetId();
        break;
    default:
        break;
    }
    const auto nameOf = [&texts](const std::optional<QString>& carried, qint64 id) {
        if (carried && !carried->isEmpty()) return *carried;
        return id > 0 ? texts.assetNames.value(id) : QString();
    };
    return {nameOf(bill.fromact, first), nameOf(bill.targetact, second)};
}

QString CsvExporter::formatTime(qint64 seconds) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds);
    const QDate date = local.date();
    if (date.year() < 0 || date.year() > 9999) return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return formatDateAndSecond(date, local.time().msecsSinceStartOfDay() / 1000);
}

// --- text rules ------------------------------------------------------------------

QString CsvExporter::formatDecimal(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0) return QStringLiteral("0.0");  // also -0
    char buffer[64];
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        if (r.ec != std::errc()) return QString();
        const std::string_view text(buffer, r.ptr - buffer);
        QString out = QString::fromLatin1(text.data(), qsizetype(text.size()));
        if (text.find('.') == std::string_view::npos) out += QStringLiteral(".0");
        return out;
    }
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (r.ec != std::errc()) return QString();
    // "1.5e-07" -> "1.5e-7": the exponent without leading zeros.
    const std::string_view text(buffer, r.ptr - buffer);
    const std::size_t e = text.find('e');
    if (e == std::string_view::npos || e + 2 > text.size()) return QString::fromLatin1(text.data(), qsizetype(text.size()));
    std::string_view digits = text.substr(e + 2);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    QString out = QString::fromLatin1(text.data(), qsizetype(e + 2));
    out += QString::fromLatin1(digits.data(), qsizetype(digits.size()));
    return out;
}

bool CsvExporter::isGuardedColumn(int column) {
    return column != 0 && column != 1 && column != 5 && column != 11 && column != 12;
}

void CsvExporter::appendRow(QString& out, const QStringList& cells, bool guard) {
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0) out += QLatin1Char(',');
        const QString& raw = cells.at(i);
        QString withGuard;
        if (guard && isGuardedColumn(int(i)) && looksLikeFormula(raw)) withGuard = QLatin1Char('\'') + raw;
        const QString& cell = withGuard.isEmpty() ? raw : withGuard;
        if (!needsQuotes(cell)) {
            out += cell;
            continue;
        }
        out += QLatin1Char('"');
        for (const QChar c : cell) {
            if (c == QLatin1Char('"')) out += QLatin1Char('"');
            out += c;
        }
        out += QLatin1Char('"');
    }
}
