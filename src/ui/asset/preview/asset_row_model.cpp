#include "ui/asset/preview/asset_row_model.h"

#include <QPainter>
#include <QPointer>
#include <QPainterPath>

#include "bean/asset_type.h"
#include "core/config/user_api_configs.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

namespace {

constexpr int kAssetRowPadH = 16;
constexpr int kAssetRowIcon = 28;

QFont assetRowFont(const QFont& base, int pixelSize, int weight = 0) {
    QFont font(base);
    font.setPixelSize(pixelSize);
    if (weight > 0) font.setWeight(QFont::Weight(weight));
    return font;
}

void assetRowPaintCheck(QPainter* painter, const QRectF& box, bool checked) {
    const ThemeData& theme = base::theme();
    const QRectF square = box.adjusted(2, 2, -2, -2);
    if (checked) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme.colorScheme.secondary);
        painter->drawRoundedRect(square, 3, 3);
        painter->setPen(QPen(Qt::white, 2));
        painter->setBrush(Qt::NoBrush);
        const QPointF o = square.topLeft();
        const double w = square.width();
        painter->drawPolyline(
            QPolygonF({o + QPointF(w * 0.22, w * 0.52), o + QPointF(w * 0.42, w * 0.72), o + QPointF(w * 0.78, w * 0.3)}));
    } else {
        painter->setPen(QPen(theme.hintColor, 1.6));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(square, 3, 3);
    }
}

}  // namespace

int AssetRowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_rows.size()); }

QVariant AssetRowModel::data(const QModelIndex& index, int role) const {
    const AssetRow* row = rowAt(index.row());
    if (!row) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (row->kind) {
        case AssetRow::Kind::Header:
            return AssetType::getTypeName(row->type);
        case AssetRow::Kind::None:
            return S::current().choose_asset_none();
        case AssetRow::Kind::Empty:
            return S::current().choose_asset_empty_tips();
        case AssetRow::Kind::Asset:
            return row->asset->name;
        }
    }
    return {};
}

void AssetRowModel::setRows(QList<AssetRow> rows) {
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

const AssetRow* AssetRowModel::rowAt(int row) const { return row >= 0 && row < _rows.size() ? &_rows[row] : nullptr; }

bool AssetRowModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                             int destinationChild) {
    if (sourceParent.isValid() || destinationParent.isValid() || count != 1) return false;
    if (sourceRow < 0 || sourceRow >= _rows.size() || destinationChild < 0 || destinationChild > _rows.size()) return false;
    if (destinationChild == sourceRow || destinationChild == sourceRow + 1) return false;
    if (!beginMoveRows(QModelIndex(), sourceRow, sourceRow, QModelIndex(), destinationChild)) return false;
    const int to = destinationChild > sourceRow ? destinationChild - 1 : destinationChild;
    _rows.move(sourceRow, to);
    endMoveRows();
    return true;
}

void AssetRowModel::setChecked(int row, bool checked) {
    if (row < 0 || row >= _rows.size()) return;
    _rows[row].checked = checked;
    Q_EMIT dataChanged(index(row), index(row));
}

QString AssetRowDelegate::balanceText(const Asset& asset) {
    const QString code = asset.currency.value_or(QString());
    const bool foreign = !code.isEmpty() && code != UserApiConfigs::getBaseCurrency();
    return date_utils::formatMoney(asset.money) + (foreign ? QStringLiteral(" ") + code : QString());
}

QStringList AssetRowDelegate::labelsOf(const Asset& asset, bool showHideLabel) {
    QStringList labels;
    const S& s = S::current();
    if (showHideLabel && asset.status != Asset::kStatusVisible) labels << s.common_hidden();
    if (asset.incount != 1) labels << s.asset_not_count();
    if (asset.type == Asset::kTypeCredit && asset.creditInfo &&
        (asset.creditInfo->shareid || asset.creditInfo->sharedBalance))
        labels << s.credit_limit_share_short();
    return labels;
}

QString AssetRowDelegate::creditLine(const Asset& asset) {
    const S& s = S::current();
    QString line;
    if (asset.creditInfo && asset.creditInfo->limit.value_or(-1) >= 0)
        line = s.asset_credit_available() + QStringLiteral(" ") + date_utils::formatMoney(asset.getAvailable());
    if (asset.creditInfo && asset.creditInfo->payDate && !asset.creditInfo->payDate->isEmpty()) {
        if (!line.isEmpty()) line += QStringLiteral("  ·  ");
        line += s.account_pay_date() + QStringLiteral(" ") + CreditInfo::getPayDateDisplay(*asset.creditInfo->payDate);
    }
    return line;
}

QSize AssetRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const AssetRowModel*>(index.model());
    const AssetRow* row = model ? model->rowAt(index.row()) : nullptr;
    const int width = option.rect.width() > 0 ? option.rect.width() : 360;
    if (!row) return {width, 0};
    switch (row->kind) {
    case AssetRow::Kind::Header:
        return {width, 46};
    case AssetRow::Kind::Empty:
        return {width, 180};
    case AssetRow::Kind::None:
        return {width, 56};
    case AssetRow::Kind::Asset:
        return {width, row->asset->type == Asset::kTypeCredit && !creditLine(*row->asset).isEmpty() ? 70 : 58};
    }
    return {width, 56};
}

void AssetRowDelegate::paintIcon(QPainter& painter, const QRectF& box, const QString& icon, const QString& initial,
                                 const QStyleOptionViewItem& option) {
    const ThemeData& theme = base::theme();
    const AppIcons::Resolved resolved = AppIcons::resolve(icon);
    const bool drawn = resolved.isPicture() &&
                       AppIcons::paint(painter, box, resolved, std::nullopt, theme.colorScheme.secondary,
                                       [view = QPointer<QWidget>(const_cast<QWidget*>(option.widget))] {
                                           if (view) view->update();
                                       });
    if (drawn) return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(base::withOpacity(theme.colorScheme.secondary, 0.18));
    painter.drawEllipse(box);
    if (initial.isEmpty()) return;
    painter.setPen(theme.colorScheme.secondary);
    painter.setFont(assetRowFont(option.font, 13, 600));
    painter.drawText(box, Qt::AlignCenter, initial);
}

void AssetRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const AssetRowModel*>(index.model());
    const AssetRow* row = model ? model->rowAt(index.row()) : nullptr;
    if (!row) return;
    const ThemeData& theme = base::theme();
    const QRect rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus) && row->kind != AssetRow::Kind::Empty)
        painter->fillRect(rect, base::withOpacity(theme.colorScheme.secondary,
                                                  option.state & QStyle::State_HasFocus ? 0.10 : 0.05));
    const QFont nameFont = assetRowFont(option.font, theme.bodyLarge.size);
    const QFont smallFont = assetRowFont(option.font, theme.bodySmall.size);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics smallMetrics(smallFont);

    switch (row->kind) {
    case AssetRow::Kind::Header: {
        const QFont headFont = assetRowFont(option.font, theme.bodyMedium.size, 600);
        const QRect inner = rect.adjusted(kAssetRowPadH, 0, -kAssetRowPadH, 0);
        const QPixmap arrow = base::glyphPicture(row->expanded ? base::Glyph::ChevronDown : base::Glyph::ChevronRight, 18,
                                                 theme.hintColor);
        painter->drawPixmap(inner.right() - 18, inner.center().y() - 9, arrow);
        painter->setFont(headFont);
        painter->setPen(theme.textSubtitle);
        painter->drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, AssetType::getTypeName(row->type));
        painter->setPen(theme.textMain);
        painter->drawText(inner.adjusted(0, 0, -26, 0), Qt::AlignVCenter | Qt::AlignRight, row->trailing);
        painter->setPen(QPen(theme.dividerColor, 0.5));
        painter->drawLine(QPointF(rect.left() + kAssetRowPadH, rect.bottom() + 0.5), QPointF(rect.right(), rect.bottom() + 0.5));
        break;
    }
    case AssetRow::Kind::Empty: {
        painter->setFont(nameFont);
        painter->setPen(theme.hintColor);
        const QPixmap picture = base::assetPicture(QStringLiteral("assets/guide/no_data.svg"), QSize(80, 80));
        painter->drawPixmap(rect.center().x() - 40, rect.top() + 16, picture);
        painter->drawText(QRect(rect.left(), rect.top() + 104, rect.width(), 24), Qt::AlignCenter,
                          S::current().choose_asset_empty_tips());
        painter->setPen(theme.colorScheme.secondary);
        painter->drawText(QRect(rect.left(), rect.top() + 132, rect.width(), 24), Qt::AlignCenter,
                          QStringLiteral("+ 添加新账户"));
        break;
    }
    case AssetRow::Kind::None:
    case AssetRow::Kind::Asset: {
        const bool isNone = row->kind == AssetRow::Kind::None;
        const QRectF iconBox(rect.left() + kAssetRowPadH, rect.top() + (rect.height() - kAssetRowIcon) / 2.0, kAssetRowIcon,
                             kAssetRowIcon);
        const QString iconValue = isNone ? QStringLiteral("assets/icons/ic_asset_none.svg")
                                         : row->asset->icon.value_or(QString());
        paintIcon(*painter, iconBox, iconValue, isNone ? QString() : row->asset->name.left(1), option);
        int right = rect.right() - kAssetRowPadH;
        if (row->multiple && !isNone) {
            assetRowPaintCheck(painter, QRectF(right - 21, rect.center().y() - 11, 22, 22), row->checked);
            right -= 34;
        }
        const int textLeft = int(iconBox.right()) + 12;
        const QString title = isNone ? S::current().choose_asset_none() : row->asset->name;
        const QString balance = isNone ? QString() : balanceText(*row->asset);
        const int balanceWidth = nameMetrics.horizontalAdvance(balance);
        const QString second = !isNone && row->asset->type == Asset::kTypeCredit ? creditLine(*row->asset) : QString();
        const int block = nameMetrics.height() + (second.isEmpty() ? 0 : smallMetrics.height() + 4);
        const int top = rect.top() + (rect.height() - block) / 2;
        painter->setFont(nameFont);
        painter->setPen(theme.textMain);
        if (!balance.isEmpty()) {
            if (row->asset->money < 0) painter->setPen(theme.colorScheme.error);
            painter->drawText(QRect(right - balanceWidth, top, balanceWidth, nameMetrics.height()),
                              Qt::AlignVCenter | Qt::AlignRight, balance);
            painter->setPen(theme.textMain);
        }
        const int nameSpace = std::max(0, right - balanceWidth - 12 - textLeft);
        const QStringList labels = isNone ? QStringList() : labelsOf(*row->asset, row->showHideLabel);
        int labelWidth = 0;
        for (const QString& label : labels) labelWidth += smallMetrics.horizontalAdvance(label) + 12;
        const QString name = nameMetrics.elidedText(title, Qt::ElideRight, std::max(40, nameSpace - labelWidth));
        painter->drawText(QRect(textLeft, top, nameSpace, nameMetrics.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
        int x = textLeft + nameMetrics.horizontalAdvance(name) + 6;
        painter->setFont(smallFont);
        for (const QString& label : labels) {
            const int w = smallMetrics.horizontalAdvance(label) + 8;
            if (x + w > textLeft + nameSpace) break;
            const QRectF box(x, top + (nameMetrics.height() - smallMetrics.height() - 2) / 2.0, w, smallMetrics.height() + 2);
            const QColor tone = label == S::current().asset_not_count() ? theme.hintColor : theme.colorScheme.secondary;
            painter->setPen(Qt::NoPen);
            painter->setBrush(base::withOpacity(tone, theme.colorScheme.dark ? 0.35 : 0.12));
            painter->drawRoundedRect(box, 3, 3);
            painter->setPen(tone);
            painter->drawText(box, Qt::AlignCenter, label);
            x += w + 4;
        }
        if (!second.isEmpty()) {
            painter->setPen(theme.textCaption);
            painter->drawText(QRect(textLeft, top + nameMetrics.height() + 4, right - textLeft, smallMetrics.height()),
                              Qt::AlignVCenter | Qt::AlignLeft,
                              smallMetrics.elidedText(second, Qt::ElideRight, right - textLeft));
        }
        if (!row->lastInGroup) {
            painter->setPen(QPen(theme.dividerColor, 0.5));
            painter->drawLine(QPointF(textLeft, rect.bottom() + 0.5), QPointF(rect.right(), rect.bottom() + 0.5));
        }
        break;
    }
    }
    painter->restore();
}
