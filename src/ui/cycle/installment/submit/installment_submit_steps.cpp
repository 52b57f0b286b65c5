/*
 * Two wizard pages gather what a new installment plan needs and pass it on through the callback
 * given to their constructors. Each constructor builds its rows, and the choice rows open sheets
 * whose results come back through setCard or setCategory, which update the stored value and its
 * label together. Nothing leaves a page until _onSave has run its checks, and a refused save shows
 * a toast and keeps the page as it is. The lambdas given to rows, buttons and sheets hold a
 * QPointer to the page and do nothing once it is gone.
 */
#include "ui/cycle/installment/submit/installment_submit_steps.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/config/user_api_configs.h"
#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "cycle/installment/installment_submit_presenter_impl.h"
#include "generated/l10n/s.h"
#include "ui/asset/submit/choose_asset_sheet_widget.h"
#include "ui/base/overlay_route.h"
#include "ui/book/choose/choose_book_sheet.h"
#include "ui/category/choose/choose_category_sheet_widget.h"
#include "ui/common/imagepanel/image_panel_widget.h"
#include "ui/cycle/bill_flag_setting_widget.h"
#include "ui/cycle/installment/submit/installment_submit_page.h"
#include "ui/tags/common/select_tags_list_tile.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_widget_support.h"

// The caller gets the label through `value` because it changes the text and colour later, while
// the returned box stays the parent of both labels. `value` is written without a test, so it must
// point at a real QLabel pointer.
QWidget* installmentRowValueArrow(QLabel** value, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    *value = new QLabel(box);
    auto* arrow = new QLabel(box);
    arrow->setPixmap(base::glyphPicture(base::Glyph::ChevronRight, 16, base::theme().hintColor));
    row->addWidget(*value);
    row->addWidget(arrow);
    return box;
}

// The value label is made while the OptionItem arguments are evaluated, so `*value` is already set
// when this function returns. The constructors below rely on that when they style the label right
// after the call.
OptionItem* installmentChoiceRow(const QString& title, QLabel** value, const QString& objectName,
                                 std::function<void()> onTap, QWidget* parent, const QString& subTitle) {
    OptionItemOptions options;
    options.subTitle = subTitle;
    options.onTap = std::move(onTap);
    auto* row = new OptionItem(title, installmentRowValueArrow(value, parent), options, parent);
    row->setObjectName(objectName);
    row->setFocusPolicy(Qt::StrongFocus);
    return row;
}

namespace {

// A choice row's value before a choice: "Please select" in the hint colour.
void instStepUnchosen(QLabel* value) {
    value->setText(S::current().common_to_select());
    base::styleLabel(value, base::theme().bodyMedium.size, 0, base::theme().hintColor);
}

// Keeps the text size of the unchosen state and changes only the words and the colour, so a filled
// row differs from a waiting one without changing its type size.
void instStepChosen(QLabel* value, const QString& text) {
    value->setText(text);
    base::styleLabel(value, base::theme().bodyMedium.size, 0, base::theme().colorScheme.secondary);
}

// Both pages take their button from here, so both buttons carry the same object name. A lookup by
// that name has to start from one page to find the right one.
QPushButton* instStepNext(QWidget* parent, std::function<void()> onTap) {
    auto* next = new ZTButtonCommon(S::current().common_next(), std::move(onTap), QIcon(), parent);
    next->setObjectName(QStringLiteral("InstallmentStepNext"));
    next->setMinimumHeight(44);
    next->setDefault(true);
    return next;
}

// Closes the sheet route its holder points at.
using RouteHolder = std::shared_ptr<QPointer<OverlayRoute>>;

}  // namespace

// Enter in the name field and the next button both end in _onSave, so neither way can skip the
// check of name and card.
InstallmentSubmitPage0::InstallmentSubmitPage0(Callback callback, QWidget* parent)
    : QWidget(parent), _callback(std::move(callback)) {
    setObjectName(QStringLiteral("InstallmentSubmitPage0"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(BaseInstallmentSubmitState::buildPageIndicator(0, this));
    column->addSpacing(12);
    OptionEditItemOptions name;
    name.hint = s.installment_title_hint();
    name.maxLength = 20;
    // The QPointer turns null when the page is destroyed, which is why each lambda tests it before
    // use instead of capturing `this`.
    QPointer<InstallmentSubmitPage0> self(this);
    name.onSubmitted = [self](const QString&) {
        if (self) self->_onSave();
    };
    _name = new OptionEditItem(s.installment_title(), name, this);
    _name->setObjectName(QStringLiteral("InstallmentName"));
    column->addWidget(_name);
    _account = installmentChoiceRow(s.installment_from_account(), &_accountValue, QStringLiteral("InstallmentAccount"), [self] {
        if (self) self->_chooseAccount();
    }, this);
    // Has to follow installmentChoiceRow, since _accountValue is null until that call fills it.
    instStepUnchosen(_accountValue);
    column->addWidget(_account);
    _next = instStepNext(this, [self] {
        if (self) self->_onSave();
    });
    column->addSpacing(24);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 0);
    buttons->addWidget(_next);
    column->addLayout(buttons);
    column->addStretch(1);
}

// The one place that sets _card, so the label can't show another card than the one _onSave hands
// on. It doesn't move the wizard forward.
void InstallmentSubmitPage0::setCard(const Asset& card) {
    _card = card;
    instStepChosen(_accountValue, card.name);
}

void InstallmentSubmitPage0::_chooseAccount() {
    // Takes the focus out of the name field before the sheet opens. focusWidget() is null when no
    // child had the focus, hence the test.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    QPointer<InstallmentSubmitPage0> self(this);
    ChooseAssetSheetOptions options;
    options.title = S::current().choose_asset_for_credit();
    options.assetType = Asset::kTypeCredit;
    options.emptyHint = S::current().no_credit_asset_hint();
    // An empty optional means no card was picked; a card chosen earlier then stays in place.
    options.callback = [self](const std::optional<Asset>& asset) {
        if (self && asset) self->setCard(*asset);
    };
    ChooseAssetSheetWidget::pick(this, std::move(options));
}

// Runs the presenter's own step 1 rule on a throwaway Installment, so the page needs no second
// copy of that rule. A returned value is the message to show, an empty one means accepted. The
// probe is dropped, and the values travel through the callback instead.
void InstallmentSubmitPage0::_onSave() {
    Installment probe;
    if (const auto refusal = InstallmentSubmitPresenterImpl::applyStep1(probe, _name->text(), _card)) {
        functions::toast(*refusal);
        // The cursor goes back to the name only when the name is blank, and blanks count as empty:
        // "   " trims to "". For other refusals the focus stays where it is.
        if (_name->text().trimmed().isEmpty() && _name->field()) _name->field()->setFocus();
        return;
    }
    // Reading *_card without a test depends on applyStep1 refusing an empty card, so that rule
    // must stay if the presenter changes.
    _callback(_name->text().trimmed(), *_card);
}

// `startRemark` prefills the remark field. The rows for bill flag, tags and images appear only
// when the user's configuration turns them on, and without them the members keep their defaults:
// flag 0 and an empty tag list, unless a setter changed them.
InstallmentSubmitPage1::InstallmentSubmitPage1(Callback callback, const QString& startRemark, QWidget* parent)
    : QWidget(parent), _callback(std::move(callback)) {
    setObjectName(QStringLiteral("InstallmentSubmitPage1"));
    const S& s = S::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    // With the width hint ignored, the content takes the width of the viewport instead of forcing
    // its own. This matters because the horizontal scroll bar is off, so anything wider could not
    // be reached.
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    column->addWidget(BaseInstallmentSubmitState::buildPageIndicator(1, content));
    column->addSpacing(12);
    QPointer<InstallmentSubmitPage1> self(this);
    column->addWidget(installmentChoiceRow(s.installment_bill_type(), &_categoryValue, QStringLiteral("InstallmentCategory"), [self] {
        if (self) self->_showBookPicker();
    }, content));
    instStepUnchosen(_categoryValue);
    if (UserApiConfigs::isBillFlagOpen()) {
        column->addWidget(new BillFlagSettingWidget(0, 0, [self](bool, int flag) {
            if (self) self->_billFlag = flag;
        }, content));
    }
    OptionEditItemOptions remark;
    remark.hint = s.common_click_to_input();
    remark.maxLength = 100;
    remark.text = startRemark;
    remark.onSubmitted = [self](const QString&) {
        if (self) self->_onSave();
    };
    _remark = new OptionEditItem(s.bill_remark_title(), remark, content);
    _remark->setObjectName(QStringLiteral("InstallmentRemark"));
    column->addWidget(_remark);
    if (UserApiConfigs::isTagEnabled()) {
        SelectTagsListTile::Options tags;
        tags.showArrow = true;
        tags.onChanged = [self](const QList<Tag>& chosen) {
            if (self) self->_tags = chosen;
        };
        column->addWidget(new SelectTagsListTile(tags, content));
    }
    // Built even when bill images are switched off, because _onSave asks the panel for its state
    // and keys without a null test. Only the row that opens it is optional. It also has to exist
    // before the row, whose indicator is made from it.
    _images = new ImagePanelWidget({}, false, content);
    _images->setObjectName(QStringLiteral("InstallmentImages"));
    if (UserApiConfigs::isBillImageOpen()) {
        OptionItemOptions images;
        images.onTap = [self] {
            if (self) self->_toggleImagePanel();
        };
        auto* imagesRow = new OptionItem(s.bill_image_title(), ImagePanelWidget::buildImageIndicator(_images, false, content),
                                         images, content);
        imagesRow->setObjectName(QStringLiteral("InstallmentImagesRow"));
        column->addWidget(imagesRow);
    }
    column->addWidget(_images);
    // Starts folded; _toggleImagePanel reverses this explicit hidden state.
    _images->hide();
    column->addSpacing(24);
    _next = instStepNext(content, [self] {
        if (self) self->_onSave();
    });
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 0);
    buttons->addWidget(_next);
    column->addLayout(buttons);
    column->addStretch(1);
    // The content already has its layout here, which QScrollArea requires before setWidget; the
    // scroll area then owns the content.
    scroll->setWidget(content);
    outer->addWidget(scroll);
    base::followTheme(content, [content] {
        content->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: %1; }")
                                   .arg(base::theme().scaffoldBackground.name()));
    });
}

// A category without a name leaves the label blank but still counts as chosen in _onSave.
void InstallmentSubmitPage1::setCategory(const Category& category) {
    _category = category;
    instStepChosen(_categoryValue, category.name.value_or(QString()));
}

// First half of the category choice: a book is picked, and its id decides which categories the
// second sheet offers. Giving up in either sheet leaves the earlier category untouched.
void InstallmentSubmitPage1::_showBookPicker() {
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    QPointer<InstallmentSubmitPage1> self(this);
    // The callback is written before show() returns the route it must close. The shared holder
    // bridges that gap: the lambda copies the holder, and the route is put into it afterwards. The
    // inner QPointer covers a route that has already gone.
    auto holder = std::make_shared<QPointer<OverlayRoute>>();
    ChooseBookSheet sheet;
    sheet.title = S::current().title_choose_book();
    sheet.callback = [self, holder](const Book& book) {
        // The book sheet closes before the category sheet opens, so the two don't lie on top of
        // each other.
        if (*holder) (*holder)->close();
        if (self) self->_showCategoryPicker(book.bookId);
    };
    *holder = ChooseBookSheet::show(this, std::move(sheet));
}

void InstallmentSubmitPage1::_showCategoryPicker(qint64 bookId) {
    QPointer<InstallmentSubmitPage1> self(this);
    auto holder = std::make_shared<QPointer<OverlayRoute>>();
    ChooseCategorySheet sheet;
    sheet.title = S::current().choose_category();
    sheet.bookId = bookId;
    sheet.type = 0;
    sheet.level = 2;
    // The book argument is ignored, as the page hands on the category alone.
    sheet.callback = [self, holder](const Category& category, const std::optional<Book>&) {
        if (*holder) (*holder)->close();
        if (self) self->setCategory(category);
    };
    *holder = ChooseCategorySheet::show(this, std::move(sheet));
}

void InstallmentSubmitPage1::_toggleImagePanel() {
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    // isHidden() reads the panel's own flag. isVisible() would also be false while a parent is not
    // shown, and the toggle would then show the panel instead of folding it.
    _images->setVisible(_images->isHidden());
}

// Only the category and finished images are required; remark, flag and tags may stay empty. The
// checks stop at the first failure, so a user sees one toast at a time.
void InstallmentSubmitPage1::_onSave() {
    if (!_category) {
        functions::toast(S::current().error_no_category());
        return;
    }
    // The key list is read only after the panel reports its images prepared; otherwise the bill
    // could go out without keys for uploads still running.
    if (!_images->isImagePrepared()) {
        functions::toast(S::current().bill_image_is_uploading());
        return;
    }
    _callback(*_category, _remark->text(), _images->imageKeyList(), _billFlag, _tags);
}
