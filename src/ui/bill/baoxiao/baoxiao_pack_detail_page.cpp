/*
 * Shows the bills of one reimbursement pack in a scrolling page with a title and a hint below the
 * list. The constructor builds the widgets, then calls initState() and loads the list for the
 * first time. Later edit and delete events lead back to _refreshList(), which reads the whole pack
 * again. _bills is the shared state: the refresh fills it, and the list model and the title are
 * both set from it.
 */
#include "ui/bill/baoxiao/baoxiao_pack_detail_page.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <span>

#include "core/eventbus/event_names.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/logger.h"
#include "utils/login_session.h"

BaoxiaoPackDetailPage::BaoxiaoPackDetailPage(Bill pack, QWidget* parent) : QWidget(parent), _pack(std::move(pack)) {
    setObjectName(QStringLiteral("BaoxiaoPackDetailPage"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    _list = new BillListView;
    // The list sits in the page's own scroll area together with the hint, so it takes its full
    // height and the two scroll as one.
    _list->setShrinkWrap(true);
    _titleLabel = new QLabel;
    base::followTheme(_titleLabel, [this] { base::styleLabel(_titleLabel, base::theme().appBarTitle); });
    auto* scroll = new QScrollArea;
    _scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    ZTAppBarOptions bar;
    bar.titleWidget = _titleLabel;
    bar.centerTitle = false;
    bar.withDivider = true;
    bar.tapScrollToTop = true;
    bar.primaryScroll = scroll;
    v->addWidget(ZTAppBar::build(bar));

    auto* body = new QWidget;
    auto* bv = new QVBoxLayout(body);
    bv->setContentsMargins(0, 12, 0, 24);
    bv->setSpacing(12);
    bv->addWidget(_list);
    auto* hint = new QLabel(S::current().baoxiao_pack_hint());
    hint->setWordWrap(true);
    hint->setContentsMargins(16, 0, 16, 0);
    base::followTheme(hint, [hint] { base::styleLabel(hint, 12, 0, base::theme().hintColor); });
    bv->addWidget(hint);
    bv->addStretch(1);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    v->addWidget(scroll, 1);
    // The callback uses _scroll and its content widget, so it is registered only after setWidget()
    // has set that content.
    base::followTheme(this, [this] {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, base::theme().scaffoldBackground);
        setPalette(pal);
        for (QWidget* w : {static_cast<QWidget*>(_scroll->viewport()), _scroll->widget()}) {
            w->setAutoFillBackground(true);
            w->setPalette(pal);
        }
    });
    // Comes after all the building: a refresh writes to _list and _titleLabel, so both must exist
    // first.
    initState();
    _refreshList();
}

BaoxiaoPackDetailPage::~BaoxiaoPackDetailPage() { dispose(); }

// The count shows only from six bills on: 5 leaves the plain title, 6 appends "(6)".
QString BaoxiaoPackDetailPage::titleFor(int count) {
    QString title = S::current().ed_baoxiao_pack_detail();
    if (count >= 6) title += QStringLiteral("(%1)").arg(count);
    return title;
}

QString BaoxiaoPackDetailPage::titleText() const { return titleFor(int(_bills.size())); }

// Rebuilds the list from the database, skipping null entries and bills marked deleted. A failed
// read is logged and leaves an empty page, and the title is updated in either case.
void BaoxiaoPackDetailPage::_refreshList() {
    _bills.clear();
    try {
        for (const auto& b : BillDao().listByPackId(LoginSession::current().loginUserId(), _pack.packId, _pack.assetid))
            if (b && b->status != Bill::kStatusDeleted) _bills.append(*b);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("reimbursement pack: ") + QString::fromUtf8(e.what()));
        // The error may come after some bills were appended; clearing again avoids showing part of
        // a pack as if it were the whole.
        _bills.clear();
    }
    Bill::sortBySourceBillTimeDesc(std::span<Bill>(_bills.data(), size_t(_bills.size())));
    const int last = int(_bills.size()) - 1;
    // Rounds the outer corners of the list as a block: of three bills, row 0 gets the top, row 1
    // none and row 2 the bottom, while a single bill gets all of them. The last index is captured
    // by value, so this has to be set again on each refresh, and before setBills() supplies the
    // new rows.
    _list->billModel()->setRowOptionsFor([last](int row, const Bill&) {
        BillItemRowOptions options;
        options.fullDate = true;
        options.showDate = true;
        if (row == 0 && row == last) options.border = base::buildOptionBg();
        else if (row == 0) options.border = base::buildOptionBgTop();
        else if (row == last) options.border = base::buildOptionBgBottom();
        else options.border = CornerRadii{};
        return options;
    });
    _list->billModel()->setBills(_bills);
    _titleLabel->setText(titleText());
}

// The event's payload is ignored: an edit may add a bill to the pack or take one out, so either
// event reloads everything.
std::optional<BaseState::EventMap> BaoxiaoPackDetailPage::initEventBus() {
    EventMap map;
    map.emplace_back(EventNames::billEdit, handler([this](const QVariant&) { _refreshList(); }));
    map.emplace_back(EventNames::billDelete, handler([this](const QVariant&) { _refreshList(); }));
    return map;
}
