/*
 * Builds the chooser from two sources of change, the colour row and the icon list, which both
 * write into _icon or _color and then redraw the preview. Nothing leaves the widget until
 * confirm() hands the current pair to the callback. The search field does not touch that state; it
 * passes its text on to the list.
 */
#include "ui/widget/card_bg_widget.h"
#include "ui/widget/icon_picker_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "generated/l10n/s.h"
#include "ui/base/decoration_widgets.h"
#include "ui/widget/bottom_sheet_close_button.h"
#include "ui/widget/color_picker_widget.h"
#include "ui/widget/icon_list_page.h"
#include "ui/widget/icon_widget.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/sheet_title_widget.h"

IconPickerWidget::IconPickerWidget(const QString& icon, const QColor& color,
                                   std::function<void(const QString&, const QColor&)> onConfirm, QWidget* parent)
    : QWidget(parent), _icon(icon), _color(color), _onConfirm(std::move(onConfirm)) {
    setObjectName(QStringLiteral("IconPickerWidget"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    ActionItem confirmItem;
    confirmItem.text = s.common_confirm();
    confirmItem.onTap = [this] { confirm(); };
    ActionItem closeItem;
    closeItem.customView = [] { return new BottomSheetCloseButton(); };
    column->addWidget(new SheetTitleWidget(s.icon_picker_title(), {.actions = {confirmItem, closeItem}}, this));

    _previewRow = new QHBoxLayout();
    _previewRow->setContentsMargins(12, 12, 12, 0);
    _previewRow->setSpacing(12);
    auto* colorCard = new CardBgWidget(12, this);
    auto* cardLayout = new QVBoxLayout(colorCard);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(colorCard);
    scroll->setFrameShape(QFrame::NoFrame);
    // The colour row keeps its own width instead of being squeezed into the card, so a row wider
    // than the card scrolls sideways.
    scroll->setWidgetResizable(false);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Both the scroll area and its viewport's child are made transparent, otherwise their own
    // background would cover the card.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _colors = new ColorPickerWidget(color, [this](const QColor& chosen) {
        _color = chosen;
        _refreshPreview();
    });
    scroll->setWidget(_colors);
    scroll->setFixedHeight(ColorPickerWidget::kHeight + 12);
    cardLayout->addWidget(scroll);
    _previewRow->addWidget(colorCard, 1);
    column->addLayout(_previewRow);
    // Needs _previewRow to exist already; the preview goes in at index 0, left of the colour card
    // added above.
    _refreshPreview();

    // Text is trimmed first, so "  " reaches the list as an empty keyword. A hidden list is not
    // searched.
    _search = new SearchWidgetInList(s.common_search(), [this](const QString& text) {
        if (_list && _list->isVisible()) _list->search(text.trimmed());
    }, QMargins(12, 12, 12, 12), QString(), false, this);
    column->addWidget(_search);
    auto* listCard = new CardBgWidget(12, this);
    auto* listLayout = new QVBoxLayout(listCard);
    listLayout->setContentsMargins(0, 4, 0, 4);
    _list = new IconListPage([this](const QString& chosen) {
        _icon = chosen;
        _refreshPreview();
    }, listCard);
    listLayout->addWidget(_list);
    auto* listHolder = new QHBoxLayout();
    listHolder->setContentsMargins(12, 0, 12, 0);
    listHolder->addWidget(listCard);
    column->addLayout(listHolder, 1);
}

// Replaces the preview instead of updating it, since IconWidget takes its icon and colour in the
// constructor. An invalid colour is passed as no colour, which IconWidget draws with the hint
// colour.
void IconPickerWidget::_refreshPreview() {
    if (_preview) {
        _previewRow->removeWidget(_preview);
        delete _preview;
    }
    _preview = new IconWidget(_icon, _color.isValid() ? std::optional<QColor>(_color) : std::nullopt, this);
    _preview->setFixedSize(ColorPickerWidget::kHeight, ColorPickerWidget::kHeight);
    _previewRow->insertWidget(0, _preview);
}

// Reports the starting icon and colour if nothing was picked, and leaves the sheet open.
void IconPickerWidget::confirm() {
    if (_onConfirm) _onConfirm(_icon, _color);
}
