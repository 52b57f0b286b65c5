/*
 * Settings rows are assembled here from a title part, an optional trailing part and a tappable
 * surface. Most of the variants share optionTitlePart for the title and subtitle, then place their
 * own content beside it. Colours are handed over as functions or through followTheme callbacks, so
 * that they can be read again when the theme changes. The edit row holds either a single-line or a
 * multi-line field, and its methods go through field() or test which of the two exists. Widgets
 * passed in by the caller are reparented to the row and so are destroyed with it.
 */
#include "ui/widget/option_item.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "ui/base/decoration_widgets.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/text_input_formatter.h"

namespace {

// The title part of rows: the title, and the subtitle under it when not
// empty, aligned to the start. Returns the subtitle label or null.
QLabel* optionTitlePart(QBoxLayout* into, QWidget* owner, QLabel*& title, const QString& titleText,
                        const QString& subTitle, bool subInHint = false) {
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    title = new QLabel(titleText, owner);
    // Plain text, so that a title with angle brackets is shown as written and not read as markup.
    title->setTextFormat(Qt::PlainText);
    column->addWidget(title);
    QLabel* sub = nullptr;
    if (!subTitle.isEmpty()) {
        sub = new QLabel(subTitle, owner);
        sub->setTextFormat(Qt::PlainText);
        sub->setObjectName(QStringLiteral("OptionSubTitle"));
        column->addWidget(sub);
    }
    // The stretch of 1 gives the title the spare width; rows where the other side should grow set
    // it back to 0 afterwards.
    into->addLayout(column, 1);
    // title is a reference to the caller's pointer, so the callback captures this copy of the
    // pointer instead.
    QLabel* t = title;
    base::followTheme(owner, [t, sub, subInHint] {
        const ThemeData& theme = base::theme();
        base::styleLabel(t, theme.bodyMedium);
        if (sub) {
            if (subInHint) base::styleLabel(sub, theme.bodySmall.size, 0, theme.hintColor);
            else base::styleLabel(sub, theme.bodySmall);
        }
    });
    return sub;
}

// One line ending in an ellipsis when the text is wider than the label.
class OptionElidedLabel : public QLabel {
public:
    explicit OptionElidedLabel(QWidget* parent) : QLabel(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        const QRect box = contentsRect();
        // Elided while painting, so text() keeps the full string and a wider label shows more of
        // it without being set again.
        painter.drawText(box, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
    }
};

void optionApplyDecoration(ZTTapSurface* row, const std::optional<OptionDecoration>& decoration) {
    if (decoration) {
        row->setBackground(decoration->color);
        row->setCorners(decoration->corners);
        row->setBottomLine(decoration->bottomLine);
    } else {
        // A function and not a fixed colour, so the card colour is taken from the theme in force
        // when it is called.
        row->setBackground([] { return base::theme().cardColor; });
        row->setBottomLine(true);
    }
}

}  // namespace

OptionItem::OptionItem(const QString& title, QWidget* trailing, Options options, QWidget* parent)
    : ZTTapSurface(parent), _trailing(trailing) {
    setObjectName(QStringLiteral("OptionItem"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    // The title label lands in _title through the reference parameter; _subTitle becomes null when
    // there is no subtitle.
    _subTitle = optionTitlePart(row, this, _title, title, options.subTitle);
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    optionApplyDecoration(this, options.decoration);
    setOnTap(std::move(options.onTap));
}

OptionGroup::OptionGroup(const QString& title, Options options, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OptionGroup"));
    auto* outer = new QVBoxLayout(this);
    // The top margin belongs to the outer layout, so the gap above the group stays outside the
    // header's coloured surface.
    outer->setContentsMargins(0, options.marginTop, 0, 0);
    auto* header = new ZTTapSurface(this);
    header->setObjectName(QStringLiteral("OptionGroupHeader"));
    header->setBackground([] { return base::theme().cardColor; });
    header->setCorners(base::buildRoundCorner({.onlyTop = true}));
    // Read by the rows below it, not announced itself.
    header->setAccessibleName(QString());
    _header = header;
    outer->addWidget(header);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    // A title widget takes the place of the title text, which is then not shown at all.
    if (options.titleWidget) {
        options.titleWidget->setParent(header);
        row->addWidget(options.titleWidget, 1);
    } else {
        _title = new QLabel(title, header);
        _title->setTextFormat(Qt::PlainText);
        row->addWidget(_title, 1);
        QLabel* t = _title;
        base::followTheme(this, [t] { base::styleLabel(t, base::theme().bodyMedium.size, 700, base::theme().textMain); });
    }
    if (options.trailing) {
        options.trailing->setParent(header);
        row->addWidget(options.trailing, 0, Qt::AlignVCenter);
    }
}

OptionEditItem::OptionEditItem(const QString& title, Options options, QWidget* parent)
    : ZTTapSurface(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("OptionEditItem"));
    auto* row = new QHBoxLayout(this);
    // Without a suffix the right margin is 0, because applyTheme gives the field its own end
    // padding of 12 when no clear button follows either.
    row->setContentsMargins(12, 0, _options.suffix ? 12 : 0, 0);
    row->setSpacing(8);
    QLabel* titleLabel = nullptr;
    QLabel* sub = optionTitlePart(row, this, titleLabel, title, _options.subTitle);
    // Undoes the stretch set by optionTitlePart, so the field and not the title takes the spare
    // width.
    row->setStretch(0, 0);
    Q_UNUSED(sub);
    // A maxLines of 0 or less counts as one line.
    const int lines = std::max(1, _options.maxLines);
    if (lines <= 1) {
        _line = new QLineEdit(_options.text, this);
        _line->setObjectName(QStringLiteral("OptionEditField"));
        _line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        _line->setPlaceholderText(_options.hint);
        _line->setFrame(false);
        _line->setMinimumHeight(44);
        _line->setInputMethodHints(keyboard());
        if (_options.isMoney) {
            // A maxLength of 0 or less means no limit here and is passed on as -1.
            base::installMoneyInput(_line, _options.moneyWithSign, 2, _options.maxLength > 0 ? _options.maxLength : -1);
        } else if (_options.maxLength > 0) {
            base::installInputFormatters(_line, {std::make_shared<LengthLimitFormatter>(_options.maxLength)});
        }
        connect(_line, &QLineEdit::textChanged, this, &OptionEditItem::textChanged);
        connect(_line, &QLineEdit::returnPressed, this, [this] {
            if (_options.onSubmitted) _options.onSubmitted(_line->text());
        });
        row->addWidget(_line, 1);
    } else {
        _multi = new QPlainTextEdit(_options.text, this);
        _multi->setObjectName(QStringLiteral("OptionEditField"));
        _multi->setPlaceholderText(_options.hint);
        _multi->setFrameShape(QFrame::NoFrame);
        // Tab moves on to the next control instead of being typed into the text, as in the
        // single-line field.
        _multi->setTabChangesFocus(true);
        _multi->setInputMethodHints(keyboard());
        _multi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // QPlainTextEdit has no alignment setter of its own, so right alignment goes in through
        // the document's default text option.
        QTextOption endAligned = _multi->document()->defaultTextOption();
        endAligned.setAlignment(Qt::AlignRight);
        _multi->document()->setDefaultTextOption(endAligned);
        // Lines also wrap anew when the width changes, without any edit, so the height follows the
        // document's size and not just its text.
        connect(_multi->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { fitLines(); });
        connect(_multi, &QPlainTextEdit::textChanged, this, [this] {
            QString text = _multi->toPlainText();
            if (_options.maxLength > 0 && text.size() > _options.maxLength) {
                // With the editor's signals blocked, cutting the text does not run this handler
                // again, and listeners hear of one change with the final text. With a limit of 5,
                // "abcdefg" is reported once, as "abcde".
                const QSignalBlocker block(_multi);
                _multi->setPlainText(text.left(_options.maxLength));
                // setPlainText puts the cursor at the start, so it is moved back to the end where
                // typing can go on.
                _multi->moveCursor(QTextCursor::End);
                text = _multi->toPlainText();
            }
            fitLines();
            Q_EMIT textChanged(text);
        });
        row->addWidget(_multi, 1);
        // The multi-line field gets 8 above and below, where the single-line one relies on its
        // minimum height of 44.
        row->setContentsMargins(12, 8, _options.suffix ? 12 : 0, 8);
        fitLines();
    }
    if (_options.showClear) {
        _clear = new InputClearButton(_line, _options.onClear, this);
        if (_multi) _clear = new InputClearButton(nullptr, [this] {
            _multi->clear();
            if (_options.onClear) _options.onClear();
        }, this);
        row->addWidget(_clear, 0, Qt::AlignVCenter);
    }
    if (_options.suffix) {
        _options.suffix->setParent(this);
        row->addWidget(_options.suffix, 0, Qt::AlignVCenter);
    }
    if (_options.decoration) {
        setBackground(_options.decoration->color);
        setCorners(_options.decoration->corners);
        setBottomLine(_options.decoration->bottomLine);
    } else {
        setBackground([] { return base::theme().cardColor; });
    }
    // A tap on the title or the free space goes to the field; the row itself takes no keyboard
    // focus, so Tab does not stop twice on one item.
    setOnTap([this] { _requestFocus(); });
    setFocusPolicy(Qt::NoFocus);
    base::followTheme(this, [this] { applyTheme(); });
    // Runs last because it calls applyTheme, which needs the field to exist and _clear to be
    // settled to work out the end padding.
    setEnabledInput(_options.enabled);
}

// An explicit keyboard type wins over money, and money wins over the multi-line hint.
Qt::InputMethodHints OptionEditItem::keyboard() const {
    if (_options.keyboardType) return *_options.keyboardType;
    if (_options.isMoney) return Qt::ImhFormattedNumbersOnly;
    return _options.maxLines > 1 ? Qt::ImhMultiLine : Qt::ImhNone;
}

// The constructor creates exactly one of the two fields, so the result is not null once the field
// is built.
QWidget* OptionEditItem::field() const { return _line ? static_cast<QWidget*>(_line) : _multi; }

QString OptionEditItem::text() const { return _line ? _line->text() : _multi->toPlainText(); }

void OptionEditItem::setText(const QString& text) {
    if (_line) _line->setText(text);
    else _multi->setPlainText(text);
}

void OptionEditItem::setEnabledInput(bool enabled) {
    // Stored first, since applyTheme and _requestFocus both read it.
    _options.enabled = enabled;
    // Read-only rather than disabled: the text can still be set by code, and its greyed look comes
    // from applyTheme.
    if (_line) _line->setReadOnly(!enabled);
    if (_multi) _multi->setReadOnly(!enabled);
    field()->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    applyTheme();
}

void OptionEditItem::applyTheme() {
    const ThemeData& theme = base::theme();
    const QColor color = _options.enabled ? theme.colorScheme.secondary : theme.disabledColor;
    // The field keeps 12 from the row's end when nothing follows it.
    const int endPad = _options.suffix || _clear ? 0 : 12;
    const QString sheet = QStringLiteral("background: transparent; border: none; padding: 0px %2px 0px 0px; color: %1;")
                              .arg(color.name(QColor::HexArgb))
                              .arg(endPad);
    field()->setStyleSheet(sheet);
    // The style sheet sets the text colour but not the placeholder's, so the hint colour is set
    // through the palette.
    QPalette palette = field()->palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::PlaceholderText, theme.hintColor);
    field()->setPalette(palette);
}

// Sizes the multi-line field to its wrapped lines, between one and maxLines; longer text scrolls.
// With maxLines 4, two paragraphs of 3 and 2 lines make 5, held to 4; at a line spacing of 20 and
// a document margin of 4 the height is 80 + 8 + 4 = 92. For the single-line field it does nothing.
void OptionEditItem::fitLines() {
    if (!_multi) return;
    const int lines = std::max(1, _options.maxLines);
    int shown = 0;
    for (QTextBlock block = _multi->document()->begin(); block.isValid(); block = block.next())
        shown += block.layout() && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    const int lineH = _multi->fontMetrics().lineSpacing();
    _multi->setFixedHeight(std::clamp(shown, 1, lines) * lineH + 2 * int(_multi->document()->documentMargin()) + 4);
}

void OptionEditItem::_requestFocus() {
    if (!_options.requestFocusOnTap || !_options.enabled) return;
    field()->setFocus(Qt::MouseFocusReason);
}

void OptionEditItem::showEvent(QShowEvent* event) {
    ZTTapSurface::showEvent(event);
    // Done on the first show only, so a row that is hidden and shown again does not pull the focus
    // away from another control.
    if (_options.autofocus && !_autofocusDone) {
        _autofocusDone = true;
        field()->setFocus(Qt::OtherFocusReason);
    }
}

ZTListTile::ZTListTile(const QString& title, QWidget* trailing, Options options, QWidget* parent)
    : ZTTapSurface(parent) {
    setObjectName(QStringLiteral("ZTListTile"));
    const bool switchTrailing = qobject_cast<ZTSwitchWidget*>(trailing) != nullptr;
    // A switch or a subtitle makes the content taller, so these rows get 8 above and below instead
    // of 12.
    _padV = switchTrailing || !options.subTitle.isEmpty() ? 8 : 12;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, _padV, 12, _padV);
    row->setSpacing(0);
    if (!options.icons.isEmpty()) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("ZTListTileIcon"));
        const QString path = QStringLiteral("assets/settings/") + options.icons + QStringLiteral(".svg");
        // Loaded inside the callback so that the picture is fetched again when the theme changes;
        // icons "x" gives "assets/settings/x.svg".
        base::followTheme(icon, [icon, path] { icon->setPixmap(base::assetPicture(path, QSize(24, 24))); });
        row->addWidget(icon, 0, Qt::AlignVCenter);
        row->addSpacing(12);
    }
    if (options.titleWidget) {
        // optionTitlePart makes its own title label, so the column with a caller's title widget is
        // built by hand, with the same spacing of 2 and the same subtitle style.
        auto* column = new QVBoxLayout();
        column->setSpacing(2);
        options.titleWidget->setParent(this);
        column->addWidget(options.titleWidget);
        if (!options.subTitle.isEmpty()) {
            auto* sub = new QLabel(options.subTitle, this);
            sub->setTextFormat(Qt::PlainText);
            column->addWidget(sub);
            base::followTheme(sub, [sub] { base::styleLabel(sub, base::theme().bodySmall); });
        }
        row->addLayout(column, 1);
    } else {
        optionTitlePart(row, this, _title, title, options.subTitle);
    }
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    // Copied out so that the background function does not refer to options, which ends with the
    // constructor. A given colour stays fixed; without one the card colour follows the theme.
    const std::optional<QColor> color = options.color;
    setBackground([color] { return color.value_or(base::theme().cardColor); });
    setCorners(options.shape);
    setOnTap(std::move(options.onTap));
}

ListTileWithLongTrailing::ListTileWithLongTrailing(const QString& title, Options options, QWidget* parent)
    : ZTTapSurface(parent) {
    setObjectName(QStringLiteral("ListTileWithLongTrailing"));
    const int padV = options.subTitle.isEmpty() ? 16 : 12;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, padV, 12, padV);
    row->setSpacing(0);
    QLabel* titleLabel = nullptr;
    optionTitlePart(row, this, titleLabel, title, options.subTitle, true);
    // The title keeps its natural width and the trailing part, added with a stretch of 1, takes
    // the rest.
    row->setStretch(0, 0);
    row->addSpacing(12);
    // Trailing widgets win over trailing text; with neither, a stretch fills the row and keeps the
    // title at the left.
    if (!options.trailings.isEmpty()) {
        auto* part = new QWidget(this);
        auto* trailRow = new QHBoxLayout(part);
        trailRow->setContentsMargins(0, 0, 0, 0);
        // The leading stretch pushes the widgets to the right end of the part.
        trailRow->addStretch(1);
        for (QWidget* w : options.trailings) trailRow->addWidget(w, 0, Qt::AlignVCenter);
        _trailingPart = part;
        row->addWidget(part, 1);
    } else if (!options.trailingText.isEmpty()) {
        auto* part = new QWidget(this);
        auto* trailRow = new QHBoxLayout(part);
        trailRow->setContentsMargins(0, 0, 0, 0);
        trailRow->setSpacing(2);
        _trailingLabel = new OptionElidedLabel(part);
        _trailingLabel->setObjectName(QStringLiteral("LongTrailingText"));
        _trailingLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // With an ignored width hint a long text cannot widen the row; the label takes what is
        // left and its paintEvent shortens the text. The tooltip still gives it in full.
        _trailingLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        _trailingLabel->setToolTip(options.trailingText);
        trailRow->addWidget(_trailingLabel, 1);
        // Captured by value in the callback below. A given style also colours the arrow; without
        // one the label uses the theme's bodyMedium.
        const std::optional<ThemeTextStyle> style = options.trailingStyle;
        auto* arrow = new ArrowIndicatorRightWidget(true, std::nullopt, style ? std::optional<QColor>(style->color) : std::nullopt, part);
        trailRow->addWidget(arrow, 0, Qt::AlignVCenter);
        _trailingPart = part;
        row->addWidget(part, 1);
        QLabel* label = _trailingLabel;
        const QString text = options.trailingText;
        base::followTheme(label, [label, style] {
            if (style) base::styleLabel(label, *style);
            else base::styleLabel(label, base::theme().bodyMedium);
        });
        label->setText(text);
    } else {
        row->addStretch(1);
    }
    setBackground([] { return base::theme().cardColor; });
    setCorners(options.shape);
    setBottomLine(options.withDivider);
    setOnTap(std::move(options.onTap));
}
