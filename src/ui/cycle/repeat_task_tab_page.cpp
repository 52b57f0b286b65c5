/*
 * Shows two lists in a stack under one app bar and switches between them with a pair of segment
 * buttons. _index is the shared state: it selects the visible slot, the list that refresh()
 * reloads, the help address and the highlighted segment. A list is created by _ensureTab on its
 * first showing and placed in a slot that exists from the start. Refreshing turns the bar's
 * spinner on, and the lists turn it off again by calling back into _onLoaded.
 */
#include "ui/cycle/repeat_task_tab_page.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>

#include "appupkit/log_event_handler.h"
#include "core/config/api_configs.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/cycle/installment/list/installment_list_page.h"
#include "ui/cycle/repeattask/list/repeat_task_list_page.h"
#include "ui/goto/goto_handler.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_refresh_controls.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// The installment tab. `onLoaded` is for the list to call whenever it
// shows a result, so that the refresh spinner stops.
QWidget* makeInstallmentTab(QWidget* parent, std::function<void()> onLoaded) {
    return new InstallmentListPage(parent, std::move(onLoaded));
}

// Refreshes the installment tab; false when it has nothing to refresh.
bool refreshInstallmentTab(QWidget* tab) {
    // The cast gives null both for a null tab and for a widget of another type, and the caller
    // then has to stop the spinner itself.
    auto* list = qobject_cast<InstallmentListPage*>(tab);
    if (!list) return false;
    list->startRefresh();
    return true;
}

}  // namespace

