/*
 * Holds the choices of the import form and runs the start as a chain: _uploadFile checks the
 * choices and gets a token, _uploadFileInner puts the file to the storage, and _waitImportResult
 * submits the stored key to the server. Changes go into _state first and are announced through
 * _changed afterwards, so the view rebuilds from finished values. The loading flag bars a second
 * start while one is running. After a suspension, _life is tested before members are touched
 * again.
 */
#include "import/import_presenter_impl.h"

#include <QFileInfo>
#include <exception>
#include <memory>

#include "account/account_manager.h"
#include "core/config/user_api_configs.h"
#include "core/functions/functions.h"
#include "core/network/api/common_api.h"
#include "core/network/api/import_api.h"
#include "database/asset_dao.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "imageupload/object_storage_client.h"
#include "utils/logger.h"

void ImportPresenterImpl::_changed() {
    if (onChanged) onChanged();
}

void ImportPresenterImpl::initState() {
    _state.assetFeatureOn = UserApiConfigs::isAssetOpen();
    _changed();
}

void ImportPresenterImpl::_chooseFile(const QString& path) {
    logger::logd(QStringLiteral("文件路径 ") + path);
    _state.file = path;
    // The linked account may stay: without a platform _enableAssetEntry is false, and the next
    // choosePlatform clears it.
    _state.platform.reset();
    _changed();
}

void ImportPresenterImpl::choosePlatform(const ImportPlatform& platform) {
    _state.platform = platform;
    // Accounts are offered by the platform's sub-type, so one linked earlier may not fit the new
    // platform.
    _state.linkedAsset.reset();
    _changed();
}

void ImportPresenterImpl::chooseBook(const Book& book) {
    _state.book = book;
    _changed();
}

void ImportPresenterImpl::linkAsset(const Asset& asset) {
    _state.linkedAsset = asset;
    _changed();
}

std::optional<int> ImportPresenterImpl::linkSubType(const std::optional<ImportPlatform>& platform) {
    // No platform and a platform without an id both become -1, which matches neither case. Id 66
    // gives sub-type 13 and id 102 gives 14.
    const qint64 id = platform && platform->id ? *platform->id : -1;
    if (id == kLinkPlatformA) return kLinkSubTypeA;
    if (id == kLinkPlatformB) return kLinkSubTypeB;
    return std::nullopt;
}

bool ImportPresenterImpl::_enableAssetEntry() const {
    return _state.assetFeatureOn && linkSubType(_state.platform).has_value();
}

QList<Asset> ImportPresenterImpl::_loadBindAccount() const {
    QList<Asset> out;
    const auto stype = linkSubType(_state.platform);
    // Without a sub-type the database is not asked at all.
    if (!stype) return out;
    for (const AssetDao::Ptr& asset : AssetDao().listBySType(AccountManager::instance().getLoginUserId(), *stype))
        if (asset) out.append(*asset);
    return out;
}

void ImportPresenterImpl::_loadBook() {
    if (_bookLoaded) return;
    // Set before _changed runs, so a view that calls in here again while rebuilding returns at
    // once.
    _bookLoaded = true;
    _state.bookCount = BookDao().totalCount(AccountManager::instance().getLoginUserId(), -1);
    _changed();
}

QString ImportPresenterImpl::_getFileName(const QString& path) {
    // "/home/a/bills.csv" gives "bills.csv"; a path that ends in "/" gives an empty name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// Leaves the file and the platform chosen, so the same start can be repeated.
void ImportPresenterImpl::onImportFailed() {
    functions::toast(S::current().import_upload_failed());
    _state.loading = false;
    _changed();
}

QCoro::Task<ImportPresenterImpl::StartResult> ImportPresenterImpl::_uploadFile() {
    StartResult result;
    // The result's default outcome is ignored, which is what a second start gets.
    if (_state.loading) co_return result;
    if (!_state.platform) {
        functions::toast(S::current().import_choose_platform());
        result.outcome = Outcome::noPlatform;
        co_return result;
    }
    // With no file chosen the path is empty. QFileInfo gives size 0 for that, and for a file that
    // no longer exists, so both end in the empty-file branch.
    const QString file = _state.file.value_or(QString());
    // An empty file holds no bills; saying so beats a failed upload.
    if (QFileInfo(file).size() == 0) {
        functions::toast(S::current().import_file_empty());
        result.outcome = Outcome::emptyFile;
        co_return result;
    }
    // Exactly 20971520 bytes still pass; one byte more is refused.
    if (QFileInfo(file).size() > kMaxFileBytes) {
        functions::toast(S::current().import_file_too_large());
        result.outcome = Outcome::tooLarge;
        co_return result;
    }
    // Raised before the first suspension, so a start made while the token is awaited already meets
    // the check at the top.
    _state.loading = true;
    _changed();

    const std::weak_ptr<int> life = _life;
    const QString userId = AccountManager::instance().getLoginUserId();
    CommonAPI common;
    const APIResult token = co_await common.getUploadToken(userId, kUploadFileKind);
    // The state went with the presenter, so nothing is reset here and the default result is
    // returned.
    if (life.expired()) co_return result;
    const QString* tokenText = token.isSuccess() ? token.dataAs<QString>() : nullptr;
    if (!tokenText || tokenText->isEmpty()) {
        // The request frame has said why; the user can start again.
        _state.loading = false;
        _changed();
        result.outcome = Outcome::noToken;
        co_return result;
    }
    const std::optional<QString> key = co_await _uploadFileInner(file, *tokenText);
    if (life.expired()) co_return result;
    if (!key) {
        onImportFailed();
        result.outcome = Outcome::uploadFailed;
        co_return result;
    }
    // The loading flag is still up at this point; _waitImportResult lowers it.
    co_return co_await _waitImportResult(*key);
}

// Takes its texts by value, so they live in the coroutine's frame for the whole upload. Storage
// errors, other errors and exceptions are told apart only in the log; the caller sees an empty
// result for each.
QCoro::Task<std::optional<QString>> ImportPresenterImpl::_uploadFileInner(QString file, QString token) {
    try {
        StorageUploadOptions options;
        options.key = functions::_generateUploadFileKey(keyPrefix());
        logger::logd(QStringLiteral("=========imageKey ") + options.key);
        options.forceSingle = false;
        options.partSizeMb = kPartSizeMb;
        options.maxConcurrentParts = kPartsInFlight;
        // The progress lambda captures this copy instead of the presenter, so a late report reads
        // no member of it.
        auto progress = onProgress;
        // Lets the toast show once even if a ratio of 1 is reported repeatedly. It is shared
        // because a plain captured bool would be const in the lambda and duplicated with each copy
        // of the function.
        auto uploaded = std::make_shared<bool>(false);
        options.onProgress = [progress, uploaded](double ratio) {
            logger::logd(QStringLiteral("===========上传进度 %1").arg(ratio));
            if (progress) progress(ratio);
            if (ratio >= 1 && !*uploaded) {
                *uploaded = true;
                functions::toast(S::current().import_uploaded_processing());
            }
        };
        // Saved before options is moved away below.
        const QString key = options.key;
        std::unique_ptr<ObjectStorageClient> client = ObjectStorageClient::create();
        const StorageUploadResult put = co_await client->putFile(file, token, std::move(options));
        if (put.success) co_return key;
        if (put.storageError) logger::logd(QStringLiteral("===========上传失败 ") + put.storageError->message);
        else logger::logd(QStringLiteral("=========上传出错了 ") + put.otherError.value_or(QString()));
    } catch (const std::exception& error) {
        logger::logd(QStringLiteral("=========上传出错了 ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<ImportPresenterImpl::StartResult> ImportPresenterImpl::_waitImportResult(QString key) {
    StartResult result;
    // Tells a file imported before from any other refusal. The callback shares ownership, so the
    // flag stays valid for as long as the callback exists.
    auto repeated = std::make_shared<bool>(false);
    const std::weak_ptr<int> life = _life;
    try {
        // Every argument a named local: the call's temporaries would not
        // outlive the suspension.
        const qint64 bookId = _state.book ? _state.book->bookId : -1;
        // A linked account is sent only while the feature is on and the platform can be linked.
        // Here, as for the book and the platform, -1 means none.
        const qint64 assetId = _state.linkedAsset && _enableAssetEntry() ? _state.linkedAsset->assetId : -1;
        const qint64 platformId = _state.platform && _state.platform->id ? *_state.platform->id : -1;
        const QString userId = AccountManager::instance().getLoginUserId();
        const QString fileName = _getFileName(_state.file.value_or(QString()));
        InnerMessageCallback onRepeated = [repeated](std::optional<QString>) { *repeated = true; };
        ImportAPI api;
        const APIResult reply =
            co_await api.submit(userId, bookId, key, fileName, platformId, assetId, std::move(onRepeated));
        if (life.expired()) co_return result;
        const ImportPack* pack = reply.isSuccess() ? reply.dataAs<ImportPack>() : nullptr;
        if (pack) {
            result.outcome = Outcome::submitted;
            // Copied, because pack points into reply, which ends with this block.
            result.pack = *pack;
            _state.file.reset();
            _state.platform.reset();
            _state.loading = false;
            _changed();
            co_return result;
        }
        if (*repeated) {
            // _showRepeatTips: the file goes; the page shows the tips.
            _state.file.reset();
            result.outcome = Outcome::repeated;
        } else {
            result.outcome = Outcome::refused;
        }
    } catch (const std::exception& error) {
        // The exception may arrive after the presenter has gone, so the test is repeated before
        // the toast and the state.
        if (life.expired()) co_return result;
        functions::toast(QStringLiteral("Upload Error: ") + QString::fromUtf8(error.what()));
        logger::logd(QStringLiteral("Upload Error: ") + QString::fromUtf8(error.what()));
        result.outcome = Outcome::thrown;
    }
    // Reached by the repeated, refused and thrown ends; a submitted pack has lowered the flag
    // itself and returned.
    _state.loading = false;
    _changed();
    co_return result;
}
