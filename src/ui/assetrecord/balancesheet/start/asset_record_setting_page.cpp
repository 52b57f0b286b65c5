/*
 * Walks the user through three introduction pages and then a set-up step that must succeed before
 * the caller's continuation runs. The introduction keeps one index; the next button, dots, arrow
 * keys and swipes all change it through the same method, which keeps pager, dots and button text
 * in step. Starting hands the continuation to the set-up page, while closing drops it. The set-up
 * page owns a presenter and mirrors its state: a spinner while it works, a reason with retry and
 * close after a failure. On success it pops itself before the continuation is run.
 */
#include "ui/assetrecord/balancesheet/start/asset_record_setting_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/assetrecord/asset_record_ui_support.h"
#include "ui/base/navigation.h"
#include "ui/widget/process_button.h"
#include "ui/widget/tips_sheets.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"

namespace {

const QString kGuideStartPicture = QStringLiteral("assets/icons/asset_record_guide_start.svg");

// The colours are read from the theme inside the followTheme callback, so the flags are captured
// by value to outlive this call. A label starts as a child of the page and moves to the scrolled
// body once it is laid out in the column.
QLabel* guideText(const QString& text, QWidget* parent, bool bold = false, bool hint = false) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    base::followTheme(label, [label, bold, hint] {
        const ThemeData& t = base::theme();
        base::styleLabel(label, t.bodyMedium.size, bold ? 700 : 0, hint ? t.hintColor : t.textMain);
    });
    return label;
}

// A scrolling column with wide side margins: space, the picture, the title,
// then the blocks 12 apart.
QVBoxLayout* guideColumn(QWidget* page, const QString& picture, const QString& title) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Made without a parent because setWidget below hands it over to the scroll area.
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    // A readable column on wide windows.
    body->setMaximumWidth(640);
    // The body is stretched to the viewport up to its maximum width, and this alignment centres it
    // beyond that: in a viewport 1000 wide it takes 640 and leaves 180 on either side.
    scroll->setAlignment(Qt::AlignHCenter);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(40, 96, 40, 24);
    column->setSpacing(12);
    column->addWidget(new GuideHeaderImageWidget(picture, body));
    column->addSpacing(12);
    column->addWidget(new AssetRecordGuideTitleWidget(title, body));
    // The body has its layout by now, which QScrollArea needs in order to size it. Blocks that
    // callers add to the returned column later still land inside the body.
    scroll->setWidget(body);
    outer->addWidget(scroll);
    return column;
}

// The three dots of the pager.
class AssetRecordGuideDots : public QWidget {
public:
    // A tap is reported, not acted on: the owner decides about the page and then calls setIndex.
    // The fixed width gives 18 per dot, 54 for three pages, and both the painting and the hit test
    // depend on that step.
    AssetRecordGuideDots(std::function<void(int)> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("AssetRecordGuideDots"));
        setFixedSize(AssetRecordSettingPage::kPageCount * 18, 24);
        setCursor(Qt::PointingHandCursor);
    }
    void setIndex(int index) {
        _index = index;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ThemeData& t = base::theme();
        for (int i = 0; i < AssetRecordSettingPage::kPageCount; ++i) {
            // Centres fall at 9, 27 and 45, the middle of each 18 wide slot.
            const QPointF c(9 + i * 18, height() / 2.0);
            painter.setPen(Qt::NoPen);
            if (i == _index) {
                // The current dot, turned a quarter: a small diamond.
                painter.setBrush(t.colorScheme.secondary);
                painter.save();
                // With the origin on the dot the square turns about its own middle; otherwise it
                // would swing around the widget's corner. Its diagonal is about 12.7, so it still
                // fits the slot.
                painter.translate(c);
                painter.rotate(45);
                painter.drawRoundedRect(QRectF(-4.5, -4.5, 9, 9), 2, 2);
                painter.restore();
            } else {
                painter.setBrush(base::withOpacity(t.hintColor, 0.3));
                painter.drawEllipse(c, 4, 4);
            }
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The division inverts the painting: x 40 gives dot 2. A release can land outside the
        // widget after a drag, and x 60 gives 3, which the check below rejects.
        const int dot = int(event->position().x()) / 18;
        if (dot >= 0 && dot < AssetRecordSettingPage::kPageCount && _onTap) _onTap(dot);
    }

private:
    std::function<void(int)> _onTap;
    int _index = 0;
};

QPushButton* guideFlatButton(const QString& text, QWidget* parent, bool hint) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // StrongFocus lets the button be reached by Tab as well as by click. The underline in the
    // style sheet shows that focus, since the button has no border to do so.
    button->setFocusPolicy(Qt::StrongFocus);
    base::followTheme(button, [button, hint] {
        const ThemeData& t = base::theme();
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; font-weight: 700;"
                                             " font-size: %2px; padding: 8px 12px; }"
                                             " QPushButton:focus { text-decoration: underline; }")
                                  .arg((hint ? t.hintColor : t.colorScheme.secondary).name())
                                  .arg(t.bodyLarge.size));
    });
    return button;
}

// Shared by the introduction and the set-up page. The automatic leading control is switched off,
// so both pages bring their own close button.
QWidget* guideAppBar(QWidget* parent) {
    ZTAppBarOptions bar;
    bar.automaticallyImplyLeading = false;
    bar.withDivider = false;
    bar.backgroundColor = base::theme().scaffoldBackground;
    return ZTAppBar::build(std::move(bar), parent);
}

}  // namespace

// --- parts ----------------------------------------------------------------------

AssetRecordGuideTitleWidget::AssetRecordGuideTitleWidget(const QString& text, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AssetRecordGuideTitleWidget"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    column->addWidget(label);
    base::followTheme(label, [label] {
        label->setStyleSheet(QStringLiteral("QLabel { font-size: 24px; font-weight: 700; color: %1; }")
                                 .arg(base::theme().textMain.name(QColor::HexArgb)));
    });
}

GuideHeaderImageWidget::GuideHeaderImageWidget(const QString& path, QWidget* parent) : QWidget(parent), _path(path) {
    setObjectName(QStringLiteral("GuideHeaderImageWidget"));
    setFixedHeight(150);
    // The picture is fetched in paintEvent, so a repaint is enough to follow the theme.
    base::followTheme(this, [this] { update(); });
}

void GuideHeaderImageWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QSize size(240, 150);
    // Centred by hand: a widget 560 wide puts the picture at x 160. Below 240 the offset turns
    // negative and both sides are cropped equally.
    painter.drawPixmap(QRect(QPoint((width() - size.width()) / 2, 0), size), asset_record_ui::picture(_path, size));
}

AssetRecordGuideStart::AssetRecordGuideStart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AssetRecordGuideStart"));
    const S& s = S::current();
    QVBoxLayout* column = guideColumn(this, kGuideStartPicture, s.asset_record_welcome());
    column->addWidget(guideText(s.asset_record_guide_1(), this));
    // Takes up the spare height, so the blocks stay together at the top of a tall window.
    column->addStretch(1);
}

