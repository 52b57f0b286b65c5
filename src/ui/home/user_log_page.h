#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <memory>
#include <optional>

class EmptyListHintWidget;
class QAbstractButton;
class QLabel;
class QListView;
class QStackedWidget;
class UserLog;
class ZTWrapLayout;

// The entries the user log page shows, in their loaded order.
class UserLogListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setEntries(QList<std::shared_ptr<UserLog>> entries);
    const UserLog* entryAt(int row) const;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<std::shared_ptr<UserLog>> _entries;
};

// The card of one entry, painted into the list: a badge with its position
// (from 1) and the local date and time, "#tag" in bold when tagged, and the
// message.
class UserLogItemWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int _layoutCard(QPainter* painter, int position, const UserLog& entry, const QRect& rect, const QFont& base,
                    bool focused) const;
};

// The newest entries of the logged-in user's operation log, narrowed to one
// tag by the chips above the list; a click (or Enter) copies a message.
class UserLogPage : public QWidget {
    Q_OBJECT
public:
    explicit UserLogPage(QWidget* parent = nullptr);

    // Loads the entries for the selected tag (_loadLogProvider).
    void reload();
    // Chooses a tag (none: all tags); choosing the selected one changes nothing.
    void selectTag(const std::optional<QString>& tag);

    std::optional<QString> selectedTag() const { return _selectTag; }
    UserLogListModel* model() const { return _model; }
    QListView* listView() const { return _list; }
    // The chips in order: "#All" first; empty when no entry has a tag.
    QList<QAbstractButton*> chips() const;
    // What the body shows: "list", "empty" or "error".
    QString bodyState() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildChips(const QStringList& tags);
    void copyEntry(const QModelIndex& index);

    std::optional<QString> _selectTag;
    QWidget* _chipRow = nullptr;
    ZTWrapLayout* _chipLayout = nullptr;
    QStackedWidget* _stack = nullptr;
    QListView* _list = nullptr;
    UserLogListModel* _model = nullptr;
    EmptyListHintWidget* _empty = nullptr;
    QLabel* _error = nullptr;
};
