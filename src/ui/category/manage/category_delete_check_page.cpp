/*
 * Builds the page that hands a category's bills to a replacement and then deletes the category.
 * The constructor lays the widgets out once, and rebuild() fills in what depends on the choice
 * made so far. _chooseNewCategory() opens the sheet, whose pick comes back through _onChosen()
 * into _newCategory and _newBook, the two fields the texts and the button are worked out from. A
 * tap on the button goes through _beforeDelete() and the code dialog to _doDelete(), which awaits
 * the presenter and leaves the page on success.
 */
#include "ui/category/manage/category_delete_check_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/category/choose/choose_category_sheet_widget.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"

void CategoryDeleteCheckPage::start(QWidget* context, const Category& category, const DeleteCategoryCheckResult& result) {
    gotoPage(context, new CategoryDeleteCheckPage(category, result));
}

CategoryDeleteCheckPage::CategoryDeleteCheckPage(Category category, DeleteCategoryCheckResult result, QWidget* parent)
    : QWidget(parent), _category(std::move(category)), _result(result) {
    setObjectName(QStringLiteral("CategoryDeleteCheckPage"));
    const ThemeData& theme = base::theme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ZTAppBarOptions bar;
    bar.title = S::current().category_delete_title();
    bar.centerTitle = true;
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(12, 12, 12, 12);
    bodyColumn->setSpacing(0);

    auto* name = new QLabel(_category.name.value_or(QString()));
    // Names are free text; with QLabel's automatic format a name that looks like HTML would be
    // drawn as markup.
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colorScheme.secondary.name()));
    OptionItemOptions first;
    // The colour is a function, not a value, so the row can ask for it again after a theme change.
    // Two corners rounded by 8 here and the other two in the second row make both rows read as one
    // card.
    first.decoration = OptionDecoration{[] { return base::theme().cardColor; }, CornerRadii{8, 8, 0, 0}, false};
    bodyColumn->addWidget(new OptionItem(S::current().category_delete_category(), name, first, body));
    auto* divider = new QWidget(body);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme.dividerColor.name(QColor::HexArgb)));
    bodyColumn->addWidget(divider);

    auto* trailing = new QWidget;
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(4);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    _replacementName = new QLabel(trailing);
    _replacementName->setTextFormat(Qt::PlainText);
    _replacementName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _replacementBook = new QLabel(trailing);
    _replacementBook->setTextFormat(Qt::PlainText);
    _replacementBook->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    names->addWidget(_replacementName);
    names->addWidget(_replacementBook);
    trailingRow->addLayout(names);
    _arrow = new QLabel(trailing);
    trailingRow->addWidget(_arrow);
    OptionItemOptions second;
    second.decoration = OptionDecoration{[] { return base::theme().cardColor; }, CornerRadii{0, 0, 8, 8}, false};
    QPointer<CategoryDeleteCheckPage> self(this);
    second.onTap = [self] {
        if (self) self->_chooseNewCategory();
    };
    auto* chooseRow = new OptionItem(S::current().category_delete_move_to_new_cate(), trailing, second, body);
    chooseRow->setObjectName(QStringLiteral("CategoryDeleteChooseRow"));
    bodyColumn->addWidget(chooseRow);

    bodyColumn->addSpacing(12);
    _lines = new QLabel(body);
    _lines->setObjectName(QStringLiteral("CategoryDeleteLines"));
    _lines->setTextFormat(Qt::PlainText);
    _lines->setWordWrap(true);
    bodyColumn->addWidget(_lines);

    // The 24 of space above the button is a margin inside the box, so hiding the box before a
    // choice is made takes the gap away too.
    _buttonBox = new QWidget(body);
    auto* buttonColumn = new QVBoxLayout(_buttonBox);
    buttonColumn->setContentsMargins(0, 24, 0, 0);
    ProcessButtonOptions button;
    button.bgColor = theme.colorScheme.error;
    _deleteButton = new ProcessButton(S::current().common_delete_confirm(), [self] {
        if (self) self->_beforeDelete();
    }, button, _buttonBox);
    _deleteButton->setObjectName(QStringLiteral("CategoryDeleteConfirm"));
    buttonColumn->addWidget(_deleteButton);
    bodyColumn->addWidget(_buttonBox);
    bodyColumn->addStretch(1);
    column->addWidget(body, 1);
    // Needs the labels, the arrow and the button built above: rebuild() uses them without a null
    // check.
    base::followTheme(this, [this] { rebuild(); });
    rebuild();
}

CategoryDeleteCheckPage::~CategoryDeleteCheckPage() = default;

// Without a chosen book this is false. For a category of book 5, a replacement from book 7 gives
// true and one from book 5 gives false; a category without a book id compares as -1.
bool CategoryDeleteCheckPage::replacementInOtherBook() const {
    return _newBook && _newBook->bookId != _category.bookId.value_or(-1);
}

// Gathers the present state for CategoryDeleteMessages. The text under the rows and the check
// before deleting both use it, so what the user reads and what is allowed rest on the same values.
CategoryDeleteMessages::Inputs CategoryDeleteCheckPage::messageInputs() const {
    CategoryDeleteMessages::Inputs inputs;
    inputs.result = _result;
    inputs.categoryName = _category.name.value_or(QString());
    if (_newCategory) inputs.replacementName = _newCategory->name.value_or(QString());
    inputs.replacementInOtherBook = replacementInOtherBook();
    return inputs;
}

void CategoryDeleteCheckPage::rebuild() {
    const ThemeData& theme = base::theme();
    const QColor accent = theme.colorScheme.secondary;
    _replacementName->setText(_newCategory ? _newCategory->name.value_or(QString()) : S::current().common_not_select());
    _replacementName->setStyleSheet(QStringLiteral("color: %1;").arg((_newCategory ? accent : theme.hintColor).name()));
    const bool otherBook = replacementInOtherBook();
    _replacementBook->setVisible(otherBook);
    if (otherBook) {
        _replacementBook->setText(S::current().book() + QStringLiteral(": ") + _newBook->shownName());
        _replacementBook->setStyleSheet(
            QStringLiteral("color: %1; font-size: %2px;").arg(theme.hintColor.name()).arg(theme.bodySmall.size));
    }
    _arrow->setPixmap(base::glyphPicture(base::Glyph::ChevronRight, 18, _newCategory ? accent : theme.hintColor));
    _lines->setText(CategoryDeleteMessages::lines(messageInputs()));
    _lines->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; line-height: 180%;")
                              .arg(theme.textSubtitle.name())
                              .arg(theme.bodySmall.size));
    // Two steps: the box appears once a replacement is chosen, and the button in it can be pressed
    // if canDelete() also agrees.
    _buttonBox->setVisible(_newCategory.has_value());
    _deleteButton->setEnabled(CategoryDeleteMessages::canDelete(messageInputs()));
}

void CategoryDeleteCheckPage::_chooseNewCategory() {
    QPointer<CategoryDeleteCheckPage> self(this);
    // The callback has to close a route that is known only after show() returns. Both share this
    // pointer holder, which is filled by the assignment at the end.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    ChooseCategorySheet sheet;
    sheet.title = S::current().choose_new_category();
    sheet.bookId = _category.bookId;
    sheet.type = _category.type;
    sheet.level = 2;
    // The category being deleted can't take over its own bills.
    sheet.excludeIds = QList<qint64>{_category.id.value_or(-1)};
    sheet.showBook = true;
    sheet.callback = [self, route](const Category& category, const std::optional<Book>& book) {
        if (*route) (*route)->close();
        if (self) self->_onChosen(category, book);
    };
    *route = ChooseCategorySheet::show(this, std::move(sheet));
}

void CategoryDeleteCheckPage::_onChosen(const Category& category, const std::optional<Book>& book) {
    _newCategory = category;
    _newBook = book;
    rebuild();
}

void CategoryDeleteCheckPage::_beforeDelete() {
    // Checked again here, since this public method can be called without the button and its
    // enabled state.
    if (!CategoryDeleteMessages::canDelete(messageInputs())) return;
    QPointer<CategoryDeleteCheckPage> self(this);
    showConfirmCodeDialog(this, [self] {
        if (self) self->_doDelete();
    }, S::current().category_delete_confirm_msg_prefix(), S::current().category_delete_title());
}

QCoro::Task<bool> CategoryDeleteCheckPage::_doDelete() {
    if (!_newCategory) {
        functions::toast(S::current().category_delete_select_new_category());
        co_return false;
    }
    if (_deleting) co_return false;
    // Set before the first co_await, so a second call during the request returns false instead of
    // sending the delete twice.
    _deleting = true;
    QPointer<CategoryDeleteCheckPage> self(this);
    QPointer<OverlayRoute> loading = showLoadingDialog(this, {});
    const qint64 id = _category.id.value_or(-1);
    bool deleted = false;
    try {
        deleted = co_await _presenter.deleteCategory(id, _newCategory->id.value_or(-1));
    } catch (const std::exception&) {
        // An exception counts as a refusal: the page stays open with the choice kept, and the user
        // can try again.
        deleted = false;
    }
    // The dialog and the page can each be gone by now, so both are tested; without the page the
    // result is returned and no member is touched.
    if (loading) loading->close();
    if (!self) co_return deleted;
    _deleting = false;
    if (deleted) popRoute(this);
    co_return deleted;
}

void CategoryDeleteCheckPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        popRoute(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CategoryDeleteCheckPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }
