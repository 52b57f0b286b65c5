/*
 * Shows the bills of one import pack and keeps the list, the title and the summary in step. All
 * reading goes through reload, which queries the bills in the current order, regroups them in
 * _grouped and passes the result to the three views. The constructor builds the widgets before it
 * registers the events and loads; later flipOrder and the edit and delete events lead back to
 * reload.
 */
#include "ui/bill/bill_list_by_import_pack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "bean/billlist/range_bill_lists.h"
#include "core/eventbus/event_names.h"
#include "core/theme/theme_helper.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/search/bill_list_stat_summary_widget.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/logger.h"
#include "utils/login_session.h"

BillListByImportPack::BillListByImportPack(qint64 packId, QWidget* parent)
    : QWidget(parent), _packId(packId), _grouped(std::make_unique<RangeBillListDay>(true, false)) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // The list is made ahead of its place in the layout, because the bar's options need it as the
    // view to scroll.
    _list = new BillListView;
    _titleLabel = new QLabel;
    base::followTheme(_titleLabel, [this] { base::styleLabel(_titleLabel, base::theme().appBarTitle); });
    ZTAppBarOptions bar;
    bar.titleWidget = _titleLabel;
    bar.centerTitle = false;
    bar.withDivider = true;
    bar.tapScrollToTop = true;
    bar.primaryScroll = _list;
    _bar = new ZTAppBar(bar);
    v->addWidget(_bar);

    // The summary card with the counts of the bill kinds; its sort icon
    // flips the order.
    _summary = new BillListStatSummaryWidget(S::current().import_summary(), true, [this] { flipOrder(); });
    v->addWidget(_summary);
    v->addWidget(_list, 1);
    base::followTheme(this, [this] {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, base::theme().scaffoldBackground);
        setPalette(pal);
        updateSummary();
    });
    initState();
    reload();
}

BillListByImportPack::~BillListByImportPack() { dispose(); }

QString BillListByImportPack::titleText() const {
    const qsizetype count = _grouped->billCount();
    QString t = S::current().import_pack_detail();
    // 5 bills leave the plain title, 6 put "(6)" at its end.
    if (count > 5) t += QStringLiteral("(%1)").arg(count);
    return t;
}

void BillListByImportPack::reload() {
    QList<Bill> bills;
    // A failed read is logged and the page shows what was gathered so far, which is nothing if the
    // query itself threw.
    try {
        for (const auto& b : BillDao().listByPackId(LoginSession::current().loginUserId(), _packId, std::nullopt, _newestFirst))
            bills.append(*b);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("import pack: ") + QString::fromUtf8(e.what()));
    }
    // This has to come first: the rows, the title's count and the summary are all taken from
    // _grouped.
    _grouped->refresh(bills, _newestFirst);
    _list->billModel()->setRows(*_grouped);
    _titleLabel->setText(titleText());
    updateSummary();
}

void BillListByImportPack::flipOrder() {
    _newestFirst = !_newestFirst;
    reload();
}

void BillListByImportPack::updateSummary() {
    if (!_summary) return;
    // _grouped is refreshed in place and not replaced, so the pointer handed out here stays good
    // between reloads.
    _summary->setList(_grouped.get());
    _summary->setSortDescending(_newestFirst);
}

std::optional<BaseState::EventMap> BillListByImportPack::initEventBus() {
    EventMap map;
    map.emplace_back(EventNames::billEdit, handler([this](const QVariant&) { reload(); }));
    map.emplace_back(EventNames::billDelete, handler([this](const QVariant&) { reload(); }));
    return map;
}