BalanceSheetGuide::BalanceSheetGuide(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BalanceSheetGuide"));
    const S& s = S::current();
    QVBoxLayout* column = guideColumn(this, QStringLiteral("assets/icons/asset_record_guide_balance_sheet.svg"),
                                      s.balance_sheet_title_guide());
    column->addWidget(guideText(s.balance_sheet_wiki(), this));
    const QString pairs[][2] = {{s.balance_sheet_asset(), s.balance_sheet_asset_hint()},
                                {s.balance_sheet_liability(), s.balance_sheet_liability_hint()},
                                {s.balance_sheet_simplify(), s.balance_sheet_simplify_hint()}};
    for (const auto& pair : pairs) {
        // A nested layout per pair keeps a heading 2 above its hint, while the column's own
        // spacing of 12 separates one pair from the next.
        auto* block = new QVBoxLayout;
        block->setSpacing(2);
        block->addWidget(guideText(pair[0], this, true));
        block->addWidget(guideText(pair[1], this, false, true));
        column->addLayout(block);
    }
    _demo = guideFlatButton(s.balance_sheet_demo(), this, false);
    _demo->setObjectName(QStringLiteral("BalanceSheetGuideDemo"));
    _demo->setStyleSheet(_demo->styleSheet() + QStringLiteral(" QPushButton { padding: 0; text-align: left; }"));
    QPointer<BalanceSheetGuide> self(this);
    connect(_demo, &QPushButton::clicked, this, [self] {
        if (!self) return;
        // The sheet's texts are looked up when the link is clicked, not captured when the page was
        // built.
        openSheet(self, [](QWidget* route) -> QWidget* {
            return new SimpleTipsSheet(S::current().balance_sheet_title_guide(), S::current().balance_sheet_wiki_origin(),
                                       std::nullopt, {}, route);
        });
    });
    // Without the alignment the link would be stretched across the column, and empty space beside
    // its text would be clickable.
    column->addWidget(_demo, 0, Qt::AlignLeft);
    column->addStretch(1);
}

AssetLineGuide::AssetLineGuide(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AssetLineGuide"));
    const S& s = S::current();
    QVBoxLayout* column =
        guideColumn(this, QStringLiteral("assets/icons/asset_record_guide_asset_line.svg"), s.asset_line());
    column->addWidget(guideText(s.asset_line_wiki_1(), this));
    column->addWidget(guideText(s.asset_line_wiki_2(), this));
    column->addStretch(1);
}

// --- introduction ---------------------------------------------------------------

void AssetRecordSettingPage::open(QWidget* context, std::function<void()> continuation) {
    gotoPage(context, new AssetRecordSettingPage(std::move(continuation)));
}

AssetRecordSettingPage::AssetRecordSettingPage(std::function<void()> continuation, QWidget* parent)
    : QWidget(parent), _continuation(std::move(continuation)) {
    setObjectName(QStringLiteral("AssetRecordSettingPage"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(guideAppBar(this));
    _pager = new QStackedWidget(this);
    _pager->setObjectName(QStringLiteral("AssetRecordGuidePager"));
    _pager->addWidget(new AssetRecordGuideStart(_pager));
    _pager->addWidget(new BalanceSheetGuide(_pager));
    _pager->addWidget(new AssetLineGuide(_pager));
    // Must come after the pages are added, because findChildren sees just the widgets that exist
    // now. It searches recursively, so a swipe is also noticed when it starts on a label or a
    // viewport inside a page.
    for (QWidget* page : _pager->findChildren<QWidget*>()) page->installEventFilter(this);
    column->addWidget(_pager, 1);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 16, 16);
    QPointer<AssetRecordSettingPage> self(this);
    _close = guideFlatButton(s.common_close(), this, true);
    _close->setObjectName(QStringLiteral("AssetRecordGuideClose"));
    connect(_close, &QPushButton::clicked, this, [self] {
        if (self) self->_onClose();
    });
    auto* dots = new AssetRecordGuideDots([self](int index) {
        if (self) self->_onPageChanged(index);
    }, this);
    // The dots' class is local to this source file, so the member is a plain QWidget pointer and
    // _onPageChanged casts it back.
    _dots = dots;
    _next = guideFlatButton(s.common_next(), this, false);
    _next->setObjectName(QStringLiteral("AssetRecordGuideNext"));
    connect(_next, &QPushButton::clicked, this, [self] {
        if (!self) return;
        // One button with two roles: on pages 0 and 1 it turns the page, on page 2 it starts the
        // set-up.
        if (self->_index < kPageCount - 1) self->gotoNextPage();
        else self->_onStart();
    });
    // Equal stretch for the three cells keeps the dots near the middle, although the side texts
    // differ in length and the right one changes on the last page.
    bar->addWidget(_close, 1, Qt::AlignLeft);
    bar->addWidget(dots, 1, Qt::AlignCenter);
    bar->addWidget(_next, 1, Qt::AlignRight);
    column->addLayout(bar);
    base::followTheme(this, [this] {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, base::theme().scaffoldBackground);
        setPalette(palette);
    });
    // Comes last because it uses the pager, the dots and the next button, which must all exist.
    _onPageChanged(0);
}

// The right arrow and a swipe to the left come here too, so on the last page they do nothing;
// starting the set-up is left to the button.
void AssetRecordSettingPage::gotoNextPage() {
    if (_index < kPageCount - 1) _onPageChanged(_index + 1);
}

void AssetRecordSettingPage::_onPageChanged(int index) {
    // Callers may pass an index one step outside the range: going back from page 0 asks for -1,
    // which is ignored here.
    if (index < 0 || index >= kPageCount) return;
    _index = index;
    _pager->setCurrentIndex(index);
    static_cast<AssetRecordGuideDots*>(_dots)->setIndex(index);
    const S& s = S::current();
    _next->setText(index < kPageCount - 1 ? s.common_next() : s.asset_record_start());
}

void AssetRecordSettingPage::_onStart() {
    // The window and the continuation are taken into locals first, so that nothing is read from
    // this page once popRoute has been called.
    QWidget* host = window();
    std::function<void()> continuation = std::move(_continuation);
    // A moved-from std::function has an unspecified value, so the member is emptied explicitly.
    _continuation = {};
    popRoute(this);
    gotoPage(host, new AssetRecordInitPage(std::move(continuation)));
}

// Drops the continuation without running it, so the caller's next step does not happen.
void AssetRecordSettingPage::_onClose() {
    _continuation = {};
    popRoute(this);
}

void AssetRecordSettingPage::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    // The arrows are used up here even when the page cannot turn further; other keys go on to the
    // base class.
    case Qt::Key_Left: _onPageChanged(_index - 1); return;
    case Qt::Key_Right: gotoNextPage(); return;
    default: QWidget::keyPressEvent(event);
    }
}

bool AssetRecordSettingPage::eventFilter(QObject* watched, QEvent* event) {
    // A horizontal swipe over a page turns it.
    if (event->type() == QEvent::MouseButtonPress) {
        // Global coordinates are used because the filter watches nested widgets, whose local x
        // values differ. An ignored press travels up through the parents and may be seen several
        // times, which just stores the same x again.
        _pressX = int(static_cast<QMouseEvent*>(event)->globalPosition().x());
    } else if (event->type() == QEvent::MouseButtonRelease && _pressX >= 0) {
        const int moved = int(static_cast<QMouseEvent*>(event)->globalPosition().x()) - _pressX;
        // Reset at the first release, so the same release seen again at a parent widget cannot
        // turn a second page.
        _pressX = -1;
        // A move of 60 or more counts as a swipe: from 400 to 330 is -70 and goes forward, from
        // 400 to 470 goes back, and from 400 to 430 does nothing.
        if (moved <= -60) gotoNextPage();
        else if (moved >= 60) _onPageChanged(_index - 1);
    }
    // The event is passed on, so labels, buttons and scrolling keep working under the swipe.
    return QWidget::eventFilter(watched, event);
}

// --- set-up ---------------------------------------------------------------------

AssetRecordInitPage::AssetRecordInitPage(std::function<void()> continuation, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AssetRecordInitPage"));
    QPointer<AssetRecordInitPage> self(this);
    // After a success the page closes first, then what comes next opens.
    auto afterSuccess = [self, continuation = std::move(continuation)] {
        // The deferral lets the presenter's call return before the page that owns the presenter is
        // popped. The timer has no context object, so the continuation runs even if the page has
        // gone in the meantime; an empty one is skipped.
        QTimer::singleShot(0, [self, continuation] {
            if (self) popRoute(self);
            if (continuation) continuation();
        });
    };
    // The presenter gets two callbacks: one for success, and one that makes the page read the
    // presenter's state again.
    _presenter = std::make_unique<AssetRecordInitPresenterImpl>(std::move(afterSuccess), [self] {
        if (self) self->_refresh();
    });
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(guideAppBar(this));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(40, 96, 40, 24);
    body->setSpacing(12);
    body->addWidget(new GuideHeaderImageWidget(kGuideStartPicture, this));
    body->addSpacing(12);
    _spinner = new ZTActivityIndicator(QColor(), 12, this);
    body->addWidget(_spinner, 0, Qt::AlignHCenter);
    _processing = new QLabel(s.asset_record_init_processing(), this);
    _processing->setAlignment(Qt::AlignCenter);
    body->addWidget(_processing);
    _reason = new QLabel(this);
    _reason->setObjectName(QStringLiteral("AssetRecordInitReason"));
    _reason->setAlignment(Qt::AlignCenter);
    _reason->setWordWrap(true);
    body->addWidget(_reason);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // No catalog text reads "Retry": the refresh text stands for it.
    _retry = new ProcessButton(s.common_refresh(), [self] {
        if (self) self->_checkInit();
    }, ProcessButtonOptions{.fullWidth = false});
    _retry->setObjectName(QStringLiteral("AssetRecordInitRetry"));
    _back = guideFlatButton(s.common_close(), this, true);
    _back->setObjectName(QStringLiteral("AssetRecordInitBack"));
    connect(_back, &QPushButton::clicked, this, [self] {
        if (self) popRoute(self);
    });
    buttons->addStretch(1);
    buttons->addWidget(_back);
    buttons->addWidget(_retry);
    buttons->addStretch(1);
    body->addLayout(buttons);
    body->addStretch(1);
    // Hanging the finished body into the page's layout also gives the page its widgets made
    // without a parent, such as the retry button.
    column->addLayout(body, 1);
    // The callback touches the spinner and both labels, so it is registered after they are made.
    base::followTheme(this, [this] {
        const ThemeData& t = base::theme();
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, t.scaffoldBackground);
        setPalette(palette);
        base::styleLabel(_processing, t.bodyMedium.size, 0, t.textMain);
        base::styleLabel(_reason, t.bodyMedium.size, 0, t.colorScheme.error);
        _spinner->setColor(t.colorScheme.secondary);
    });
    // Sets the first look from the presenter's state, before the check has been asked for.
    _refresh();
}

void AssetRecordInitPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page can be shown more than once, for instance after being hidden; the flag keeps that
    // from repeating the check. Retry calls _checkInit directly and is not held back by it.
    if (_started) return;
    _started = true;
    // Once, after the first frame.
    QPointer<AssetRecordInitPage> self(this);
    // With the page as context the timer is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_checkInit();
    });
}

void AssetRecordInitPage::_checkInit() { _presenter->checkInit(); }

// Switches between two faces: spinner and processing text, or reason with both buttons. Everything
// is derived from the presenter's state, so it may be called at any time after construction.
void AssetRecordInitPage::_refresh() {
    using State = AssetRecordInitPresenterImpl::State;
    const State state = _presenter->state();
    const bool failed = state == State::Failed;
    _spinner->setVisible(!failed);
    _processing->setVisible(!failed);
    _reason->setVisible(failed);
    _reason->setText(_presenter->reason());
    _retry->setVisible(failed);
    _back->setVisible(failed);
    // The retry button was hidden until now; giving it the focus lets the keyboard act on it at
    // once.
    if (failed) _retry->setFocus();
}

// True holds the page open, so leaving is refused while the check runs and after it succeeds, when
// the page closes itself.
bool AssetRecordInitPage::onBackRequested() {
    return _presenter->state() != AssetRecordInitPresenterImpl::State::Failed;
}
