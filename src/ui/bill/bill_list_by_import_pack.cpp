#include "ui/bill/bill_list_by_import_pack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "bean/billlist/range_bill_lists.h"
#include "core/eventbus/event_names.h"
#include "core/theme/theme_helper.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"
#include "utils/logger.h"
#include "utils/login_session.h"

namespace {

class ImportPackSummaryCard : public QWidget {
public:
    explicit ImportPackSummaryCard(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(base::theme().cardColor);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

}  // namespace

BillListByImportPack::BillListByImportPack(qint64 packId, QWidget* parent)
    : QWidget(parent), _packId(packId), _grouped(std::make_unique<RangeBillListDay>(true, false)) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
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

    auto* summary = new ImportPackSummaryCard;
    auto* h = new QHBoxLayout(summary);
    h->setContentsMargins(16, 12, 12, 12);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(S::current().import_summary());
    base::followTheme(title, [title] { base::styleLabel(title, 15, 600, base::theme().textMain); });
    _summary = new QLabel;
    base::followTheme(_summary, [this] { base::styleLabel(_summary, 12, 0, base::theme().textSubtitle); });
    texts->addWidget(title);
    texts->addWidget(_summary);
    h->addLayout(texts, 1);
    _sort = new QPushButton;
    _sort->setFlat(true);
    _sort->setCursor(Qt::PointingHandCursor);
    _sort->setFixedSize(36, 36);
    connect(_sort, &QPushButton::clicked, this, [this] { flipOrder(); });
    h->addWidget(_sort);
    auto* summaryHost = new QWidget;
    auto* sh = new QVBoxLayout(summaryHost);
    sh->setContentsMargins(12, 12, 12, 0);
    sh->addWidget(summary);
    v->addWidget(summaryHost);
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
    if (count > 5) t += QStringLiteral("(%1)").arg(count);
    return t;
}

void BillListByImportPack::reload() {
    QList<Bill> bills;
    try {
        for (const auto& b : BillDao().listByPackId(LoginSession::current().loginUserId(), _packId, std::nullopt, _newestFirst))
            bills.append(*b);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("import pack: ") + QString::fromUtf8(e.what()));
    }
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
    const StatSet& total = _grouped->totalStat;
    _summary->setText(QStringLiteral("%1 · %2 %3 · %4 %5")
                          .arg(_grouped->billCount())
                          .arg(S::current().spend(), date_utils::formatMoney(total.totalSpend()))
                          .arg(S::current().income(), date_utils::formatMoney(total.totalIncome())));
    const QColor c = base::theme().textMain;
    _sort->setIcon(QIcon(base::glyphPicture(base::Glyph::ChevronDown, 20, c)
                             .transformed(QTransform().rotate(_newestFirst ? 0 : 180))));
    _sort->setToolTip(_newestFirst ? QStringLiteral("↓") : QStringLiteral("↑"));
}

std::optional<BaseState::EventMap> BillListByImportPack::initEventBus() {
    EventMap map;
    map.emplace_back(EventNames::billEdit, handler([this](const QVariant&) { reload(); }));
    map.emplace_back(EventNames::billDelete, handler([this](const QVariant&) { reload(); }));
    return map;
}
