/*
 * Explains the data upgrade on a card and runs it when the button is pressed. The page is only an
 * app bar around the card and passes its callback through. On success the stored flag is written
 * first, then the callback runs, then a sync is awaited; after a refusal the button becomes usable
 * again and the callback is not called.
 */
#include "ui/baoxiao/bx_manage_page_before_upgrade.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/kv/kv.h"
#include "core/network/api/baoxiao_api.h"
#include "core/snyc/data_syncer_v2.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"

namespace {

class BxUpgradeCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colour is read from the theme at each paint, so none is stored here.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(base::theme().cardColor);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

}  // namespace

BaoxiaoUpgradeWidget::BaoxiaoUpgradeWidget(std::function<void(bool)> onDone, QWidget* parent)
    : QWidget(parent), _onDone(std::move(onDone)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    auto* card = new BxUpgradeCard(this);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(10);
    const S& s = S::current();
    const QStringList lines{s.baoxiao_upgrade_title(), s.baoxiao_upgrade_msg1(), s.baoxiao_upgrade_msg2(),
                            s.baoxiao_upgrade_msg3(), s.baoxiao_upgrade_msg4()};
    for (int i = 0; i < lines.size(); ++i) {
        auto* label = new QLabel(lines[i], card);
        label->setWordWrap(true);
        // Style goes by position: of the five lines, index 0 is the bold title and index 4 the
        // orange warning. A line added at the end would become the warning.
        const bool title = i == 0;
        const bool warning = i == lines.size() - 1;
        base::followTheme(label, [label, title, warning] {
            base::styleLabel(label, title ? 15 : 14, title ? 600 : 0,
                             warning ? QColor(0xff, 0x98, 0x00) : base::theme().textMain);
        });
        v->addWidget(label);
    }
    v->addSpacing(12);
    QPointer<BaoxiaoUpgradeWidget> self(this);
    _confirm = new ProcessButton(s.baoxiao_upgrade_confirm(), [self] { if (self) self->_startUpgrade(); }, {}, card);
    _confirm->setObjectName(QStringLiteral("BxUpgradeConfirm"));
    v->addWidget(_confirm);
    outer->addWidget(card);
    outer->addStretch(1);
}

void BaoxiaoUpgradeWidget::_startUpgrade() {
    // Ignores further presses while a request is running, so the upgrade is not sent twice.
    if (_loading) return;
    _loading = true;
    _confirm->setLoading(true);
    // Without captures, since the coroutine outlives the local lambda; the guarded pointer travels
    // as a parameter.
    auto run = [](QPointer<BaoxiaoUpgradeWidget> self) -> QCoro::Task<> {
        const APIResult result = co_await BaoxiaoAPI().upgradeV2(AccountManager::instance().getLoginUserId());
        const qint64* value = result.isSuccess() ? result.dataAs<qint64>() : nullptr;
        // A successful response is not enough: the returned value must be exactly 1. The flag is
        // saved even if the widget is already gone.
        if (value && *value == 1) {
            KV::saveUserBool(QStringLiteral("bx_upgrade_v5"), true);
            // The page shows the local list at once and again when the sync
            // has brought the moved bills; it does not wait on the sync.
            if (self && self->_onDone) self->_onDone(true);
            co_await DataSyncerV2::instance().startSync();
        }
        // The callback may have had this widget deleted while the sync was awaited, so the pointer
        // is tested again before the button is touched.
        if (!self) co_return;
        self->_loading = false;
        self->_confirm->setLoading(false);
    };
    run(QPointer<BaoxiaoUpgradeWidget>(this));
}

BxManagePageBeforeUpgrade::BxManagePageBeforeUpgrade(std::function<void(bool)> onDone, QWidget* parent)
    : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    ZTAppBarOptions bar;
    bar.title = S::current().baoxiao_title();
    bar.centerTitle = true;
    bar.withDivider = true;
    v->addWidget(new ZTAppBar(bar, this));
    _upgrade = new BaoxiaoUpgradeWidget(std::move(onDone), this);
    v->addWidget(_upgrade, 1);
}