// Any index but 0 becomes 1, so 5 and -1 both open the second tab and _index is always a valid
// position in _slots.
RepeatTaskTabPage::RepeatTaskTabPage(int index, QWidget* parent) : QWidget(parent), _index(index == 0 ? 0 : 1) {
    setObjectName(QStringLiteral("RepeatTaskTabPage"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _segmentBox = new QWidget;
    _segmentBox->setObjectName(QStringLiteral("RepeatTaskTabSwitch"));
    auto* segments = new QHBoxLayout(_segmentBox);
    segments->setContentsMargins(2, 2, 2, 2);
    segments->setSpacing(0);
    QPointer<RepeatTaskTabPage> self(this);
    // The reference capture is fine for this helper, which runs only inside the constructor. The
    // click handler outlives it and so copies `self` and `at`.
    const auto makeSegment = [&](const QString& text, int at) {
        auto* button = new QPushButton(text, _segmentBox);
        button->setObjectName(QStringLiteral("RepeatTaskTabSegment%1").arg(at));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(28);
        connect(button, &QPushButton::clicked, this, [self, at] {
            if (self) self->_setCurrentPage(at);
        });
        segments->addWidget(button);
        return button;
    };
    _segment0 = makeSegment(s.installment_list_title(), 0);
    _segment1 = makeSegment(s.repeattask_list_title(), 1);

    _refresh = new ZTRefreshAppBarButton([self] {
        if (self) self->refresh();
    });
    _refresh->setObjectName(QStringLiteral("RepeatTaskTabRefresh"));
    ZTAppBar::SimpleBarActionOptions help;
    help.materialGlyph = QStringLiteral("help_outline");
    help.tooltips = s.title_guide();
    QToolButton* helpButton = ZTAppBar::buildSimpleBarAction([self] {
        if (self) self->openHelp();
    }, help);
    helpButton->setObjectName(QStringLiteral("RepeatTaskTabHelp"));

    ZTAppBarOptions bar;
    bar.titleWidget = _segmentBox;
    bar.centerTitle = true;
    bar.actions = {_refresh, helpButton};
    // A tap on the bar scrolls the shown tab back to its top. It takes the first scroll area found
    // inside the tab and does nothing when there is none.
    bar.onTap = [self] {
        if (!self) return;
        if (auto* area = self->tab(self->_index) ? self->tab(self->_index)->findChild<QAbstractScrollArea*>() : nullptr)
            area->verticalScrollBar()->setValue(0);
    };
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    _tabs = new QStackedWidget(this);
    // Both slots are added empty so that stack positions 0 and 1 are fixed. If the lists were
    // added directly, opening tab 1 first would put it at position 0.
    for (int i = 0; i < 2; ++i) {
        _slots[i] = new QWidget(_tabs);
        auto* slotColumn = new QVBoxLayout(_slots[i]);
        slotColumn->setContentsMargins(0, 0, 0, 0);
        _tabs->addWidget(_slots[i]);
    }
    column->addWidget(_tabs, 1);
    // The segments carry colours in their style sheets and the background is painted by hand, so a
    // theme change needs both the restyling and the repaint.
    base::followTheme(this, [this] {
        _styleSegments();
        update();
    });
    _ensureTab(_index);
    _tabs->setCurrentIndex(_index);
    _styleSegments();
}

void RepeatTaskTabPage::open(QWidget* context, int index) { gotoPage(context, new RepeatTaskTabPage(index)); }

RepeatTaskListPage* RepeatTaskTabPage::repeatTaskList() const { return _repeat; }

// Both members are QPointers, so a destroyed list reads as null here and _ensureTab would build it
// anew.
QWidget* RepeatTaskTabPage::tab(int index) const {
    if (index == 0) return _installment;
    if (index == 1) return _repeat.data();
    return nullptr;
}

// Does nothing when the tab already has its page, which keeps the list's state when the user
// switches away and back. Expects 0 or 1, as its callers guarantee.
void RepeatTaskTabPage::_ensureTab(int index) {
    if (tab(index)) return;
    QPointer<RepeatTaskTabPage> self(this);
    const auto loaded = [self] {
        if (self) self->_onLoaded();
    };
    QWidget* page = nullptr;
    if (index == 0) {
        _installment = makeInstallmentTab(_slots[0], loaded);
        page = _installment;
    } else {
        _repeat = new RepeatTaskListPage(loaded, _slots[1]);
        page = _repeat;
    }
    _slots[index]->layout()->addWidget(page);
}

// Unlike the constructor, this ignores an index out of range instead of mapping it to a tab.
void RepeatTaskTabPage::_setCurrentPage(int index) {
    if (index != 0 && index != 1) return;
    // A checkable button flips its own state when clicked, so a click on the active segment
    // unchecks it. The restyling checks it again.
    if (index == _index) {
        _styleSegments();
        return;
    }
    _index = index;
    _ensureTab(index);
    _tabs->setCurrentIndex(index);
    _styleSegments();
}

// The spinner starts before the list does, so a result that arrives at once can still stop it. If
// no load began, _onLoaded is called here, as no list would do it and the spinner would keep
// turning.
void RepeatTaskTabPage::refresh() {
    if (_refresh) _refresh->updateRefreshState(true);
    bool started = false;
    if (_index == 0 && _installment) started = refreshInstallmentTab(_installment);
    if (_index == 1 && _repeat) {
        // A list without a presenter doesn't count as started, which lets the code below end the
        // spinner.
        started = _repeat->presenter() != nullptr;
        _repeat->startRefresh();
    }
    if (!started) _onLoaded();
}

// Both lists report here, whichever of them is shown, as they share the one refresh button.
void RepeatTaskTabPage::_onLoaded() {
    if (_refresh) _refresh->updateRefreshState(false);
}

QString RepeatTaskTabPage::helpUrl(int index) {
    const QUrl url(index == 0 ? ApiConfigs::getInstallmentGuideUrl() : ApiConfigs::getRepeatTaskGuideUrl());
    // Only a web address leaves the program, whatever the configuration says.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return QString();
    return url.toString();
}

void RepeatTaskTabPage::openHelp() {
    // The event is logged before the address is checked, so it counts taps on help even when no
    // page opens.
    logEvent(_index == 0 ? QStringLiteral("open_guide_install")
                                            : QStringLiteral("open_guide_repeattask"));
    const QString url = helpUrl(_index);
    if (!url.isEmpty()) GotoHandler::openGoto(this, url);
}

// Sets the checked state and the look of both buttons from _index in one pass, so exactly one is
// highlighted whatever the clicks did before.
void RepeatTaskTabPage::_styleSegments() {
    const ThemeData& theme = base::theme();
    const QColor track = theme.isDark ? QColor(0x2C, 0x2C, 0x2E) : QColor(0xEE, 0xEE, 0xF0);
    const QColor thumb = theme.isDark ? QColor(0x63, 0x63, 0x66) : QColor(Qt::white);
    // The selector names the box because a child widget inherits its parent's style sheet; without
    // it the track colour and radius would reach the buttons as well.
    _segmentBox->setStyleSheet(QStringLiteral("#RepeatTaskTabSwitch { background: %1; border-radius: 8px; }").arg(track.name()));
    for (int i = 0; i < 2; ++i) {
        QPushButton* button = segment(i);
        const bool on = i == _index;
        button->setChecked(on);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 7px; padding: 4px 14px;"
                                             " background: %1; color: %2; font-size: 13px; font-weight: %3; }"
                                             "QPushButton:focus { border: 1px solid %4; }")
                                  .arg(on ? thumb.name() : QStringLiteral("transparent"), theme.textMain.name(),
                                       on ? QStringLiteral("600") : QStringLiteral("400"),
                                       theme.colorScheme.secondary.name()));
    }
}

// The painter is a temporary that ends with this statement, so painting is finished before the
// event returns.
void RepeatTaskTabPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }
