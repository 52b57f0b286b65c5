/*
 * Builds the placeholders for empty lists and pages, the sort tip and the drag handle. The
 * constructors lay out bare labels; texts that depend on the language and styles that depend on
 * the theme are applied in callbacks handed to base::followLanguage and base::followTheme, so a
 * switch updates the widgets in place. Which labels exist is settled once, in the constructor, and
 * the theme callback checks the pointers. The handle keeps no drag state: a left press is passed
 * on as a signal.
 */
#include "ui/widget/empty_list_hint_widget.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"

EmptyListHintWidget::EmptyListHintWidget(Options options, QWidget* parent) : QWidget(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("EmptyListHintWidget"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 32, 24, 32);
    outer->addStretch(1);
    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    outer->addLayout(column);
    outer->addStretch(1);
    const bool noTexts = !_options.title && !_options.hint;
    if (_options.showImage) {
        _image = new QLabel(this);
        _image->setObjectName(QStringLiteral("EmptyListImage"));
        _image->setAlignment(Qt::AlignCenter);
        column->addWidget(_image, 0, Qt::AlignHCenter);
        column->addSpacing(16);
    }
    if (_options.title) {
        _title = new QLabel(*_options.title, this);
        _title->setTextFormat(Qt::PlainText);
        _title->setAlignment(Qt::AlignCenter);
        _title->setWordWrap(true);
        column->addWidget(_title);
        column->addSpacing(4);
    }
    // With neither text the label is still made, so that it can carry "No data"; a title alone
    // leaves _hint null.
    if (_options.hint || noTexts) {
        _hint = new QLabel(this);
        _hint->setTextFormat(Qt::PlainText);
        _hint->setAlignment(Qt::AlignCenter);
        _hint->setWordWrap(true);
        column->addWidget(_hint);
    }
    // A given hint is the caller's: a catalog text the language switch puts
    // into the new language itself. Only the page's own "No data" is set
    // again here.
    if (_hint && !noTexts) _hint->setText(*_options.hint);
    if (_hint && noTexts) base::followLanguage(this, [this] { _hint->setText(S::current().common_no_data()); });
    base::followTheme(this, [this] {
        const ThemeData& theme = base::theme();
        if (_image) {
            const int h = _options.imageHeight;
            _image->setPixmap(base::assetPicture(_options.imageAsset, QSize(h, h)));
        }
        if (_title) base::styleLabel(_title, theme.bodyMedium.size, 700, theme.textMain);
        // A hint under a title takes the small size; one that stands alone takes the medium size a
        // title would have.
        if (_hint) base::styleLabel(_hint, _title ? theme.bodySmall.size : theme.bodyMedium.size, 0, theme.hintColor);
    });
}

LazyLoadEmptyPage::LazyLoadEmptyPage(Options options, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LazyLoadEmptyPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (options.title) {
        _appBar = AppTheme::buildAppBar(*options.title, {.backgroundColor = options.backgroundColor,
                                                         .centerTitle = options.centerTitle,
                                                         .leading = options.leading});
        _appBar->setParent(this);
        column->addWidget(_appBar);
    } else if (options.leading) {
        // Without a title no app bar takes the widget in, yet the page owns it by now: it has to
        // be deleted here, or one without a parent would leak.
        options.leading->deleteLater();
    }
    column->addStretch(1);
}

SortTipsWidget::SortTipsWidget(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("SortTipsWidget"));
    setAlignment(Qt::AlignCenter);
    setContentsMargins(0, 12, 0, 12);
    setWordWrap(true);
    base::followLanguage(this, [this] { setText(S::current().category_sort_by_drag()); });
    base::followTheme(this, [this] { base::styleLabel(this, base::theme().bodySmall); });
}

SortHandleWidget::SortHandleWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SortHandleWidget"));
    setFixedSize(sizeHint());
    setCursor(Qt::OpenHandCursor);
}

void SortHandleWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The offsets centre the picture in the fixed size: 16 + 24 + 16 = 56 across and 2 + 24 + 2 =
    // 28 down.
    painter.drawPixmap(16, 2, base::assetPicture(QStringLiteral("assets/icons/ic_sort_drag_handle.svg"), QSize(24, 24),
                                                 base::theme().hintColor));
}

void SortHandleWidget::mousePressEvent(QMouseEvent* event) {
    // The position goes out in global coordinates, since a listener has its own coordinate system.
    if (event->button() == Qt::LeftButton) Q_EMIT dragStarted(event->globalPosition().toPoint());
    QWidget::mousePressEvent(event);
}
