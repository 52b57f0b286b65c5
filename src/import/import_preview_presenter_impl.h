#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "bean/import_pack.h"

// The import preview's logic: the summary lines of the pack, the size check
// before the first confirmation, and the confirmation or discarding of the
// pack on the server.
class ImportPreviewPresenterImpl {
public:
    static constexpr int kMaxNewAssets = 30;
    static constexpr int kMaxNewCategories = 100;
    // The confirmation state.
    static constexpr int kIdle = -1;
    static constexpr int kDiscarding = 0;
    static constexpr int kConfirming = 1;

    // One line of the summary.
    struct _HeaderItem {
        QString title;
        QString value;
        bool groupTitle = false;
        // The names its tap lists in a sheet titled `title`; a line without
        // names is not tappable.
        QStringList names;
    };

    // How a confirmation or a discarding ended.
    enum class ConfirmOutcome {
        ignored,    // one runs already
        tips,       // the size check's message is in `tips`; nothing sent
        confirmed,  // the categories are stored, the sync started
        discarded,  // the page closes
        failed,     // the request frame showed why; idle again
    };

    explicit ImportPreviewPresenterImpl(std::optional<ImportPack> pack);
    ~ImportPreviewPresenterImpl();

    const std::optional<ImportPack>& pack() const { return _pack; }
    int confirmState() const { return _confirmState; }
    bool sizeChecked() const { return _sizeChecked; }
    // The message of the tips that the last "Confirm Import" stopped at.
    const QString& tips() const { return _tips; }

    // The summary, rows "Summary" to "Transfer Bills".
    QList<_HeaderItem> _buildHeaderItem() const;
    // The hint under "Bill List": "Found N bills in total", and, when the
    // pack carries fewer bills than it counts, ", Only M txns" after it.
    QString billListHint() const;
    // The message of the first limit the pack passes, none within them.
    static std::optional<QString> _checkImportPack(const ImportPack& pack);

    // "Confirm Import": the size check on the first tap, then confirmResult.
    QCoro::Task<ConfirmOutcome> _beforeConfirm();
    // Sends "import/confirmresult"; only from the idle state.
    QCoro::Task<ConfirmOutcome> confirmResult(bool confirm);

private:
    // The confirmation or the discard itself, which runs to its end when the
    // page goes meanwhile.
    static QCoro::Task<ConfirmOutcome> confirmWork(QString userId, qint64 packId, bool confirm);

    std::optional<ImportPack> _pack;
    int _confirmState = kIdle;
    bool _sizeChecked = false;
    QString _tips;
    // Expires with the presenter, so a reply that comes after the page
    // closed touches nothing.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};
