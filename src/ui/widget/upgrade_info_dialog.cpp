#include "ui/widget/upgrade_info_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/functions/functions.h"
#include "core/server_host_config.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/widget/bottom_sheet_close_button.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/package_utils.h"

namespace {

// The dot before each line, in its group's colour.
class ChangeLogDot : public QWidget {
public:
    ChangeLogDot(const QColor& color, QWidget* parent) : QWidget(parent), _color(color) { setFixedSize(4, 4); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor _color;
};

}  // namespace

const QString UpgradeInfoDialog::kNextArticleUrl = QStringLiteral("https://www.zelto.app/articles/harmony-next");

QList<UpgradeInfoDialog::_Article> UpgradeInfoDialog::_latestArticles() {
    return {
        {QStringLiteral("《版本更新介绍》"),
         PackageUtils::beautyWebUrl(ServerHostConfig::getCurrentHost() + QStringLiteral("clientweb/versionintro"))},
        {QStringLiteral("《鸿蒙 NEXT 适配完成！》"), kNextArticleUrl},
    };
}

QStringList UpgradeInfoDialog::_optimizeLogs() {
    return {QStringLiteral("一些细节调整"), QStringLiteral("网络请求线路改进"), QStringLiteral("改进预算自动复制逻辑"),
            QStringLiteral("改进多语言环境下的一些适配问题"), QStringLiteral("多币种报销和退款时，币种单位不支持随意切换")};
}

QStringList UpgradeInfoDialog::_fixLogs() {
    return {QStringLiteral("Windows 端裁剪图片兼容问题"),      QStringLiteral("存钱计划可能出现重复创建的问题"),
            QStringLiteral("PC 端日历视图记账后不刷新"),       QStringLiteral("PC 端预算模块总支出显示错误"),
            QStringLiteral("选择资产类型时，英文情况下显示异常"), QStringLiteral("复制转账账单后，资产余额本地缓存未刷新"),
            QStringLiteral("转账界面在夜间模式下，资产图标显示不一致")};
}

QString UpgradeInfoDialog::heading(ChangeLogGroup group) {
    const S& s = S::current();
    switch (group) {
    case ChangeLogGroup::newlog: return QStringLiteral("\U0001F389 ") + s.change_log_type_add();
    case ChangeLogGroup::fixlog: return QStringLiteral("\U0001F41E") + s.change_log_type_fixed();
    case ChangeLogGroup::improvedlog: return QStringLiteral("\U0001F33B") + s.change_log_type_optimized();
    case ChangeLogGroup::article: return QStringLiteral("\U0001F4DD") + s.change_log_articles();
    }
    return QString();
}

QColor UpgradeInfoDialog::groupColor(ChangeLogGroup group) {
    switch (group) {
    case ChangeLogGroup::newlog: return QColor(0x25, 0xB8, 0x7A);
    case ChangeLogGroup::fixlog: return QColor(0xEB, 0x59, 0x5E);
    case ChangeLogGroup::improvedlog: return QColor(0x37, 0x92, 0xFA);
    case ChangeLogGroup::article: return QColor(0x6D, 0x24, 0xDA);
    }
    return QColor();
}

QList<UpgradeInfoDialog::Entry> UpgradeInfoDialog::entries() {
    QList<Entry> result;
    auto addLines = [&](ChangeLogGroup group, const QStringList& lines) {
        if (lines.isEmpty()) return;
        result.append({Entry::Kind::Group, group, heading(group), {}});
        for (const QString& line : lines) result.append({Entry::Kind::Line, group, line, {}});
    };
    const QList<_Article> articles = _latestArticles();
    if (!articles.isEmpty()) {
        result.append({Entry::Kind::Group, ChangeLogGroup::article, heading(ChangeLogGroup::article), {}});
        for (const _Article& a : articles) result.append({Entry::Kind::Article, ChangeLogGroup::article, a.title, a.link});
    }
    addLines(ChangeLogGroup::newlog, {});
    addLines(ChangeLogGroup::improvedlog, _optimizeLogs());
    addLines(ChangeLogGroup::fixlog, _fixLogs());
    return result;
}

UpgradeInfoDialog::UpgradeInfoDialog(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UpgradeInfoDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SimpleSheetHeaderWidget(S::current().change_log_title(), std::nullopt, std::nullopt, this));
    auto* content = new QWidget();
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(16, 0, 16, 0);
    rows->setSpacing(6);
    const ThemeData& theme = base::theme();
    for (const Entry& entry : entries()) {
        if (entry.kind == Entry::Kind::Group) {
            rows->addSpacing(8);
            auto* label = new QLabel(entry.text, content);
            label->setObjectName(QStringLiteral("ChangeLogHeading"));
            label->setTextFormat(Qt::PlainText);
            base::styleLabel(label, 16, 700, theme.textMain);
            rows->addWidget(label);
            continue;
        }
        auto* line = new QWidget(content);
        line->setObjectName(entry.kind == Entry::Kind::Article ? QStringLiteral("ChangeLogArticle") : QStringLiteral("ChangeLogLine"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(new ChangeLogDot(groupColor(entry.group), line), 0, Qt::AlignVCenter);
        auto* text = new QLabel(line);
        text->setWordWrap(true);
        if (entry.kind == Entry::Kind::Article) {
            // The link goes to an internal anchor; the address stays in code.
            text->setTextFormat(Qt::RichText);
            text->setText(QStringLiteral("<a href=\"#article\" style=\"color:%1;\">%2</a>")
                              .arg(theme.colorScheme.secondary.name(QColor::HexRgb), entry.text.toHtmlEscaped()));
            text->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
            const QString link = entry.link;
            connect(text, &QLabel::linkActivated, text, [link] { functions::openUrl(link, false); });
        } else {
            text->setTextFormat(Qt::PlainText);
            text->setText(entry.text);
            base::styleLabel(text, theme.bodyMedium);
        }
        row->addWidget(text, 1);
        rows->addWidget(line);
    }
    rows->addWidget(new SafeAreaEmpty(0, content));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
}

void UpgradeInfoDialog::show(QWidget* context) {
    openSheet(context, [](QWidget*) { return new UpgradeInfoDialog(); });
}
