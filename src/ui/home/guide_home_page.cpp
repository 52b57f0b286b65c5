/*
 * Shows common questions as cards in a searchable list and opens a question's link when its card
 * is clicked or activated. Text from the search box becomes the keyword and runs reload, which
 * loads the questions, resets the model and switches the stack between the list and the empty
 * hint. The delegate both measures and paints through _layoutCard, so a row's height follows from
 * the same steps as its drawing. A language change loads the questions again, while a theme change
 * only repaints.
 */
#include "ui/home/guide_home_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "bean/common_question.h"
#include "core/database/db_error.h"
#include "home/guide_questions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/language_applier.h"
#include "ui/goto/goto_handler.h"
#include "ui/home/card_list_support.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/logger.h"

// The swap stands between the reset calls so that views drop their old indexes. The model lets go
// of the old questions here, so a pointer from questionAt() should not be kept across it.
void CommonQuestionModel::setQuestions(QList<std::shared_ptr<CommonQuestion>> questions) {
    beginResetModel();
    _questions = std::move(questions);
    endResetModel();
}

// A row outside the list gives null, including the -1 of an invalid index, so callers only need to
// test the pointer.
const CommonQuestion* CommonQuestionModel::questionAt(int row) const {
    return row >= 0 && row < _questions.size() ? _questions[row].get() : nullptr;
}

int CommonQuestionModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a question, and questions have no children.
    return parent.isValid() ? 0 : int(_questions.size());
}

QVariant CommonQuestionModel::data(const QModelIndex& index, int role) const {
    const CommonQuestion* q = questionAt(index.row());
    if (!q) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return q->title;
    if (role == Qt::ToolTipRole && q->url) return S::current().common_see_more();
    return {};
}

// Draws one step with a square dot before it and returns its height. With a null painter it only
// measures, using the same indented width so that the lines wrap alike.
int CommonQuestionWidget::_buildIndexTipsTitle(QPainter* painter, const QString& step, const QRect& rect,
                                               const QFont& font) const {
    const int dot = 4;
    const int indent = 12;
    const double lineHeight = 1.5;
    const QRect textRect(rect.left() + indent, rect.top(), rect.width() - indent, rect.height());
    if (!painter) return card_list::wrappedHeight(step, font, textRect.width(), lineHeight);
    const ThemeData& theme = base::theme();
    // The dot is centred on the first line, not on the whole text. A font 16 high gives a line of
    // 24, so the dot starts (24 - 4) / 2 = 10 below the top.
    const int firstLine = int(QFontMetrics(font).height() * lineHeight);
    painter->fillRect(QRect(rect.left(), rect.top() + (firstLine - dot) / 2, dot, dot), theme.textMain);
    return card_list::paintWrapped(painter, step, font, theme.textMain, textRect, lineHeight);
}

// Walks down the card with y and returns the height of the whole row. With a null painter the same
// walk only measures, so every change of y has to happen in both cases; otherwise sizeHint and
// paint disagree and the cards overlap or leave holes.
int CommonQuestionWidget::_layoutCard(QPainter* painter, const CommonQuestion& question, const QRect& rect,
                                      const QFont& base, bool focused) const {
    const ThemeData& theme = base::theme();
    // There is no margin at the top: the space between two cards is the bottom margin of the upper
    // one. While measuring, rect has no height, so only its top, left and right may be used.
    const QRect card = rect.adjusted(kMargin, 0, -kMargin, -kMargin);
    const int textLeft = card.left() + kPadding + kBadge + 12;
    const int textWidth = card.right() - kPadding - textLeft;
    const QFont titleFont = card_list::cardFont(base, theme.bodyMedium.size + 1, 700);
    const QFont bodyFont = card_list::cardFont(base, theme.bodyMedium.size);
    if (painter) {
        card_list::paintCard(painter, card, focused);
        const QRect badge(card.left() + kPadding, card.top() + kPadding, kBadge, kBadge);
        painter->setPen(Qt::NoPen);
        painter->setBrush(base::withOpacity(theme.colorScheme.secondary, 0.1));
        painter->drawEllipse(badge);
        painter->setPen(theme.colorScheme.secondary);
        painter->setFont(card_list::cardFont(base, theme.bodyMedium.size, 700));
        painter->drawText(badge, Qt::AlignCenter, S::current().guide_ic_ask());
    }
    int y = card.top() + kPadding + 6;
    const auto block = [&](const QString& text, const QFont& font, const QColor& color, double lineHeight) {
        // The height of 10000 only leaves the text room to run on. y moves by the height the
        // helpers return, not by this rectangle.
        const QRect at(textLeft, y, textWidth, 10000);
        y += painter ? card_list::paintWrapped(painter, text, font, color, at, lineHeight)
                     : card_list::wrappedHeight(text, font, textWidth, lineHeight);
    };
    block(question.title, titleFont, theme.textMain, 1.0);
    y += 8;
    if (painter) painter->fillRect(QRect(textLeft, y, textWidth, 1), theme.dividerColor);
    // One pixel for the divider and 8 below it, the same space as above it.
    y += 9;
    // Answer, steps and link are each optional, and a missing one takes no height.
    if (question.answer && !question.answer->isEmpty()) block(*question.answer, bodyFont, theme.textMain, 1.5);
    if (question.steps)
        for (const QString& step : *question.steps)
            y += _buildIndexTipsTitle(painter, step, QRect(textLeft, y, textWidth, 10000), bodyFont);
    if (question.url) block(S::current().common_see_more(), bodyFont, theme.colorScheme.secondary, 1.5);
    // The bottom margin is added because the card was made shorter than its row by that much.
    return y + kPadding - rect.top() + kMargin;
}

void CommonQuestionWidget::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const CommonQuestionModel*>(index.model());
    const CommonQuestion* question = model ? model->questionAt(index.row()) : nullptr;
    if (!question) return;
    // The view uses one painter for its rows, so the pen, brush, font and render hint set here
    // must not reach the next one.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    _layoutCard(painter, *question, option.rect, option.font, option.state & QStyle::State_HasFocus);
    painter->restore();
}

QSize CommonQuestionWidget::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const CommonQuestionModel*>(index.model());
    const CommonQuestion* question = model ? model->questionAt(index.row()) : nullptr;
    // The height depends on where the text wraps, so a width is needed even when the option brings
    // none; 400 is used then.
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    if (!question) return QSize(width, 0);
    return QSize(width, _layoutCard(nullptr, *question, QRect(0, 0, width, 0), option.font, false));
}

GuideHomePage::GuideHomePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GuideHomePage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _model = new CommonQuestionModel(this);
    _list = card_list::makeCardList(this, QStringLiteral("GuideQuestionList"), _model, new CommonQuestionWidget);

    ZTAppBarOptions bar;
    bar.title = S::current().feedback_title();
    bar.centerTitle = true;
    bar.tapScrollToTop = true;
    // The bar scrolls this list to the top on a tap, which is why the list is made before the bar.
    bar.primaryScroll = _list;
    QWidget* appBar = ZTAppBar::build(std::move(bar), this);
    column->addWidget(appBar);

    // Made without a parent here; adding it to the column makes it a child of the page.
    _search = new SearchWidgetInList(QString(), [this](const QString& text) {
        _keyword = text;
        reload();
    });
    column->addWidget(_search);
    _stack = new QStackedWidget(this);
    _stack->addWidget(_list);
    _empty = new EmptyListHintWidget({}, _stack);
    _stack->addWidget(_empty);
    column->addWidget(_stack, 1);

    ZTAppBar* titleBar = card_list::titleBarOf(appBar);
    base::followLanguage(this, [this, titleBar] {
        if (titleBar && titleBar->titleLabel()) titleBar->titleLabel()->setText(S::current().feedback_title());
        _search->controller()->setPlaceholderText(S::current().guide_search());
        // The badge text and the link line are looked up while painting, so a repaint is enough to
        // change their language.
        _list->viewport()->update();
    });
    // The questions are read in one language: read again from the new
    // language's file (the list lays the new rows out where it was scrolled
    // to). The first read of a file is not searched, so a typed text
    // searches a second read.
    followLanguage(this, [this] {
        reload();
        if (!_keyword.isEmpty()) reload();
    });
    base::followTheme(this, [this] { _list->viewport()->update(); });

    // Starting to scroll takes the keyboard focus from the search box.
    connect(_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (_search->controller()->hasFocus()) _list->setFocus(Qt::OtherFocusReason);
    });
    connect(_list, &QListView::clicked, this, &GuideHomePage::openQuestion);
    connect(_list, &QListView::activated, this, &GuideHomePage::openQuestion);
    reload();
}

void GuideHomePage::reload() {
    QList<std::shared_ptr<CommonQuestion>> questions;
    bool failed = false;
    try {
        questions = guide_questions::loadQuestions(_keyword);
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("GuideHomePage: the questions cannot be read: ") + QString::fromUtf8(error.what()));
        failed = true;
    }
    // After a failed read the list is empty, so this also clears the rows of the last good one.
    _model->setQuestions(std::move(questions));
    // The cast gives both branches of the choice a common pointer type.
    _stack->setCurrentWidget(failed || _model->rowCount() == 0 ? static_cast<QWidget*>(_empty) : _list);
}

void GuideHomePage::openQuestion(const QModelIndex& index) {
    const CommonQuestion* question = _model->questionAt(index.row());
    // A question without a link does nothing when clicked.
    if (question && question->url) GotoHandler::openGoto(this, question->url);
}

void GuideHomePage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }

// True after a search without results and after a failed read alike, since both show the same
// hint.
bool GuideHomePage::showsEmptyHint() const { return _stack->currentWidget() == _empty; }
