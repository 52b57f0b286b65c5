#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "bean/asset.h"
#include "bean/book.h"
#include "bean/import_pack.h"
#include "bean/import_platform.h"

// The import page's state and flow: the chosen file, platform, book and
// linked account, and the start that uploads the file to the object
// storage and has the server read it into a pack for the preview.
class ImportPresenterImpl {
public:
    // The payment platforms whose files can be linked to an account, and
    // the sub-types of the accounts offered for each.
    static constexpr qint64 kLinkPlatformA = 66;
    static constexpr qint64 kLinkPlatformB = 102;
    static constexpr int kLinkSubTypeA = 13;
    static constexpr int kLinkSubTypeB = 14;
    // The file kind of the upload token for import files.
    static constexpr int kUploadFileKind = 3;
    // The server reads no larger file; it is refused before the upload.
    static constexpr qint64 kMaxFileBytes = 20 * 1024 * 1024;
    static constexpr int kPartSizeMb = 4;
    static constexpr int kPartsInFlight = 5;
    static QString keyPrefix() { return QStringLiteral("importfile/"); }
    // The extensions the file picker offers.
    static QStringList fileExtensions() { return {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xls")}; }

    struct State {
        std::optional<QString> file;  // the chosen file's full path
        std::optional<ImportPlatform> platform;
        bool loading = false;
        std::optional<Asset> linkedAsset;
        bool assetFeatureOn = false;
        std::optional<Book> book;
        int bookCount = -1;  // the user's books, -1 until loaded
    };

    // How a start ended.
    enum class Outcome {
        ignored,       // one is already running
        noPlatform,    // toast "Please choose the import source"
        tooLarge,      // over kMaxFileBytes, refused before the upload
        emptyFile,     // nothing in the file (or no file): toast import_file_empty
        noToken,       // the request frame showed why
        uploadFailed,  // toast import_upload_failed
        submitted,     // the pack is in `pack`
        repeated,      // a file imported before: the page shows its tips
        refused,       // another server error; the frame showed it
        thrown,        // toast "Upload Error: " and the error
    };
    struct StartResult {
        Outcome outcome = Outcome::ignored;
        std::optional<ImportPack> pack;
    };

    const State& state() const { return _state; }
    // Called whenever the state changed, for the view to rebuild.
    std::function<void()> onChanged;
    // The upload's progress, 0 to 1.
    std::function<void(double ratio)> onProgress;

    // Reads the asset switch, once, when the page starts.
    void initState();
    // A picked file: the platform is cleared, each file needs its own.
    void _chooseFile(const QString& path);
    // A platform from the sheet; the linked account is cleared.
    void choosePlatform(const ImportPlatform& platform);
    void chooseBook(const Book& book);
    void linkAsset(const Asset& asset);
    // Whether the link row shows: the asset feature on and a payment platform.
    bool _enableAssetEntry() const;
    // The sub-type of the accounts offered for the platform; none when its
    // files are not linked.
    static std::optional<int> linkSubType(const std::optional<ImportPlatform>& platform);
    // The user's accounts that the chosen platform's files can be linked to.
    QList<Asset> _loadBindAccount() const;
    // The number of the user's books, read once.
    void _loadBook();
    // The part of the path after its last "/", or the whole path.
    static QString _getFileName(const QString& path);

    // Start: the token, the upload under "importfile/<32 hex>", the
    // submission. A pack resets the file and the platform; every other end
    // clears the loading flag only (a repeated file also clears the file).
    QCoro::Task<StartResult> _uploadFile();

private:
    QCoro::Task<std::optional<QString>> _uploadFileInner(QString file, QString token);
    QCoro::Task<StartResult> _waitImportResult(QString key);
    void onImportFailed();
    void _changed();

    State _state;
    bool _bookLoaded = false;
    // Expires with the presenter, so an answer that comes after the page
    // closed touches nothing.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};
