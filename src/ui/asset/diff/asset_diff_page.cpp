/*
 * Asks what to do with the difference between an old and a new balance and answers through one
 * callback, with bill parameters or with none. The presenter holds the chosen category, book and
 * bill flag: the choosers write to it and refreshRows() copies its state into the labels. The
 * remark stays in its edit field until it is read on confirming. Both buttons lead to
 * _confirmResult(), and _finalCallback() closes the page before it answers. Callbacks handed to
 * sheets and dialogs hold the page through a QPointer, since the page can be gone when they run.
 */
#include "ui/asset/diff/asset_diff_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/language_applier.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/billflag/bill_flag_dialog.h"
#include "ui/category/choose/choose_category_sheet_widget.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"
#include "utils/platform_utils.h"

namespace {

QLabel* assetDiffLine(const QString& text, QWidget* parent, bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    base::followTheme(label, [label, bold] {
        base::styleLabel(label, 13, bold ? QFont::Bold : QFont::Normal, base::theme().textMain);
    });
    return label;
}

}  // namespace

// The card does not hide itself: its close button only calls onClose, and the owner decides what
// follows. An empty function is accepted.
AssetDiffHintWidget::AssetDiffHintWidget(std::function<void()> onClose, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AssetDiffHintWidget"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->addWidget(assetDiffLine(s.common_tips(), this, true), 1);
    auto* close = new QPushButton(this);
    close->setObjectName(QStringLiteral("AssetDiffHintClose"));
    close->setToolTip(s.common_close());
    close->setFlat(true);
    close->setFixedSize(24, 24);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, [onClose] { if (onClose) onClose(); });
    base::followTheme(close, [close] {
        close->setIcon(QIcon(base::glyphPicture(base::Glyph::Close, 16, base::theme().hintColor)));
    });
    head->addWidget(close);
    column->addLayout(head);
    column->addWidget(assetDiffLine(s.asset_money_diff_hint(), this));
    column->addSpacing(4);
    column->addWidget(assetDiffLine(s.common_option(), this, true));
    // Both lines start empty and get their text in the language callback below, because bullet and
    // catalog text have to be joined again for each language.
    QLabel* notLine = assetDiffLine(QString(), this);
    QLabel* yesLine = assetDiffLine(QString(), this);
    column->addWidget(notLine);
    column->addWidget(yesLine);
    // The two choices are bullets before catalog texts.
    base::followLanguage(this, [notLine, yesLine] {
        notLine->setText(QStringLiteral("•  ") + S::current().asset_money_diff_not_hint());
        yesLine->setText(QStringLiteral("•  ") + S::current().asset_money_diff_yes_hint());
    });
}

void AssetDiffHintWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(base::theme().dividerColor, 1));
    painter.setBrush(base::theme().cardColor);
    // The half pixel inset puts the 1 pixel border on pixel centres; without it the outer half
    // would fall outside the widget and be cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// Mind the order: this constructor takes the new value first, the presenter the old one. Going
// from 100 to 150 means newValue 150 and oldValue 100 here, and _presenter(100, 150).
AssetDiffPage::AssetDiffPage(Callback callback, double newValue, double oldValue, bool asDialog, QWidget* parent)
    : DebtFormPage(QStringLiteral("AssetDiffPage"), parent), _presenter(oldValue, newValue), _callback(std::move(callback)) {
    const S& s = S::current();
    auto* form = new QWidget;
    auto* rows = new QVBoxLayout(form);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(0);
    // Without the guide _hint stays null. The lambda may use it unchecked, as it can only run from
    // a click on the card that was assigned to it.
    if (_presenter.showGuide()) {
        QPointer<AssetDiffPage> self(this);
        _hint = new AssetDiffHintWidget([self] {
            if (!self) return;
            self->_presenter.closeGuide();
            self->_hint->hide();
        }, form);
        rows->addWidget(_hint);
    }
    rows->addWidget(new OptionGroup(s.asset_money_diff_bill_group(), {}, form));
    // Read once and captured by value below, so the amount's colour and the type label agree. 1
    // reads as income, any other value as spending.
    const int type = _presenter._getBillType();
    auto* diff = new QLabel(_presenter.differenceText(), form);
    _difference = diff;
    diff->setObjectName(QStringLiteral("AssetDiffValue"));
    base::followTheme(diff, [diff, type] {
        const ThemeData& t = base::theme();
        base::styleLabel(diff, t.bodyLarge.size, QFont::DemiBold, base::getBillColor(type, t.isDark, t.textMain));
    });
    rows->addWidget(new OptionItem(s.asset_money_diff_bill_value(), diff, {}, form));
    auto* typeLabel = new QLabel(type == 1 ? s.income() : s.spend(), form);
    rows->addWidget(new OptionItem(s.str_type(), typeLabel, {}, form));
    _category = new QLabel(form);
    _category->setObjectName(QStringLiteral("AssetDiffCategory"));
    // The label lets mouse events through, so a click on the text reaches the row beneath and
    // triggers its onTap. The flag label does the same.
    _category->setAttribute(Qt::WA_TransparentForMouseEvents);
    OptionItemOptions categoryOptions;
    categoryOptions.onTap = [this] { _chooseCategory(); };
    auto* categoryRow = new OptionItem(s.category(), _category, categoryOptions, form);
    // Gives the row focus by Tab as well as by click, so the category can be reached without a
    // mouse.
    categoryRow->setFocusPolicy(Qt::StrongFocus);
    rows->addWidget(categoryRow);
    _flag = new QLabel(form);
    _flag->setObjectName(QStringLiteral("AssetDiffFlag"));
    _flag->setAttribute(Qt::WA_TransparentForMouseEvents);
    OptionItemOptions flagOptions;
    flagOptions.onTap = [this] { _openBillFlagDialog(); };
    _flagRow = new OptionItem(s.bill_flag_title(), _flag, flagOptions, form);
    _flagRow->setFocusPolicy(Qt::StrongFocus);
    rows->addWidget(_flagRow);
    OptionEditItemOptions remarkOptions;
    _defaultRemark = _presenter._generateDefaultRemark();
    remarkOptions.text = _defaultRemark;
    remarkOptions.hint = s.input_bill_remark_hint();
    remarkOptions.maxLength = AssetDiffPresenterImpl::kRemarkLimit;
    remarkOptions.maxLines = 3;
    _remark = new OptionEditItem(s.bill_remark_title(), remarkOptions, form);
    _remark->setObjectName(QStringLiteral("AssetDiffRemark"));
    rows->addWidget(_remark);
    rows->addSpacing(24);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* no = new ZTSecondaryButton(s.asset_money_diff_no(), [this] { _confirmResult(false); }, form);
    no->setObjectName(QStringLiteral("AssetDiffNo"));
    auto* yes = new ZTButtonCommon(s.asset_money_diff_yes(), [this] { _confirmResult(true); }, QIcon(), form);
    yes->setObjectName(QStringLiteral("AssetDiffYes"));
    yes->setDefault(true);
    buttons->addWidget(no, 1);
    buttons->addWidget(yes, 1);
    rows->addLayout(buttons);
    rows->addStretch(1);
    buildFrame(s.asset_money_diff_title(), asDialog, form);
    setTabOrder(categoryRow, _flagRow);
    // Registered only now because refreshRows() uses the category and flag labels and the flag
    // row, and _followLanguage() also the amount and the remark field. Moving these calls up would
    // let them meet null pointers.
    base::followTheme(this, [this] { refreshRows(); });
    followLanguage(this, [this] { _followLanguage(); });
    QPointer<AssetDiffPage> self(this);
    // Defers the load until control is back in the event loop, so building the page does not wait
    // for it. The rows are refreshed only if the presenter reports true.
    QTimer::singleShot(0, this, [self] {
        if (self && self->_presenter._loadInitData()) self->refreshRows();
    });
    // Focus starts on the generate button, so the suggested values can be accepted from the
    // keyboard right away.
    yes->setFocus();
}

void AssetDiffPage::show(QWidget* context, Callback callback, double newValue, double oldValue) {
    openDialogOrPage(context, QSize(480, 600), [callback, newValue, oldValue](bool asDialog) {
        return new AssetDiffPage(callback, newValue, oldValue, asDialog);
    });
}

// Derives the rows from the presenter alone, so it can be called repeatedly and has to be called
// after each change made there.
void AssetDiffPage::refreshRows() {
    const ThemeData& t = base::theme();
    const auto& category = _presenter.category();
    if (category) {
        // The default book under its fixed stored name reads in the interface's language.
        const QString book = _presenter.book() ? _presenter.book()->shownName() : QString();
        // Book "Home" and category "Food" give "Home-Food"; without a book it is just "Food". A
        // category without a name adds an empty text.
        _category->setText((book.isEmpty() ? QString() : book + QStringLiteral("-")) + category->name.value_or(QString()));
        base::styleLabel(_category, t.bodyLarge.size, 0, t.textMain);
    } else {
        _category->setText(S::current().common_not_select());
        base::styleLabel(_category, t.bodyLarge.size, 0, t.hintColor);
    }
    _flagRow->setVisible(_presenter.billFlagOpen());
    _flag->setText(AssetDiffPresenterImpl::billFlagText(_presenter.billFlag()));
    // A flag of 0 is drawn in the hint colour, like a category that is not yet chosen.
    base::styleLabel(_flag, t.bodyLarge.size, 0, _presenter.billFlag() == 0 ? t.hintColor : t.textMain);
    update();
}

void AssetDiffPage::_followLanguage() {
    // The amount in the new language's number marks; the remark follows
    // while it is still the one the page wrote, a typed one stays.
    _difference->setText(_presenter.differenceText());
    const QString remark = _presenter._generateDefaultRemark();
    // The comparison needs the old default, so _defaultRemark is replaced only afterwards. In the
    // other order an untouched remark would no longer match and would stay in the previous
    // language.
    if (_remark->text() == _defaultRemark) _remark->setText(remark);
    _defaultRemark = remark;
    refreshRows();
}

void AssetDiffPage::_chooseCategory() {
    QPointer<AssetDiffPage> self(this);
    ChooseCategorySheet sheet;
    sheet.title = S::current().choose_category();
    sheet.bookId = _presenter.book() ? std::optional<qint64>(_presenter.book()->bookId) : std::nullopt;
    sheet.type = _presenter._getBillType();
    sheet.showBook = true;
    // The callback is built before show() returns the route, so both share this holder, which is
    // filled by the assignment below. The inner QPointer turns null if the route is deleted first.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    sheet.callback = [self, route](const Category& category, const std::optional<Book>& book) {
        // Closing comes before the page check, so the sheet goes away even when the page no longer
        // exists.
        if (*route) (*route)->close();
        if (!self) return;
        self->_presenter.setCategory(category, book);
        self->refreshRows();
    };
    *route = ChooseCategorySheet::show(this, std::move(sheet));
}

void AssetDiffPage::_openBillFlagDialog() {
    QPointer<AssetDiffPage> self(this);
    BillFlagDialog::show(this, _presenter.billFlag(), _presenter._getBillType(), [self](bool on, int flag) {
        // The presenter tells whether the choice was taken; on false the rows stay as they are.
        if (self && self->_presenter.setBillFlag(on, flag)) self->refreshRows();
    });
}

// Generating answers at once with the remark as it stands in the field. Declining asks first, and
// dismissing that question leaves this page open with its input.
void AssetDiffPage::_confirmResult(bool generate) {
    if (generate) {
        _finalCallback(_presenter._confirmResult(_remark->text()));
        return;
    }
    QPointer<AssetDiffPage> self(this);
    platform_utils::DialogReactOptions options;
    options.title = S::current().common_tips();
    options.message = S::current().asset_money_diff_not_confirm_msg();
    options.confirmText = S::current().asset_money_diff_not_confirm_button();
    options.themeColor = base::theme().colorScheme.error;
    options.confirmCallback = [self] {
        if (self) self->_finalCallback(std::nullopt);
    };
    static_cast<void>(platform_utils::showDialogReact(std::move(options)));
}

void AssetDiffPage::_finalCallback(std::optional<AssetDiffParams> params) {
    // Closing may destroy the page, so the callback is copied to a local first and no member is
    // touched after closePage(). The parameters are already a local, being passed by value.
    Callback callback = _callback;
    closePage();
    if (callback) callback(std::move(params));
}
