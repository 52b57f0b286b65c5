/*
 * Collects the further search filters: assets, tags, an amount range, bill type, image, source and
 * two switches. Each control writes its change into _choice and calls refresh(), which brings the
 * controls back in line with it. The owner hears nothing of this until the confirm button is
 * pressed; then the choice is settled and its values go to the callback. The amount fields are the
 * exception to refresh(): their text flows into _choice as it is typed and is written back only on
 * clear, reset and confirm, with signals blocked.
 */
#include "ui/search/more_filter_panel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/config/user_api_configs.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "search/search_presenter_impl.h"
#include "ui/asset/submit/choose_asset_sheet_widget.h"
#include "ui/search/filter_date_period_button.h"
#include "ui/tags/common/select_tags_list_tile.h"
#include "ui/widget/option_item.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_tap_surface.h"
#include "ui/widget/zt_widget_support.h"
#include "ui/widget/zt_wrap_layout.h"
#include "utils/zt_money_formatter.h"

namespace {

// A scroll area as tall as its content, so the panel takes the height it
// needs and scrolls only where the page is shorter.
class MoreFilterScroll : public QScrollArea {
public:
    // QScrollArea limits its own hint to a size based on the font, which would make a tall panel
    // scroll even where there is room. The content's full hint avoids that; without a content
    // widget the default applies.
    QSize sizeHint() const override {
        return widget() ? QSize(widget()->sizeHint().width(), widget()->sizeHint().height()) : QScrollArea::sizeHint();
    }
};

QFrame* moreFilterDivider() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    base::followTheme(line, [line] {
        line->setStyleSheet(QStringLiteral("background: %1;").arg(base::theme().dividerColor.name(QColor::HexArgb)));
    });
    return line;
}

// The asset filter needs all three: a user, a token and the asset feature switched on. Being read
// on each refresh, it follows a change of account or setting.
bool moreFilterShowsAssets() {
    const AccountManager& account = AccountManager::instance();
    return account.user().has_value() && account.hasToken() && UserApiConfigs::isAssetOpen();
}

}  // namespace

// The base gets a sliced copy of the panel before the rest is moved into _input. refresh()
// dereferences the widgets made by build(), so the two calls cannot be swapped.
MoreFilterState::MoreFilterState(MoreFilterPanel panel, QWidget* parent)
    : BaseFilterPanelState(panel, parent), _input(std::move(panel)) {
    setObjectName(QStringLiteral("MoreFilterPanel"));
    build();
    refresh();
}

QLineEdit* MoreFilterState::_moneyField(const QString& hint) {
    auto* field = new QLineEdit;
    field->setPlaceholderText(hint);
    field->setFixedWidth(120);
    field->setMaximumHeight(36);
    field->setMinimumHeight(32);
    field->setAlignment(Qt::AlignCenter);
    base::installMoneyInput(field, true);
    base::followTheme(field, [field] {
        const ThemeData& t = base::theme();
        field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 12px; padding: 0px;"
                                            " background: transparent; color: %2; }"
                                            "QLineEdit:focus { border-color: %3; }")
                                 .arg(t.dividerColor.name(QColor::HexArgb), t.colorScheme.secondary.name(QColor::HexArgb),
                                      t.hintColor.name(QColor::HexArgb)));
    });
    return field;
}

// Builds the row with both amount fields and the button that empties them. The fields are stored
// before the handlers that use them are connected.
QWidget* MoreFilterState::_inputMoneyRange() {
    const S& s = S::current();
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    const int indent = base::theme().listTilePaddingH / 2 + 6;
    h->setContentsMargins(indent, 0, indent, 0);
    h->setSpacing(0);
    _min = _moneyField(s.search_money_min());
    _min->setObjectName(QStringLiteral("MoreFilterMin"));
    _max = _moneyField(s.search_money_max());
    _max->setObjectName(QStringLiteral("MoreFilterMax"));
    // Typed text goes to the choice unchecked at this point. The refresh shows or hides the clear
    // button and does not touch the fields, so typing cannot set off a loop or move the cursor.
    connect(_min, &QLineEdit::textChanged, this, [this](const QString& text) {
        _choice.setMinText(text);
        refresh();
    });
    connect(_max, &QLineEdit::textChanged, this, [this](const QString& text) {
        _choice.setMaxText(text);
        refresh();
    });
    auto* tilde = new QLabel(QStringLiteral(" ~ "));
    base::followTheme(tilde, [tilde] { base::styleLabel(tilde, 14, 0, base::theme().textMain); });
    h->addWidget(_min);
    h->addWidget(tilde);
    h->addWidget(_max);
    h->addSpacing(12);
    // The choice is cleared first and the fields are then emptied silently. With signals on, each
    // field would report its empty text and refresh the panel once more.
    _clear = new InputClearButton(nullptr, [this] {
        _choice.clearMoney();
        _setFieldText(_min, QString());
        _setFieldText(_max, QString());
        // focusWidget() is the focused child inside this panel, so the cursor leaves the amount
        // field that was being edited.
        if (QWidget* focused = focusWidget()) focused->clearFocus();
        refresh();
    });
    _clear->setObjectName(QStringLiteral("MoreFilterMoneyClear"));
    _clear->setContentsMargins(8, 8, 8, 8);
    h->addWidget(_clear);
    h->addStretch(1);
    return row;
}

// Sets a field's text from code without running its textChanged handler; signals come back when
// the blocker goes out of scope. The caller has to have _choice match the text already.
void MoreFilterState::_setFieldText(QLineEdit* field, const QString& text) {
    const QSignalBlocker block(field);
    field->setText(text);
}

// Builds one wrapping row of choice chips and registers each under its kind and value, so kind
// "type" with value 2 gets the key "type2". refresh() looks the chips up by these two parts, so a
// changed kind string must change there too.
QWidget* MoreFilterState::_chipRow(const QString& kind, const QList<int>& values,
                                   const std::function<QString(int)>& label) {
    auto* host = new QWidget;
    auto* wrap = new ZTWrapLayout(host, 12, 12);
    const int indent = base::theme().listTilePaddingH / 2 + 6;
    wrap->setContentsMargins(indent, 0, indent, 0);
    for (const int value : values) {
        // The kind and value are captured by copy, since the arguments are gone by the time of a
        // click. A kind other than "type" or "image" is taken as a source.
        auto* chip = new FilterDatePeriodButton(
            [this, kind, value] {
                if (kind == QLatin1String("type")) _choice.chooseType(value);
                else if (kind == QLatin1String("image")) _choice.chooseImage(value);
                else _choice.chooseSource(value);
                refresh();
            },
            label(value), false);
        chip->setObjectName(QStringLiteral("MoreFilterChip_%1_%2").arg(kind).arg(value));
        wrap->addWidget(chip);
        _chips.insert(kind + QString::number(value), chip);
    }
    return host;
}

QWidget* MoreFilterState::_typeChips() {
    return _chipRow(QStringLiteral("type"), MoreFilterChoice::typeChoices(), &MoreFilterChoice::typeLabel);
}

// Builds all rows once, including those the account may not use; refresh() decides which are
// visible. The members set here are used by refresh() without a null check, so each has to be
// created even if its row stays hidden.
QWidget* MoreFilterState::buildContent() {
    const S& s = S::current();
    auto* scroll = new MoreFilterScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so chip rows wrap to the panel, and with the
    // horizontal bar off only vertical scrolling is left.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // Assets.
    _assetsRow = new ZTTapSurface;
    _assetsRow->setObjectName(QStringLiteral("MoreFilterAssets"));
    // Strong focus lets the row be reached with Tab as well as by a click.
    _assetsRow->setFocusPolicy(Qt::StrongFocus);
    _assetsRow->setOnTap([this] { _chooseAsset(); });
    auto* assetsLine = new QHBoxLayout(_assetsRow);
    assetsLine->setContentsMargins(12, 10, 12, 10);
    auto* assetsTitle = new QLabel(s.asset_title());
    _assetsName = new QLabel;
    assetsLine->addWidget(assetsTitle, 1);
    assetsLine->addWidget(_assetsName);
    assetsLine->addWidget(base::buildArrowIndicator());
    base::followTheme(_assetsRow, [this, assetsTitle] {
        base::styleLabel(assetsTitle, 14, 700, base::theme().textMain);
        base::styleLabel(_assetsName, 13, 0, base::theme().colorScheme.secondary);
    });
    column->addWidget(_assetsRow);
    // The divider is kept in a member so that it can disappear together with its row; otherwise a
    // line would remain with nothing above it.
    _assetsDivider = moreFilterDivider();
    column->addWidget(_assetsDivider);

    // Tags.
    auto* tagsTitle = new QLabel(s.tag());
    base::followTheme(tagsTitle, [tagsTitle] { base::styleLabel(tagsTitle, 14, 700, base::theme().textMain); });
    SelectTagsListTile::Options tagOptions;
    // Hands the tile its starting tags only. Later changes come back through onChanged and are
    // stored in the choice, where they wait for the confirm button.
    tagOptions.initialTags = _choice.tags();
    tagOptions.title = tagsTitle;
    tagOptions.showArrow = true;
    tagOptions.onChanged = [this](const QList<Tag>& tags) {
        _choice.setTags(tags);
        refresh();
    };
    _tags = new SelectTagsListTile(tagOptions);
    _tags->setObjectName(QStringLiteral("MoreFilterTags"));
    // A second pointer to the same tile, used by refresh() to show or hide it.
    _tagsRow = _tags;
    column->addWidget(_tags);
    _tagsDivider = moreFilterDivider();
    column->addWidget(_tagsDivider);

    column->addWidget(new OptionGroup(s.search_money_title(), OptionGroupOptions{.marginTop = 0}));
    column->addWidget(_inputMoneyRange());
    column->addWidget(new OptionGroup(s.export_bill_type(), OptionGroupOptions{.marginTop = 0}));
    column->addWidget(_typeChips());
    column->addWidget(new OptionGroup(s.image(), OptionGroupOptions{.marginTop = 0}));
    column->addWidget(_chipRow(QStringLiteral("image"), MoreFilterChoice::imageChoices(), &ImageFilter::getTitle));
    column->addWidget(new OptionGroup(s.bill_source(), OptionGroupOptions{.marginTop = 0}));
    column->addWidget(_chipRow(QStringLiteral("source"), MoreFilterChoice::sourceChoices(), &SourceFilter::getTitle));
    column->addWidget(new OptionGroup(s.search_other_filter(), OptionGroupOptions{.marginTop = 0}));
    auto* others = new QWidget;
    auto* othersWrap = new ZTWrapLayout(others, 12, 12);
    const int indent = base::theme().listTilePaddingH / 2 + 6;
    othersWrap->setContentsMargins(indent, 0, indent, 0);
    // A tap flips the flag in the choice, and refresh() then shows the result, so the chip itself
    // holds no state of its own that could drift apart.
    _withoutAssets = new FilterDatePeriodButton([this] {
        _choice.toggleWithoutAssets();
        refresh();
    }, s.search_no_asset(), false);
    _withoutAssets->setObjectName(QStringLiteral("MoreFilterWithoutAssets"));
    _includeSub = new FilterDatePeriodButton([this] {
        _choice.toggleIncludeSubCategories();
        refresh();
    }, s.search_include_sub_category(), false);
    _includeSub->setObjectName(QStringLiteral("MoreFilterIncludeSub"));
    othersWrap->addWidget(_withoutAssets);
    othersWrap->addWidget(_includeSub);
    column->addWidget(others);
    column->addWidget(moreFilterDivider());

    // The buttons are part of the scrolled content, so in a short page they are reached by
    // scrolling down.
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 4, 16, 0);
    buttons->setSpacing(16);
    _reset = new QPushButton(s.common_reset());
    _reset->setObjectName(QStringLiteral("MoreFilterReset"));
    _confirm = new QPushButton(s.common_confirm());
    _confirm->setObjectName(QStringLiteral("MoreFilterConfirm"));
    for (QPushButton* b : {_reset, _confirm}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(38);
        buttons->addWidget(b, 1);
    }
    // One theme follower, bound to the reset button, styles both buttons, so both must exist
    // before it is registered.
    base::followTheme(_reset, [this] {
        const ThemeData& t = base::theme();
        _reset->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; }"
                                             "QPushButton:focus { border: 2px solid %4; }")
                                  .arg(t.colorScheme.background.name(), t.colorScheme.onBackground.name(),
                                       t.dividerColor.name(QColor::HexArgb), t.colorScheme.secondary.name()));
        _confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; font-weight: 600; }"
                                               "QPushButton:focus { border: 2px solid %3; }")
                                    .arg(t.colorScheme.secondary.name(), t.colorScheme.onSecondary.name(),
                                         t.textMain.name()));
    });
    connect(_reset, &QPushButton::clicked, this, [this] { _onReset(); });
    connect(_confirm, &QPushButton::clicked, this, [this] { _onConfirm(); });
    column->addLayout(buttons);
    column->addSpacing(8);

    // The scroll area takes ownership of the content here, and MoreFilterScroll::sizeHint()
    // measures it from now on.
    scroll->setWidget(content);
    // Filled with the card colour: the panel fades through an opacity
    // effect, which shows see-through children as black.
    content->setObjectName(QStringLiteral("MoreFilterContent"));
    // The style sheet below finds the content and the viewport by these object names; renaming one
    // without the selector would lose its fill.
    scroll->viewport()->setObjectName(QStringLiteral("MoreFilterViewport"));
    base::followTheme(content, [scroll] {
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"
                                             "#MoreFilterContent, #MoreFilterViewport { background: %1; }")
                                  .arg(base::theme().cardColor.name(QColor::HexArgb)));
    });
    // The start of a scroll takes the focus away from the amount fields.
    connect(scroll->verticalScrollBar(), &QScrollBar::sliderPressed, this, [this] {
        if (QWidget* focused = focusWidget()) focused->clearFocus();
    });
    return scroll;
}

// Account, asset and tag settings may have changed while the panel was hidden, so the rows are
// brought up to date each time it is shown.
void MoreFilterState::showEvent(QShowEvent* event) {
    refresh();
    BaseFilterPanelState::showEvent(event);
}

// Copies the choice and the current settings to the widgets, and does not call the owner. It
// leaves the amount fields alone, as rewriting them would disturb typing.
void MoreFilterState::refresh() {
    const bool assets = moreFilterShowsAssets();
    // Hiding the row leaves the assets already in the choice as they are; only its visibility is
    // decided here.
    _assetsRow->setVisible(assets);
    _assetsDivider->setVisible(assets);
    _assetsName->setText(_choice.assetsName());
    const bool tags = UserApiConfigs::isTagEnabled();
    _tagsRow->setVisible(tags);
    _tagsDivider->setVisible(tags);
    // These loops use the same value lists that built the chips, so each lookup finds one. A value
    // in only one of the two places would give a null chip and a crash.
    for (const int v : MoreFilterChoice::typeChoices()) chip(QStringLiteral("type"), v)->setSelected(_choice.typeSelected(v));
    for (const int v : MoreFilterChoice::imageChoices()) chip(QStringLiteral("image"), v)->setSelected(_choice.imageSelected(v));
    for (const int v : MoreFilterChoice::sourceChoices())
        chip(QStringLiteral("source"), v)->setSelected(_choice.sourceSelected(v));
    _withoutAssets->setSelected(_choice.withoutAssets());
    _includeSub->setSelected(_choice.includeSubCategories());
    // The clear button depends on the choice, which is why both text handlers end in a refresh.
    _clear->setVisible(_choice.showMoneyClear());
}

// Resets the choice and the controls but does not call the owner, so the search keeps its earlier
// filters until the reset state is confirmed.
void MoreFilterState::_onReset() {
    _choice.reset();
    _setFieldText(_min, QString());
    _setFieldText(_max, QString());
    refresh();
}

// Settles the choice first, because confirm() can change the amount texts; the fields are then
// compared with the outcome, the controls are refreshed, and the owner is called last.
void MoreFilterState::_onConfirm() {
    const MoreFilterValues values = _choice.confirm();
    // A dropped range empties the fields.
    if (_choice.minText() != _min->text()) _setFieldText(_min, _choice.minText());
    // Each field is written only if it differs, so an accepted amount keeps its cursor and
    // selection.
    if (_choice.maxText() != _max->text()) _setFieldText(_max, _choice.maxText());
    refresh();
    _onCallback();
}

void MoreFilterState::_onCallback() {
    // Focus is given up before the owner is called, so no amount field is still being edited when
    // the callback acts on the values.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    if (_input.callback) _input.callback(_choice.values());
}

void MoreFilterState::_chooseAsset() {
    // The sheet may be confirmed after the panel is gone; the QPointer is then null and the
    // selection is dropped.
    QPointer<MoreFilterState> self(this);
    ChooseAssetSheetOptions options;
    options.title = S::current().export_account();
    options.assetStatus = -1;
    // Passes the assets chosen so far, so that reopening the sheet carries on from the present
    // choice.
    options.multipleSelects = _choice.assets();
    options.onMultipleConfirmed = [self](const QList<Asset>& assets) {
        if (!self) return;
        // The confirmed list replaces the former one in the choice and its name appears in the
        // row, but the search itself changes only with the panel's own confirm button.
        self->_choice.setAssets(assets);
        self->refresh();
    };
    ChooseAssetSheetWidget::pick(this, std::move(options));
}
