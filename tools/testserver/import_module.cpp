#include "import_module.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QSet>
#include <cstdio>
#include <limits>
#include <unistd.h>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <openssl/evp.h>
#include <tuple>

#include "bill_links.h"
#include "bill_sources.h"
#include "category_module.h"
#include "default_categories.h"
#include "import_file_reader.h"
#include "import_reader.h"
#include "import_platforms.h"
#include "json_fields.h"
#include "storage_module.h"
#include "stored_files.h"
#include "sync_module.h"
#include "tag_module.h"

namespace {

using Json = nlohmann::ordered_json;

const QString& importModuleName() {
    static const QString name = QStringLiteral("import");
    return name;
}

// The SHA-256 of a file, in hexadecimal, that tells a file imported before.
// OpenSSL's digest, which uses the processor's SHA instructions, takes a
// tenth of the time of Qt's own (5 ms for a file of a megabyte).
QString importFileHash(const QByteArray& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &size, EVP_sha256(), nullptr) != 1)
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(size)).toHex());
}

QString pendingKey(qint64 packId) { return QStringLiteral("pending/%1").arg(packId); }
QString madeKey(qint64 packId) { return QStringLiteral("made/%1").arg(packId); }
QString hashKey(const QString& hash) { return QStringLiteral("hash/") + hash; }
QString rowsKey(qint64 packId) { return QStringLiteral("rows/%1").arg(packId); }

// What tells a row of a statement again in another file of it (the same
// rows with other line ends, the xlsx of a CSV): the platform's number of
// the transaction and its time, or, for a row without a number, what it
// holds and how many such rows came before it in the file. The first 64
// bits of their SHA-256, in hexadecimal.
std::vector<std::string> importRowKeys(const std::vector<ImportRecord>& records, qint64 platform) {
    std::vector<std::string> keys;
    keys.reserve(records.size());
    std::map<QString, int> seen;
    for (const ImportRecord& r : records) {
        QString text;
        if (!r.number.isEmpty()) {
            text = QStringLiteral("n|%1|%2|%3").arg(platform).arg(r.number).arg(r.time);
        } else {
            text = QStringLiteral("r|%1|%2|%3|%4|").arg(platform).arg(r.time).arg(r.type).arg(r.money, 0, 'f', 2);
            for (const QString* part : {&r.account, &r.targetAccount, &r.category, &r.subCategory, &r.remark})
                text += *part + QLatin1Char('|');
            text += QString::number(seen[text]++);
        }
        const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
        keys.push_back(digest.left(8).toHex().toStdString());
    }
    return keys;
}

// Keeps the refunds of the records that are kept: `kept` says which stay,
// in their order; a refund whose purchase goes (or that names no spending
// record of the file) comes in as the income it was. Gives the records
// kept, their links set to the new places.
std::vector<ImportRecord> importKeptRecords(const std::vector<ImportRecord>& records, const std::vector<bool>& kept) {
    std::vector<int> placeOf(records.size(), -1);
    std::vector<ImportRecord> out;
    out.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        if (!kept[i]) continue;
        placeOf[i] = int(out.size());
        out.push_back(records[i]);
    }
    for (size_t i = 0, place = 0; i < records.size(); ++i) {
        if (!kept[i]) continue;
        ImportRecord& r = out[place++];
        if (r.type != 20 && r.refundOf < 0) continue;
        const int source = r.refundOf;
        const bool linked = r.type == 20 && source >= 0 && size_t(source) < records.size() && size_t(source) != i &&
                            records[size_t(source)].type == 0 && placeOf[size_t(source)] >= 0;
        if (linked) {
            r.refundOf = placeOf[size_t(source)];
            continue;
        }
        r.type = 1;
        r.refundOf = -1;
        r.category = QStringLiteral("退款");
    }
    return out;
}

// Whether every refund of the records names a spending record of them.
bool importRefundsLinked(const std::vector<ImportRecord>& records) {
    for (size_t i = 0; i < records.size(); ++i) {
        const ImportRecord& r = records[i];
        if (r.type != 20 && r.refundOf < 0) continue;
        if (r.type != 20 || r.refundOf < 0 || size_t(r.refundOf) >= records.size() || size_t(r.refundOf) == i ||
            records[size_t(r.refundOf)].type != 0)
            return false;
    }
    return true;
}

// "rows 3, 9 and 12", "第 3、9、12 行": the rows named of those left out.
QString importRowList(const std::vector<int>& rows, int count, bool chinese) {
    QStringList numbers;
    for (const int row : rows) numbers.append(QString::number(row));
    if (chinese) {
        QString out = QStringLiteral("第 %1 行").arg(numbers.join(QStringLiteral("、")));
        return count > int(rows.size()) ? out + QStringLiteral("等") : out;
    }
    QString out = (count == 1 ? QStringLiteral("row ") : QStringLiteral("rows ")) + numbers.join(QStringLiteral(", "));
    return count > int(rows.size()) ? out + QStringLiteral(", ...") : out;
}

// The submission's word on the rows of the file that were left out, for
// the client's toast; empty when every row came in.
QString importLeftOutMessage(const ImportParse& parse, int imported, const QString& importedIn, bool chinese) {
    const int total = parse.skipped + parse.unplaced + imported;
    if (total == 0) return QString();
    QStringList parts;
    if (chinese) {
        if (parse.skipped)
            parts.append(QStringLiteral("%1 笔已关闭或失败的交易（%2）").arg(parse.skipped).arg(importRowList(parse.skippedRows, parse.skipped, true)));
        if (parse.unplaced)
            parts.append(QStringLiteral("%1 行无法识别的不计收支记录（%2）").arg(parse.unplaced).arg(importRowList(parse.unplacedRows, parse.unplaced, true)));
        if (imported) parts.append(QStringLiteral("%1 行已在导入记录“%2”中").arg(imported).arg(importedIn));
        return QStringLiteral("有 %1 行未导入：%2").arg(total).arg(parts.join(QStringLiteral("；")));
    }
    if (parse.skipped)
        parts.append(QStringLiteral("%1 closed or failed %2 (%3)")
                         .arg(parse.skipped)
                         .arg(parse.skipped == 1 ? QStringLiteral("transaction") : QStringLiteral("transactions"))
                         .arg(importRowList(parse.skippedRows, parse.skipped, false)));
    if (parse.unplaced)
        parts.append(QStringLiteral("%1 %2 neither spending nor income that could not be placed (%3)")
                         .arg(parse.unplaced)
                         .arg(parse.unplaced == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
                         .arg(importRowList(parse.unplacedRows, parse.unplaced, false)));
    if (imported)
        parts.append(QStringLiteral("%1 %2 imported before, in \"%3\"")
                         .arg(imported)
                         .arg(imported == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
                         .arg(importedIn));
    return QStringLiteral("%1 %2 of the file %3 left out: %4")
        .arg(total)
        .arg(total == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
        .arg(total == 1 ? QStringLiteral("was") : QStringLiteral("were"))
        .arg(parts.join(QStringLiteral("; ")));
}

std::string importUtf8(const QString& text) { return text.toStdString(); }

// The name the pack shows: the last part of what the client sent, without
// control characters, at most 120 characters.
// A file of the user's kept packs: the client shows its own sheet for it.
ServerReply duplicateFileReply(const QString& packName = QString()) {
    const std::string msg = packName.isEmpty()
                                ? std::string("This file was imported before")
                                : "The rows of this file were imported before, in \"" + packName.toStdString() + "\"";
    const Json inner = {{"code", ImportModule::kDuplicateCode}, {"msg", msg}};
    return ServerReply::envelope(8888, QString::fromStdString(inner.dump()));
}

// A refusal that ends the file's use: the uploaded file goes, for good,
// whatever else the request leaves undone.
ServerReply dropFileWith(ServerState& state, const QString& key, ServerReply reply) {
    StorageModule::removeObject(state, key);
    reply.keepChanges = true;
    return reply;
}

QString importDisplayName(const QString& fileName) {
    QString name = fileName.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    name.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1F\\x7F]")));
    name = name.trimmed().left(120);
    return name.isEmpty() ? QStringLiteral("import") : name;
}

// Types whose bills take a spending (0) or an income (1) category; none
// for transfers and repayments.
std::optional<int> categoryTypeOf(int billType) {
    if (billType == 0 || billType == 5) return 0;
    if (billType == 1) return 1;
    return std::nullopt;
}

bool isOtherName(const QString& name) {
    return name == QStringLiteral("其它") || name == QStringLiteral("其他") ||
           name.compare(QLatin1String("Other"), Qt::CaseInsensitive) == 0;
}

// The categories of one book by type and name, with the new ones an import
// adds to them.
class ImportCategoryIndex {
public:
    explicit ImportCategoryIndex(Json& tree) : _tree(tree) {}

    // The category of the record; none when the record takes none. With
    // `make` a missing category is added to the tree (ids from `nextId`),
    // else only its name is noted in `missing`.
    std::optional<qint64> resolve(const ImportRecord& record, const QString& uid, qint64 book,
                                  const std::function<qint64()>& nextId, std::vector<QStringList>* missing) {
        const auto type = categoryTypeOf(record.type);
        if (!type) return std::nullopt;
        QString top = record.category;
        QString sub = record.subCategory;
        if (top.isEmpty() && !sub.isEmpty()) std::swap(top, sub);
        if (top.isEmpty() || (isOtherName(top) && sub.isEmpty() && !find(*type, top, std::nullopt))) {
            // No category, or the exporter's "Other": the type's default one.
            for (const Json& c : _tree)
                if (c.value("type", 0) == *type && c.value("level", 1) == 1 && c.value("editable", 1) == 0)
                    return JsonFields::storedInt(c, "id", -1);
            if (top.isEmpty()) top = QStringLiteral("Other");
        }
        auto topId = find(*type, top, std::nullopt);
        if (!topId && !nextId) {
            // A preview only notes the names; a new category's subcategory
            // is new as well.
            (*missing)[size_t(*type)].append(top);
            if (!sub.isEmpty()) (*missing)[size_t(*type)].append(top + QLatin1Char('/') + sub);
            return -1;
        }
        if (!topId) topId = add(*type, top, -1, uid, book, nextId);
        if (sub.isEmpty()) return topId;
        if (auto subId = find(*type, sub, *topId)) return subId;
        if (!nextId) {
            (*missing)[size_t(*type)].append(top + QLatin1Char('/') + sub);
            return -1;
        }
        return add(*type, sub, *topId, uid, book, nextId);
    }

    const Json& made() const { return _made; }

private:
    // A top-level category (no parent) or a subcategory of the parent: the
    // first in the tree's order. A file names the same few categories on
    // row after row, so each answer is kept until the tree grows.
    std::optional<qint64> find(int type, const QString& name, std::optional<qint64> parent) const {
        const auto key = std::make_tuple(type, parent.has_value(), parent.value_or(0), name);
        if (const auto known = _found.find(key); known != _found.end()) return known->second;
        std::optional<qint64> id;
        const std::string wanted = importUtf8(name);
        for (const Json& c : _tree) {
            if (c.value("type", 0) != type) continue;
            if (JsonFields::storedText(c, "name") != wanted) continue;
            const bool top = c.value("level", 1) == 1;
            if (parent ? (!top && JsonFields::storedInt(c, "parentid", -1) == *parent) : top) {
                id = JsonFields::storedInt(c, "id", -1);
                break;
            }
        }
        _found.emplace(key, id);
        return id;
    }
    qint64 add(int type, const QString& name, qint64 parent, const QString& uid, qint64 book,
               const std::function<qint64()>& nextId) {
        Json c;
        c["id"] = nextId();
        c["name"] = importUtf8(name);
        c["type"] = type;
        c["sort"] = int(_tree.size());
        c["icon"] = "assets/category/other.png";
        c["userid"] = importUtf8(uid);
        c["parentid"] = parent;
        c["editable"] = 1;
        c["level"] = parent > 0 ? 2 : 1;
        c["bookid"] = book;
        _tree.push_back(c);
        _made.push_back(c);
        _found.clear();
        return c["id"].get<qint64>();
    }

    Json& _tree;
    Json _made = Json::array();
    mutable std::map<std::tuple<int, bool, qint64, QString>, std::optional<qint64>> _found;
};

// The user's tags by name, as the tag module keeps them (groups, each with
// its tags; the ungrouped ones in the group of the empty id, kept last),
// with the tags an import adds: new ones go ungrouped.
class ImportTagIndex {
public:
    ImportTagIndex(ServerState& state, const QString& uid) : _state(state), _uid(uid) {
        _groups = state.value(QStringLiteral("tag"), uid, QStringLiteral("groups"), Json::array());
        if (!_groups.is_array()) _groups = Json::array();
    }

    // The ids of the names ("a#b"), made where missing.
    Json idsOf(const QString& names, const std::function<qint64()>& nextId) {
        Json ids = Json::array();
        for (const QString& raw : names.split(QLatin1Char('#'))) {
            const QString name = raw.trimmed();
            if (name.isEmpty()) continue;
            const std::string id = idOf(name, nextId);
            if (std::find(ids.begin(), ids.end(), Json(id)) == ids.end()) ids.push_back(id);
        }
        return ids;
    }
    const Json& made() const { return _made; }

    void save() {
        if (_made.empty()) return;
        Json ordered = Json::array();
        Json ungrouped;
        for (const Json& group : _groups) {
            if (JsonFields::storedText(group, "id").empty()) ungrouped = group;
            else ordered.push_back(group);
        }
        if (ungrouped.is_object()) ordered.push_back(ungrouped);
        _state.put(QStringLiteral("tag"), _uid, QStringLiteral("groups"), ordered);
        TagModule::markChanged(_state, _uid, QDateTime::currentMSecsSinceEpoch());
    }

private:
    std::string idOf(const QString& name, const std::function<qint64()>& nextId) {
        const std::string wanted = importUtf8(name);
        for (const Json& group : _groups)
            for (const Json& tag : group.value("tags", Json::array()))
                if (JsonFields::storedText(tag, "name") == wanted) return JsonFields::storedText(tag, "id");
        size_t index = _groups.size();
        for (size_t g = 0; g < _groups.size(); ++g)
            if (JsonFields::storedText(_groups[g], "id").empty()) index = g;
        if (index == _groups.size()) {
            Json group;
            group["id"] = "";
            group["userid"] = importUtf8(_uid);
            group["name"] = "";
            group["bookid"] = nullptr;
            group["sort"] = int(_groups.size());
            group["createtime"] = QDateTime::currentSecsSinceEpoch();
            group["tags"] = Json::array();
            _groups.push_back(group);
        }
        Json tag;
        tag["id"] = std::to_string(nextId());
        tag["userid"] = importUtf8(_uid);
        tag["status"] = 1;
        tag["bookid"] = nullptr;
        tag["createtime"] = QDateTime::currentSecsSinceEpoch();
        tag["name"] = wanted;
        tag["groupid"] = nullptr;
        tag["color"] = "3792fa";
        tag["updatetime"] = QDateTime::currentSecsSinceEpoch();
        tag["sort"] = int(_groups[index]["tags"].size());
        _groups[index]["tags"].push_back(tag);
        _made.push_back(tag["id"]);
        return tag["id"].get<std::string>();
    }

    ServerState& _state;
    QString _uid;
    Json _groups;
    Json _made = Json::array();
};

// The kind of account a name suggests, as type and sub-type.
std::pair<int, int> importAccountKind(const QString& name) {
    const QString lower = name.toLower();
    if (name.contains(QStringLiteral("信用卡")) || name.contains(QStringLiteral("花呗")) || lower.contains(QLatin1String("credit")))
        return {2, 21};
    if (name.contains(QStringLiteral("银行")) || name.contains(QStringLiteral("储蓄卡")) || lower.contains(QLatin1String("bank")) ||
        lower.contains(QLatin1String("debit")))
        return {1, 12};
    if (name.contains(QStringLiteral("余额")) || name.contains(QStringLiteral("零钱")) || name.contains(QStringLiteral("钱包")) ||
        lower.contains(QLatin1String("wallet")))
        return {1, 13};
    return {1, 11};
}

}  // namespace

// A pending pack's records as its confirmation keeps them: those no kept
// pack holds (with their keys), the refunds linked anew.
struct ImportModule::ConfirmReading {
    bool ok = false;
    std::vector<ImportRecord> rows;
    Json keptKeys = Json::array();
    qint64 heldBy = -1;  // a kept pack that holds a left-out row
};

namespace {

ImportModule::ConfirmReading readConfirmRecords(const std::string& text, qint64 platform,
                                                const std::map<std::string, qint64>& kept) {
    ImportModule::ConfirmReading out;
    const Json records = Json::parse(text, nullptr, false);
    if (!records.is_array()) return out;
    std::vector<ImportRecord> stored;
    stored.reserve(records.size());
    for (const Json& record : records) stored.push_back(ImportRecord::fromJson(record));
    // Rows that a pack kept since the preview are left out here as well.
    const std::vector<std::string> storedKeys = importRowKeys(stored, platform);
    std::vector<bool> fresh(stored.size(), true);
    for (size_t i = 0; i < stored.size(); ++i) {
        const auto found = kept.find(storedKeys[i]);
        if (found == kept.end()) {
            out.keptKeys.push_back(storedKeys[i]);
            continue;
        }
        fresh[i] = false;
        if (out.heldBy < 0) out.heldBy = found->second;
    }
    out.rows = importKeptRecords(stored, fresh);
    out.ok = true;
    return out;
}

}  // namespace

// A kept pack's work after its request: the bills are made, staged and
// published a few milliseconds at a time, so that other requests are
// answered meanwhile. Until the publishing begins nothing of the pack is
// kept (the pending pack and its file stay, a stopped server finds them
// again); from then on the pack is kept, whatever stops the server.
struct ImportModule::ConfirmJob {
    enum class Phase { Make, Stage, Keep, Publish };
    Phase phase = Phase::Make;
    QString uid;
    qint64 packId = 0;
    qint64 job = 0;
    std::shared_ptr<LaterReply> later;
    Json pending;
    QString hash;
    qint64 book = -1;
    qint64 assetId = -1;
    std::string linkedName;
    qint64 now = 0;
    Json tree;
    bool treeWasStored = false;
    std::unique_ptr<ImportCategoryIndex> categories;
    Json assets;
    std::map<std::string, qint64> accountIds;
    Json madeAssets = Json::array();
    std::unique_ptr<ImportTagIndex> tags;
    std::vector<ImportRecord> rows;
    Json keptKeys = Json::array();
    std::vector<Json> bills;
    size_t done = 0;  // the bills made, then the bills staged
    Json madeCategories;
};

ImportModule::ImportModule(ServerState& state, SyncModule* bills, const ImportLimits& limits)
    : EndpointModule(state,
                     {
                         {"import/submitfile", "uid bookid v pt filename", "assetid"},
                         {"import/confirmresult", "uid v did"},
                         {"import/packs", "uid"},
                         {"import/deletepack", "uid did"},
                         {"import/platforms", "uid"},
                     }),
      _bills(bills),
      _limits(limits) {
    // The records of packs that no longer wait (their user went) go.
    for (const auto& [name, owner] : StorageModule::ownedFiles(state)) {
        if (!owner.is_array() || owner.size() != 3 || owner[0] != importUtf8(importModuleName())) continue;
        if (!owner[1].is_string() || !owner[2].is_string()) continue;
        const Json pending = state.value(importModuleName(), QString::fromStdString(owner[1].get<std::string>()),
                                         QString::fromStdString(owner[2].get<std::string>()));
        if (JsonFields::storedText(pending, "records_file") != name.toStdString()) StorageModule::release(state, name);
    }
}

ImportModule::~ImportModule() {
    // The readers end with their children; the answers they owe go nowhere.
    _reading.clear();
    _confirming.clear();
}

void ImportModule::reset() {
    // The state's reset took what the kept packs at work had staged.
    const auto confirming = std::exchange(_confirming, {});
    for (const auto& [key, job] : confirming)
        job->later->finish([] { return refuse(QStringLiteral("The server was reset")); });
    const auto reading = std::exchange(_reading, {});
    for (const auto& [uid, entry] : reading) {
        delete entry.first;
        entry.second->finish([] { return refuse(QStringLiteral("The server was reset")); });
    }
}

ServerReply ImportModule::answer(const QString& path, const ServerRequest& request) {
    const QString uid = uidOf(request);
    if (path == QLatin1String("import/platforms")) {
        Json list = Json::array();
        for (const ImportPlatformDef& platform : ImportPlatforms::all())
            list.push_back({{"id", platform.id}, {"name", importUtf8(platform.name)}, {"icon", importUtf8(platform.icon)}});
        return ok(listData(list));
    }
    if (path == QLatin1String("import/packs")) {
        Json list = collection(importModuleName(), uid, QStringLiteral("packs"));
        Json newestFirst = Json::array();
        for (auto it = list.rbegin(); it != list.rend(); ++it) newestFirst.push_back(*it);
        return ok(listData(newestFirst));
    }
    if (!_bills) return refuse(QStringLiteral("no bill store"));
    if (path == QLatin1String("import/submitfile")) return _submit(uid, request);
    const auto packId = intField(request, "did");
    if (!packId) return refuse(QStringLiteral("did must be a pack id"));
    if (_confirming.count({uid, *packId})) return refuse(QStringLiteral("The pack is being kept"));
    if (path == QLatin1String("import/deletepack")) return _deletePack(uid, *packId);
    // An answered pack no longer needs the file of its records (a refused
    // answer keeps both).
    const Json pending = _state.value(importModuleName(), uid, pendingKey(*packId));
    ServerReply reply = _confirm(uid, request);
    if (_state.value(importModuleName(), uid, pendingKey(*packId)).is_null()) _releaseRecords(pending);
    return reply;
}

bool ImportModule::_mayUseBook(const QString& uid, qint64 book) const {
    if (book == -1) return true;
    if (book <= 0) return false;
    const Json* members = _state.find(QStringLiteral("book"), QString(), QStringLiteral("members/%1").arg(book));
    if (!members || !members->is_array()) return false;
    for (const Json& member : *members)
        if (member.is_string() && member.get<std::string>() == uid.toStdString()) return true;
    return false;
}

ImportModule::Json ImportModule::_bookCategories(const QString& uid, qint64 book, bool chinese, bool save) {
    if (const Json* stored = CategoryModule::storedTree(_state, uid, book)) return *stored;
    if (!save) return DefaultCategories::build(uid, book, chinese, nullptr);
    Json tree = DefaultCategories::build(uid, book, chinese, [this] { return newId(); });
    _saveCategories(uid, book, tree);
    return tree;
}

void ImportModule::_saveCategories(const QString& uid, qint64 book, const Json& list) {
    CategoryModule::storeTree(_state, uid, book, list);
}

std::optional<ServerReply> ImportModule::_checkTarget(const QString& uid, const ServerRequest& request,
                                                      SubmitTarget& target) {
    target.platform = ImportPlatforms::find(intField(request, "pt").value_or(0));
    if (!target.platform) return refuse(QStringLiteral("This platform's files cannot be imported"));
    const auto book = intField(request, "bookid");
    if (!book || !_mayUseBook(uid, *book)) return refuse(QStringLiteral("The book is not one of the user's"));
    target.book = *book;
    target.assetId = intField(request, "assetid").value_or(-1);
    if (target.assetId > 0) {
        target.linked = findRecord(QStringLiteral("asset"), uid, QStringLiteral("assets"), QString::number(target.assetId));
        if (target.linked.is_null()) return refuse(QStringLiteral("The linked account is not one of the user's"));
    }
    return std::nullopt;
}

// What a pack is made against: the state as it was when its file had been read.
struct ImportModule::PackInputs {
    QString uid;
    SubmitTarget target;
    QString hash;
    QString name;
    bool chinese = false;
    qint64 packBytes = 0;
    QString packTooLarge;
    std::map<std::string, qint64> kept;
    std::map<qint64, QString> packNames;
    Json tree;
    std::set<std::string> accounts;
    std::shared_ptr<const StoredFiles> files;
};

// A pack made of a file: the pack without its id or its first bills, the
// answer's text but the pack's id, the file of its records; or its refusal.
struct ImportModule::PackMade {
    std::optional<ServerReply> refusal;
    Json pack;
    QByteArray answerHead;
    QByteArray answerTail;
    QString recordsFile;
    qint64 bytes = 0;
};

ServerReply ImportModule::_submit(const QString& uid, const ServerRequest& request) {
    SubmitTarget target;
    if (auto refusal = _checkTarget(uid, request, target)) return *refusal;

    // Only a file this user uploaded under an import key is read.
    const QString key = textField(request, "v");
    static const QRegularExpression importKey(QStringLiteral("^importfile/[A-Za-z0-9_.-]{1,120}$"));
    if (!importKey.match(key).hasMatch()) return refuse(QStringLiteral("v must be the key of an uploaded import file"));
    const Json owner = _state.value(QStringLiteral("storage"), QString(), QStringLiteral("owner/") + key);
    const qint64 size = StorageModule::objectSize(_state, key);
    if (!owner.is_string() || owner.get<std::string>() != uid.toStdString() || size < 0)
        return notFound(QStringLiteral("uploaded file"));
    if (size > ImportFileReader::kMaxFileBytes)
        return dropFileWith(_state, key, refuse(QStringLiteral("The file is larger than 20 MB")));
    const auto files = StorageModule::files(_state);
    const QString name = StorageModule::objectFile(_state, key);
    if (!files) return refuse(QStringLiteral("The server cannot keep files now"));
    if (_reading.count(uid)) return refuse(QStringLiteral("A file of yours is being read; wait for its answer"));
    if (_reading.size() >= size_t(kMaxReading))
        return refuse(QStringLiteral("The server is reading other files now; try again in a minute"));

    // The file is taken from its store and digested off the loop, read by
    // a child process, and its pack made off the loop; the answer waits for
    // them, the server does not.
    auto later = std::make_shared<LaterReply>();
    _reading[uid] = {nullptr, later};
    struct Held {
        QString hash;
        int fd = -1;
        ~Held() {
            if (fd >= 0) ::close(fd);
        }
    };
    QtConcurrent::run([files, name] {
        auto held = std::make_shared<Held>();
        if (const auto bytes = files->read(name, ImportFileReader::kMaxFileBytes)) {
            held->hash = importFileHash(*bytes);
            held->fd = ImportReader::holdFile(*bytes);
        }
        return held;
    }).then(&_readers, [this, uid, request, key, later, platform = target.platform->id](const std::shared_ptr<Held>& held) {
        const auto it = _reading.find(uid);
        if (it == _reading.end() || it->second.second != later) return;
        const bool unreadable = held->hash.isEmpty();
        const bool duplicate = !unreadable && !_state.value(importModuleName(), uid, hashKey(held->hash)).is_null();
        if (unreadable || duplicate || held->fd < 0) {
            _reading.erase(it);
            later->finish([this, key, unreadable, duplicate] {
                if (duplicate) return dropFileWith(_state, key, duplicateFileReply());
                if (unreadable)
                    return dropFileWith(_state, key, refuse(QStringLiteral("The uploaded file cannot be read; upload it again")));
                return refuse(QStringLiteral("The server cannot read files now"));
            });
            return;
        }
        auto* reader = new ImportReader(_limits, &_readers);
        it->second.first = reader;
        _startReading(uid, request, key, held->hash, reader, later, std::exchange(held->fd, -1), platform);
    });
    return ServerReply::answerLater(later);
}

void ImportModule::_startReading(const QString& uid, const ServerRequest& request, const QString& key, const QString& hash,
                                 ImportReader* reader, const std::shared_ptr<LaterReply>& later, int file, int platform) {
    reader->start(file, platform, [this, uid, request, key, hash, reader, later](ImportReading reading) {
        reader->deleteLater();
        const auto it = _reading.find(uid);
        if (it == _reading.end() || it->second.second != later) return;
        // Read: the pack is being made, and the user's next file still waits.
        it->second.first = nullptr;
        auto inputs = std::make_shared<PackInputs>();
        if (auto refusal = _packInputs(uid, request, hash, reading, *inputs)) {
            _reading.erase(it);
            // The file has been read: a refusal now ends its use.
            later->finish([this, key, refusal = std::move(*refusal)] { return dropFileWith(_state, key, refusal); });
            return;
        }
        QtConcurrent::run([inputs, reading = std::move(reading)] { return _makePack(*inputs, reading); })
            .then(&_readers, [this, uid, request, key, later, inputs](PackMade made) {
                const auto at = _reading.find(uid);
                if (at == _reading.end() || at->second.second != later) {
                    // Answered meanwhile (the server was reset).
                    if (inputs->files) inputs->files->remove(made.recordsFile);
                    return;
                }
                _reading.erase(at);
                later->finish([this, uid, request, key, inputs, made = std::move(made)] {
                    // A refusal ends the file's use; a pack made of it keeps
                    // it until the pack is answered.
                    ServerReply reply = _storePack(uid, request, *inputs, made);
                    if (reply.refused) return dropFileWith(_state, key, std::move(reply));
                    StorageModule::claim(_state, key);
                    return reply;
                });
            });
    });
}

std::optional<ServerReply> ImportModule::_packInputs(const QString& uid, const ServerRequest& request, const QString& hash,
                                                     const ImportReading& reading, PackInputs& inputs) {
    // The book or the account may have gone, or the same file been kept,
    // while the file was read.
    if (auto refusal = _checkTarget(uid, request, inputs.target)) return refusal;
    if (!_state.value(importModuleName(), uid, hashKey(hash)).is_null()) return duplicateFileReply();
    if (!reading.parse.error.isEmpty()) return refuse(reading.parse.error);
    inputs.uid = uid;
    inputs.hash = hash;
    inputs.chinese = DefaultCategories::wantsChinese(request.header(QStringLiteral("Clang")));
    inputs.name = importDisplayName(textField(request, "filename"));
    inputs.packBytes = _limits.packBytes;
    inputs.packTooLarge = _limits.packTooLarge();
    inputs.kept = _keptRows(uid);
    for (const Json& pack : collection(importModuleName(), uid, QStringLiteral("packs")))
        inputs.packNames.emplace(JsonFields::storedInt(pack, "id", -1), JsonFields::text(pack, "name", QStringLiteral("import")));
    inputs.tree = _bookCategories(uid, inputs.target.book, inputs.chinese, false);
    for (const Json& asset : collection(QStringLiteral("asset"), uid, QStringLiteral("assets")))
        inputs.accounts.insert(JsonFields::storedText(asset, "name"));
    inputs.files = StorageModule::files(_state);
    if (!inputs.files) return refuse(QStringLiteral("The server cannot keep files now"));
    return std::nullopt;
}

ImportModule::PackMade ImportModule::_makePack(const PackInputs& inputs, const ImportReading& reading) {
    PackMade made;
    const QString& uid = inputs.uid;
    const SubmitTarget& target = inputs.target;
    const bool chinese = inputs.chinese;
    auto packName = [&inputs](qint64 id) {
        const auto it = inputs.packNames.find(id);
        return it == inputs.packNames.end() ? QStringLiteral("import") : it->second;
    };

    // Rows of the user's kept packs are left out: the same statement with
    // other line ends, or its xlsx after its CSV, would double its bills.
    // A file of nothing but such rows is a file imported before.
    const std::map<std::string, qint64>& kept = inputs.kept;
    const std::vector<std::string> keys = importRowKeys(reading.parse.records, target.platform->id);
    std::vector<bool> before(keys.size(), false);
    int imported = 0;
    qint64 heldBy = -1;
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto found = kept.find(keys[i]);
        if (found == kept.end()) continue;
        before[i] = true;
        ++imported;
        if (heldBy < 0) heldBy = found->second;
    }
    const QString heldIn = heldBy > 0 ? packName(heldBy) : QString();
    if (imported > 0 && imported == int(keys.size())) {
        made.refusal = duplicateFileReply(heldIn);
        return made;
    }
    ImportParse fresh;
    std::string freshText;
    const bool refiled = imported > 0 || !importRefundsLinked(reading.parse.records);
    if (refiled) {
        fresh.skipped = reading.parse.skipped;
        fresh.unplaced = reading.parse.unplaced;
        fresh.skippedRows = reading.parse.skippedRows;
        fresh.unplacedRows = reading.parse.unplacedRows;
        std::vector<bool> keep(before.size());
        for (size_t i = 0; i < before.size(); ++i) keep[i] = !before[i];
        fresh.records = importKeptRecords(reading.parse.records, keep);
        freshText = ImportRecord::arrayJson(fresh.records);
    }
    const ImportParse& parse = refiled ? fresh : reading.parse;
    const std::string& recordsText = refiled ? freshText : reading.recordsText;
    const QString leftOut = importLeftOutMessage(parse, imported, heldIn, chinese);
    if (parse.records.empty()) {
        made.refusal = refuse(leftOut.isEmpty() ? QStringLiteral("The file holds no bills")
                                                : QStringLiteral("The file holds no bills. ") + leftOut);
        return made;
    }
    const qint64 assetId = target.assetId;
    const Json& linked = target.linked;
    const qint64 book = target.book;

    // What the import would create, against the book and accounts as they are.
    Json tree = inputs.tree;
    ImportCategoryIndex categories(tree);
    std::vector<QStringList> missing(2);
    std::set<std::string> accounts = inputs.accounts;
    QStringList newAccounts;
    int spend = 0, income = 0, transfer = 0, baoxiao = 0;
    Json preview = Json::array();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // A file names the same few categories and accounts row after row: each
    // is looked at once, as a second look would note no name the first did
    // not.
    std::set<std::tuple<int, QString, QString>> categoriesSeen;
    QSet<QString> accountsSeen;
    for (size_t i = 0; i < parse.records.size(); ++i) {
        const ImportRecord& r = parse.records[i];
        if (const auto type = categoryTypeOf(r.type); type && categoriesSeen.emplace(*type, r.category, r.subCategory).second)
            categories.resolve(r, uid, book, nullptr, &missing);
        for (const QString* account : {&r.account, &r.targetAccount}) {
            if (account->isEmpty() || (assetId > 0 && account == &r.account)) continue;
            if (accountsSeen.contains(*account)) continue;
            accountsSeen.insert(*account);
            if (accounts.insert(importUtf8(*account)).second) newAccounts.append(*account);
        }
        if (r.type == 0) ++spend;
        else if (r.type == 1) ++income;
        else if (r.type == 5) ++baoxiao;
        else if (r.type == 2 || r.type == 3) ++transfer;
        if (preview.size() >= size_t(kPreviewBills)) continue;
        Json bill;
        bill["id"] = qint64(i + 1);
        bill["userid"] = importUtf8(uid);
        bill["bookid"] = book;
        bill["type"] = r.type;
        bill["remark"] = r.remark.isEmpty() ? Json() : Json(importUtf8(r.remark));
        bill["money"] = r.money;
        bill["status"] = 1;
        bill["time"] = r.time;
        bill["createtime"] = now;
        bill["updatetime"] = now;
        const QString& shownCategory = r.subCategory.isEmpty() ? r.category : r.subCategory;
        if (categoryTypeOf(r.type) && !shownCategory.isEmpty()) bill["catename"] = importUtf8(shownCategory);
        const QString from = assetId > 0 ? JsonFields::text(linked, "name", QString()) : r.account;
        if (!from.isEmpty()) bill["fromact"] = importUtf8(from);
        if (!r.targetAccount.isEmpty()) bill["targetact"] = importUtf8(r.targetAccount);
        if (!r.tags.isEmpty()) bill["tagstr"] = importUtf8(r.tags);
        Json extra = Json::object();
        if (r.transfee != 0) extra["transfee"] = r.transfee;
        if (r.flag != 0) extra["flag"] = r.flag;
        if (r.reimbursed) extra["baoxiaoed"] = 1;
        bill["extra"] = extra;
        preview.push_back(std::move(bill));
    }
    auto names = [](const QStringList& list) {
        Json out = Json::array();
        for (const QString& n : list) out.push_back(importUtf8(n));
        return out;
    };
    missing[0].removeDuplicates();
    missing[1].removeDuplicates();

    Json& pack = made.pack;
    pack["id"] = nullptr;
    pack["name"] = importUtf8(inputs.name);
    pack["time"] = now;
    pack["count"] = qint64(parse.records.size());
    pack["spend_count"] = spend;
    pack["income_count"] = income;
    pack["transfer_count"] = transfer;
    pack["baoxiao_count"] = baoxiao;
    pack["billlist"] = preview;
    pack["new_accounts"] = names(newAccounts);
    pack["new_spend_cates"] = names(missing[0]);
    pack["new_income_cates"] = names(missing[1]);
    pack["new_tags"] = Json::array();
    pack["info"] = {{"name", importUtf8(inputs.name)}};

    // The answer's text is written here: with the first bills it is large.
    // Only the pack's id, which the state gives, is written in later.
    pack.erase("id");
    const std::string packText = pack.dump();
    made.bytes = qint64(recordsText.size() + packText.size());
    if (made.bytes > inputs.packBytes) {
        made.refusal = refuse(inputs.packTooLarge);
        return made;
    }
    const std::string head = Json{{"ec", 200}, {"em", importUtf8(leftOut)}}.dump();
    made.answerHead = QByteArray::fromStdString(head.substr(0, head.size() - 1)) + ",\"data\":{\"pack\":{\"id\":";
    made.answerTail = "," + QByteArray::fromStdString(packText.substr(1)) + "}}";
    // The waiting pack keeps no first bills: its answer no longer needs them.
    pack["billlist"] = Json::array();
    // The records wait in a file of their own, not in the state's row.
    QString error;
    if (const auto file = inputs.files->create(recordsText.data(), qint64(recordsText.size()), &error)) {
        made.recordsFile = *file;
    } else {
        std::fprintf(stderr, "zelto-server: a pack's records were not stored: %s\n", qPrintable(error));
        made.refusal = refuse(QStringLiteral("The server cannot keep files now"));
    }
    return made;
}

ServerReply ImportModule::_storePack(const QString& uid, const ServerRequest& request, const PackInputs& inputs,
                                     const PackMade& made) {
    // The file of the records goes unless a waiting pack names it below.
    StorageModule::release(_state, made.recordsFile);
    if (made.refusal) return *made.refusal;
    SubmitTarget target;
    if (auto refusal = _checkTarget(uid, request, target)) return *refusal;
    const QString& hash = inputs.hash;
    if (!_state.value(importModuleName(), uid, hashKey(hash)).is_null()) return duplicateFileReply();
    if (target.book != inputs.target.book || target.assetId != inputs.target.assetId)
        return refuse(QStringLiteral("The book or the account changed while the file was read; submit it again"));
    const qint64 packId = newId();
    Json pack = {{"id", packId}};
    pack.update(made.pack);
    const qint64 bytes = made.bytes;

    // What waits for an answer is bounded: one pack, the packs of a user
    // and those of all users. The same file's earlier preview goes, then
    // the user's oldest beyond the bounds of a user, then the oldest of
    // anyone's beyond the bound of all.
    struct Waiting {
        qint64 since;
        QString uid;
        QString key;
        qint64 bytes;
        bool operator<(const Waiting& other) const { return since < other.since; }
    };
    std::vector<Waiting> mine, all;
    std::set<std::pair<QString, QString>> dropped;  // user, key
    for (const auto& [user, rows] : _state.users(importModuleName())) {
        for (const auto& [rowKey, row] : rows) {
            if (!rowKey.startsWith(QLatin1String("pending/"))) continue;
            if (user == uid && JsonFields::storedText(row, "hash") == hash.toStdString()) {
                dropped.insert({user, rowKey});
                continue;
            }
            const Waiting waiting{JsonFields::storedInt(row, "since", 0), user, rowKey,
                                  JsonFields::storedInt(row, "bytes", qint64(row.dump().size()))};
            all.push_back(waiting);
            if (user == uid) mine.push_back(waiting);
        }
    }
    std::sort(mine.begin(), mine.end());
    std::sort(all.begin(), all.end());
    qint64 mineBytes = bytes, allBytes = bytes;
    for (const Waiting& w : mine) mineBytes += w.bytes;
    for (const Waiting& w : all) allBytes += w.bytes;
    for (size_t i = 0; i < mine.size(); ++i) {
        if (mine.size() - i < size_t(kMaxPendingPacks) && mineBytes <= _limits.pendingBytesPerUser()) break;
        dropped.insert({mine[i].uid, mine[i].key});
        mineBytes -= mine[i].bytes;
        allBytes -= mine[i].bytes;
    }
    for (const Waiting& w : all) {
        if (allBytes <= _limits.pendingBytesInAll()) break;
        if (!dropped.insert({w.uid, w.key}).second) continue;
        allBytes -= w.bytes;
    }
    const QString file = textField(request, "v");
    for (const auto& [user, rowKey] : dropped) {
        const Json droppedPending = _state.value(importModuleName(), user, rowKey);
        const QString droppedFile = QString::fromStdString(JsonFields::storedText(droppedPending, "file"));
        if (!droppedFile.isEmpty() && droppedFile != file) StorageModule::removeObject(_state, droppedFile);
        _releaseRecords(droppedPending);
        _state.remove(importModuleName(), user, rowKey);
    }

    const QString key = pendingKey(packId);
    Json pending;
    pending["pack"] = pack;
    pending["records_file"] = importUtf8(made.recordsFile);
    pending["platform"] = target.platform->id;
    pending["hash"] = importUtf8(hash);
    pending["bookid"] = target.book;
    pending["assetid"] = target.assetId;
    pending["since"] = _state.nextNumber(QStringLiteral("import-pending"));
    pending["chinese"] = inputs.chinese;
    pending["bytes"] = bytes;
    pending["file"] = importUtf8(file);
    _state.put(importModuleName(), uid, key, pending);
    StorageModule::keep(_state, made.recordsFile, Json::array({importUtf8(importModuleName()), importUtf8(uid), importUtf8(key)}));
    return ServerReply::raw(200, made.answerHead + QByteArray::number(packId) + made.answerTail,
                            QByteArrayLiteral("application/json; charset=utf-8"));
}

void ImportModule::_releaseRecords(const Json& pending) {
    StorageModule::release(_state, QString::fromStdString(JsonFields::storedText(pending, "records_file")));
}

namespace {

// How long one step of a kept pack's work runs before the server answers
// what came meanwhile.
constexpr qint64 kConfirmStepMs = 5;

}  // namespace

ServerReply ImportModule::_confirm(const QString& uid, const ServerRequest& request) {
    const QString v = textField(request, "v").trimmed().toLower();
    bool keep = false;
    if (v == QLatin1String("1") || v == QLatin1String("true")) keep = true;
    else if (v != QLatin1String("0") && v != QLatin1String("false"))
        return refuse(QStringLiteral("v must be 1 (keep) or 0 (discard)"));
    const qint64 packId = intField(request, "did").value_or(0);
    const Json pending = _state.value(importModuleName(), uid, pendingKey(packId));
    if (!pending.is_object() || !pending.contains("pack")) return notFound(QStringLiteral("pack"));
    if (!keep) {
        _state.remove(importModuleName(), uid, pendingKey(packId));
        // Answered, the pack no longer needs its file.
        if (const std::string file = JsonFields::storedText(pending, "file"); !file.empty())
            StorageModule::removeObject(_state, QString::fromStdString(file));
        return ok(Json{{"cates", Json::array()}});
    }

    auto job = std::make_unique<ConfirmJob>();
    job->uid = uid;
    job->packId = packId;
    job->hash = QString::fromStdString(JsonFields::storedText(pending, "hash"));
    if (_state.find(importModuleName(), uid, hashKey(job->hash))) return duplicateFileReply();
    job->book = JsonFields::storedInt(pending, "bookid", -1);
    if (!_mayUseBook(uid, job->book)) return refuse(QStringLiteral("The book is not one of the user's"));
    job->assetId = JsonFields::storedInt(pending, "assetid", -1);
    if (job->assetId > 0) {
        const Json linked = findRecord(QStringLiteral("asset"), uid, QStringLiteral("assets"), QString::number(job->assetId));
        if (linked.is_null()) return refuse(QStringLiteral("The linked account is not one of the user's"));
        job->linkedName = JsonFields::storedText(linked, "name");
    }

    // The pack's records are read off the loop, from the pack's own file
    // (or, for a pack an older server stored, its row): a large pack takes
    // long.
    std::string recordsText;
    std::shared_ptr<const StoredFiles> files;
    QString recordsFile;
    if (const auto it = pending.find("records"); it != pending.end()) {
        recordsText = it->is_string() ? it->get<std::string>() : it->dump();
    } else {
        recordsFile = QString::fromStdString(JsonFields::storedText(pending, "records_file"));
        files = StorageModule::files(_state);
    }
    job->pending = pending;
    job->job = _bills->newImportJob();
    job->later = std::make_shared<LaterReply>();
    const auto later = job->later;
    const qint64 serial = job->job;
    auto* watcher = new QFutureWatcher<ConfirmReading>(&_readers);
    QObject::connect(watcher, &QFutureWatcherBase::finished, &_readers, [this, watcher, uid, packId, serial] {
        watcher->deleteLater();
        _confirmRead(uid, packId, serial, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(
        [text = std::move(recordsText), files = std::move(files), recordsFile,
         platform = JsonFields::storedInt(pending, "platform", 0), kept = _keptRows(uid)]() mutable {
            if (files) {
                const auto stored = files->read(recordsFile, std::numeric_limits<qint64>::max());
                if (!stored) return ConfirmReading{};
                text = stored->toStdString();
            }
            return readConfirmRecords(text, platform, kept);
        }));
    _confirming.emplace(std::make_pair(uid, packId), std::move(job));
    return ServerReply::answerLater(later);
}

void ImportModule::_confirmRead(const QString& uid, qint64 packId, qint64 serial, ConfirmReading reading) {
    const auto found = _confirming.find({uid, packId});
    if (found == _confirming.end() || found->second->job != serial) return;
    ConfirmJob* job = found->second.get();
    auto end = [&](ServerReply reply) {
        const std::shared_ptr<LaterReply> later = job->later;
        _confirming.erase(found);
        later->finish([reply] { return reply; });
    };
    if (!reading.ok) return end(refuse(QStringLiteral("The pack is damaged")));
    if (reading.rows.empty())
        return end(duplicateFileReply(reading.heldBy > 0 ? _packName(uid, reading.heldBy) : QString()));
    job->rows = std::move(reading.rows);
    job->keptKeys = std::move(reading.keptKeys);
    const Json& pending = job->pending;
    // A book without categories of its own gets the default tree with the
    // pack, not before.
    if (const Json* stored = CategoryModule::storedTree(_state, uid, job->book)) {
        job->tree = *stored;
        job->treeWasStored = true;
    } else {
        // Its ids are taken now; the tree is stored with the pack.
        _state.begin();
        job->tree = DefaultCategories::build(uid, job->book, pending.value("chinese", false), [this] { return newId(); });
        _state.commit();
    }
    job->categories = std::make_unique<ImportCategoryIndex>(job->tree);
    job->assets = collection(QStringLiteral("asset"), uid, QStringLiteral("assets"));
    for (const Json& asset : job->assets) {
        const std::string assetName = JsonFields::storedText(asset, "name");
        if (!job->accountIds.count(assetName)) job->accountIds[assetName] = JsonFields::storedInt(asset, "id", -1);
    }
    job->tags = std::make_unique<ImportTagIndex>(_state, uid);
    job->now = QDateTime::currentSecsSinceEpoch();
    job->bills.reserve(job->rows.size());
    _scheduleConfirm(uid, packId);
}

void ImportModule::_scheduleConfirm(const QString& uid, qint64 packId) {
    QTimer::singleShot(0, &_readers, [this, uid, packId] { _confirmStep(uid, packId); });
}

void ImportModule::_confirmStep(const QString& uid, qint64 packId) {
    const auto found = _confirming.find({uid, packId});
    if (found == _confirming.end()) return;
    ConfirmJob& job = *found->second;
    const ConfirmJob::Phase phase = job.phase;
    std::optional<ServerReply> end;
    _state.begin();
    try {
        end = _confirmWork(job);
    } catch (const std::exception&) {
        end = refuse(QStringLiteral("The pack could not be kept"));
    }
    const bool failed = end && end->refused;
    if (failed) _state.rollback();
    if (!failed && !_state.commit()) end = refuse(QStringLiteral("The server could not store the change"));
    if (!end) {
        _scheduleConfirm(uid, packId);
        return;
    }
    if (phase == ConfirmJob::Phase::Publish && end->refused) {
        // The pack is kept: its publishing goes on, a while later (a start
        // finishes it too).
        QTimer::singleShot(1000, &_readers, [this, uid, packId] { _confirmStep(uid, packId); });
        return;
    }
    if (end->refused) {
        // What was staged of a pack that is not kept goes; the pending
        // pack waits on.
        _state.begin();
        _bills->discardImport(job.job);
        _state.commit();
    }
    const std::shared_ptr<LaterReply> later = job.later;
    _confirming.erase(found);
    later->finish([reply = *end] { return reply; });
}

std::optional<ServerReply> ImportModule::_confirmWork(ConfirmJob& job) {
    QElapsedTimer spent;
    spent.start();
    const QString& uid = job.uid;
    const auto nextId = [this] { return newId(); };
    switch (job.phase) {
    case ConfirmJob::Phase::Make: {
        auto accountOf = [&](const QString& accountName) -> qint64 {
            if (accountName.isEmpty()) return -1;
            const std::string key = importUtf8(accountName);
            if (const auto it = job.accountIds.find(key); it != job.accountIds.end()) return it->second;
            const auto [type, stype] = importAccountKind(accountName);
            Json asset;
            asset["id"] = newId();
            asset["userid"] = importUtf8(uid);
            asset["name"] = key;
            asset["icon"] = "assettype_" + std::to_string(stype) + ".png";
            asset["money"] = 0;
            asset["incount"] = 1;
            asset["type"] = type;
            asset["stype"] = stype;
            asset["status"] = 0;
            asset["sort"] = int(job.assets.size());
            asset["createtime"] = job.now;
            job.assets.push_back(asset);
            job.madeAssets.push_back(asset["id"]);
            job.accountIds[key] = asset["id"].get<qint64>();
            return job.accountIds[key];
        };
        for (; job.done < job.rows.size() && spent.elapsed() < kConfirmStepMs; ++job.done) {
            const ImportRecord& r = job.rows[job.done];
            Json bill;
            bill["id"] = newId();
            bill["userid"] = importUtf8(uid);
            bill["bookid"] = job.book;
            bill["type"] = r.type;
            bill["remark"] = r.remark.isEmpty() ? Json() : Json(importUtf8(r.remark));
            bill["money"] = r.money;
            bill["status"] = 1;
            const auto cate = job.categories->resolve(r, uid, job.book, nextId, nullptr);
            bill["cateid"] = cate ? Json(*cate) : Json();
            bill["time"] = r.time;
            bill["createtime"] = job.now;
            bill["updatetime"] = job.now;
            const qint64 from = job.assetId > 0 ? job.assetId : accountOf(r.account);
            const std::string fromName = job.assetId > 0 ? job.linkedName : importUtf8(r.account);
            const bool moves = r.type == 2 || r.type == 3;
            bill["assetid"] = moves ? qint64(-1) : from;
            bill["fromid"] = moves ? from : qint64(-1);
            bill["targetid"] = moves ? accountOf(r.targetAccount) : qint64(-1);
            bill["descinfo"] = nullptr;
            Json extra = Json::object();
            if (r.transfee != 0) extra["transfee"] = r.transfee;
            if (r.flag != 0) extra["flag"] = r.flag;
            if (r.reimbursed) extra["baoxiaoed"] = 1;
            if (!r.tags.isEmpty()) {
                const Json ids = job.tags->idsOf(r.tags, nextId);
                if (!ids.empty()) extra["tags"] = ids;
            }
            bill["extra"] = extra.empty() ? Json() : Json(extra.dump());
            bill["fromact"] = fromName.empty() ? Json() : Json(fromName);
            bill["targetact"] = r.targetAccount.isEmpty() ? Json() : Json(importUtf8(r.targetAccount));
            bill["packid"] = job.packId;
            bill["platform"] = bill_sources::kImport;
            bill["username"] = nullptr;
            bill["bookname"] = nullptr;
            bill["images"] = nullptr;
            job.bills.push_back(std::move(bill));
        }
        if (job.done < job.rows.size()) return std::nullopt;
        // A refund is the refund of its purchase: linked both ways, in its
        // purchase's category, as a refund entered by hand is.
        for (size_t i = 0; i < job.rows.size(); ++i) {
            if (job.rows[i].type != 20) continue;
            Json& refund = job.bills[i];
            Json& source = job.bills[size_t(job.rows[i].refundOf)];
            Json extra = bill_links::extraOf(refund);
            extra["refundsid"] = source["id"];
            refund["extra"] = extra;
            refund["cateid"] = source["cateid"];
            bill_links::setSubAmount(source, "rfds", refund["id"].get<qint64>(), job.rows[i].money);
        }
        job.rows.clear();
        job.done = 0;
        job.phase = ConfirmJob::Phase::Stage;
        return std::nullopt;
    }
    case ConfirmJob::Phase::Stage:
        // Each bill is let go once staged, so that no step pays for all.
        for (; job.done < job.bills.size() && spent.elapsed() < kConfirmStepMs; ++job.done)
            _bills->stageImportBill(job.job, qint64(job.done), uid, std::exchange(job.bills[job.done], Json()));
        if (job.done < job.bills.size()) return std::nullopt;
        job.phase = ConfirmJob::Phase::Keep;
        return std::nullopt;
    case ConfirmJob::Phase::Keep: {
        // The pack as it is now: answered meanwhile (by a reset, or pushed
        // out by newer packs), or a file kept meanwhile, it is not kept.
        const Json pending = _state.value(importModuleName(), uid, pendingKey(job.packId));
        if (!pending.is_object() || !pending.contains("pack")) return notFound(QStringLiteral("pack"));
        if (_state.find(importModuleName(), uid, hashKey(job.hash))) return duplicateFileReply();
        if (!_mayUseBook(uid, job.book)) return refuse(QStringLiteral("The book is not one of the user's"));
        _state.remove(importModuleName(), uid, pendingKey(job.packId));
        _releaseRecords(pending);
        if (const std::string file = JsonFields::storedText(pending, "file"); !file.empty())
            StorageModule::removeObject(_state, QString::fromStdString(file));

        // What the user changed meanwhile stays: the made categories and
        // accounts join the book's tree and the accounts as they are now.
        const Json* stored = CategoryModule::storedTree(_state, uid, job.book);
        Json tree = stored ? *stored : Json::array();
        std::set<qint64> known;
        for (const Json& c : tree) known.insert(JsonFields::storedInt(c, "id", -1));
        for (const Json& c : job.treeWasStored ? job.categories->made() : job.tree)
            if (!known.count(JsonFields::storedInt(c, "id", -1))) tree.push_back(c);
        _saveCategories(uid, job.book, tree);
        job.tags->save();
        if (!job.madeAssets.empty()) {
            Json assets = collection(QStringLiteral("asset"), uid, QStringLiteral("assets"));
            std::set<qint64> madeIds;
            for (const Json& id : job.madeAssets) madeIds.insert(id.get<qint64>());
            for (const Json& asset : job.assets)
                if (madeIds.count(JsonFields::storedInt(asset, "id", -1))) assets.push_back(asset);
            setCollection(QStringLiteral("asset"), uid, QStringLiteral("assets"), assets);
        }
        Json pack = pending.at("pack");
        pack["billlist"] = Json::array();
        pack["time"] = job.now;
        pack["count"] = qint64(job.bills.size());
        upsertRecord(importModuleName(), uid, QStringLiteral("packs"), pack);
        Json madeCategoryIds = Json::array();
        for (const Json& c : job.categories->made()) madeCategoryIds.push_back(c["id"]);
        _state.put(importModuleName(), uid, madeKey(job.packId),
                   Json{{"book", job.book},
                        {"cates", madeCategoryIds},
                        {"assets", job.madeAssets},
                        {"tags", job.tags->made()},
                        {"hash", importUtf8(job.hash)}});
        _state.put(importModuleName(), uid, hashKey(job.hash), job.packId);
        _state.put(importModuleName(), uid, rowsKey(job.packId), Json{{"keys", std::move(job.keptKeys)}});
        _bills->startPublishing(job.job, uid);
        job.madeCategories = job.categories->made();
        job.bills.clear();
        job.bills.shrink_to_fit();
        job.pending = Json();
        job.phase = ConfirmJob::Phase::Publish;
        return std::nullopt;
    }
    case ConfirmJob::Phase::Publish:
        if (!_bills->publishImport(job.job, kConfirmStepMs)) return std::nullopt;
        return ok(Json{{"cates", job.madeCategories}});
    }
    return std::nullopt;
}

ServerReply ImportModule::_deletePack(const QString& uid, qint64 packId) {
    if (!removeRecord(importModuleName(), uid, QStringLiteral("packs"), QString::number(packId)))
        return notFound(QStringLiteral("pack"));
    _bills->dropPack(uid, packId);
    _state.remove(importModuleName(), uid, rowsKey(packId));
    const Json made = _state.value(importModuleName(), uid, madeKey(packId));
    _state.remove(importModuleName(), uid, madeKey(packId));
    if (!made.is_object()) return ok();
    _state.remove(importModuleName(), uid, hashKey(QString::fromStdString(JsonFields::storedText(made, "hash"))));

    // What the pack made goes too, unless a bill still uses it.
    std::set<qint64> usedCategories, usedAssets;
    std::set<std::string> usedTags;
    for (const Json& bill : _bills->billsOf(uid)) {
        const auto extraText = bill.value("extra", Json());
        const Json extra = extraText.is_string() ? JsonFields::parse(extraText.get<std::string>()).value_or(Json()) : extraText;
        if (extra.is_object() && extra.contains("tags") && extra["tags"].is_array())
            for (const Json& tag : extra["tags"])
                if (tag.is_string()) usedTags.insert(tag.get<std::string>());
        if (const auto id = readJsonId(bill.value("cateid", Json()))) usedCategories.insert(*id);
        for (const char* key : {"assetid", "fromid", "targetid"})
            if (const auto id = readJsonId(bill.value(key, Json()))) usedAssets.insert(*id);
    }
    const qint64 book = JsonFields::storedInt(made, "book", -1);
    std::set<qint64> madeCategories;
    for (const Json& id : made.value("cates", Json::array()))
        if (const auto value = readJsonId(id)) madeCategories.insert(*value);
    if (const Json* stored = CategoryModule::storedTree(_state, uid, book); stored && !madeCategories.empty()) {
        // A made parent stays while a subcategory of it stays.
        std::set<qint64> keptParents;
        for (const Json& c : *stored) {
            const qint64 id = JsonFields::storedInt(c, "id", -1);
            if (!madeCategories.count(id) || usedCategories.count(id))
                keptParents.insert(JsonFields::storedInt(c, "parentid", -1));
        }
        Json kept = Json::array();
        for (const Json& c : *stored) {
            const qint64 id = JsonFields::storedInt(c, "id", -1);
            if (madeCategories.count(id) && !usedCategories.count(id) && !keptParents.count(id)) continue;
            kept.push_back(c);
        }
        _saveCategories(uid, book, kept);
    }
    std::set<std::string> madeTags;
    for (const Json& id : made.value("tags", Json::array()))
        if (id.is_string() && !usedTags.count(id.get<std::string>())) madeTags.insert(id.get<std::string>());
    if (!madeTags.empty()) {
        Json groups = _state.value(QStringLiteral("tag"), uid, QStringLiteral("groups"), Json::array());
        Json kept = Json::array();
        for (Json group : groups) {
            Json left = Json::array();
            for (const Json& tag : group.value("tags", Json::array()))
                if (!madeTags.count(JsonFields::storedText(tag, "id"))) left.push_back(tag);
            group["tags"] = left;
            // The ungrouped tags' group goes with its last tag.
            if (JsonFields::storedText(group, "id").empty() && left.empty()) continue;
            kept.push_back(group);
        }
        _state.put(QStringLiteral("tag"), uid, QStringLiteral("groups"), kept);
        TagModule::markChanged(_state, uid, QDateTime::currentMSecsSinceEpoch());
    }
    std::set<qint64> madeAssets;
    for (const Json& id : made.value("assets", Json::array()))
        if (const auto value = readJsonId(id)) madeAssets.insert(*value);
    if (!madeAssets.empty()) {
        Json kept = Json::array();
        for (const Json& asset : collection(QStringLiteral("asset"), uid, QStringLiteral("assets"))) {
            const qint64 id = JsonFields::storedInt(asset, "id", -1);
            if (madeAssets.count(id) && !usedAssets.count(id)) continue;
            kept.push_back(asset);
        }
        setCollection(QStringLiteral("asset"), uid, QStringLiteral("assets"), kept);
    }
    return ok();
}

std::map<std::string, qint64> ImportModule::_keptRows(const QString& uid) const {
    std::map<std::string, qint64> out;
    // Only the kept rows' keys are read, not the waiting packs beside them.
    for (const auto& [key, row] : _state.rows(importModuleName(), uid, QStringLiteral("rows/"))) {
        const qint64 packId = key.mid(5).toLongLong();
        if (!row.is_object() || !row.contains("keys") || !row["keys"].is_array()) continue;
        for (const Json& k : row["keys"])
            if (k.is_string()) out.emplace(k.get<std::string>(), packId);
    }
    return out;
}

QString ImportModule::_packName(const QString& uid, qint64 packId) const {
    const Json pack = findRecord(importModuleName(), uid, QStringLiteral("packs"), QString::number(packId));
    return JsonFields::text(pack, "name", QStringLiteral("import"));
}
