#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "import/import_preview_presenter_impl.h"

class ProcessButton;
class QListView;

// The rows of the preview: the summary lines, the bill list's title with
// its hint, one row per bill the pack carries, and the footer.
class ImportPreviewModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { groupTitle, line, billHeader, bill, footer };
    static constexpr int kKindRole = Qt::UserRole + 1;

    explicit ImportPreviewModel(const ImportPreviewPresenterImpl& presenter, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    Kind kindAt(int row) const;
    // The summary line of a row of kind line or groupTitle.
    const ImportPreviewPresenterImpl::_HeaderItem* headerAt(int row) const;
    // The bill of a row of kind bill.
    const ImportBill* billAt(int row) const;
    bool lastBill(int row) const;
    const ImportPreviewPresenterImpl& presenter() const { return _presenter; }

private:
    const ImportPreviewPresenterImpl& _presenter;
    QList<ImportPreviewPresenterImpl::_HeaderItem> _headers;
};

class ImportPreviewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// What the server read from an import file, before anything is made: the
// summary (new accounts and categories, which a tap lists, and the bill
// counts), the first bills, and the bar with "Cancel Import" and "Confirm
// Import". A confirmed import shows ImportSuccessSheet; closing it closes
// this page too.
class ImportPreviewPage : public QWidget {
    Q_OBJECT
public:
    explicit ImportPreviewPage(std::optional<ImportPack> pack, QWidget* parent = nullptr);
    static void start(QWidget* context, const ImportPack& pack);

    ImportPreviewPresenterImpl& presenter() { return _presenter; }
    QListView* listView() const { return _list; }
    ProcessButton* confirmButton() const { return _confirm; }
    ProcessButton* cancelButton() const { return _cancel; }

    QCoro::Task<> _beforeConfirm();
    QCoro::Task<> _cancel_();
    void _openNames(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _refreshButtons();
    QCoro::Task<> _showSuccess();

    ImportPreviewPresenterImpl _presenter;
    QListView* _list = nullptr;
    ProcessButton* _confirm = nullptr;
    ProcessButton* _cancel = nullptr;
};

// "Import succeeded!": follows the sync (a spinner and "The imported bills
// are syncing..." while it runs, "... have been synced" after), the note on the import
// history, and "Got it", which closes the sheet.
class ImportSuccessSheet : public QWidget {
    Q_OBJECT
public:
    explicit ImportSuccessSheet(QWidget* parent = nullptr);
    ~ImportSuccessSheet() override;
    bool showsSyncing() const { return _syncing; }

private:
    void _build();

    int _listener = -1;
    bool _syncing = false;
};
