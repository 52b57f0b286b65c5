/*
 * Takes an invitation code, looks up its book and lets the user join it, on a stack of two panes:
 * the form and the found book. The presenter holds the progress flags and the found book, and
 * refresh() copies them into the widgets. _startGetBookInfo() and _startJoin() follow one pattern:
 * leave if already busy, start the presenter's task, refresh, await, check that the page still
 * exists, refresh again. A found book moves the stack to the second pane, and a successful join
 * closes the page.
 */
#include "ui/book/join/join_book_page.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/book/common/book_titled_frame.h"
#include "ui/base/overlay_route.h"
#include "ui/book/list/book_cover_images.h"
#include "ui/book/list/book_item_widget.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/tips_sheets.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// One book card, painted by the book grid's card delegate, without taps.
class JoinBookCard : public QWidget {
public:
    explicit JoinBookCard(QWidget* parent) : QWidget(parent), _model(this), _delegate(BookItemOptions{}, this) {
        setObjectName(QStringLiteral("JoinBookCard"));
        // A cover may be loaded only after the card was painted, so each finished image triggers a
        // repaint.
        connect(&BookCoverImages::instance(), &BookCoverImages::imageReady, this, [this] { update(); });
    }
    void setBook(const Book& book) {
        // The model is given a list of exactly one book, which is why paintEvent() can use row 0.
        _model.setBooks({book});
        updateGeometry();
        update();
    }
    // The card has no layout of its own, so this override is what makes the parent layout ask
    // heightForWidth().
    bool hasHeightForWidth() const override { return true; }
    // The ratio is width over height: with a ratio of 2, a card 360 wide would be 180 high.
    // Orientation is taken from the whole window, not from the card's own shape.
    int heightForWidth(int width) const override {
        const bool landscape = window() && Responsive::isLandscape(QSizeF(window()->size()));
        return int(width / Book::getBookRatio(landscape, 1));
    }
    QSize sizeHint() const override { return {360, heightForWidth(360)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        // Until setBook() has run there is no row, and index(0, 0) would be invalid.
        if (_model.rowCount() == 0) return;
        QPainter painter(this);
        QStyleOptionViewItem option;
        option.initFrom(this);
        option.rect = rect();
        option.widget = this;
        _delegate.paint(&painter, option, _model.index(0, 0));
    }

private:
    BookListModel _model;
    BookItemWidget _delegate;
};

}  // namespace

void JoinBookPage::start(QWidget* context) { book_pages::openPage(context, new JoinBookPage); }

JoinBookPage::JoinBookPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("JoinBookPage"));
    const S& s = S::current();
    // The callbacks below hold this guarded pointer, so one that fires after the page is gone does
    // nothing.
    QPointer<JoinBookPage> self(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ZTAppBarOptions bar;
    bar.title = s.title_book_join();
    bar.centerTitle = true;
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    _stack = new QStackedWidget(this);
    auto* form = new QWidget(_stack);
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(16, 16, 16, 16);
    formColumn->setSpacing(16);
    OptionEditItemOptions code;
    code.hint = s.common_click_to_input();
    // This is only a hint to the on-screen keyboard; letters can still be typed.
    code.keyboardType = Qt::ImhPreferNumbers;
    code.autofocus = true;
    code.decoration = OptionDecoration{[] { return base::theme().cardColor; }, {8, 8, 8, 8}, false};
    // Submitting the field and pressing the confirm button start the same look-up; the busy check
    // there drops the second call.
    code.onSubmitted = [self](const QString&) {
        if (self) self->_startGetBookInfo();
    };
    _codeRow = new OptionEditItem(s.book_invite_code(), code, form);
    _codeRow->setObjectName(QStringLiteral("JoinBookCodeRow"));
    if (QLineEdit* field = _codeRow->lineEdit()) field->setObjectName(QStringLiteral("JoinBookCode"));
    formColumn->addWidget(_codeRow);
    _confirm = new ProcessButton(s.common_confirm(), [self] {
        if (self) self->_startGetBookInfo();
    }, {}, form);
    _confirm->setObjectName(QStringLiteral("JoinBookConfirm"));
    formColumn->addWidget(_confirm);
    _guideButton = new QPushButton(s.book_join_guide_title(), form);
    _guideButton->setObjectName(QStringLiteral("JoinBookGuide"));
    _guideButton->setFlat(true);
    _guideButton->setCursor(Qt::PointingHandCursor);
    connect(_guideButton, &QPushButton::clicked, this, [self] {
        if (self) self->_showInviteCodeGuideSheet();
    });
    formColumn->addWidget(_guideButton, 0, Qt::AlignHCenter);
    formColumn->addStretch(1);
    // The order of the panes matters: the form is index 0 and the found book index 1, and
    // showsBook() and refresh() test for 1.
    _stack->addWidget(form);

    auto* found = new QWidget(_stack);
    auto* foundColumn = new QVBoxLayout(found);
    foundColumn->setContentsMargins(16, 16, 16, 16);
    foundColumn->setSpacing(16);
    // Kept as a plain QWidget because the card's class is local to this source file. refresh()
    // casts it back, so _card must stay a JoinBookCard.
    _card = new JoinBookCard(found);
    foundColumn->addWidget(_card);
    _join = new ProcessButton(s.book_join_confirm(), [self] {
        if (self) self->_startJoin();
    }, {}, found);
    _join->setObjectName(QStringLiteral("JoinBookJoin"));
    foundColumn->addWidget(_join);
    foundColumn->addStretch(1);
    _stack->addWidget(found);
    column->addWidget(_stack, 1);

    base::followTheme(this, [this] {
        _guideButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; padding: 6px 12px; }"
                                                   "QPushButton:focus { text-decoration: underline; }")
                                        .arg(base::theme().colorScheme.secondary.name()));
    });
    refresh();
}

QLineEdit* JoinBookPage::codeField() const { return _codeRow ? _codeRow->lineEdit() : nullptr; }

bool JoinBookPage::showsBook() const { return _stack->currentIndex() == 1; }

// Safe to repeat at any state change. The stack only moves forward, from the form to the found
// book.
void JoinBookPage::refresh() {
    _confirm->setLoading(_presenter.lookingUp());
    _join->setLoading(_presenter.joining());
    if (const std::optional<Book>& book = _presenter.foundBook()) {
        static_cast<JoinBookCard*>(_card)->setBook(*book);
        // Focus moves to the join button only at the switch, so later refreshes, such as those
        // around a join, do not take it away from another widget.
        if (_stack->currentIndex() != 1) {
            _stack->setCurrentIndex(1);
            _join->setFocus();
        }
    }
}

QCoro::Task<> JoinBookPage::_startGetBookInfo() {
    if (_presenter.lookingUp()) co_return;
    QPointer<JoinBookPage> self(this);
    const QString text = codeField() ? codeField()->text() : QString();
    // A QCoro task starts running when it is called, not when it is awaited. The refresh() before
    // the await can therefore already show the look-up as in progress.
    QCoro::Task<BookJoinPresenterImpl::LookUp> asking = _presenter.lookUp(text);
    refresh();
    // The outcome is not used here, since refresh() reads the found book from the presenter.
    // Without one, the form stays in view.
    co_await std::move(asking);
    if (!self) co_return;
    refresh();
}

QCoro::Task<> JoinBookPage::_startJoin() {
    if (_presenter.joining()) co_return;
    QPointer<JoinBookPage> self(this);
    QCoro::Task<BookJoinPresenterImpl::Join> joining = _presenter.join();
    refresh();
    const BookJoinPresenterImpl::Join result = co_await std::move(joining);
    if (!self) co_return;
    refresh();
    // popRoute() is the fallback for when closeRouteOf() reports that it closed nothing, so the
    // page is not closed twice. A result other than Joined leaves the page open on the card.
    if (result == BookJoinPresenterImpl::Join::Joined && !OverlayRoute::closeRouteOf(this)) popRoute(this);
}

void JoinBookPage::_showInviteCodeGuideSheet() {
    const S& s = S::current();
    const QString title = s.book_join_guide_title();
    const QList<std::variant<QString, QWidget*>> lines{s.book_join_guide_1(), s.book_join_guide_2(), s.book_join_guide_3()};
    // Title and lines are captured by value, so the builder does not depend on this function's
    // locals.
    openSheet(this, [title, lines](QWidget*) { return new IndexTipsListSheet(title, lines); });
}

void JoinBookPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        popRoute(this);
        return;
    }
    QWidget::keyPressEvent(event);
}
