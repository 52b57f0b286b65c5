/*
 * Lets the user add or edit a category: one with a typed name and a picked icon, or several at
 * once from a set of ticked icons. A stored category puts the page in edit mode, where the
 * multiple switch is left out; a parent category makes the new entry a subcategory. Taps in the
 * icon grid arrive in _onClickItem, which changes either the single icon or the multiple list, and
 * updateNameRow redraws what depends on them. Saving runs a coroutine that awaits ManagePresenter
 * and then closes the page, or opens a sheet of repeats when a multiple add reports some. The
 * _submitting flag is shared by both ways of saving, so a second save is refused while one is
 * running.
 */
#include "ui/category/manage/category_submit_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/platform/delays.h"
#include "core/functions/functions.h"
#include "core/kv/kv.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/category/category_item.h"
#include "ui/widget/circle_image.h"
#include "ui/widget/process_button.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_tap_surface.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/platform_utils.h"

namespace {

// The id selector keeps the background and the radii on the card itself; a bare rule would also
// reach the labels and fields inside it. The card belongs to the parent passed in, and the caller
// still has to put it in a layout.
QWidget* categorySubmitCard(QWidget* parent, const CornerRadii& corners) {
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("CategorySubmitCard"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(QStringLiteral("#CategorySubmitCard { background: %1; border-top-left-radius: %2px; "
                                       "border-top-right-radius: %3px; border-bottom-left-radius: %4px; "
                                       "border-bottom-right-radius: %5px; }")
                            .arg(base::theme().cardColor.name())
                            .arg(corners.topLeft)
                            .arg(corners.topRight)
                            .arg(corners.bottomLeft)
                            .arg(corners.bottomRight));
    return card;
}

// The repeats sheet: the categories the book already had.
class CategoryRepeatsSheet : public QWidget {
public:
    // The grid widget is an empty placeholder that reserves room in the column, while paintEvent
    // of the sheet draws the cells into its area. Its minimum height must therefore follow the
    // same four columns and row height that paintEvent uses.
    CategoryRepeatsSheet(const QList<CategoryIcon>& repeats, QWidget* parent = nullptr)
        : QWidget(parent), _repeats(repeats) {
        setObjectName(QStringLiteral("CategoryRepeatsSheet"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        auto* title = new QLabel(S::current().category_submit_repeat(), this);
        QFont bold = title->font();
        bold.setBold(true);
        bold.setPixelSize(base::theme().titleMedium.size);
        title->setFont(bold);
        column->addWidget(title);
        auto* hint = new QLabel(S::current().category_submit_repeat_hint(), this);
        hint->setStyleSheet(QStringLiteral("color: %1;").arg(base::theme().hintColor.name()));
        column->addWidget(hint);
        _grid = new QWidget(this);
        // Rounds up to whole rows of four: 4 repeats give 7 / 4 = 1 row, 5 give 8 / 4 = 2, and an
        // empty list gives 0.
        const int rows = int((_repeats.size() + 3) / 4);
        _grid->setMinimumHeight(rows * (category_item::categoryItemBaseHeight() + 8));
        column->addWidget(_grid);
        auto* done = new ProcessButton(S::current().common_i_see(), [this] {
            popRoute(this);
        }, {}, this);
        column->addWidget(done);
        setMinimumWidth(360);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The geometry of a child is in the coordinates of its parent, so a painter on the sheet
        // can use it without mapping.
        const QRect area = _grid->geometry();
        const int width = area.width() / 4;
        const int height = category_item::categoryItemBaseHeight() + 8;
        for (int i = 0; i < _repeats.size(); ++i) {
            // Fills row by row: with i = 5 the cell is in column 5 % 4 = 1 and row 5 / 4 = 1, the
            // second cell of the second row.
            const QRect cell(area.left() + (i % 4) * width, area.top() + (i / 4) * height, width, height);
            category_item::CellOptions options;
            // A missing name or icon is drawn from an empty string. The callback lets the painting
            // code ask for a repaint of the sheet.
            category_item::buildCategoryItemBase(painter, cell, _repeats[i].name.value_or(QString()),
                                                 _repeats[i].icon.value_or(QString()), options, [this] { update(); });
        }
    }

private:
    QList<CategoryIcon> _repeats;
    QWidget* _grid;
};

}  // namespace

void CategorySubmitPage::start(QWidget* context, std::optional<qint64> bookId, int type,
                               const std::optional<Category>& category, const std::optional<Category>& parentCate) {
    gotoPage(context, new CategorySubmitPage(bookId, type, category, parentCate));
}

// The order of the tests matters: a width up to 375 wins over orientation and device class. The
// last line is then reached by portrait tablets alone, since landscape windows have returned by
// then whether mobile or not.
IconListPage::GridShape CategorySubmitPage::gridShape(const QSizeF& window) {
    if (window.width() <= 375) return {3, 1.3, 34};
    const bool landscape = Responsive::isLandscape(window);
    const bool mobile = Responsive::isMobile(window);
    if (landscape && !mobile) return {6, 2, 42};
    if ((landscape && mobile) || !Responsive::isTablet(window)) return {4, 0.85, 34};
    return {4, 1.5, 42};
}

CategorySubmitPage::CategorySubmitPage(std::optional<qint64> bookId, int type, std::optional<Category> category,
                                       std::optional<Category> parentCate, QWidget* parent)
    : QWidget(parent), _bookId(bookId), _type(type), _category(std::move(category)), _parentCate(std::move(parentCate)) {
    setObjectName(QStringLiteral("CategorySubmitPage"));
    const ThemeData& theme = base::theme();
    // Editing starts from the stored icon, so saving without a tap in the grid submits that icon
    // again.
    if (_category) _chosenIcon = _category->icon;
    // The callbacks below hold this guarded pointer instead of a bare this, because they may be
    // called after the page is gone.
    QPointer<CategorySubmitPage> self(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ZTAppBar::SimpleBarActionOptions save;
    save.icon = base::Glyph::CheckCircle;
    save.tooltips = S::current().common_save();
    // Both save paths are chosen at the time of the click, from the current mode. The tasks
    // returned by the coroutines can be dropped: a QCoro task starts at once and runs on without
    // its handle.
    QToolButton* saveButton = ZTAppBar::buildSimpleBarAction([self] {
        if (!self) return;
        if (self->_multiple)
            self->_onSubmitMultiple();
        else
            self->_onSubmit();
    }, save);
    saveButton->setObjectName(QStringLiteral("CategorySubmitSave"));
    ZTAppBarOptions bar;
    bar.title = title();
    bar.centerTitle = true;
    bar.actions = {saveButton};
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(12, 0, 12, 0);
    bodyColumn->setSpacing(0);

    // Multiple mode exists just for adding. When editing, _switch stays null, which is why
    // updateNameRow tests it before use.
    if (!_category) {
        QWidget* multiple = categorySubmitCard(body, {8, 8, 8, 8});
        auto* row = new QHBoxLayout(multiple);
        row->setContentsMargins(16, 10, 16, 10);
        auto* label = new QLabel(S::current().category_submit_multiple(), multiple);
        row->addWidget(label, 1);
        // Turning the switch itself asks for the tips; a tap on the rest of the row, handled
        // below, changes the mode without them.
        _switch = new ZTSwitchWidget(false, [self](bool on) {
            if (self) self->_setMultiple(on, true);
        }, multiple);
        _switch->setObjectName(QStringLiteral("CategorySubmitMultiple"));
        row->addWidget(_switch);
        auto* tap = new ZTTapSurface(body);
        auto* tapLayout = new QVBoxLayout(tap);
        tapLayout->setContentsMargins(0, 12, 0, 0);
        tapLayout->addWidget(multiple);
        tap->setOnTap([self] {
            if (self) self->_setMultiple(!self->_multiple, false);
        });
        bodyColumn->addWidget(tap);
    }

    const QString nameHint = S::current().category_name_hint();
    if (_parentCate) {
        // Square lower corners here meet the square upper corners of the name card, so the two
        // read as one card with a divider between them.
        QWidget* parentRow = categorySubmitCard(body, {8, 8, 0, 0});
        auto* row = new QHBoxLayout(parentRow);
        row->setContentsMargins(16, 10, 16, 10);
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(S::current().category_parent_label(), parentRow));
        _parentHint = new QLabel(S::current().category_parent_multiple_hint(), parentRow);
        _parentHint->setStyleSheet(
            QStringLiteral("color: %1; font-size: %2px;").arg(theme.hintColor.name()).arg(theme.bodySmall.size));
        _parentHint->hide();
        texts->addWidget(_parentHint);
        row->addLayout(texts, 1);
        auto* parentName = new QLabel(_parentCate->name.value_or(QString()), parentRow);
        // QLabel guesses rich text by default; plain text shows a name containing markup as it was
        // written.
        parentName->setTextFormat(Qt::PlainText);
        parentName->setStyleSheet(QStringLiteral("font-size: 16px;"));
        row->addWidget(parentName);
        row->addWidget(new CircleImage(category_item::getCategoryIconSize(), category_item::getCategoryIconBgColor(false),
                                       _parentCate->icon.value_or(QString()), category_item::getCategoryIconColor(false),
                                       {std::nullopt, functions::getCategoryFirstChar(_parentCate->name.value_or(QString()))},
                                       parentRow));
        auto* wrap = new QWidget(body);
        auto* wrapLayout = new QVBoxLayout(wrap);
        wrapLayout->setContentsMargins(0, 12, 0, 0);
        wrapLayout->setSpacing(0);
        wrapLayout->addWidget(parentRow);
        auto* divider = new QWidget(wrap);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme.dividerColor.name(QColor::HexArgb)));
        wrapLayout->addWidget(divider);
        bodyColumn->addWidget(wrap);
    }

    _nameRow = new QWidget(body);
    auto* nameWrap = new QVBoxLayout(_nameRow);
    // With a parent row above, the gap is dropped so that the name card touches the divider.
    nameWrap->setContentsMargins(0, _parentCate ? 0 : 12, 0, 0);
    QWidget* nameCard = categorySubmitCard(_nameRow, _parentCate ? CornerRadii{0, 0, 8, 8} : CornerRadii{8, 8, 8, 8});
    auto* nameLine = new QHBoxLayout(nameCard);
    nameLine->setContentsMargins(16, 8, 12, 8);
    nameLine->addWidget(
        new QLabel(_parentCate ? S::current().category_sub_name_label() : S::current().category_name_label(), nameCard));
    _name = new QLineEdit(nameCard);
    _name->setObjectName(QStringLiteral("CategorySubmitName"));
    _name->setMaxLength(kNameMaxLength);
    _name->setPlaceholderText(nameHint);
    _name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _name->setFrame(false);
    _name->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    if (_category) _name->setText(_category->name.value_or(QString()));
    // Enter in the name field just ends typing; saving is left to the app bar button.
    connect(_name, &QLineEdit::returnPressed, _name, [this] { _name->clearFocus(); });
    nameLine->addWidget(_name, 1);
    _iconBox = new QWidget(nameCard);
    // The fixed size holds the place of the icon, so the name field does not shift while no icon
    // is chosen.
    _iconBox->setFixedSize(category_item::getCategoryIconSize(), category_item::getCategoryIconSize());
    new QVBoxLayout(_iconBox);
    _iconBox->layout()->setContentsMargins(0, 0, 0, 0);
    nameLine->addWidget(_iconBox);
    nameWrap->addWidget(nameCard);
    bodyColumn->addWidget(_nameRow);

    _iconHeading = new QLabel(S::current().category_submit_icon(), body);
    QFont bold = _iconHeading->font();
    bold.setBold(true);
    _iconHeading->setFont(bold);
    _iconHeading->setContentsMargins(4, 16, 0, 8);
    _iconHeading->hide();
    bodyColumn->addWidget(_iconHeading);
    auto* divider = new QWidget(body);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme.dividerColor.name(QColor::HexArgb)));
    bodyColumn->addWidget(divider);

    // Page 0 is the spinner and page 1 the icon grid; the groupsChanged handler below switches by
    // these indexes, so the order of the addWidget calls must stay.
    _chooser = new QStackedWidget(body);
    auto* spinnerBox = new QWidget(_chooser);
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->addWidget(new ZTActivityIndicator(QColor(), 10, spinnerBox), 0, Qt::AlignCenter);
    _chooser->addWidget(spinnerBox);
    _icons = new IconListPage({}, _chooser);
    // Pairs with the delayed loadNow at the end of the constructor, which comes after the page is
    // built and its handlers are connected.
    _icons->setDeferredStart(true);
    _icons->setGridShapeSource(&CategorySubmitPage::gridShape);
    _icons->setOnIconTapped([self](const CategoryIcon& icon) {
        if (self) self->_onClickItem(icon);
    });
    _icons->setSelectedIcons([self](const CategoryIcon& icon) {
        if (!self || !self->_multiple) return false;
        for (const CategoryIcon& chosen : self->_chosenIcons)
            if (chosen.icon == icon.icon && chosen.name == icon.name) return true;
        return false;
    });
    connect(_icons, &IconListPage::groupsChanged, this, [this] {
        // Every rebuild of the groups clears the icons of the multiple mode.
        _chosenIcons.clear();
        // Without groups the spinner comes back and the heading is hidden, so the two stay in step
        // after each rebuild.
        const bool any = !_icons->groups().isEmpty();
        _chooser->setCurrentIndex(any ? 1 : 0);
        _iconHeading->setVisible(any);
    });
    _chooser->addWidget(_icons);
    bodyColumn->addWidget(_chooser, 1);
    column->addWidget(body, 1);
    // Has to come after the name field, the icon box and the grid exist, since updateNameRow uses
    // them without a null check.
    updateNameRow();

    Delays::current().after(250, this, [self] {
        if (self) self->_icons->loadNow();
    });
}

CategorySubmitPage::~CategorySubmitPage() = default;

QString CategorySubmitPage::title() const {
    const S& s = S::current();
    // Tested before the parent, so a subcategory being edited gets the edit title even when its
    // parent was passed too.
    if (_category) return s.category_title_edit();
    // Catalog texts that no accessor names.
    if (_parentCate) return S::lookup(QStringLiteral("category_title_add_sub"));
    return S::lookup(QStringLiteral("category_title_add_parent"));
}

// Brings the widgets in line with _multiple and _chosenIcon, and is to be called after either
// changes. The icon box is emptied and refilled rather than updated, and the fallback letter is
// read from the name field at that moment, so a new name must be set before the call.
void CategorySubmitPage::updateNameRow() {
    _nameRow->setVisible(!_multiple);
    if (_parentHint) _parentHint->setVisible(_multiple);
    QLayout* layout = _iconBox->layout();
    // takeAt removes the entry from the layout but deletes nothing, so both the widget and its
    // item are freed here, the widget first because it is reached through the item.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (_chosenIcon && !_chosenIcon->isEmpty())
        layout->addWidget(new CircleImage(category_item::getCategoryIconSize(), category_item::getCategoryIconBgColor(false),
                                          *_chosenIcon, category_item::getCategoryIconColor(false),
                                          {std::nullopt, functions::getCategoryFirstChar(_name->text())}, _iconBox));
    // The mode can also change by a tap on the row, so the switch is set from _multiple rather
    // than trusted to show it.
    if (_switch) _switch->setValue(_multiple);
    // The predicate reads the mode and the list each time it is asked, so later taps need no new
    // predicate.
    _icons->setSelectedIcons([this](const CategoryIcon& icon) {
        if (!_multiple) return false;
        for (const CategoryIcon& chosen : _chosenIcons)
            if (chosen.icon == icon.icon && chosen.name == icon.name) return true;
        return false;
    });
}

// The ticked icons are dropped in both directions, while the single icon and the typed name are
// kept and reappear when the mode is turned off.
void CategorySubmitPage::_setMultiple(bool on, bool withTips) {
    _multiple = on;
    _chosenIcons.clear();
    updateNameRow();
    if (on && withTips) _showMultipleTips();
}

void CategorySubmitPage::_showMultipleTips() {
    // The flag is written by the confirm button, so the tips return on later switches until they
    // have been acknowledged.
    if (KV::getUserBool(kMultiShowKey)) return;
    platform_utils::DialogReactOptions options;
    options.title = S::current().common_tips();
    options.message = S::current().category_multiple_select_tips();
    options.withCancel = false;
    options.barrierDismissible = false;
    options.confirmText = S::current().common_i_see();
    options.confirmCallback = [] { KV::saveUserBool(kMultiShowKey, true); };
    static_cast<void>(platform_utils::showDialogReact(std::move(options)));
}

void CategorySubmitPage::_onClickItem(const CategoryIcon& icon) {
    if (_multiple) {
        // A second tap on a ticked icon takes it out again. Icon and name are compared together,
        // so the same picture under two names counts as two choices, and the list holds no
        // duplicate pair.
        for (int i = 0; i < _chosenIcons.size(); ++i) {
            if (_chosenIcons[i].icon == icon.icon && _chosenIcons[i].name == icon.name) {
                _chosenIcons.removeAt(i);
                return;
            }
        }
        _chosenIcons.append(icon);
        return;
    }
    // Tapping the current icon again changes nothing, which protects an edited name: pick an icon
    // that fills in "Food", change it to "Lunch", tap the icon once more, and "Lunch" stays.
    if (_chosenIcon && _chosenIcon == icon.icon) return;
    _chosenIcon = icon.icon;
    // When adding, the name of the icon replaces the typed one, cut to the limit of the field;
    // when editing, the existing name is kept.
    if (!_category) {
        _name->setText(icon.name.value_or(QString()).left(kNameMaxLength));
        _name->setCursorPosition(int(_name->text().size()));
    }
    updateNameRow();
}

// Saves the single category and resolves to whether it was stored. A name of spaces alone counts
// as empty after trimming and is refused before the busy flag is set. On failure the page stays
// open with the flag cleared, so the user can try again.
QCoro::Task<bool> CategorySubmitPage::_onSubmit() {
    const QString name = _name->text().trimmed();
    if (name.isEmpty()) {
        functions::toast(S::current().category_name_hint());
        co_return false;
    }
    if (_submitting) co_return false;
    _submitting = true;
    QPointer<CategorySubmitPage> self(this);
    // -1 stands for an absent id: no parent for a top-level category, no own id for a new one. An
    // edited category keeps the book it came from, whatever book id the page was given.
    const qint64 parentId = _parentCate ? _parentCate->id.value_or(-1) : -1;
    const qint64 id = _category ? _category->id.value_or(-1) : -1;
    const qint64 bookId = _category ? _category->bookId.value_or(-1) : _bookId.value_or(-1);
    const bool editing = _category.has_value();
    ManagePresenter presenter;
    const bool saved = co_await presenter.submit(bookId, parentId, id, name, _chosenIcon, _type);
    // The page may have been closed during the await, so no member may be touched before this
    // test.
    if (!self) co_return saved;
    _submitting = false;
    if (saved) {
        functions::toast(editing ? S::lookup(QStringLiteral("account_update_success")) : S::current().category_add_success());
        closePage();
    }
    co_return saved;
}

void CategorySubmitPage::_onSubmitMultiple() {
    if (_chosenIcons.isEmpty()) {
        functions::toast(S::current().category_choose_to_add());
        return;
    }
    // Smaller sets are added at once; from exactly kConfirmFrom icons on, the user is first asked,
    // with the count in the message.
    if (_chosenIcons.size() < kConfirmFrom) {
        _submitMultipleCategory();
        return;
    }
    QPointer<CategorySubmitPage> self(this);
    platform_utils::DialogReactOptions options;
    options.title = S::current().common_tips();
    options.message = S::current().category_add_multiple_confirm(QString::number(_chosenIcons.size()));
    options.confirmCallback = [self] {
        if (self) self->_submitMultipleCategory();
    };
    static_cast<void>(platform_utils::showDialogReact(std::move(options)));
}

// Adds the ticked icons behind a loading dialog. The first part of the result tells success, the
// second may carry the repeats; success without repeats closes the page, while success with
// repeats leaves it open under the sheet.
QCoro::Task<bool> CategorySubmitPage::_submitMultipleCategory() {
    if (_submitting) co_return false;
    _submitting = true;
    QPointer<CategorySubmitPage> self(this);
    QPointer<OverlayRoute> loading = showLoadingDialog(this, {}, false);
    const qint64 parentId = _parentCate ? _parentCate->id.value_or(-1) : -1;
    ManagePresenter presenter;
    const Presenter::SubmitMultipleResult result =
        co_await presenter.submitMultiple(_bookId.value_or(-1), parentId, _chosenIcons, _type);
    // Closed before the page is tested, so the dialog goes away even when the page is already
    // gone.
    if (loading) loading->close();
    if (!self) co_return result.first;
    _submitting = false;
    if (!result.first) co_return false;
    if (result.second && !result.second->isEmpty()) {
        // The choice has been submitted, so it is cleared before the sheet opens; saving again
        // then needs a new selection.
        _chosenIcons.clear();
        _icons->setSelectedIcons([](const CategoryIcon&) { return false; });
        updateNameRow();
        _showRepeats(*result.second);
        co_return true;
    }
    closePage();
    co_return true;
}

void CategorySubmitPage::_showRepeats(const QList<CategoryIcon>& repeats) {
    // The lambda keeps its own copy of the list, since the result it came from lives in the frame
    // of the calling coroutine.
    openSheet(this, [repeats](QWidget*) { return new CategoryRepeatsSheet(repeats); });
}

void CategorySubmitPage::closePage() {
    popRoute(this);
}

// Escape leaves without saving and is consumed here; other keys get the default handling.
void CategorySubmitPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        closePage();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CategorySubmitPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }
