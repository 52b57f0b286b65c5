/*
 * Fits widgets to the size class of the window they sit in, not to their own size. The
 * constructors install one shared size source, through which Responsive turns a widget into the
 * size of its top-level window. ResponsiveWidget keeps up to three children, shows the one
 * choose() names and stretches it over itself; ResponsiveSimple only swaps that choice. The footer
 * and the frame turn the same classes into a height and a share of the width.
 */
#include "ui/responsive/responsive_views.h"

#include <QEvent>
#include <QResizeEvent>
#include <QWindow>

#include "responsive/responsive.h"

void installWidgetWindowSizeSource() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // A null context, or one that is neither widget nor window, fails both casts and counts as
    // 1200 x 700.
    Responsive::setWindowSizeSource([](const QObject* context) -> QSizeF {
        if (const auto* widget = qobject_cast<const QWidget*>(context)) return widget->window()->size();
        if (const auto* window = qobject_cast<const QWindow*>(context)) return window->size();
        return QSizeF(1200, 700);
    });
}

ResponsiveWidget::ResponsiveWidget(QWidget* mobile, QWidget* tablet, QWidget* desktop, QWidget* parent)
    : QWidget(parent) {
    installWidgetWindowSizeSource();
    _children[0] = mobile;
    _children[1] = tablet;
    _children[2] = desktop;
    for (const auto& child : _children)
        if (child) {
            child->setParent(this);
            child->hide();
        }
    // During construction the virtual call stops at this class, so the three-way choose() runs
    // here even for a ResponsiveSimple.
    updateChoice();
}

int ResponsiveWidget::choose() const {
    if (Responsive::isDesktop(this)) return 2;
    if (Responsive::isTablet(this)) return 1;
    return 0;
}

void ResponsiveWidget::updateChoice() {
    QWidget* next = _children[choose()];
    // A class whose slot is null, or whose child was deleted, hides the previous child and leaves
    // nothing shown.
    if (next != _shown) {
        if (_shown) _shown->hide();
        _shown = next;
        if (_shown) _shown->show();
        updateGeometry();
    }
    // Runs even when the choice stays the same, since a plain resize must still stretch the child.
    if (_shown) _shown->setGeometry(rect());
}

void ResponsiveWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateChoice();
}

bool ResponsiveWidget::event(QEvent* event) {
    // A new parent can mean another window, and so another class, without a resize of this widget.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) updateChoice();
    return QWidget::event(event);
}

ResponsiveSimple::ResponsiveSimple(QWidget* mobile, QWidget* large, QWidget* parent)
    : ResponsiveWidget(mobile, large, nullptr, parent) {
    // The base constructor chose by its own rule: on a desktop window it took slot 2, which is
    // null here. Now that the override is in force, the same window gets slot 1, `large`.
    updateChoice();
}

int ResponsiveSimple::choose() const { return Responsive::isDesktop(this) || Responsive::isTablet(this) ? 1 : 0; }

ResponsiveListFooter::ResponsiveListFooter(bool tall, QWidget* parent) : QWidget(parent), _tall(tall) {
    installWidgetWindowSizeSource();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int ResponsiveListFooter::heightFor(const QSizeF& window, bool tall) {
    if (!Responsive::isTablet(window) && !Responsive::isDesktop(window)) return 12;
    return tall ? 150 : 64;
}

QSize ResponsiveListFooter::sizeHint() const { return QSize(0, heightFor(Responsive::windowSize(this), _tall)); }

bool ResponsiveListFooter::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
        setFixedHeight(sizeHint().height());
    }
    return QWidget::event(event);
}

WidthResponsiveFrame::WidthResponsiveFrame(std::function<QWidget*(QWidget* context)> builder, QWidget* parent)
    : QWidget(parent) {
    installWidgetWindowSizeSource();
    _content = builder ? builder(this) : nullptr;
    if (_content) _content->setParent(this);
}

double WidthResponsiveFrame::widthShare(const QSizeF& window) {
    if (Responsive::isDesktop(window)) return Responsive::isLandscape(window) ? 0.4 : 0.6;
    if (Responsive::isTablet(window)) return Responsive::isLandscape(window) ? 0.6 : 0.8;
    return 1.0;
}

void WidthResponsiveFrame::place() {
    if (!_content) return;
    // The share follows the window's class but applies to the frame's own width: a 1000 wide frame
    // in a portrait tablet window gives 800, placed at x = 100.
    const int width = static_cast<int>(this->width() * widthShare(Responsive::windowSize(this)));
    _content->setGeometry((this->width() - width) / 2, 0, width, height());
}

void WidthResponsiveFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

bool WidthResponsiveFrame::event(QEvent* event) {
    if (event->type() == QEvent::Show) place();
    return QWidget::event(event);
}
