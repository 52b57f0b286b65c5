#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

#include <qcoro/qcorotask.h>

#include "bean/book.h"
#include "book/book_member_contract.h"
#include "book/book_member_presenter_impl.h"
#include "core/eventbus/base_state.h"

class BookMemberItemWidget;
class OptionItem;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class ZTRefreshIndicator;
class ZTSwitchWidget;
class ZTTapSurface;

// The settings page of one book: edit, categories, hide or show, its type
// and creation time, migrate, clear and delete, then its members from the
// server with their roles and the invite row. The owner removes members;
// a member quits. The page closes when the book is deleted or left.
class BookDetailPage : public QWidget, public BookMemberView, public BaseState {
    Q_OBJECT
public:
    // From this window width on, the page opens as a sheet.
    static constexpr int kSheetFromWidth = 1100;

    explicit BookDetailPage(const Book& book, QWidget* parent = nullptr);
    ~BookDetailPage() override;
    static void show(QWidget* context, const Book& book);

    BookMemberPresenterImpl& presenter() { return *_presenter; }
    const QList<BookMember>& shownMembers() const { return _presenter->members(); }
    bool canEditBook() const { return _presenter->canEditBook(); }

    OptionItem* editRow() const { return _editRow; }
    OptionItem* categoriesRow() const { return _categoriesRow; }
    OptionItem* hideRow() const { return _hideRow; }
    ZTSwitchWidget* hideSwitch() const { return _hideSwitch; }
    QLabel* typeValue() const { return _typeValue; }
    QLabel* createTimeValue() const { return _createTimeValue; }
    OptionItem* migrateRow() const { return _migrateRow; }
    OptionItem* clearRow() const { return _clearRow; }
    OptionItem* deleteRow() const { return _deleteRow; }
    QPushButton* permissionButton() const { return _permission; }
    QList<BookMemberItemWidget*> memberRows() const { return _memberRows; }
    ZTTapSurface* inviteRow() const { return _inviteRow; }

    void onGetMembers(const QList<BookMember>& members) override;
    std::optional<EventMap> initEventBus() override;

    QCoro::Task<> _refresh();
    QCoro::Task<> _toggleVisible();
    void _startQuitBook(const QString& memberUserId);
    QCoro::Task<> _doQuitBook(QString memberUserId);
    void _showMemberPermissionSheet();
    void getInvitedCode();

private:
    void rebuildMembers();
    void refreshVisible();
    void closePage();

    std::unique_ptr<BookMemberPresenterImpl> _presenter;
    QScrollArea* _scroll = nullptr;
    ZTRefreshIndicator* _indicator = nullptr;
    OptionItem* _editRow = nullptr;
    OptionItem* _categoriesRow = nullptr;
    OptionItem* _hideRow = nullptr;
    ZTSwitchWidget* _hideSwitch = nullptr;
    QLabel* _typeValue = nullptr;
    QLabel* _createTimeValue = nullptr;
    OptionItem* _migrateRow = nullptr;
    OptionItem* _clearRow = nullptr;
    OptionItem* _deleteRow = nullptr;
    QPushButton* _permission = nullptr;
    QVBoxLayout* _memberColumn = nullptr;
    QList<BookMemberItemWidget*> _memberRows;
    ZTTapSurface* _inviteRow = nullptr;
};
