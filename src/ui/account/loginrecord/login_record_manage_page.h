#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>
#include <memory>

#include "account/login_record_manage_presenter_impl.h"

class QStackedLayout;
class ZTActivityIndicator;

// The records of the logged-in devices, for the list view.
class LoginRecordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { TimeRole = Qt::UserRole + 1, CurrentRole };
    using QAbstractListModel::QAbstractListModel;
    void setRecords(const QList<LoginRecord>& records);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The device name a row shows.
    static QString shownName(const LoginRecord& record);

private:
    QList<LoginRecord> _records;
};

// One record row (LoginRecordItemWidget): the device name over the login
// time, and "Current" for this device or "Delete" for the others.
class LoginRecordItemWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kRowHeight = 64;
    static constexpr int kGap = 12;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The button's place in a row.
    static QRect buttonRect(const QRect& row);
};

// The devices the account is logged in on, with the removal of the others.
// A dialog on desktop and tablet widths, a full page on phones.
class LoginRecordManagePage : public QWidget {
    Q_OBJECT
public:
    explicit LoginRecordManagePage(QWidget* parent = nullptr);
    ~LoginRecordManagePage() override;

    static void start(QWidget* context);

    LoginRecordManagePresenterImpl& presenter() { return *_presenter; }
    QListView* list() const { return _list; }
    LoginRecordListModel* model() const { return _model; }
    bool loading() const;
    // The delete button of the row: the confirmation, then the removal.
    void confirmDelete(int row);
    void showTips();

private:
    void _refresh();

    std::unique_ptr<LoginRecordManagePresenterImpl> _presenter;
    LoginRecordListModel* _model;
    QListView* _list;
    QStackedLayout* _stack;
};
