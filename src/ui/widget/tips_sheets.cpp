/*
 * Builds the contents of tips sheets: a fixed header above a scrolling body that holds the lines
 * or one message, then the buttons and a bottom spacer. For the list sheets, the base constructor
 * prepares an empty body, the subclass constructor turns its data into line widgets, and
 * addLines() puts these and the buttons into the body. Buttons call the caller's callbacks, and
 * the confirm one is handed the sheet itself. Colours and fonts of the texts are set in
 * followTheme() callbacks, so they are kept apart from the layout code.
 */
#include "ui/widget/tips_sheets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "ui/widget/bottom_sheet_close_button.h"
#include "ui/widget/network_image_wrapper.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// A scroll area that is as tall as its content while the sheet has room.
QScrollArea* tipsScroller(QWidget* owner, QWidget* content) {
    auto* scroll = new QScrollArea(owner);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content take the viewport's width, so the labels in it wrap there instead of
    // running off to the side, where there is no scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership here, which is why callers create `content` without a
    // parent.
    scroll->setWidget(content);
    // The second selector reaches the content widget, a child of the viewport, so that the sheet's
    // own colour shows through it too.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    return scroll;
}

}  // namespace

// `index` counts from 0 and is shown from 1, so index 0 reads "1".
ListItemWidget::ListItemWidget(int index, std::variant<QString, QWidget*> line, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ListItemWidget"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(12);
    _number = new QLabel(QString::number(index + 1), this);
    _number->setObjectName(QStringLiteral("ListItemNumber"));
    _number->setFixedSize(24, 24);
    _number->setAlignment(Qt::AlignCenter);
    // Aligned to the top so that the number stays beside the first line when the text wraps.
    row->addWidget(_number, 0, Qt::AlignTop);
    // Stays null when the caller gives a view; the theme callback below then styles the number and
    // leaves the view's look to the caller.
    QLabel* text = nullptr;
    if (auto* view = std::get_if<QWidget*>(&line); view && *view) {
        (*view)->setParent(this);
        row->addWidget(*view, 1);
    } else {
        text = new QLabel(std::get<QString>(line), this);
        // Without this a QLabel guesses the format, and a text that looks like markup would be
        // rendered instead of shown as written.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        row->addWidget(text, 1);
    }
    base::followTheme(this, [this, text] {
        const ThemeData& theme = base::theme();
        // The radius of 12 is half of the fixed 24 by 24 size, which makes the circle; change them
        // together.
        _number->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 12px; font-size: 12px;")
                                   .arg(theme.bodySmall.color.name(QColor::HexArgb), theme.colorScheme.onSecondary.name(QColor::HexArgb)));
        if (text) base::styleLabel(text, theme.bodyMedium);
    });
}

QString ListItemWidget::number() const { return _number->text(); }

TileTipsItemWidget::TileTipsItemWidget(const TileItem& item, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TileTipsItemWidget"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(12);
    // A missing or empty address adds nothing to the row, so the texts start at the left margin
    // and picture() stays null.
    if (item.picture && !item.picture->isEmpty()) {
        _picture = new NetworkImageWrapper(*item.picture, QSize(32, 32), this);
        row->addWidget(_picture, 0, Qt::AlignVCenter);
    }
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    auto* title = new QLabel(item.title, this);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    column->addWidget(title);
    // Unlike the picture, a subtitle that is given but empty still gets its label. Without one,
    // `_subtitle` stays null and the theme callback checks for that.
    if (item.subtitle) {
        _subtitle = new QLabel(*item.subtitle, this);
        _subtitle->setTextFormat(Qt::PlainText);
        _subtitle->setWordWrap(true);
        column->addWidget(_subtitle);
    }
    row->addLayout(column, 1);
    base::followTheme(this, [this, title] {
        const ThemeData& theme = base::theme();
        base::styleLabel(title, theme.bodyMedium.size, 500, theme.textMain);
        if (_subtitle) base::styleLabel(_subtitle, theme.bodySmall);
    });
}

// Leaves the body empty: the lines and buttons come with addLines(), which needs `_body` from
// here. The gap of 12 belongs to the outer column, so it stays with the header while the body
// scrolls.
BaseTipsListSheet::BaseTipsListSheet(const QString& title, Options options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("TipsListSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SimpleSheetHeaderWidget(title, std::nullopt, std::nullopt, this));
    column->addSpacing(12);
    auto* content = new QWidget();
    _body = new QVBoxLayout(content);
    _body->setContentsMargins(0, 0, 0, 0);
    _body->setSpacing(0);
    column->addWidget(tipsScroller(this, content), 1);
}

// Appends in display order, so it is meant to run once per sheet; a second call would add another
// set of buttons. The line widgets come without a parent and are owned by the body's widget once
// added.
void BaseTipsListSheet::addLines(const QList<QWidget*>& lines) {
    _lines = lines;
    for (QWidget* line : lines) _body->addWidget(line);
    _body->addSpacing(12);
    if (_options.cancelText && !_options.cancelText->isEmpty()) {
        _cancel = new SimpleSheetConfirmButtonWidget(*_options.cancelText, [this] {
            // The callback is read from `_options` at the click, so the options must live as long
            // as the sheet. An empty callback is skipped.
            if (_options.onCancel) _options.onCancel();
        }, base::theme().hintColor);
        _body->addWidget(_cancel);
        _body->addSpacing(8);
    }
    // An empty but given text still makes a button here, unlike the cancel text above.
    if (_options.confirmText) {
        _confirm = new SimpleSheetConfirmButtonWidget(*_options.confirmText, [this] {
            if (_options.onConfirm) _options.onConfirm(this);
        });
        _body->addWidget(_confirm);
    }
    _body->addWidget(new SafeAreaEmpty());
}

IndexTipsListSheet::IndexTipsListSheet(const QString& title, const QList<std::variant<QString, QWidget*>>& lines,
                                       Options options, QWidget* parent)
    : BaseTipsListSheet(title, std::move(options), parent) {
    setObjectName(QStringLiteral("IndexTipsListSheet"));
    QList<QWidget*> views;
    // The position in the list becomes the number, so three lines read 1, 2, 3 whether they are
    // texts or views.
    for (int i = 0; i < lines.size(); ++i) views << new ListItemWidget(i, lines[i]);
    addLines(views);
}

TileTipsListSheet::TileTipsListSheet(const QString& title, const QList<TileItem>& lines, Options options, QWidget* parent)
    : BaseTipsListSheet(title, std::move(options), parent) {
    setObjectName(QStringLiteral("TileTipsListSheet"));
    QList<QWidget*> views;
    for (const TileItem& item : lines) views << new TileTipsItemWidget(item);
    addLines(views);
}

// Does not share the list sheets' base and builds its own body. Here the gap of 12 under the
// header is the body's top margin, so it scrolls away with the message.
SimpleTipsSheet::SimpleTipsSheet(const QString& title, const QString& message, std::optional<QString> confirmText,
                                 std::function<void(QWidget* sheet)> onConfirm, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("SimpleTipsSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SimpleSheetHeaderWidget(title, std::nullopt, std::nullopt, this));
    auto* content = new QWidget();
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 12, 0, 0);
    body->setSpacing(0);
    _message = new QLabel(content);
    _message->setObjectName(QStringLiteral("SimpleTipsMessage"));
    // Needed for the line height and colour, which are given as HTML in the theme callback below.
    _message->setTextFormat(Qt::RichText);
    _message->setWordWrap(true);
    _message->setContentsMargins(16, 0, 16, 0);
    body->addWidget(_message);
    if (confirmText) {
        body->addSpacing(16);
        // The callback is moved into the button's closure, so `onConfirm` must not be used after
        // this point.
        _confirm = new SimpleSheetConfirmButtonWidget(*confirmText, [this, onConfirm = std::move(onConfirm)] {
            if (onConfirm) onConfirm(this);
        });
        body->addWidget(_confirm);
    }
    body->addSpacing(24);
    body->addWidget(new SafeAreaEmpty());
    column->addWidget(tipsScroller(this, content), 1);
    // The message is copied into the callback because the whole text is built anew there: its
    // colour is part of the HTML.
    base::followTheme(this, [this, message] {
        const ThemeData& theme = base::theme();
        // The message, escaped, at line height 1.6.
        _message->setText(QStringLiteral("<div style=\"line-height:160%;color:%1;\">%2</div>")
                              .arg(theme.bodyMedium.color.name(QColor::HexRgb),
                                   message.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"))));
    });
}
