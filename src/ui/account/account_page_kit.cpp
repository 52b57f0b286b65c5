/*
 * Supplies the frame the account pages share and the controls that fill it. buildPage puts an app
 * bar over a scroll area and returns an empty column, to which the caller adds its fields or rows.
 * The column's width is worked out anew whenever its frame is resized. An option row keeps its own
 * busy state, corner flags and title colour, from which its setters and painting decide what is
 * seen. Colours are set in callbacks given to followTheme.
 */
#include "ui/account/account_page_kit.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/account_input_decoration.h"
#include "responsive/responsive.h"
#include "ui/responsive/responsive_views.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// The page's column, centred at the width share of the width-responsive
// frame; unlike that frame it is laid out, so the scroll area knows the
// column's height.
class AccountPageColumnFrame : public QWidget {
public:
    explicit AccountPageColumnFrame(QWidget* parent) : QWidget(parent) {
        _row = new QHBoxLayout(this);
        _row->setContentsMargins(0, 0, 0, 0);
    }
    void setContent(QWidget* content) {
        _content = content;
        // Aligned to the top, so short content keeps its own height instead of being stretched
        // over the viewport.
        _row->addWidget(content, 0, Qt::AlignHCenter | Qt::AlignTop);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // A resize can arrive before setContent has been called.
        if (!_content) return;
        const int width = int(this->width() * WidthResponsiveFrame::widthShare(Responsive::windowSize(this)));
        // Narrow results are raised to 360, or to the frame's width if that is smaller. With a
        // share of 0.5, a frame of 1000 gives 500, one of 600 gives 300 and so 360, and one of 320
        // gives 160 and so 320.
        if (_content->width() != width) _content->setFixedWidth(qMax(width, qMin(this->width(), 360)));
    }

private:
    QHBoxLayout* _row;
    QWidget* _content = nullptr;
};

}  // namespace

namespace account_page_kit {

// Installs a layout on the page, which must not have one yet, since a QWidget takes only one.
QVBoxLayout* buildPage(QWidget* page, const PageOptions& options) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    ZTAppBar::Options bar;
    bar.title = options.title;
    if (options.closeIcon) bar.closeIcon = base::Glyph::Close;
    bar.withDivider = options.withDivider;
    bar.actions = options.actions;
    bar.backgroundColor = base::theme().cardColor;
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("AccountPageScroll"));
    // Lets the scroll area fit the frame to its viewport; those resizes are what set the column's
    // width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The bar is given the scroll area, so that has to be created before the bar is built.
    bar.primaryScroll = scroll;
    outer->addWidget(ZTAppBar::build(bar, page));
    auto* frame = new AccountPageColumnFrame(scroll);
    auto* content = new QWidget(frame);
    content->setObjectName(QStringLiteral("AccountPageContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(options.padding);
    column->setSpacing(options.spacing);
    frame->setContent(content);
    scroll->setWidget(frame);
    outer->addWidget(scroll, 1);
    page->setAutoFillBackground(true);
    // Only the page paints the card colour, and the layers above it must stay unfilled.
    // QScrollArea::setWidget turns on the frame's auto fill, so switching it off has to come after
    // that call.
    base::followTheme(page, [page, scroll, frame] {
        QPalette palette = page->palette();
        palette.setColor(QPalette::Window, base::theme().cardColor);
        page->setPalette(palette);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        frame->setAutoFillBackground(false);
    });
    return column;
}

// Does nothing for a field without a decoration, such as a default-made FormField.
void FormField::setError(const std::optional<QString>& error) const {
    if (decoration) decoration->setErrorText(error);
}

FormField buildField(QWidget* parent, const QString& label, const QString& hint, bool password, int maxLength) {
    FormField field;
    field.edit = new QLineEdit(parent);
    if (password) {
        field.edit->setEchoMode(QLineEdit::Password);
        field.edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    }
    // Zero, the default, leaves QLineEdit's own limit in place.
    if (maxLength > 0) field.edit->setMaxLength(maxLength);
    field.decoration = base::buildAccountInputDecoration(field.edit, label, hint, parent);
    // textEdited comes from the user's typing and not from setText, so an error goes at the first
    // edit but survives text set by code.
    QObject::connect(field.edit, &QLineEdit::textEdited, field.decoration,
                     [decoration = field.decoration] { decoration->setErrorText(std::nullopt); });
    return field;
}

QLabel* buildWelcome(QWidget* parent) {
    auto* label = new QLabel(S::current().common_welcome_for_small(), parent);
    label->setObjectName(QStringLiteral("AccountWelcome"));
    base::followTheme(label, [label] { base::styleLabel(label, 20, 700, base::theme().textMain); });
    return label;
}

}  // namespace account_page_kit

AccountOptionRow::AccountOptionRow(const QString& title, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("AccountOptionRow"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(52);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(8);
    _title = new QLabel(title, this);
    _value = new QLabel(this);
    _value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _value->setTextInteractionFlags(Qt::NoTextInteraction);
    _arrow = new ArrowIndicatorRightWidget(true, std::nullopt, std::nullopt, this);
    _spinner = new ZTActivityIndicator(QColor(), 8, this);
    _spinner->hide();
    row->addWidget(_title);
    row->addStretch(1);
    row->addWidget(_value);
    row->addWidget(_spinner);
    row->addWidget(_arrow);
    // Registered last, because applyTheme uses both labels.
    base::followTheme(this, [this] { applyTheme(); });
}

// A title colour set by the caller is stored, so it holds when the theme is applied again; without
// one the main text colour is used.
void AccountOptionRow::applyTheme() {
    base::styleLabel(_title, base::theme().bodyMedium.size, 0, _titleColor.value_or(base::theme().textMain));
    base::styleLabel(_value, base::theme().bodySmall.size, 0, base::theme().textCaption);
    update();
}

void AccountOptionRow::setValue(const QString& value) {
    _value->setText(value);
    // A value set while the row is busy is kept but not shown; setBusy(false) brings it up.
    _value->setVisible(!value.isEmpty() && !_busy);
}
void AccountOptionRow::setTitleColor(const std::optional<QColor>& color) {
    _titleColor = color;
    applyTheme();
}
void AccountOptionRow::setArrow(bool arrow) { _arrow->setVisible(arrow); }
// The spinner stands in for the value and the arrow. Leaving the busy state shows the arrow again
// whatever setArrow said before, so a row without one needs setArrow(false) afterwards.
void AccountOptionRow::setBusy(bool busy) {
    _busy = busy;
    _spinner->setVisible(busy);
    _value->setVisible(!busy && !_value->text().isEmpty());
    _arrow->setVisible(!busy);
}
void AccountOptionRow::setRounded(bool top, bool bottom) {
    _top = top;
    _bottom = bottom;
    update();
}
QString AccountOptionRow::title() const { return _title->text(); }
QString AccountOptionRow::value() const { return _value->text(); }

// Clicks and keys both end here; a row made without a callback ignores them.
void AccountOptionRow::tap() {
    if (_onTap) _onTap();
}

void AccountOptionRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const double r = 8;
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    // Covers the rounded corners with a strip 8 high on each side that should be square, so that
    // neighbouring rows join into one block.
    if (!_top) path.addRect(QRectF(box.left(), box.top(), box.width(), r));
    if (!_bottom) path.addRect(QRectF(box.left(), box.bottom() - r, box.width(), r));
    // The strips overlap the rounded box. Under the default odd-even rule the overlaps would
    // become holes; the winding rule keeps them filled.
    path.setFillRule(Qt::WindingFill);
    const ThemeData& theme = base::theme();
    p.fillPath(path.simplified(), theme.scaffoldBackground);
    // The last row of a group has no divider. In a row 52 high the line is centred at 51.75 and
    // covers 51.5 to 52, so its full width stays inside.
    if (!_bottom) {
        p.setPen(QPen(theme.dividerColor, 0.5));
        p.drawLine(QPointF(16, box.bottom() - 0.25), QPointF(box.right() - 12, box.bottom() - 0.25));
    }
    if (hasFocus()) {
        p.setPen(QPen(theme.colorScheme.secondary, 1.5));
        p.setBrush(Qt::NoBrush);
        // Drawn 1 inside the edge, so that the pen of 1.5 is not cut off.
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), r, r);
    }
}

void AccountOptionRow::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the row cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

void AccountOptionRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        tap();
        return;
    }
    // Other keys go to the base class, which leaves them for the parent widgets.
    QWidget::keyPressEvent(event);
}
