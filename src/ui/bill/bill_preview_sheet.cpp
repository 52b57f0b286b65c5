/*
 * Builds the preview sheet of one bill: a header with actions, a card of rows and, on request, the
 * related bills. The sheet shows the bill it was opened with and does not read it again. Copy,
 * refund and edit close the sheet and then open the next page, while delete closes it only after
 * the confirmation. The two related-bills widgets read the database once, in their constructors,
 * and show a list, or a message when the read gave nothing to list. A tap on a related bill opens
 * another preview over this one.
 */
#include "ui/bill/bill_preview_sheet.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QVariant>
#include <QVBoxLayout>

#include "bean/asset.h"
#include "core/eventbus/event_names.h"
#include "core/server_host_config.h"
#include "core/functions/functions.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/bill/bill_data_helper.h"
#include "ui/bill/bill_handler.h"
#include "ui/bill/bill_page_links.h"
#include "ui/tags/common/tag_widget.h"
#include "ui/bill/list/bill_item_delegate.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/bill/widget/bill_image_source.h"
#include "ui/goto/goto_handler.h"
#include "ui/widget/abs_list_sheet.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/zt_label_widget.h"
#include "ui/widget/zt_tap_surface.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"
#include "utils/logger.h"
#include "utils/login_session.h"

namespace {

// A pill-shaped text button of the header.
QPushButton* previewActionButton(const QString& text, bool danger, std::function<void()> onTap) {
    auto* b = new QPushButton(text);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::TabFocus);
    // The colours are read inside the callback, so each run styles the button from the theme then
    // in force. A danger button has its border in the background's colour, so no outline shows.
    base::followTheme(b, [b, danger] {
        const ThemeData& t = base::theme();
        const QColor fg = danger ? t.colorScheme.error : t.textMain;
        const QColor bg = danger ? base::withOpacity(t.colorScheme.error, 0.15) : t.cardColor;
        const QColor line = danger ? bg : t.dividerColor;
        b->setStyleSheet(QStringLiteral("QPushButton { font-size: 15px; color: %1; background: %2; border: 1px solid %3;"
                                        " border-radius: 15px; padding: 4px 14px; }"
                                        "QPushButton:focus:!hover { background: %3; }")
                             .arg(fg.name(QColor::HexArgb), bg.name(QColor::HexArgb), line.name(QColor::HexArgb)));
    });
    // The button is also the context object, so the connection ends together with it.
    QObject::connect(b, &QPushButton::clicked, b, [onTap] { onTap(); });
    return b;
}

// The sheet's own column: the body scrolls, so the sheet is as tall as its
// size hint says, never as its wrapped texts would ask.
class PreviewSheetColumn : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    bool hasHeightForWidth() const override { return false; }
};

// A card on the card colour with rounded corners.
class PreviewCard : public QWidget {
public:
    explicit PreviewCard(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(base::theme().cardColor);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// The fade over the right edge of a long image strip.
class PreviewImageFade : public QWidget {
public:
    // Mouse events pass through to the image below, which would otherwise miss taps on the part
    // that the fade covers.
    explicit PreviewImageFade(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), 0);
        QColor c = base::theme().cardColor;
        // The gradient runs from the card colour with alpha 0 at the left to the full colour at
        // the right, so the images seem to sink into the card.
        QColor clear = c;
        clear.setAlpha(0);
        g.setColorAt(0, clear);
        g.setColorAt(1, c);
        p.fillRect(rect(), g);
    }
};

QString previewAmountLabel(const Bill& b) {
    const S& s = S::current();
    if (b.type == Bill::kTypeCreditRepay) return s.title_pay_money();
    if (b.type == Bill::kTypeTransfer) return s.tranfser_money();
    return s.money();
}

// Interest paid is labelled like spending, and a received reimbursement like income. Types not
// named here, such as transfers, repayments and refunds, take the neutral label.
QString previewAssetLabel(const Bill& b) {
    const S& s = S::current();
    switch (b.type) {
    case Bill::kTypeSpend:
    case Bill::kTypeBaoxiao:
    case Bill::kTypeInterestPaid: return s.spend_asset();
    case Bill::kTypeIncome:
    case Bill::kTypeBaoxiaoed: return s.baoxiao_in_assest();
    default: return s.common_asset();
    }
}

// The combined case has to be tested first, or a bill with both flags would show just one of them.
std::optional<QString> previewFlagLabel(const Bill& b) {
    const S& s = S::current();
    if (b.isNotCount() && b.isNotBudget()) return s.bill_flag_both();
    if (b.isNotCount()) return s.bill_flag_not_count_short();
    if (b.isNotBudget()) return s.bill_flag_not_budget_short();
    return std::nullopt;
}

// A section title over a related-bills card.
QLabel* previewSectionTitle(const QString& text) {
    auto* l = new QLabel(text);
    base::followTheme(l, [l] { base::styleLabel(l, 18, 600, base::theme().textMain); });
    l->setContentsMargins(4, 12, 0, 6);
    return l;
}

// Sets up a list of related bills, before or after its bills are set. `count` is captured by the
// row options, so it must equal the number of bills in the model. Of 3 rows the first takes the
// top border form, the second empty radii and the third the bottom form, while a single row takes
// the whole form.
void previewConfigureRelatedList(BillListView* list, int count, bool source) {
    list->setShrinkWrap(true);
    list->billDelegate()->setHorizontalInset(0);
    list->billModel()->setRowOptionsFor([count, source](int row, const Bill&) {
        BillItemRowOptions o;
        o.showDate = true;
        o.fullDate = source;
        o.withDivider = !source && row > 0;  // a divider under every row but the last
        o.withPrefixDot = source;
        if (count == 1) o.border = base::buildOptionBg();
        else if (row == 0) o.border = base::buildOptionBgTop();
        else if (row == count - 1) o.border = base::buildOptionBgBottom();
        else o.border = CornerRadii{};
        return o;
    });
    // The tapped bill opens without its own related bills, so previews do not lead on from a bill
    // to its refund and back again without end.
    list->setOnBillTap([list](const BillItemRow& row) { openBillPreview(list, row.bill, false, true); });
}

}  // namespace

// The builder holds a copy of the bill, so the caller's bill need not outlive this call.
void openBillPreview(QWidget* context, const Bill& bill, bool showRelatedBills, bool editable) {
    openSheet(context, [bill, showRelatedBills, editable](QWidget*) -> QWidget* {
        return new BillPreviewSheet(bill, showRelatedBills, editable);
    }, SheetOptions{std::nullopt, true, false});
}

// --- the sheet ----------------------------------------------------------------

BillPreviewSheet::BillPreviewSheet(const Bill& bill, bool showRelatedBills, bool editable, QWidget* parent)
    : QWidget(parent), _bill(bill) {
    setObjectName(QStringLiteral("BillPreviewSheet"));
    auto* outer = new PreviewSheetColumn(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _header = buildHeader(editable);
    outer->addWidget(_header);

    auto* scroll = new QScrollArea(this);
    // The body follows the viewport's width, which lets long texts wrap to it and leaves just the
    // vertical direction to scroll.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    _body = body;
    body->setObjectName(QStringLiteral("previewBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    column->addWidget(buildCard());

    const S& s = S::current();
    if (showRelatedBills) {
        // A refund or a received reimbursement points back to the bill it came from; the section
        // further down goes the other way, from a bill to its records.
        if (_bill.type == Bill::kTypeRefund || _bill.type == Bill::kTypeBaoxiaoed) {
            column->addWidget(previewSectionTitle(s.source_bill()));
            _sourceSection = new BillPreviewSourceBillsLayout(_bill);
            column->addWidget(_sourceSection);
        }
        const bool reimbursed = _bill.hasBaoxiaoedCompat();
        const bool refunded = _bill.hasRefunded();
        // One section serves both kinds of records and just its title differs. A bill that is both
        // reimbursed and refunded gets the combined title.
        if (reimbursed || refunded) {
            column->addWidget(previewSectionTitle(reimbursed && refunded ? s.baoxiao_ed_refund_title_records()
                                                  : reimbursed          ? s.baoxiao_ed_title_records()
                                                                        : s.refund_title_records()));
            _bindSection = new BillPreviewBindBillsLayout(_bill);
            column->addWidget(_bindSection);
        }
    }
    // A type number above kTypeBaoxiaoPack is treated as not supported, so a note with a store
    // link goes under the rows. This relies on that constant being the highest supported type: a
    // new type with a higher number would show the note too until the test is changed.
    if (_bill.type > Bill::kTypeBaoxiaoPack) {
        _upgrade = new QLabel;
        _upgrade->setAlignment(Qt::AlignCenter);
        _upgrade->setWordWrap(true);
        _upgrade->setTextFormat(Qt::RichText);
        // The colours are part of the HTML, so the whole text is built again when the callback
        // runs. The strings are escaped because the label renders them as rich text.
        base::followTheme(_upgrade, [this] {
            const ThemeData& t = base::theme();
            const S& s = S::current();
            _upgrade->setText(QStringLiteral("<span style='color:%1;font-size:12px'>%2 <a href='open_appstore' "
                                             "style='color:%3'>%4</a> %5</span>")
                                  .arg(t.textCaption.name(), s.not_support_bill_type_prefix().toHtmlEscaped(),
                                       t.colorScheme.secondary.name(), s.app_download_market_name_docs().toHtmlEscaped(),
                                       s.not_support_bill_type_suffix().toHtmlEscaped()));
        });
        // The href is a command word and not a web address; it goes to GotoHandler as it stands.
        connect(_upgrade, &QLabel::linkActivated, this, [this](const QString& link) { GotoHandler::openGoto(this, link); });
        _upgrade->setContentsMargins(0, 12, 0, 0);
        column->addWidget(_upgrade);
    }
    column->addSpacing(12);
    column->addStretch(1);
    // QScrollArea wants the layout of its widget in place before setWidget, hence this late call.
    scroll->setWidget(body);
    base::followTheme(body, [body, scroll] {
        const QString bg = base::theme().canvasColor.name();
        // The selector names the body, so the widgets inside it do not take over the background.
        body->setStyleSheet(QStringLiteral("#previewBody { background: %1; }").arg(bg));
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: %1; border: none; }").arg(bg));
    });
    outer->addWidget(scroll, 1);
    initState();
}

BillPreviewSheet::~BillPreviewSheet() { dispose(); }

QSize BillPreviewSheet::sizeHint() const {
    // As tall as the content, up to most of the window; wide enough for the
    // header's actions on desktop widths.
    const int width = 520;
    // A body with wrapped labels needs its height worked out for a given width. The maximum below
    // also takes in the plain and the minimum hint, so the largest of the three decides.
    const int body = _body->hasHeightForWidth() ? _body->heightForWidth(width) : _body->sizeHint().height();
    const int content = _header->sizeHint().height()
                        + std::max({body, _body->sizeHint().height(), _body->minimumSizeHint().height()}) + 16;
    // The limit is 85 percent of the window's height, or 900 when the sheet is its own window. A
    // window 800 high gives 680, so content of 1000 is shown 680 high and scrolls. A window 200
    // high gives 170, which is raised to 240.
    const int limit = window() && window() != this ? window()->height() * 85 / 100 : 900;
    return QSize(qMax(width, _body->sizeHint().width()), qMin(content, qMax(240, limit)));
}

QString BillPreviewSheet::titleOf(const Bill& bill) {
    const S& s = S::current();
    if (bill.type == Bill::kTypeRefund) return s.bill_preview_title_refund();
    if (bill.type == Bill::kTypeBaoxiaoed) return s.bill_preview_title_ed_baoxiao();
    return s.bill_preview_title();
}

QWidget* BillPreviewSheet::buildHeader(bool editable) {
    const S& s = S::current();
    SheetTitleOptions options;
    if (editable) {
        // Each text is also kept in _actionTexts, in the order of the buttons.
        auto add = [&](const QString& text, bool danger, std::function<void()> tap) {
            _actionTexts.append(text);
            ActionItem item;
            item.text = text;
            // The view is given as a factory, which may run after this method has returned, so it
            // copies what it needs.
            item.customView = [text, danger, tap] { return previewActionButton(text, danger, tap); };
            options.actions.append(item);
        };
        // Copy and refund depend on the bill. Edit and delete are offered on every editable sheet,
        // and bill_handler refuses with a toast where they are not allowed.
        if (_bill.canCopy()) add(s.copy_bill(), false, [this] { copyBill(); });
        if (_bill.canRefund()) add(s.refund_title(), false, [this] { refundBill(); });
        add(s.common_edit(), false, [this] { editBill(); });
        add(s.common_delete(), true, [this] { deleteBill(); });
    }
    return new SheetTitleWidget(titleOf(_bill), options);
}

// Adds one row with the label at the left and the values stacked at the right. `texts` repeats the
// content of `values` as plain strings for _rowTexts, so callers must keep the two alike. An empty
// onTap gives a row without arrow or hand cursor; `arrow` set to false keeps the tap but leaves
// out the arrow.
void BillPreviewSheet::addRow(QVBoxLayout* card, const QString& label, const QList<QWidget*>& values,
                              const QStringList& texts, std::function<void()> onTap, bool arrow) {
    _rowTexts.append({label, texts.join(QLatin1Char('\n'))});
    auto* row = new ZTTapSurface;
    row->setBackground({});
    auto* h = new QHBoxLayout(row);
    // onTap is tested here and again below, and must not be moved into the row before the last
    // test.
    h->setContentsMargins(16, 12, onTap && arrow ? 8 : 16, 12);
    h->setSpacing(12);
    auto* l = new QLabel(label);
    base::followTheme(l, [l] { base::styleLabel(l, 14, 0, base::theme().textSubtitle); });
    h->addWidget(l, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    for (QWidget* v : values) right->addWidget(v, 0, Qt::AlignRight);
    h->addLayout(right, 1);
    if (onTap) {
        if (arrow) h->addWidget(base::buildArrowIndicator(), 0, Qt::AlignVCenter);
        row->setOnTap(std::move(onTap));
        row->setCursor(Qt::PointingHandCursor);
    }
    // A short sheet scrolls its rows rather than squeezing them.
    row->setMinimumHeight(row->sizeHint().height());
    card->addWidget(row);
}

// Builds the rows from top to bottom in display order. Rows such as owner, tags, images and remark
// are left out when the bill has no data for them, while the asset row stays and says "none".
QWidget* BillPreviewSheet::buildCard() {
    const S& s = S::current();
    auto* card = new PreviewCard;
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    auto valueLabel = [](const QString& text, int size = 14, int weight = 0, std::optional<QColor> color = std::nullopt) {
        auto* l = new QLabel(text);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
        // An empty colour is resolved inside the callback, so it means the text colour of the
        // theme then in force and not of the one at creation.
        base::followTheme(l, [l, size, weight, color] {
            base::styleLabel(l, size, weight, color.value_or(base::theme().textMain));
        });
        return l;
    };

    // Amount.
    const BillMoneyItems money = BillDataHelper::getDisplayMoney(_bill, true);
    {
        QList<QWidget*> values;
        QStringList texts{money.totalMoneyStr};
        // The total is signed by the bill's own type, so its colour goes by the same type.
        // money.moneyType may have been flipped by a refund and would not fit this string.
        const int type = _bill.type;
        auto* total = new QLabel(money.totalMoneyStr);
        base::followTheme(total, [total, type] {
            const ThemeData& t = base::theme();
            base::styleLabel(total, 16, 700, base::getBillColor(type, t.isDark, t.textMain));
        });
        values.append(total);
        if (money.convertedMoneyStr) {
            values.append(valueLabel(*money.convertedMoneyStr, 12, 0, std::nullopt));
            texts.append(*money.convertedMoneyStr);
        }
        if (!money.extraTexts.isEmpty()) {
            const QString joined = money.extraTexts.join(QStringLiteral(", "));
            auto* extra = valueLabel(joined, 12);
            base::followTheme(extra, [extra] { base::styleLabel(extra, 12, 0, base::theme().textCaption); });
            values.append(extra);
            texts.append(joined);
        }
        if (const std::optional<QString> flag = previewFlagLabel(_bill)) {
            values.append(new ZTLabelWidget(*flag));
            texts.append(*flag);
        }
        addRow(rows, previewAmountLabel(_bill), values, texts, {});
    }
    // Category.
    if (!_bill.category) {
        // Without a category the title stands under the type label, and there are no statistics to
        // open.
        addRow(rows, s.str_type(), {valueLabel(_bill.getTitle())}, {_bill.getTitle()}, {});
    } else if (_bill.type != Bill::kTypeBaoxiaoed) {
        // A received reimbursement that has a category gets neither this row nor the type row.
        addRow(rows, s.category(), {valueLabel(_bill.getTitle())}, {_bill.getTitle()},
               [this] { BillPageLinks::current().openCategoryStat(this, _bill); });
    }
    // Owner.
    if (_bill.userName && !_bill.userName->isEmpty()) {
        addRow(rows, s.bill_owner(), {valueLabel(*_bill.userName)}, {*_bill.userName}, [this] {
            BillPageLinks::current().openMemberStat(this, _bill.bookId, *_bill.userName, _bill.userid);
        });
    }
    // Source.
    if (LoginSession::current().isLoggedIn() && _bill.packId > 0) {
        // The pack id alone does not tell where the bill came from, so the platform decides:
        // installments open tab 0, recurring bills tab 1. Bills of other platforms get no source
        // row.
        if (_bill.platform == Bill::kPlatformInstallment)
            addRow(rows, s.bill_source_short(), {valueLabel(s.installment_list_title())}, {s.installment_list_title()},
                   [this] { BillPageLinks::current().openRepeatTasks(this, 0); });
        else if (_bill.platform == Bill::kPlatformRepeatTask)
            addRow(rows, s.bill_source_short(), {valueLabel(s.repeattask_list_title())}, {s.repeattask_list_title()},
                   [this] { BillPageLinks::current().openRepeatTasks(this, 1); });
    }
    // Asset.
    {
        // A missing and an empty description both read as "none". The row can still be tapped,
        // because gotoAssets goes by the asset ids and not by this text.
        const QString desc = _bill.descinfo && !_bill.descinfo->isEmpty() ? *_bill.descinfo : s.common_none();
        addRow(rows, previewAssetLabel(_bill), {valueLabel(desc)}, {desc}, [this] { gotoAssets(); });
    }
    // Time.
    {
        const QString when = date_utils::time2DateTimeNoSecond(_bill.time);
        addRow(rows, _bill.type == Bill::kTypeBaoxiaoed ? s.baoxiao_time() : s.time(), {valueLabel(when)}, {when}, {});
    }
    // Tags.
    if (_bill.tagList && !_bill.tagList->isEmpty()) {
        auto* chips = new QWidget;
        auto* flow = new QHBoxLayout(chips);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->setSpacing(8);
        // The leading stretch takes up the spare width and pushes the chips to the right, in line
        // with the other values.
        flow->addStretch(1);
        QStringList names;
        for (const Tag& tag : *_bill.tagList) {
            names.append(tag.name);
            auto* chip = new TagWidget(tag, tag_chip::kNormal, tag_chip::kColorTint);
            chip->setOnTap([this](const Tag& t) { BillPageLinks::current().openTagStat(this, t.id, t.name); });
            flow->addWidget(chip);
        }
        addRow(rows, s.tag(), {chips}, {names.join(QStringLiteral(", "))}, {});
    }
    // Images.
    if (_bill.hasImages()) {
        // The layout is asked once, while the sheet is built; the images keep these sizes if the
        // window changes later.
        const bool mobile = Responsive::isMobile(this);
        const int size = mobile ? 48 : 64, radius = mobile ? 4 : 8, gap = mobile ? 4 : 6;
        auto* strip = new QWidget;
        auto* h = new QHBoxLayout(strip);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(gap);
        for (int i = 0; i < _bill.images->size(); ++i) {
            // Each item is given its place in the list, and the index that comes back on a tap
            // selects the image in the preview.
            h->addWidget(buildBillImageItem(_bill.images->at(i), size, radius, i, 0, [this](int index) { openImage(index); }));
        }
        auto* scroller = new QScrollArea;
        scroller->setWidget(strip);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The scroller is one image high and no wider than its strip. Three images 64 wide with
        // gaps of 6 make 204, so a short strip stays compact at the right, while a longer one can
        // be scrolled in the width that the row leaves.
        scroller->setFixedHeight(size);
        scroller->setMaximumWidth(strip->sizeHint().width());
        scroller->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        scroller->setAlignment(Qt::AlignRight);
        // From 6 images on a fade marks the right edge; with 5 there is none.
        if (_bill.images->size() > 5) {
            _imageFade = true;
            auto* fade = new PreviewImageFade(scroller);
            fade->setFixedWidth(12);
            scroller->installEventFilter(fade);
            fade->setGeometry(scroller->width() - 12, 0, 12, size);
            // The scroller does not have its final width when the fade is first placed. The scroll
            // range changes once the layout is done, and the fade then moves to the viewport's
            // right edge: a viewport 300 wide puts it at 288.
            QObject::connect(scroller->horizontalScrollBar(), &QScrollBar::rangeChanged, fade,
                             [fade, scroller, size] { fade->setGeometry(scroller->viewport()->width() - 12, 0, 12, size); });
        }
        // The recorded text of this row is the number of images, as the strip has no text of its
        // own.
        addRow(rows, s.image(), {scroller}, {QString::number(_bill.images->size())}, {});
    }
    // Remark.
    if (_bill.remark && !_bill.remark->isEmpty()) {
        QLabel* remark = valueLabel(*_bill.remark);
        // Wrapped lines keep their height when the sheet is short of room.
        remark->setMinimumHeight(
            remark->fontMetrics().boundingRect(QRect(0, 0, 300, 100000), Qt::TextWordWrap, *_bill.remark).height());
        // A tap copies the remark and opens no page, so the row goes without the arrow.
        addRow(rows, s.remark(), {remark}, {*_bill.remark}, [this] { copyRemark(); }, false);
    }
    return card;
}

std::optional<BaseState::EventMap> BillPreviewSheet::initEventBus() {
    EventMap map;
    map.emplace_back(EventNames::billDelete, handler([this](const QVariant& arg) {
                         // An event that does not carry a bill is ignored.
                         if (!arg.canConvert<Bill>()) return;
                         const Bill deleted = arg.value<Bill>();
                         const qint64 source = _bill.extra ? _bill.extra->refundsid : -1;
                         // The sheet closes when the deleted bill is the source of this refund or
                         // one of this bill's own records, as it would otherwise go on showing a
                         // link to a bill that is gone. The -1 that stands for missing extra data
                         // is ruled out by the test for a positive id.
                         if ((source > 0 && deleted.id == source) || _bill.isSubBill(deleted.id)) close();
                     }));
    return map;
}

void BillPreviewSheet::close() {
    // Both the delete event and the actions can ask for closing; calls after the first do nothing.
    if (_closing) return;
    _closing = true;
    // A sheet that is not inside an overlay route has nothing to close and is just hidden.
    if (!OverlayRoute::closeRouteOf(this)) hide();
}

void BillPreviewSheet::copyBill() {
    // The copy goes straight to the entry page and does not pass the checks of bill_handler, so
    // other members' bills are refused here.
    if (Bill::isOtherUserBill(&_bill)) {
        functions::toast(S::current().error_can_not_option_other_bill());
        return;
    }
    QWidget* context = parentWidget() ? window() : this;
    // The bill and the context are taken first, because the sheet and its members may be gone
    // after close(). Nothing below that call may use _bill; the refund and edit actions follow the
    // same order.
    const Bill bill = _bill;
    close();
    BillPageLinks::current().openSubmitBill(context, bill, true);
}

void BillPreviewSheet::refundBill() {
    // The next page needs a context that stays when the sheet goes, so it gets the window, asked
    // for while the sheet is still inside it.
    QWidget* context = window();
    const Bill bill = _bill;
    close();
    BillPageLinks::current().openNewRefund(context, bill);
}

void BillPreviewSheet::editBill() {
    QWidget* context = window();
    const Bill bill = _bill;
    // The sheet closes before the checks run, so a refused edit leaves just the toast on the page
    // behind.
    close();
    bill_handler::onEditBill(context, bill);
}

void BillPreviewSheet::deleteBill() {
    // The sheet stays open behind the confirmation and may be closed and destroyed before the user
    // answers, so the callback holds a guarded pointer.
    QPointer<BillPreviewSheet> self(this);
    bill_handler::onDeleteBill(window(), _bill, [self] {
        if (self) self->close();
    });
}

void BillPreviewSheet::copyRemark() {
    functions::copyToClipboard(_bill.remark, S::current().remark_has_copied());
}

void BillPreviewSheet::openImage(int index) {
    QStringList urls;
    // A key without an address becomes an empty string and is not dropped, so that the positions
    // in `urls` still match `index`.
    for (const QString& key : *_bill.images) urls.append(BillImageSource::imageUrl(key, false).value_or(QString()));
    BillImageSource::current().openPreview(window(), urls, index);
}

// Names the fields that hold asset ids, which differ by type: a debt received uses assetid and
// targetid, a debt repaid fromid and assetid, interest assetid alone. The default gives all three,
// and ids that match no asset drop out in the query of gotoAssets.
QList<qint64> BillPreviewSheet::assetIdsOf(const Bill& b) {
    switch (b.type) {
    case Bill::kTypeDebtReceive: return {b.assetid, b.targetid};
    case Bill::kTypeDebtRepay: return {b.fromid, b.assetid};
    case Bill::kTypeInterestPaid:
    case Bill::kTypeInterestReceived: return {b.assetid};
    default: return {b.assetid, b.fromid, b.targetid};
    }
}

void BillPreviewSheet::gotoAssets() {
    // The query below is limited to the login user's assets, so another member's bill does nothing
    // on a tap.
    if (Bill::isOtherUserBill(&_bill)) return;
    const QList<qint64> ids = assetIdsOf(_bill);
    QStringList idConditions;
    // The arguments must follow the order of the placeholders: the user id first, then one id for
    // each condition. A spending bill has the default three ids and so passes four arguments.
    SqlArgs args{LoginSession::current().loginUserId()};
    for (qint64 id : ids) {
        idConditions.append(QStringLiteral("id=?"));
        args.append(id);
    }
    AssetDao::List assets;
    try {
        QueryOptions q;
        // The conditions already contain their own "=?".
        q.whereEquals = false;
        // The brackets keep the ids together as one condition beside the user id; without them the
        // OR could let in assets of other users.
        assets = AssetDao().listAll({QStringLiteral("userid=?"), QLatin1Char('(') + idConditions.join(QStringLiteral(" OR ")) + QLatin1Char(')')},
                                    args, q);
    } catch (const std::exception& e) {
        // A failed read is logged and ends like a search without a match: no page opens.
        logger::loge(QString::fromUtf8(e.what()));
        return;
    }
    if (assets.isEmpty()) return;
    // A single match opens its details at once; with two or more, as for a transfer between two
    // assets, the user chooses from a list.
    if (assets.size() == 1) {
        BillPageLinks::current().openAssetDetails(this, assets.first()->assetId, assets.first()->name);
        return;
    }
    QStringList names, pictures;
    // Names and pictures are filled in the order of `assets`, so the index chosen in the list fits
    // all three.
    for (const auto& a : assets) {
        names.append(a->name);
        // The loan stype decides whatever the type is, so it has to be tested before the type.
        if (a->stype == Asset::kSTypeLoan) pictures.append(ServerHostConfig::getResUrl(QStringLiteral("ic_asset_loan.svg")));
        else if (a->type == Asset::kTypeDebtLoan) pictures.append(ServerHostConfig::getResUrl(QStringLiteral("ic_asset_debt.svg")));
        else pictures.append(a->icon.value_or(QString()));
    }
    QPointer<BillPreviewSheet> self(this);
    openSheet(this, [names, pictures, assets, self](QWidget*) -> QWidget* {
        ListSheetOptions sheet;
        sheet.title = S::current().goto_asset_details();
        sheet.shrinkWrap = true;
        SimpleOptionListOptions extra;
        extra.pictures = pictures;
        extra.pictureSize = 24;
        // The callback has to close the list, which does not exist yet when the callback is made.
        // The shared holder is filled right after construction, and its QPointer turns null if the
        // list is destroyed.
        auto holder = std::make_shared<QPointer<QWidget>>();
        auto* list = new SimpleOptionListSheet(
            names,
            [holder, assets, self](int index, const QString&) {
                // The list closes first. The details then open from the preview's window, or not
                // at all if the preview has gone meanwhile.
                if (*holder) OverlayRoute::closeRouteOf(*holder);
                if (self && index >= 0 && index < assets.size())
                    BillPageLinks::current().openAssetDetails(self->window(), assets[index]->assetId, assets[index]->name);
            },
            sheet, extra);
        *holder = list;
        return list;
    });
}

// --- related bills --------------------------------------------------------------

namespace {

QLabel* previewSectionMessage(const QString& text) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    l->setContentsMargins(16, 16, 16, 16);
    base::followTheme(l, [l] { base::styleLabel(l, 13, 0, base::theme().textCaption); });
    return l;
}

}  // namespace

// Finds the bill that a refund or a received reimbursement came from, by refundsid or bxsid. The
// result is empty without extra data, for other types, for an id below 1 and when no bill is
// found. A database error is not caught here and reaches the constructor.
std::optional<Bill> BillPreviewSourceBillsLayout::loadSource(const Bill& bill) {
    if (!bill.extra) return std::nullopt;
    const qint64 id = bill.type == Bill::kTypeRefund ? bill.extra->refundsid
                      : bill.type == Bill::kTypeBaoxiaoed ? bill.extra->bxsid
                                                         : -1;
    if (id < 1) return std::nullopt;
    const BillDao::Ptr found = BillDao().findById(id, true, true);
    if (!found) return std::nullopt;
    return *found;
}

BillPreviewSourceBillsLayout::BillPreviewSourceBillsLayout(const Bill& bill, QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    std::optional<Bill> source;
    // A read error is logged and then looks the same as a missing source: the card shows the
    // not-found message.
    try {
        source = loadSource(bill);
    } catch (const std::exception& e) {
        logger::loge(QString::fromUtf8(e.what()));
    }
    auto* card = new PreviewCard;
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(0, 0, 0, 0);
    if (!source) {
        _message = previewSectionMessage(S::current().source_bill_not_found());
        inner->addWidget(_message);
    } else {
        _list = new BillListView(card);
        // The count of 1 matches the single bill set below, so the row gets the whole border form.
        previewConfigureRelatedList(_list, 1, true);
        _list->billModel()->setBills({*source});
        inner->addWidget(_list);
    }
    v->addWidget(card);
}

// Collects the reimbursements first and then the refunds, so a bill with both shows them in that
// order. Ids whose bill is not found are skipped, so the list can be shorter than the ids, or
// empty. It returns a list in each case; a failed read leaves by exception.
std::optional<QList<Bill>> BillPreviewBindBillsLayout::loadBound(const Bill& bill) {
    QList<Bill> out;
    const BillDao dao;
    // Bills reimbursed the legacy way add no reimbursements here; the constructor gives them a
    // button instead.
    if (bill.isBaoXiao() && bill.hasBaoxiaoedCompat() && !bill.hasBaoxiaoedOld() && bill.extra) {
        for (qint64 id : bill.extra->getBaoxiaoEDBillIds())
            if (const BillDao::Ptr b = dao.findById(id, true, true)) out.append(*b);
    }
    if (bill.canRefund() && bill.hasRefunded()) {
        for (qint64 id : bill.extra->getRefundBillIds())
            if (const BillDao::Ptr b = dao.findById(id, true, true)) out.append(*b);
    }
    return out;
}

BillPreviewBindBillsLayout::BillPreviewBindBillsLayout(const Bill& bill, QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    // Stays empty only if the read throws, and just that case shows the message. An empty list is
    // a good read with nothing to show.
    std::optional<QList<Bill>> bound;
    try {
        bound = loadBound(bill);
    } catch (const std::exception& e) {
        logger::loge(QString::fromUtf8(e.what()));
    }
    auto* card = new PreviewCard;
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    if (!bound) {
        _message = previewSectionMessage(S::current().bind_bills_not_found());
        inner->addWidget(_message);
    } else {
        // The button stands above the list and does not replace it, since a bill reimbursed the
        // legacy way can still have refunds to list.
        if (bill.hasBaoxiaoedOld()) {
            auto* button = new QPushButton(S::current().baoxiao_record_upgrade_tips());
            button->setCursor(Qt::PointingHandCursor);
            base::followTheme(button, [button] {
                button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                                     " font-size: 13px; padding: 12px; text-align: left; }")
                                          .arg(base::theme().colorScheme.secondary.name()));
            });
            // The window is asked for at the click, when this widget has its place in the sheet.
            connect(button, &QPushButton::clicked, this, [this] { BillPageLinks::current().openBaoxiaoManage(window()); });
            _upgradeButton = button;
            inner->addWidget(button);
        }
        if (!bound->isEmpty()) {
            _list = new BillListView(card);
            // The number of bills loaded is passed, not the number of ids on the bill: with 3 ids
            // and one bill missing, row 1 is the last and must take the bottom form.
            previewConfigureRelatedList(_list, int(bound->size()), false);
            _list->billModel()->setBills(*bound);
            inner->addWidget(_list);
        }
    }
    v->addWidget(card);
}
