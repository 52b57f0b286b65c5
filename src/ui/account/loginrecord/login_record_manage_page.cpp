/*
 * Shows the devices an account is logged in on and lets the user remove other ones. The presenter
 * holds the records as an optional list: the page's listener runs _refresh, which picks the
 * spinner or the list and copies the records into the model, from which the delegate paints the
 * rows. The delete button is drawn and not a widget, so the page tests a click against the same
 * rectangle the delegate paints. Row numbers tie the parts together: the model keeps the
 * presenter's order, and a row goes back to the presenter as the index to delete.
 */
#include "ui/account/loginrecord/login_record_manage_page.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QSysInfo>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/widget/tips_sheets.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"
#include "utils/platform_utils.h"

void LoginRecordListModel::setRecords(const QList<LoginRecord>& records) {
    // The reset tells the view that its old indexes are void, so the selection and current row do
    // not survive a refresh.
    beginResetModel();
    _records = records;
    endResetModel();
}

QString LoginRecordListModel::shownName(const LoginRecord& record) {
    // Every request of this program names the device "Windows", as the
    // protocol has it; the record of this machine names the system it runs.
    const QString name = record.name.value_or(QStringLiteral("--"));
    // Both conditions are needed: a remote device named "Windows" keeps that name, because the
    // system name is known for this machine alone. A record without a name shows "--", on this
    // machine too.
    if (record.isCurrentLogin() && name == QLatin1String("Windows")) return QSysInfo::prettyProductName();
    return name;
}

// A valid parent means the view asks for children of a row; a flat list has none, hence 0.
int LoginRecordListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_records.size()); }

QVariant LoginRecordListModel::data(const QModelIndex& index, int role) const {
    // A row past the end gives an empty QVariant, which the delegate reads as empty text and
    // false.
    if (!index.isValid() || index.row() >= _records.size()) return {};
    const LoginRecord& record = _records.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return shownName(record);
    // A record without a time gives an empty string, so the second line of its row stays blank.
    case TimeRole: return record.time ? date_utils::time2DateTimeNoSecond(*record.time) : QString();
    case CurrentRole: return record.isCurrentLogin();
    default: return {};
    }
}

QSize LoginRecordItemWidget::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The gap belongs to the row: 64 for the card and 12 below it make 76. The height does not
    // depend on the record, which setUniformItemSizes in the page relies on.
    return QSize(option.rect.width(), kRowHeight + kGap);
}

// Takes the full row, gap included, in the view's viewport coordinates. For a row at 0,0 that is
// 400 wide and 76 high, the card is 64 high with right() 399 and centre y 31, so the button starts
// at 399 - 16 - 72 = 311 and 31 - 14 = 17. Both paint and the page's click test use it; a second
// copy of these numbers would let the drawn and the clickable area drift apart.
QRect LoginRecordItemWidget::buttonRect(const QRect& row) {
    const QRect card = row.adjusted(0, 0, 0, -kGap);
    return QRect(card.right() - 16 - 72, card.center().y() - 14, 72, 28);
}

// Draws from the back to the front: card, focus ring, name, time, button. The painter is shared
// with the other rows, so save and restore keep the pen, brush, font and hints from leaking into
// the next one.
void LoginRecordItemWidget::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeData& theme = base::theme();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(0, 0, 0, -kGap);
    p->setPen(Qt::NoPen);
    p->setBrush(theme.cardColor);
    p->drawRoundedRect(card, theme.cornerRadius, theme.cornerRadius);
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(theme.colorScheme.secondary, 1.5));
        p->setBrush(Qt::NoBrush);
        // Drawn 1 pixel inside the card so that the 1.5 wide line is not cut off at the row's
        // edge.
        p->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), theme.cornerRadius, theme.cornerRadius);
    }
    QFont title = option.font;
    title.setPixelSize(theme.bodyMedium.size);
    p->setFont(title);
    p->setPen(theme.textMain);
    // The right inset is the button's margin and width plus 12 of air. In a row 400 wide the text
    // runs from 16 to 299 and the button begins at 311, so a long name is elided before it reaches
    // the button.
    const QRect text = card.adjusted(16, 10, -16 - 72 - 12, -10);
    p->drawText(QRect(text.left(), text.top(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    QFont small = option.font;
    small.setPixelSize(theme.bodySmall.size);
    p->setFont(small);
    p->setPen(theme.textCaption);
    p->drawText(QRect(text.left(), text.center().y(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(LoginRecordListModel::TimeRole).toString());
    // The same pill serves as a label on this device's row and as a delete button on the others;
    // confirmDelete refuses the current row, so a click on the label has no effect.
    const bool current = index.data(LoginRecordListModel::CurrentRole).toBool();
    const QRect button = buttonRect(option.rect);
    const QColor colour = current ? theme.colorScheme.secondary : theme.colorScheme.error;
    p->setPen(Qt::NoPen);
    p->setBrush(base::withOpacity(colour, 0.12));
    p->drawRoundedRect(button, 14, 14);
    p->setPen(colour);
    p->drawText(button, Qt::AlignCenter, current ? S::current().login_record_current() : S::current().common_delete());
    p->restore();
}

LoginRecordManagePage::LoginRecordManagePage(QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<LoginRecordManagePresenterImpl>()) {
    setObjectName(QStringLiteral("LoginRecordManagePage"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _model = new LoginRecordListModel(this);
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("LoginRecordList"));
    _list->setModel(_model);
    // The view does not take ownership of a delegate; the parent passed here is what frees it.
    _list->setItemDelegate(new LoginRecordItemWidget(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setUniformItemSizes(true);
    _list->setSpacing(0);
    _list->setContentsMargins(12, 12, 12, 12);
    _list->viewport()->setContentsMargins(12, 12, 12, 0);
    // The callbacks below are kept by other objects, so they hold a guarded pointer and do nothing
    // once the page is gone.
    QPointer<LoginRecordManagePage> self(this);
    ZTAppBar::Options bar;
    bar.title = s.login_record_manage();
    bar.tapScrollToTop = true;
    bar.primaryScroll = _list;
    bar.actions.append(static_cast<QWidget*>(ZTAppBar::buildSimpleBarAction(
        [self] {
            if (self) self->showTips();
        },
        ZTAppBar::SimpleBarActionOptions{std::nullopt, QString(), std::nullopt, s.common_shuoming(), std::nullopt,
                                         s.common_shuoming()})));
    column->addWidget(ZTAppBar::build(bar, this));
    auto* host = new QWidget(this);
    _stack = new QStackedLayout(host);
    auto* spinnerHost = new QWidget(host);
    auto* spinnerColumn = new QVBoxLayout(spinnerHost);
    auto* spinner = new ZTActivityIndicator(QColor(), 12, spinnerHost);
    spinner->setObjectName(QStringLiteral("LoginRecordLoading"));
    spinnerColumn->addWidget(spinner, 0, Qt::AlignCenter);
    // The order of insertion matters: _refresh selects the spinner as index 0 and the list as
    // index 1.
    _stack->addWidget(spinnerHost);
    auto* listHost = new QWidget(host);
    auto* listColumn = new QVBoxLayout(listHost);
    listColumn->setContentsMargins(12, 12, 12, 0);
    listColumn->addWidget(_list);
    _stack->addWidget(listHost);
    column->addWidget(host, 1);
    base::followTheme(this, [this] {
        _list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, base::theme().scaffoldBackground);
        setPalette(palette);
        // A plain child widget fills itself with the palette's Window colour only when this is on;
        // the list above it is transparent and lets that colour through.
        setAutoFillBackground(true);
    });
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        // The clicked signal carries an index but no position, so the cursor is mapped into the
        // viewport, the coordinate system visualRect uses.
        const QPoint at = _list->viewport()->mapFromGlobal(QCursor::pos());
        if (LoginRecordItemWidget::buttonRect(_list->visualRect(index)).contains(at)) confirmDelete(index.row());
    });
    // Activation, such as Enter on the focused row, gives keyboard users the deletion without the
    // button's rectangle being tested.
    connect(_list, &QListView::activated, this, [this](const QModelIndex& index) {
        if (!index.data(LoginRecordListModel::CurrentRole).toBool()) confirmDelete(index.row());
    });
    _presenter->setListener([self] {
        if (self) self->_refresh();
    });
    // The listener is in place before the load begins, so a change reported during it reaches the
    // page, and this first refresh shows the presenter's present state.
    _refresh();
    _presenter->load();
}

LoginRecordManagePage::~LoginRecordManagePage() = default;

void LoginRecordManagePage::start(QWidget* context) {
    if (Responsive::isTablet(context) || Responsive::isDesktop(context)) {
        SheetOptions options;
        options.showAsDialog = true;
        openSheet(context, [](QWidget* route) { return new LoginRecordManagePage(route); }, options);
    } else {
        gotoPage(context, new LoginRecordManagePage());
    }
}

bool LoginRecordManagePage::loading() const { return !_presenter->records().has_value(); }

void LoginRecordManagePage::_refresh() {
    const auto& records = _presenter->records();
    // An empty optional means not loaded and shows the spinner; a loaded but empty list shows the
    // list side with no rows.
    _stack->setCurrentIndex(records ? 1 : 0);
    _model->setRecords(records.value_or(QList<LoginRecord>()));
}

// Reached from the mouse and the keyboard, so the checks sit here: records not loaded, a row out
// of range and this device itself are ignored before a dialog opens. The removal starts in the
// confirm callback, not here.
void LoginRecordManagePage::confirmDelete(int row) {
    const auto& records = _presenter->records();
    if (!records || row < 0 || row >= records->size() || records->at(row).isCurrentLogin()) return;
    QPointer<LoginRecordManagePage> self(this);
    platform_utils::DialogReactOptions dialog;
    dialog.title = S::current().common_delete();
    dialog.message = S::current().login_record_delete_confirm_msg();
    dialog.themeColor = base::theme().colorScheme.error;
    dialog.confirmCallback = [self, row] {
        if (self) self->_presenter->doDelete(row);
    };
    platform_utils::showDialogReact(std::move(dialog));
}

void LoginRecordManagePage::showTips() {
    const S& s = S::current();
    const QList<TileItem> items = {{s.login_record_tips_delete(), s.login_record_tips_delete_hint(), std::nullopt},
                                   {s.login_record_tips_reset(), s.login_record_tips_reset_hint(), std::nullopt},
                                   {s.login_record_tips_repeat(), s.login_record_tips_repeat_hint(), std::nullopt}};
    // The items are captured by value, so the builder does not depend on this function's locals
    // still existing.
    openSheet(this, [items](QWidget* route) { return new TileTipsListSheet(S::current().common_shuoming(), items, {}, route); });
}
