/*
 * Builds the shared parts of the book pages and decides how such a page is opened and closed.
 * buildTitledFrame() lays out the app bar and an empty column for the page's rows, and also
 * installs the Escape handling. openPage() and closePage() belong together: a page opened from
 * inside an overlay route becomes a dialog of its own, any other is pushed, and closing tries the
 * route first.
 */
#include "ui/book/common/book_titled_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>

#include "core/theme/theme_helper.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// Escape anywhere on the page closes it.
class BookFrameEscapeCloses final : public QObject {
public:
    // The filter is a child of the page, so it lives exactly as long as the pointer it keeps needs
    // to be valid.
    explicit BookFrameEscapeCloses(QWidget* page) : QObject(page), _page(page) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt passes a key press that a focused child ignores up to its parents, so Escape reaches
        // the page from its fields too, unless a child accepts it. Returning true ends the
        // handling there.
        if (watched == _page && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            popRoute(_page);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* _page;
};

}  // namespace

namespace book_pages {

// The callers get the widget that holds the rows through parentWidget() of the returned column and
// use it as the parent of their rows, so the column must stay the layout of that body.
QVBoxLayout* buildTitledFrame(QWidget* page, const QString& title, int top) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ZTAppBarOptions bar;
    bar.title = title;
    bar.centerTitle = true;
    column->addWidget(ZTAppBar::build(std::move(bar), page));
    auto* body = new QWidget(page);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(12, top, 12, 12);
    rows->setSpacing(0);
    column->addWidget(body, 1);
    closeOnEscape(page);
    return rows;
}

QWidget* valueWithArrow(QLabel*& value, bool secondaryColour) {
    auto* box = new QWidget();
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    value = new QLabel(box);
    // The value can be a name typed by a user; plain text keeps any markup in it from being
    // interpreted.
    value->setTextFormat(Qt::PlainText);
    row->addWidget(value);
    row->addWidget(base::buildArrowIndicator(std::nullopt, box));
    // The lambda keeps a copy of the pointer, since `value` refers to the caller's variable and
    // may not outlive it.
    QLabel* label = value;
    if (secondaryColour)
        base::followTheme(label, [label] { base::styleLabel(label, 14, 0, base::theme().colorScheme.secondary); });
    return box;
}

ProcessButton* dangerButton(const QString& text, std::function<void()> onTap, QWidget* parent) {
    ProcessButtonOptions danger;
    danger.bgColor = base::theme().colorScheme.error;
    return new ProcessButton(text, std::move(onTap), danger, parent);
}

QLabel* warningText(const QString& text, bool hintColour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    base::followTheme(label, [label, hintColour] {
        const ThemeData& theme = base::theme();
        base::styleLabel(label, theme.bodySmall.size, 0, hintColour ? theme.hintColor : theme.textCaption);
    });
    return label;
}

void closeOnEscape(QWidget* page) { page->installEventFilter(new BookFrameEscapeCloses(page)); }

void openPage(QWidget* context, QWidget* page) {
    // Decided by the context and not by the window's width. The minimum size below is set just for
    // the dialog case.
    if (!OverlayRoute::of(context)) {
        gotoPage(context, page);
        return;
    }
    page->setMinimumSize(420, 520);
    SheetOptions options;
    options.showAsDialog = true;
    // The sheet takes the page once; a second build is never asked for.
    QPointer<QWidget> made(page);
    // The guarded pointer yields null, not a dangling page, should the page be gone when the sheet
    // is built.
    openSheet(context, [made](QWidget*) { return made.data(); }, options);
}

void closePage(QWidget* page) {
    // closeRouteOf() tells whether it closed a route; when it did not, the page was pushed and is
    // popped.
    if (!OverlayRoute::closeRouteOf(page)) popRoute(page);
}

}  // namespace book_pages
