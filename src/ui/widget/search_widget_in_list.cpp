/*
 * A search field with an icon, a clear button and a painted rounded background. Typing goes
 * through onEdited(), which limits the length, records the text and reports it after a short wait,
 * so a fast typist does not set off a search per key. Clearing reports an empty text at once.
 * _current holds the text last entered and is empty after a clear.
 */
#include "ui/widget/search_widget_in_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

#include "core/functions/functions.h"
#include "core/platform/delays.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_widget_support.h"

SearchWidgetInList::SearchWidgetInList(const QString& hint, std::function<void(const QString&)> onChanged,
                                       std::optional<QMargins> margin, const QString& initialText, bool autofocus,
                                       QWidget* parent)
    : QWidget(parent), _margin(margin.value_or(QMargins(12, 12, 12, 12))), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("SearchWidgetInList"));
    auto* row = new QHBoxLayout(this);
    // The outer margin stays unpainted and the extra 10 and 6 are padding inside the background.
    // With the default margin of 12 the content starts 22 from the left and 18 from the top.
    row->setContentsMargins(_margin.left() + 10, _margin.top() + 6, _margin.right() + 10, _margin.bottom() + 6);
    row->setSpacing(8);
    auto* icon = new QLabel(this);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    _field = new QLineEdit(initialText, this);
    _field->setObjectName(QStringLiteral("SearchField"));
    _field->setPlaceholderText(hint);
    _field->setFrame(false);
    _field->setClearButtonEnabled(false);
    row->addWidget(_field, 1);
    _clear = new InputClearButton(nullptr, [this] { clear(); }, this);
    row->addWidget(_clear, 0, Qt::AlignVCenter);
    // The field keeps the initial text as given, while _current gets the trimmed form. Text of
    // blanks alone counts as none and leaves the clear button hidden. Nothing is reported for the
    // initial text.
    const QString trimmed = initialText.trimmed();
    if (!trimmed.isEmpty()) _current = trimmed;
    _clear->setVisible(_current.has_value() && !_current->isEmpty());
    // textEdited comes only from the user's edits, so the setText() and clear() calls in this
    // class do not lead back into onEdited().
    connect(_field, &QLineEdit::textEdited, this, &SearchWidgetInList::onEdited);
    base::followTheme(this, [this, icon] {
        const ThemeData& theme = base::theme();
        icon->setPixmap(base::glyphPicture(base::Glyph::Search, 20, theme.hintColor));
        _field->setStyleSheet(QStringLiteral("background: transparent; border: none; padding: 2px 0px; color: %1;")
                                  .arg(theme.textMain.name(QColor::HexArgb)));
    });
    if (autofocus) _field->setFocus();
}

void SearchWidgetInList::onEdited(const QString& edited) {
    QString text = edited;
    if (_maxLength > 0 && text.size() > _maxLength) {
        // The edit put its text in just before the cursor: the excess is
        // taken from there, as a field's own limit cuts what is typed.
        const qsizetype excess = text.size() - _maxLength;
        // With a limit of 5, typing X into "abcde" after "ab" gives "abXcde" with the cursor at 3.
        // One character too many is removed at 2, which restores "abcde" and puts the cursor at 2.
        // The lower limit of the clamp keeps the removal from starting before the text.
        const qsizetype cursor = std::clamp<qsizetype>(_field->cursorPosition(), excess, text.size());
        text.remove(cursor - excess, excess);
        _field->setText(text);
        // setText() moves the cursor to the end, so it must be put back afterwards.
        _field->setCursorPosition(int(cursor - excess));
        functions::toast(S::current().search_keyword_too_long(QString::number(_maxLength)));
    }
    _current = text;
    _clear->setVisible(!text.isEmpty());
    QPointer<SearchWidgetInList> self(this);
    Delays::current().after(kSettleMs, this, [self, text] {
        // The wait is checked against the field: if the user typed on, the text differs and this
        // report is dropped. The guard covers a widget deleted in the meantime.
        if (!self || self->_field->text() != text) return;
        if (self->_onChanged) self->_onChanged(text);
    });
}

void SearchWidgetInList::clear() {
    _current.reset();
    // Emptying the field also stops a waiting report of earlier text, which no longer matches.
    _field->clear();
    _clear->hide();
    if (_onChanged) _onChanged(QString());
}

void SearchWidgetInList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(base::withOpacity(base::theme().hintColor, 0.1));
    // Leaves out the same margin the layout adds, so the background stays aligned with the
    // content.
    p.drawRoundedRect(QRectF(rect().marginsRemoved(_margin)), 8, 8);
}
