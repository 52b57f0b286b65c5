/*
 * Opens pages, dialogs and bottom sheets on the navigator found from a context widget. Dialogs and
 * sheets all pass through showPanelRoute, which wraps a panel in an OverlayRoute together with a
 * function that places it. openSheet picks between the dialog and bottom-sheet forms, and the
 * awaitable showSheet adds waiting for the route to close. Where no navigator is found, a page or
 * panel handed over is deleted, so callers give up ownership in either case.
 */
#include "ui/base/navigation.h"

#include <QAbstractScrollArea>
#include <algorithm>
#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "responsive/responsive.h"
#include "ui/base/navigator.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/zt_dialog_react.h"

namespace {

// The panel of the bottom-sheet form: the content on the sheet colour with
// rounded top corners.
class BottomSheetPanel final : public QWidget {
public:
    BottomSheetPanel(std::optional<QColor> background, bool fullHeight)
        : _background(std::move(background)), _fullHeight(fullHeight) {
        setObjectName(QStringLiteral("ZeltoBottomSheet"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    void setContent(QWidget* content) {
        _content = content;
        layout()->addWidget(content);
    }
    bool fullHeight() const { return _fullHeight; }
    // The content's own height for the width. A layout asks a widget that
    // has a layout of its own for that layout's height, never for the
    // widget's heightForWidth: a list sheet sized to its rows whose rows
    // hold no wrapping text then came out 0 high, an empty sheet.
    bool hasHeightForWidth() const override { return _content ? _content->hasHeightForWidth() : QWidget::hasHeightForWidth(); }
    // A content that gives no usable height for the width falls back to its size hint. The inner
    // max keeps the upper bound from dropping below the lower one, which std::clamp requires.
    int heightForWidth(int width) const override {
        if (!_content) return QWidget::heightForWidth(width);
        int height = _content->hasHeightForWidth() ? _content->heightForWidth(width) : -1;
        if (height <= 0) height = _content->sizeHint().height();
        return std::clamp(height, _content->minimumHeight(), std::max(_content->minimumHeight(), _content->maximumHeight()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = rect();
        // The shape reaches 12 pixels below the widget, so its lower rounded corners are cut off
        // and only the top ones show.
        path.addRoundedRect(r.adjusted(0, 0, 0, 12), 12, 12);
        painter.fillPath(path, _background.value_or(base::theme().bottomSheetBackground));
    }

private:
    std::optional<QColor> _background;
    bool _fullHeight;
    QPointer<QWidget> _content;
};

// The cast is unchecked: this placer may be given to routes whose panel is a BottomSheetPanel and
// no others.
QRect placeNavBottomSheet(const QSize& area, QWidget* panel) {
    auto* sheet = static_cast<BottomSheetPanel*>(panel);
    const int content = panel->hasHeightForWidth() ? panel->heightForWidth(area.width()) : panel->sizeHint().height();
    const int height = bottomSheetHeight(area.height(), content, sheet->fullHeight());
    return QRect(0, area.height() - height, area.width(), height);
}

}  // namespace

void gotoPage(QWidget* context, QWidget* page) {
    if (Navigator* nav = Navigator::of(context)) nav->push(page);
    else delete page;
}

// The route the context itself belongs to is tried first; the navigator pops its top entry only
// when there is none.
bool popRoute(QWidget* context) {
    if (OverlayRoute::closeRouteOf(context)) return true;
    Navigator* nav = Navigator::of(context);
    return nav && nav->pop();
}

// In a window 1000 high, a full-height sheet is held between 400 and 900, so a content of 200 gets
// 400. Otherwise the content's height counts up to 1000 * 9 / 16 = 562, so 700 becomes 562 and 200
// stays 200.
int bottomSheetHeight(int windowHeight, int contentHeight, bool isFullHeight) {
    if (isFullHeight) {
        const int minH = static_cast<int>(windowHeight * 0.4);
        const int maxH = static_cast<int>(windowHeight * 0.9);
        return std::clamp(contentHeight, minH, std::max(minH, maxH));
    }
    // Without its own height a sheet takes at most 9/16 of the window.
    return std::min(contentHeight, windowHeight * 9 / 16);
}

OverlayRoute* showPanelRoute(QWidget* context, QWidget* panel, bool barrierDismissible,
                             std::function<QRect(const QSize&, QWidget*)> placer) {
    Navigator* nav = Navigator::of(context);
    if (!nav) {
        delete panel;
        return nullptr;
    }
    auto* route = new OverlayRoute(panel, placer ? std::move(placer) : &OverlayRoute::placeCentred, barrierDismissible);
    nav->openRoute(route);
    return route;
}

OverlayRoute* showDialogRoute(QWidget* context, ZTDialogReact* dialog, bool barrierDismissible) {
    return showPanelRoute(context, dialog, barrierDismissible,
                          [](const QSize& area, QWidget* panel) { return static_cast<ZTDialogReact*>(panel)->placeIn(area); });
}

OverlayRoute* openSheet(QWidget* context, const SheetBuilder& builder, const SheetOptions& options) {
    Navigator* nav = Navigator::of(context);
    // Checked before the builder runs, so no view is made that nobody would own.
    if (!nav) return nullptr;
    const bool asDialog = options.showAsDialog || Responsive::isDesktop(nav);
    if (asDialog) {
        ZTDialogReact::Options dialog;
        dialog.contentPadding = QMargins();
        dialog.content = builder ? builder(nav) : nullptr;
        return showDialogRoute(context, new ZTDialogReact(std::move(dialog)), true);
    }
    auto* sheet = new BottomSheetPanel(options.backgroundColor, options.isFullHeight);
    // A missing builder, or one that returns null, gives an empty sheet rather than a failure.
    if (QWidget* content = builder ? builder(nav) : nullptr) sheet->setContent(content);
    return showPanelRoute(context, sheet, true, &placeNavBottomSheet);
}

// Only one branch calls `make`, so a single page is built, already in the form it will be shown
// in.
void openDialogOrPage(QWidget* context, QSize least, const std::function<QWidget*(bool asDialog)>& make) {
    if (Responsive::isDesktop(context)) {
        openSheet(context, [least, make](QWidget*) {
            QWidget* page = make(true);
            page->setMinimumSize(least);
            return page;
        });
        return;
    }
    gotoPage(context, make(false));
}

QCoro::Task<> waitClosed(OverlayRoute* route) {
    QPointer<OverlayRoute> guard(route);
    // A route that has already closed will not send the signal again, so awaiting it would not
    // finish.
    if (!guard || guard->isClosed()) co_return;
    co_await qCoro(guard.data(), &OverlayRoute::closed);
}

// The builder and options are taken by value because the coroutine outlives the caller's
// statement. Without a navigator the route is null and the wait ends at once.
QCoro::Task<> showSheet(QWidget* context, SheetBuilder builder, SheetOptions options) {
    OverlayRoute* route = openSheet(context, builder, options);
    co_await waitClosed(route);
}

void commonScrollToTop(QAbstractScrollArea* area) {
    if (!area) return;
    QScrollBar* bar = area->verticalScrollBar();
    if (!bar || bar->maximum() <= bar->minimum()) return;
    // The bar is the animation's parent, so if the list is destroyed in mid-scroll the animation
    // goes with it; otherwise it deletes itself when it stops.
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(1000);
    animation->setEasingCurve(QEasingCurve::OutCirc);
    animation->setStartValue(bar->value());
    animation->setEndValue(0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
