/*
 * Builds the window's modal panels: a text-input dialog, a loading card, and a code prompt made
 * out of the text-input dialog. Options move into TextFieldAlertDialog, which builds its own field
 * or adopts the caller's; the confirm button and Enter in the built field both end in confirm(),
 * which hands the text to onConfirm. Panels close themselves through OverlayRoute::closeRouteOf,
 * and callbacks are copied to locals before that call. The open and show functions return the
 * route, so a caller can also close the panel.
 */
#include "ui/base/zelto_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "core/functions/functions.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "core/theme/theme_style.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/zt_dialog_react.h"
#include "utils/clock.h"
#include "utils/platform_utils.h"
#include "utils/text_input_formatter.h"

namespace {

const int kTextAlertMinWidth = 280;

QColor zeltoDialogAlpha(QColor color, double opacity) {
    color.setAlphaF(opacity);
    return color;
}

// The pressed colour is derived from the background, so callers pass only two colours: darker(115)
// divides the brightness by 1.15, for example 230 becomes 200.
QPushButton* buildTextAlertButton(const QString& text, const QColor& background, const QColor& color, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                                         " padding: 6px 12px; } QPushButton:pressed { background: %3; }")
                              .arg(ThemeStyle::css(background), ThemeStyle::css(color),
                                   ThemeStyle::css(background.darker(115))));
    return button;
}

}  // namespace

ZTDialogTextField::ZTDialogTextField(const TextFieldAlertOptions& options, QWidget* parent)
    : QWidget(parent), _formatters(options.inputFormatters), _maxLength(options.maxLength) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _edit = new QPlainTextEdit(this);
    _edit->setObjectName(QStringLiteral("ZTDialogTextField"));
    _edit->setPlaceholderText(options.hint);
    _edit->setInputMethodHints(options.keyboardType);
    _edit->setTabChangesFocus(true);
    _edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _edit->setStyleSheet(QStringLiteral("QPlainTextEdit { padding: 0px; }"));
    _edit->document()->setDocumentMargin(2);
    QTextOption centred = _edit->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    _edit->document()->setDefaultTextOption(centred);
    _edit->installEventFilter(this);
    layout->addWidget(_edit);
    connect(_edit, &QPlainTextEdit::textChanged, this, &ZTDialogTextField::onEdited);
    // The initial text goes through setText, which bypasses onEdited, so neither the formatters
    // nor maxLength are applied to it.
    setText(options.initialText);
    setFocusProxy(_edit);
}

QString ZTDialogTextField::text() const { return _edit->toPlainText(); }

// Replaces the text from code. setPlainText emits textChanged synchronously, so _applying is
// raised to keep onEdited out. Because onEdited is skipped, _lastText and _lastCursor are recorded
// here by hand; the next user edit is compared with them. The cursor is moved to the end because
// setPlainText leaves it at the start.
void ZTDialogTextField::setText(const QString& text) {
    _applying = true;
    _edit->setPlainText(text);
    QTextCursor cursor = _edit->textCursor();
    cursor.movePosition(QTextCursor::End);
    _edit->setTextCursor(cursor);
    _applying = false;
    _lastText = text;
    _lastCursor = static_cast<int>(text.size());
    fitHeight();
}

// Handles an edit made by the user. The formatters run in list order: each gets the same old value
// and the output of the one before it. The length limit comes after them, so it holds for whatever
// they produce. The editor is rewritten only when the result differs from what it shows, because
// setPlainText resets the cursor and the undo history.
void ZTDialogTextField::onEdited() {
    if (_applying) return;
    TextEditValue next{_edit->toPlainText(), _edit->textCursor().position()};
    const TextEditValue old{_lastText, _lastCursor};
    for (const auto& formatter : _formatters)
        if (formatter) next = formatter->formatEditUpdate(old, next);
    // With a limit of 5, typing a sixth character into "abcde" finds the old text already full, so
    // the whole edit is dropped and the old text and cursor return. Pasting "defg" after "abc"
    // gives 7 characters, which are cut to "abcde" with the cursor at 5.
    if (_maxLength && next.text.size() > *_maxLength) {
        next = old.text.size() >= *_maxLength ? old : TextEditValue{next.text.left(*_maxLength), *_maxLength};
    }
    if (next.text != _edit->toPlainText()) {
        _applying = true;
        _edit->setPlainText(next.text);
        QTextCursor cursor = _edit->textCursor();
        // A formatter may return a cursor outside its own text; setPosition would refuse such a
        // value, so it is clamped to 0..length first.
        cursor.setPosition(std::clamp(next.cursor, 0, static_cast<int>(next.text.size())));
        _edit->setTextCursor(cursor);
        _applying = false;
    }
    _lastText = next.text;
    // Read back from the editor, not taken from next, so the stored cursor is the one really in
    // force for the next comparison.
    _lastCursor = _edit->textCursor().position();
    fitHeight();
}

// Sets the field's height from its visual lines. A wrapped paragraph counts once per laid-out
// line, and a block with no layout yet counts as one. With a line spacing of 20, three lines give
// 3 * 20 + 2 * 2 + 12 = 76 pixels, the 2 being the document margin set in the constructor.
void ZTDialogTextField::fitHeight() {
    const QFontMetrics metrics(_edit->font());
    int lines = 0;
    for (QTextBlock block = _edit->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    // Up to six lines show in full; beyond that the field scrolls.
    _edit->setVerticalScrollBarPolicy(lines > 6 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Clamped only after the scroll bar policy has been chosen, since that choice needs the real
    // count; clamped earlier, the count could never exceed 6.
    lines = std::clamp(lines, 1, 6);
    const int height = lines * metrics.lineSpacing() + 2 * static_cast<int>(_edit->document()->documentMargin()) + 12;
    _edit->setFixedHeight(height);
}

// Sees the editor's key presses before the editor does. Returning true consumes Enter, so no line
// break is inserted on submit; with Shift held the event passes on and the editor handles it.
bool ZTDialogTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            Q_EMIT submitted();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Stacks title, message, field and buttons in one column. Each optional part adds its own spacing,
// so a part left out leaves no gap behind.
TextFieldAlertDialog::TextFieldAlertDialog(TextFieldAlertOptions options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("TextFieldAlertDialog"));
    const ThemeData& theme = base::theme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(0);
    if (!_options.title.isEmpty()) {
        auto* title = new QLabel(_options.title, this);
        title->setObjectName(QStringLiteral("TextFieldAlertTitle"));
        QFont bold = title->font();
        bold.setWeight(QFont::Bold);
        bold.setPixelSize(theme.titleLarge.size + 2);
        title->setFont(bold);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        column->addWidget(title);
        column->addSpacing(16);
    }
    // Tested for presence, not content: a message set to an empty string still adds its label and
    // spacing, unlike an empty title.
    if (_options.message) {
        auto* message = new QLabel(*_options.message, this);
        message->setObjectName(QStringLiteral("TextFieldAlertMessage"));
        message->setWordWrap(true);
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(message);
        column->addSpacing(8);
    }
    // The adopted field becomes a child of this dialog and is destroyed with it. _field then stays
    // null, so Enter is not wired to confirm() and currentText() is empty; onConfirm receives an
    // empty string and the caller has to read its own widget.
    if (_options.textField) {
        _options.textField->setParent(this);
        column->addWidget(_options.textField);
    } else {
        _field = new ZTDialogTextField(_options, this);
        connect(_field, &ZTDialogTextField::submitted, this, &TextFieldAlertDialog::confirm);
        column->addWidget(_field);
    }
    column->addSpacing(24);
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    const S& s = S::current();
    _cancel = buildTextAlertButton(s.common_cancel(), zeltoDialogAlpha(theme.hintColor, 0.15), theme.hintColor, this);
    _cancel->setObjectName(QStringLiteral("ZTDialogCancel"));
    _confirm = buildTextAlertButton(s.common_confirm(), _options.confirmColor.value_or(theme.colorScheme.secondary),
                                    theme.colorScheme.onSecondary, this);
    _confirm->setObjectName(QStringLiteral("ZTDialogConfirm"));
    row->addWidget(_cancel, 1);
    row->addWidget(_confirm, 1);
    column->addLayout(row);
    connect(_cancel, &QPushButton::clicked, this, [this] { OverlayRoute::closeRouteOf(this); });
    connect(_confirm, &QPushButton::clicked, this, &TextFieldAlertDialog::confirm);
}

QString TextFieldAlertDialog::currentText() const { return _field ? _field->text() : QString(); }

// Takes the text and the callback into locals first, because closing the route may end this
// dialog's life; no member is read after that call. With keepDialogIfConfirm the dialog stays open
// and closing it is up to the callback.
void TextFieldAlertDialog::confirm() {
    const QString text = currentText();
    const auto onConfirm = _options.onConfirm;
    if (!_options.keepDialogIfConfirm) OverlayRoute::closeRouteOf(this);
    if (onConfirm) onConfirm(text);
}

// Centres the dialog inside the area less the insets. The preferred width is held between 280 and
// 400, but the available width wins over both. In a 360 x 640 area a hint of 500 becomes 400, then
// 280 (360 - 80), and x is (360 - 280) / 2 = 40. In an area 300 wide the result is 220, below the
// usual minimum.
QRect TextFieldAlertDialog::placeIn(const QSize& area) const {
    const QMargins inset(40, 24, 40, 24);
    const int maxW = std::max(0, area.width() - inset.left() - inset.right());
    const int maxH = std::max(0, area.height() - inset.top() - inset.bottom());
    const int width = std::min(std::max(kTextAlertMinWidth, std::min(sizeHint().width(), 400)), maxW);
    // The labels wrap, so the height depends on the width just chosen; sizeHint() serves only when
    // the layout gives no positive height for that width.
    const int height = std::min(layout()->totalHeightForWidth(width) > 0 ? layout()->totalHeightForWidth(width)
                                                                         : sizeHint().height(),
                                maxH);
    return QRect((area.width() - width) / 2, (area.height() - height) / 2, width, height);
}

void TextFieldAlertDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(path, base::theme().dialogBackground);
}

OverlayRoute* openTextFieldAlertDialog(QWidget* context, TextFieldAlertOptions options) {
    // Read before the options are moved into the dialog; afterwards their content can't be relied
    // on.
    const bool dismissible = options.barrierDismissible;
    auto* dialog = new TextFieldAlertDialog(std::move(options));
    OverlayRoute* route = showPanelRoute(context, dialog, dismissible, [](const QSize& area, QWidget* panel) {
        return static_cast<TextFieldAlertDialog*>(panel)->placeIn(area);
    });
    // The route can be null, and field() is null when the caller brought its own field; in that
    // case focus is left to the caller.
    if (route && dialog->field()) dialog->field()->setFocus();
    return route;
}

QCoro::Task<> showTextFieldAlertDialog(QWidget* context, TextFieldAlertOptions options) {
    co_await waitClosed(openTextFieldAlertDialog(context, std::move(options)));
}

LoadingDialog::LoadingDialog(bool cancelOnTouchOutSide, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), _cancelOnTouchOutSide(cancelOnTouchOutSide), _onCancel(std::move(onCancel)) {
    setObjectName(QStringLiteral("LoadingDialog"));
    // Escape reaches keyPressEvent only while this widget has the keyboard focus, so it must be
    // able to take it.
    setFocusPolicy(Qt::StrongFocus);
    // The spinner turns with the toolkit's animation clock while shown.
    auto* spin = new QVariantAnimation(this);
    spin->setStartValue(0);
    spin->setEndValue(360);
    spin->setDuration(1000);
    spin->setLoopCount(-1);
    // Each step stores the angle and repaints the card alone, not the whole window-sized panel.
    // The animation is a child of the dialog and loops without end until the dialog is destroyed.
    connect(spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _angle = value.toInt();
        update(cardRect());
    });
    spin->start();
}

// Worked out from the current size on each call, so it follows a resize: a 400 x 300 panel puts
// the card at (150, 100).
QRect LoadingDialog::cardRect() const { return QRect((width() - 100) / 2, (height() - 100) / 2, 100, 100); }

void LoadingDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = base::theme();
    QPainterPath card;
    card.addRoundedRect(QRectF(cardRect()), 8, 8);
    painter.fillPath(card, theme.cardColor);
    // The spinner: an arc of radius 10 turning in steps.
    QPen pen(theme.colorScheme.secondary, 3);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QPointF centre = QRectF(cardRect()).center();
    // Qt measures arcs in sixteenths of a degree, counter-clockwise, so the negated angle turns
    // the spinner clockwise. At an angle of 90 the arc starts at -1440 and spans 4320, which
    // leaves a gap of 90 degrees.
    painter.drawArc(QRectF(centre.x() - 10, centre.y() - 10, 20, 20), -_angle * 16, 270 * 16);
}

// Shared by mouse presses and Escape, so the flag blocks both. The callback is copied before the
// close for the same reason as in TextFieldAlertDialog::confirm().
void LoadingDialog::tapped() {
    if (!_cancelOnTouchOutSide) return;
    const auto onCancel = _onCancel;
    OverlayRoute::closeRouteOf(this);
    if (onCancel) onCancel();
}

// Accepts the press even when cancelling is off, so it does not travel on to the parent widget.
// The position is not looked at: a press on the card counts as well.
void LoadingDialog::mousePressEvent(QMouseEvent* event) {
    event->accept();
    tapped();
}

void LoadingDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The panel covers the whole area and the route's own barrier is not dismissible, so presses land
// on LoadingDialog, which alone decides whether to close.
OverlayRoute* showLoadingDialog(QWidget* context, std::function<void()> onCancel, bool cancelOnTouchOutSide) {
    auto* loading = new LoadingDialog(cancelOnTouchOutSide, std::move(onCancel));
    return showPanelRoute(context, loading, false, [](const QSize& area, QWidget*) { return QRect(QPoint(), area); });
}

// The lowest draw gives 1000 and the highest, 8999, gives 9999, so the code has four digits and no
// leading zero.
QString drawConfirmCode() { return QString::number(1000 + zelto::random::below(9000)); }

// The code is drawn once per opening and captured by the callback; a wrong entry does not draw a
// new one, so the message stays correct.
OverlayRoute* showConfirmCodeDialog(QWidget* context, std::function<void()> action,
                                    const std::optional<QString>& msgPrefix, const std::optional<QString>& title) {
    const QString code = drawConfirmCode();
    const S& s = S::current();
    TextFieldAlertOptions options;
    options.title = title.value_or(s.common_warning());
    options.message = msgPrefix.value_or(QString()) + s.clear_book_confirm_msg() + code;
    options.keyboardType = Qt::ImhDigitsOnly;
    options.confirmColor = base::theme().colorScheme.error;
    // Stops confirm() from closing the dialog on its own, so a wrong code can be answered with a
    // toast and an emptied field for another try.
    options.keepDialogIfConfirm = true;
    // The callback has to exist before the dialog it acts on, so it captures this shared holder,
    // which is filled once the dialog is open. The QPointer inside owns nothing and turns null if
    // the dialog is destroyed.
    auto dialogRef = std::make_shared<QPointer<TextFieldAlertDialog>>();
    options.onConfirm = [code, action = std::move(action), dialogRef](const QString& typed) {
        TextFieldAlertDialog* dialog = *dialogRef;
        // Compared as plain text: an added space or line break makes the entry wrong.
        if (typed == code) {
            if (dialog) OverlayRoute::closeRouteOf(dialog);
            if (action) action();
            return;
        }
        functions::toast(S::current().error_confirm_code_wrong());
        if (dialog && dialog->field()) dialog->field()->clear();
    };
    OverlayRoute* route = openTextFieldAlertDialog(context, std::move(options));
    if (route) *dialogRef = qobject_cast<TextFieldAlertDialog*>(route->panel());
    return route;
}

void showUnsyncedBillsDialog() {
    platform_utils::DialogReactOptions options;
    options.title = S::current().common_tips();
    options.message = S::current().asset_submit_diff_has_unsync_data();
    options.confirmText = S::current().common_ok();
    options.withCancel = false;
    // The result is discarded: with a single button there is no choice to act on.
    static_cast<void>(platform_utils::showDialogReact(std::move(options)));
}
