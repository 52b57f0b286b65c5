/*
 * Turns typing in the picker's field into debounced searches and offers to create a tag from the
 * text. Each text change refreshes the quick-add row at once and restarts a single-shot timer,
 * which hands the trimmed text to the search callback. The row shows only when the owner allows it
 * and the text isn't blank. Submitting waits for the new tag, then clears the field and searches
 * again. An event filter on the field handles Down and Enter, either submitting or passing the
 * focus on through leaveDown.
 */
#include "ui/tags/select/tag_search_widget.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "tags/bill_tags_select_state.h"
#include "ui/widget/material_glyphs.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_tap_surface.h"
#include "ui/widget/zt_widget_support.h"

namespace {

QPixmap tagSearchIcon(const QColor& color) {
    // The pixmap has real screen pixels but is painted in logical units: at a ratio of 1.5 it is
    // 30 by 30 pixels, still drawn as 20 by 20. The 24-unit glyph is scaled to fit.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(20, 20) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(20.0 / 24.0, 20.0 / 24.0);
    painter.fillPath(MaterialGlyphs::outline(QStringLiteral("local_offer")), color);
    return pixmap;
}

}  // namespace

TagSearchWidget::TagSearchWidget(QLineEdit* field, std::function<void(const QString&)> onSearch, QWidget* parent)
    : QWidget(parent), _field(field), _onSearch(std::move(onSearch)) {
    setObjectName(QStringLiteral("TagSearchWidget"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* fieldRow = new QWidget(this);
    auto* fieldLayout = new QHBoxLayout(fieldRow);
    fieldLayout->setContentsMargins(0, 0, 16, 0);
    _field->setParent(fieldRow);
    _field->setObjectName(QStringLiteral("TagSearchField"));
    // The limit also bounds the name of a quick-added tag, since that name is taken from this
    // field.
    _field->setMaxLength(12);
    _field->setPlaceholderText(S::current().tag_search_hint());
    _field->setClearButtonEnabled(false);
    // The filter sees key presses before the line edit does, so Down and Enter can be taken over
    // without subclassing it.
    _field->installEventFilter(this);
    fieldLayout->addWidget(_field, 1);
    _spinner = new ZTActivityIndicator(base::theme().colorScheme.secondary, 8, fieldRow);
    _spinner->hide();
    fieldLayout->addWidget(_spinner);
    column->addWidget(fieldRow);

    _addRow = new ZTTapSurface(this);
    _addRow->setObjectName(QStringLiteral("TagSearchAddRow"));
    _addRow->setBottomLine(true);
    _addRow->setFocusPolicy(Qt::StrongFocus);
    auto* rowLayout = new QHBoxLayout(_addRow);
    rowLayout->setContentsMargins(16, 8, 16, 8);
    rowLayout->setSpacing(8);
    auto* icon = new QLabel(_addRow);
    icon->setObjectName(QStringLiteral("TagSearchAddIcon"));
    rowLayout->addWidget(icon);
    _addText = new QLabel(_addRow);
    _addText->setObjectName(QStringLiteral("TagSearchAddText"));
    // The label repeats what the user typed; as plain text, something like "<b>" is shown
    // literally and not read as markup.
    _addText->setTextFormat(Qt::PlainText);
    // With its width hint ignored, a long label can't widen the picker; the layout decides the
    // width and updateRow() shortens the text to it.
    _addText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    rowLayout->addWidget(_addText, 1);
    QPointer<TagSearchWidget> self(this);
    _addRow->setOnTap([self] {
        if (self) self->_submitTag();
    });
    column->addWidget(_addRow);

    _timer.setSingleShot(true);
    _timer.setInterval(kDebounceMs);
    connect(&_timer, &QTimer::timeout, this, [this] {
        // Searches only if the field still holds the text the timer was started for.
        if (_field->text().trimmed() == _pending && _onSearch) _onSearch(_pending);
    });
    // textChanged also fires for changes made by code, so clear() in _submitTag() comes through
    // here too.
    connect(_field, &QLineEdit::textChanged, this, [this] {
        updateRow();
        _startSearch();
    });
    base::followTheme(this, [this, icon] {
        const ThemeData& theme = base::theme();
        icon->setPixmap(tagSearchIcon(theme.colorScheme.secondary));
        base::styleLabel(_addText, theme.bodyMedium.size, 0, theme.colorScheme.secondary);
        _field->setStyleSheet(QStringLiteral("QLineEdit#TagSearchField { border: none; border-bottom: 1px solid %1;"
                                             " border-top-left-radius: 4px; border-top-right-radius: 4px;"
                                             " padding: 8px 16px; background: transparent; color: %3; }"
                                             "QLineEdit#TagSearchField:focus { border-bottom: 1px solid %2; }")
                                  .arg(theme.dividerColor.name(QColor::HexArgb), theme.colorScheme.secondary.name(QColor::HexArgb),
                                       theme.textMain.name(QColor::HexArgb)));
    });
    updateRow();
}

void TagSearchWidget::setQuickAddAllowed(bool allowed) {
    _allowed = allowed;
    updateRow();
}

bool TagSearchWidget::quickAddShown() const { return _allowed && !_field->text().trimmed().isEmpty(); }

void TagSearchWidget::updateRow() {
    const QString text = _field->text().trimmed();
    const S& s = S::current();
    QString label = s.tag_search_add_tag_prefix() + QLatin1Char(' ') + QLatin1Char('"') + text + QLatin1Char('"');
    if (!s.tag_search_add_tag_suffix().isEmpty()) label += QLatin1Char(' ') + s.tag_search_add_tag_suffix();
    // Before the first layout the label's width says little, so at least 80 pixels are assumed.
    // The tooltip keeps the full text.
    _addText->setText(QFontMetrics(_addText->font()).elidedText(label, Qt::ElideRight, std::max(80, _addText->width())));
    _addText->setToolTip(label);
    _addRow->setVisible(quickAddShown());
}

void TagSearchWidget::_startSearch() {
    _pending = _field->text().trimmed();
    // Starting a running timer restarts it. With "fo" typed at 0 ms and "foo" at 150 ms, there is
    // one search, for "foo", at 350 ms.
    _timer.start();
}

QCoro::Task<> TagSearchWidget::_submitTag() {
    const QString text = _field->text().trimmed();
    // _submitting stays set across the wait, so a second Enter or tap can't add the same tag
    // twice. The text is copied beforehand because the field stays editable meanwhile.
    if (_submitting || text.isEmpty()) co_return;
    QPointer<TagSearchWidget> self(this);
    _submitting = true;
    _spinner->show();
    co_await BillTagsSelectState::quickAddTag(text);
    // The picker may have been closed during the wait; members are off limits until this check.
    if (!self) co_return;
    _submitting = false;
    _spinner->hide();
    // The cleared field searches again and shows the new tag.
    _field->clear();
    // clear() emits nothing if the user emptied the field during the wait, so the search is
    // started explicitly. If both start it, the timer just restarts and one search runs.
    _startSearch();
}

bool TagSearchWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down) {
            Q_EMIT leaveDown();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter adds the tag only while the row is visible; with matches in the list it moves
            // the focus there instead. The returned task can be dropped, as the coroutine runs on
            // without it. Returning true keeps the key from the line edit.
            if (quickAddShown()) _submitTag();
            else Q_EMIT leaveDown();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
