/*
 * Builds the form that adds or edits a card and takes it from typing to submission. The chosen
 * type decides the captions, the keyboard hint and how the number is grouped, so a new type
 * regroups the number already typed. Saving validates the four fields, builds a card from them and
 * hands it to the presenter. The presenter's answer comes back through onSubmitFinished, which
 * closes the page or frees it for another try. Fields, labels and error labels share one order,
 * and the styling and validation loops rely on it.
 */
#include "ui/card/submit/card_submit_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "card/card_submit_rules.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/abs_list_sheet.h"
#include "ui/widget/growing_text_edit.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// The chained arg calls fill the lowest marker still open, so their order must follow the numbers:
// the first call takes %1 and %2 together, the next one %3, and so on. With an error, both the
// resting and the focused underline take the error colour, so the mark does not vanish when the
// user enters the field.
QString cardSubmitFieldStyle(const ThemeData& t, bool error) {
    return QStringLiteral("QLineEdit, QPlainTextEdit { background: %1; color: %2; border: none; "
                          "border-bottom: %3px solid %4; padding: 6px 12px 8px 12px; font-size: %5px; }"
                          "QLineEdit:focus, QPlainTextEdit:focus { border-bottom: 2px solid %6; }")
        .arg(t.cardColor.name(QColor::HexArgb), t.colorScheme.secondary.name(QColor::HexArgb))
        .arg(t.inputUnderlineWidth)
        .arg((error ? t.inputErrorUnderline : t.inputUnderline).name(QColor::HexArgb))
        .arg(t.bodyLarge.size)
        .arg((error ? t.inputErrorUnderline : t.colorScheme.secondary).name(QColor::HexArgb));
}

}  // namespace

CardSubmitPage::CardSubmitPage(std::optional<Card> initCard, bool asSheet, QWidget* parent)
    : QWidget(parent), _initCard(std::move(initCard)), _presenter(std::make_unique<SubmitCardPresenterImpl>(this)) {
    setObjectName(QStringLiteral("CardSubmitPage"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ZTAppBarOptions bar;
    bar.title = s.card_manage_title();
    bar.centerTitle = !Responsive::isMobile(this);
    if (asSheet) bar.closeIcon = base::Glyph::Close;
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("CardSubmitForm"));
    auto* formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(12, 12, 12, 12);
    formColumn->setSpacing(0);

    _typeRow = new QPushButton(form);
    _typeRow->setObjectName(QStringLiteral("CardSubmitType"));
    _typeRow->setCursor(Qt::PointingHandCursor);
    _typeRow->setMinimumHeight(52);
    auto* typeLine = new QHBoxLayout(_typeRow);
    typeLine->setContentsMargins(16, 0, 12, 0);
    auto* typeTitle = new QLabel(s.str_type(), _typeRow);
    _typeValue = new QLabel(_typeRow);
    _typeValue->setObjectName(QStringLiteral("CardSubmitTypeValue"));
    auto* arrow = new QLabel(_typeRow);
    // The labels lie on top of the button, so they let the mouse through; otherwise a press on the
    // text would not land on the button itself.
    for (QLabel* label : {typeTitle, _typeValue, arrow}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    typeLine->addWidget(typeTitle);
    typeLine->addStretch(1);
    typeLine->addWidget(_typeValue);
    typeLine->addWidget(arrow);
    connect(_typeRow, &QPushButton::clicked, this, [this] { _showTypeList(); });
    formColumn->addWidget(_typeRow);
    auto* divider = new QWidget(form);
    divider->setFixedHeight(1);
    formColumn->addWidget(divider);

    _bank = new QLineEdit(form);
    _bank->setObjectName(QStringLiteral("CardSubmitBank"));
    _bank->setMaxLength(card_submit_rules::kBankTypedLimit);
    _cardNo = new QLineEdit(form);
    _cardNo->setObjectName(QStringLiteral("CardSubmitNumber"));
    _cardNo->setMaxLength(card_submit_rules::kCardNoTypedLimit);
    _owner = new QLineEdit(form);
    _owner->setObjectName(QStringLiteral("CardSubmitOwner"));
    _owner->setMaxLength(card_submit_rules::kOwnerLimit);
    _remark = new GrowingTextEdit({1, 3, card_submit_rules::kRemarkLimit, Qt::AlignLeft}, form);
    _remark->setObjectName(QStringLiteral("CardSubmitRemark"));
    _bankLabel = new QLabel(form);
    // The order here is a contract: _errors is filled in the same order, and _onSave lists its
    // checks in it too. Index 1, for example, is the card number in all three, so a new field has
    // to go into the same place in each list.
    const QList<QPair<QWidget*, QLabel*>> fields{{_bank, _bankLabel},
                                                  {_cardNo, new QLabel(s.card_no(), form)},
                                                  {_owner, new QLabel(s.card_holder_input(), form)},
                                                  {_remark, new QLabel(s.card_remark_input(), form)}};
    for (const auto& [field, label] : fields) {
        auto* error = new QLabel(form);
        error->setWordWrap(true);
        // A hidden label takes no room in the layout, so a field grows by its error line only once
        // there is a message.
        error->hide();
        _errors.append(error);
        formColumn->addWidget(buildField(field, label, error));
    }
    connect(_bank, &QLineEdit::returnPressed, _cardNo, [this] { _cardNo->setFocus(); });
    connect(_cardNo, &QLineEdit::returnPressed, _owner, [this] { _owner->setFocus(); });
    connect(_owner, &QLineEdit::returnPressed, _remark, [this] { _remark->setFocus(); });
    connect(_remark, &GrowingTextEdit::submitted, this, [this] { _onSave(); });
    // textEdited is emitted for the user's edits but not for setText, so the handler can write the
    // regrouped text back without calling itself again.
    connect(_cardNo, &QLineEdit::textEdited, this, [this](const QString& text) { onCardNoEdited(text); });

    formColumn->addSpacing(24);
    _save = new ProcessButton(s.common_save(), [this] { _onSave(); }, {}, form);
    _save->setObjectName(QStringLiteral("CardSubmitSave"));
    formColumn->addWidget(_save);
    formColumn->addSpacing(32);
    formColumn->addStretch(1);
    // The form was created without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(form);
    // setWidget turns the form's automatic background on, so switching it off has to come after
    // that call. With both backgrounds off, the colour painted by the page's paintEvent shows
    // through.
    scroll->viewport()->setAutoFillBackground(false);
    form->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    // Each call puts its second widget right behind its first, so the pairs run from the front of
    // the chain to its end. Swapping the calls would change the resulting order.
    setTabOrder(_typeRow, _bank);
    setTabOrder(_bank, _cardNo);
    setTabOrder(_cardNo, _owner);
    setTabOrder(_owner, _remark);
    setTabOrder(_remark, _save);

    base::followTheme(this, [this, typeTitle, arrow, divider, fields] {
        const ThemeData& t = base::theme();
        _typeRow->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-top-left-radius: 8px; "
                                               "border-top-right-radius: 8px; text-align: left; }"
                                               "QPushButton:focus { background: %2; }")
                                    .arg(t.cardColor.name(QColor::HexArgb),
                                         base::withOpacity(t.colorScheme.secondary, 0.10)
                                             .name(QColor::HexArgb)));
        base::styleLabel(typeTitle, t.bodyLarge.size, 0, t.textMain);
        base::styleLabel(_typeValue, t.bodyLarge.size, 0, t.colorScheme.secondary);
        arrow->setPixmap(base::glyphPicture(base::Glyph::ChevronRight, 20, t.colorScheme.secondary));
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(t.dividerColor.name(QColor::HexArgb)));
        // Lets the plain widget paint the background that its style sheet names.
        divider->setAttribute(Qt::WA_StyledBackground);
        for (int i = 0; i < fields.size(); ++i) {
            // The error text doubles as the error state: a field whose message is not empty keeps
            // its error underline when the theme changes. That is why _onSave empties the text of
            // a valid field instead of only hiding the label.
            fields[i].first->setStyleSheet(cardSubmitFieldStyle(t, !_errors[i]->text().isEmpty()));
            base::styleLabel(fields[i].second, t.bodySmall.size, 0, t.inputLabelColor);
            base::styleLabel(_errors[i], t.bodySmall.size, 0, t.inputErrorUnderline);
        }
        update();
    });

    if (_initCard) {
        // Set at once and not in the queued call, because applyTypeTexts below reads the type in
        // this same pass and refreshCardNo groups by it later.
        _selectedType = _initCard->type;
        // The fields fill after the first frame.
        QPointer<CardSubmitPage> self(this);
        QMetaObject::invokeMethod(this, [self] {
            if (!self) return;
            // The optional holds a value here, since the call is queued only from the branch that
            // found one and nothing in the class resets it.
            const Card& card = *self->_initCard;
            if (card.bank) self->_bank->setText(*card.bank);
            self->_cardNo->setText(card.cardno.value_or(QString()));
            // setText does not emit textEdited, so the stored number is not regrouped by
            // onCardNoEdited and needs this explicit call.
            self->refreshCardNo();
            if (card.owner) self->_owner->setText(*card.owner);
            if (card.remark) self->_remark->setText(*card.remark);
        }, Qt::QueuedConnection);
    }
    // Runs for a new card too, where the type is still the default kTypeNormal; the bank label and
    // the type value have no text before this.
    applyTypeTexts();
    _bank->setFocus();
}

