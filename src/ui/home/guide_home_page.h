#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <memory>

class CommonQuestion;
class EmptyListHintWidget;
class QListView;
class QStackedWidget;
class SearchWidgetInList;

// The questions shown by the help page.
class CommonQuestionModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    static constexpr int kQuestionRole = Qt::UserRole + 1;

    void setQuestions(QList<std::shared_ptr<CommonQuestion>> questions);
    const CommonQuestion* questionAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<std::shared_ptr<CommonQuestion>> _questions;
};

// The card of one question, painted into the help list: the "Q" badge, the
// title, a divider, the answer, the steps as dotted rows and "View details"
// when the question links further.
class CommonQuestionWidget : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kMargin = 12;
    static constexpr int kPadding = 12;
    static constexpr int kBadge = 28;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Lays out (and with a painter, paints) the card at the width; its height.
    int _layoutCard(QPainter* painter, const CommonQuestion& question, const QRect& rect, const QFont& base,
                    bool focused) const;
    // One step: a small square dot on the first line and the step's text.
    int _buildIndexTipsTitle(QPainter* painter, const QString& step, const QRect& rect, const QFont& font) const;
};

// The help centre: a search box over the built-in common questions.
class GuideHomePage : public QWidget {
    Q_OBJECT
public:
    explicit GuideHomePage(QWidget* parent = nullptr);

    QListView* listView() const { return _list; }
    SearchWidgetInList* searchWidget() const { return _search; }
    CommonQuestionModel* model() const { return _model; }
    EmptyListHintWidget* emptyHint() const { return _empty; }
    bool showsEmptyHint() const;
    // Runs the question loading for the search text now.
    void reload();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openQuestion(const QModelIndex& index);

    QString _keyword;  // the search text (guideSearchKeywordProvider)
    SearchWidgetInList* _search = nullptr;
    QStackedWidget* _stack = nullptr;
    QListView* _list = nullptr;
    CommonQuestionModel* _model = nullptr;
    EmptyListHintWidget* _empty = nullptr;
};