// The presenter was given this page as its view in the constructor. The destructor body runs
// before the members are destroyed, so the link is cut while the page's fields still exist.
CardSubmitPage::~CardSubmitPage() { _presenter->detachView(); }

void CardSubmitPage::show(QWidget* context, const std::optional<Card>& initCard) {
    if (!AccountManager::instance().checkLogin()) return;
    // The card is captured by value, so the builder does not depend on how long the caller's
    // reference lives.
    openDialogOrPage(context, QSize(440, 520), [initCard](bool asDialog) { return new CardSubmitPage(initCard, asDialog); });
}

// Stacks label, field and error in one box. The layouts reparent all three, so the box owns them
// from here on. The label's host takes the card colour that the field's style uses as well, which
// makes the two read as one block, while the error line stays outside it.
QWidget* CardSubmitPage::buildField(QWidget* field, QLabel* label, QLabel* error) {
    auto* box = new QWidget(field->parentWidget());
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(0);
    auto* labelHost = new QWidget(box);
    labelHost->setObjectName(QStringLiteral("CardSubmitLabelHost"));
    auto* labelLine = new QHBoxLayout(labelHost);
    labelLine->setContentsMargins(12, 8, 12, 0);
    labelLine->addWidget(label);
    base::followTheme(labelHost, [labelHost] {
        // The id selector keeps the background on the host; a rule without a selector would apply
        // to the label inside it too.
        labelHost->setStyleSheet(
            QStringLiteral("#CardSubmitLabelHost { background: %1; }").arg(base::theme().cardColor.name(QColor::HexArgb)));
        labelHost->setAttribute(Qt::WA_StyledBackground);
    });
    boxColumn->addWidget(labelHost);
    boxColumn->addWidget(field);
    error->setContentsMargins(12, 4, 12, 4);
    boxColumn->addWidget(error);
    label->setBuddy(field);
    return box;
}

QString CardSubmitPage::_getTitleName() const {
    return _selectedType == Card::kTypeBond ? S::current().common_bond() : S::current().common_bank();
}

void CardSubmitPage::applyTypeTexts() {
    _typeValue->setText(Card::getCardName(_selectedType));
    _bankLabel->setText(_getTitleName());
    _bank->setPlaceholderText(_selectedType == Card::kTypeBond ? S::current().card_bond_hint() : S::current().card_bank_hint());
    // The hint steers input methods such as an on-screen keyboard; it does not filter what a
    // hardware keyboard types. The type "others" may hold letters, so it gets no hint.
    _cardNo->setInputMethodHints(_selectedType == Card::kTypeOther ? Qt::ImhNone : Qt::ImhDigitsOnly);
}

// The type has to be assigned first, because both calls after it read _selectedType: one to
// regroup the number already entered, the other to choose the captions.
void CardSubmitPage::setType(int type) {
    _selectedType = type;
    refreshCardNo();
    applyTypeTexts();
}

void CardSubmitPage::refreshCardNo() {
    // The cut comes after the grouping because the spaces count towards the limit: 16 digits in
    // groups of four take 19 characters.
    _cardNo->setText(card_submit_rules::formatCardNo(_cardNo->text(), _selectedType).left(card_submit_rules::kCardNoTypedLimit));
}

// Regroups the number while the user types and keeps the cursor behind the same digit. Positions
// shift as spaces come and go, so the cursor is remembered as a number of digits and turned back
// into a position in the new text. The type "others" is left exactly as typed.
void CardSubmitPage::onCardNoEdited(const QString& text) {
    if (_selectedType == Card::kTypeOther) return;
    // Has to be read before setText, which moves the cursor to the end.
    const int kept = card_submit_rules::countBefore(text, _cardNo->cursorPosition());
    // Only digits count for the cursor once the text is regrouped.
    int digitsBefore = 0;
    // Walks over the first kept characters that are not spaces and counts the digits among them.
    // For "12x34" with kept at 4 it sees 1, 2, x and 3, which gives three digits; the x uses up a
    // place but is not counted.
    for (int i = 0, seen = 0; i < text.size() && seen < kept; ++i) {
        if (text[i] == QLatin1Char(' ')) continue;
        ++seen;
        if (text[i].isDigit()) ++digitsBefore;
    }
    const QString formatted =
        card_submit_rules::formatCardNo(text, _selectedType).left(card_submit_rules::kCardNoTypedLimit);
    // Leaving an already well-grouped text alone also keeps the field's undo history, which
    // setText would clear.
    if (formatted == text) return;
    _cardNo->setText(formatted);
    _cardNo->setCursorPosition(card_submit_rules::positionAfter(formatted, digitsBefore));
}

void CardSubmitPage::_showTypeList() {
    QStringList names;
    for (int type = Card::kTypeNormal; type <= Card::kTypeOther; ++type) names.append(Card::getCardName(type));
    QPointer<CardSubmitPage> self(this);
    openSheet(this, [names, self](QWidget*) -> QWidget* {
        // The callback needs the list in order to close its route, but the list exists only after
        // its constructor got the callback. The shared holder bridges this: it is empty at first,
        // is filled right after the construction, and turns null by itself when the list is
        // deleted.
        auto holder = std::make_shared<QPointer<QWidget>>();
        ListSheetOptions sheet;
        sheet.title = S::current().card_type();
        sheet.shrinkWrap = true;
        auto* list = new SimpleOptionListSheet(names, [holder, self](int index, const QString&) {
            if (*holder) OverlayRoute::closeRouteOf(*holder);
            // The index is used as the type itself. This holds as long as kTypeNormal is 0, since
            // the names were appended for consecutive types starting there.
            if (self) self->setType(index);
        }, sheet);
        list->setObjectName(QStringLiteral("CardTypeSheet"));
        *holder = list;
        return list;
    });
}

QStringList CardSubmitPage::fieldErrors() const {
    QStringList out;
    for (const QLabel* error : _errors) out.append(error->text());
    return out;
}

void CardSubmitPage::_onSave() {
    // Both the save button and Enter in the remark lead here, so the flag stops a second
    // submission while one is running.
    if (_saving) return;
    const QList<QPair<QWidget*, std::optional<QString>>> checks{
        {_bank, card_submit_rules::validateBank(_bank->text())},
        {_cardNo, card_submit_rules::validateCardNo(_cardNo->text())},
        {_owner, card_submit_rules::validateOwner(_owner->text())},
        {_remark, card_submit_rules::validateRemark(_remark->text())},
    };
    bool valid = true;
    const ThemeData& t = base::theme();
    // The loop does not stop at the first failure, so one attempt shows the messages of all wrong
    // fields and also clears those that have been corrected since the last one.
    for (int i = 0; i < checks.size(); ++i) {
        const auto& [field, message] = checks[i];
        _errors[i]->setText(message.value_or(QString()));
        base::styleLabel(_errors[i], t.bodySmall.size, 0, t.colorScheme.error);
        _errors[i]->setVisible(message.has_value());
        field->setStyleSheet(cardSubmitFieldStyle(t, message.has_value()));
        if (message) {
            valid = false;
            field->setFocus();
        }
    }
    if (!valid) return;
    const Card card = card_submit_rules::buildCard(_initCard, _selectedType, _bank->text(), _cardNo->text(),
                                                   _owner->text(), _remark->text(),
                                                   AccountManager::instance().getLoginUserId());
    // Set before the presenter starts: if it answered within the call, onSubmitFinished would
    // clear the flag first, and setting it afterwards would leave the page locked.
    _saving = true;
    _save->setLoading(true);
    _presenter->startSubmit(card);
}

// On success the flag stays set, so nothing can be submitted again while the page closes. After a
// failure the input is kept and the button works again.
void CardSubmitPage::onSubmitFinished(bool success) {
    if (success) {
        closePage();
        return;
    }
    _saving = false;
    _save->setLoading(false);
}

void CardSubmitPage::closePage() {
    popRoute(this);
}

// Labels and the form do not handle a press themselves, so it travels up through their parents to
// the page. A press on a field is consumed by that field.
void CardSubmitPage::mousePressEvent(QMouseEvent* event) {
    // A tap outside the fields takes the focus from them.
    if (QWidget* focused = focusWidget(); qobject_cast<QLineEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused))
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}

void CardSubmitPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }
