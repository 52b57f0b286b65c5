/*
 * Draws one group of asset types as a card with a title and a grid of icon buttons. The interface
 * language sets both the number of columns and the shape of the cells, through one shared test.
 * AssetTypeGroupWidget creates the cells, places them row by row and passes a click on to the
 * single callback it was given, together with the type of that cell.
 */
#include "ui/asset/assettype/asset_type_group_widget.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/locale/language_manager.h"
#include "core/theme/theme_helper.h"
#include "ui/asset/widget/asset_icon_widget.h"
#include "ui/widget/zt_widget_support.h"

namespace {

bool assetTypeGroupChinese() {
    return LanguageManager::getCurrentLocaleNoneNull().languageCode.startsWith(QLatin1String("zh"));
}

}  // namespace

AssetTypeItemWidget::AssetTypeItemWidget(const AssetType& type, double widthToHeight, QWidget* parent)
    : QToolButton(parent), _ratio(widthToHeight) {
    setObjectName(QStringLiteral("AssetTypeCell"));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setAutoRaise(true);
    // A missing name and an empty one are treated alike.
    setText(type.name && !type.name->isEmpty() ? *type.name : QStringLiteral("Error"));
    setIconSize(QSize(AssetIconWidget::kSize, AssetIconWidget::kSize));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels, while its pixel ratio lets the painter go on using
    // logical units. At a ratio of 2 it has twice kSize pixels each way and still draws as kSize.
    QPixmap picture(QSize(AssetIconWidget::kSize, AssetIconWidget::kSize) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is copied into the icon.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        AssetIconWidget::paint(painter, QRectF(0, 0, AssetIconWidget::kSize, AssetIconWidget::kSize),
                               type.icon.value_or(QString()), QString(), nullptr);
    }
    setIcon(picture);
}

// Height follows width by the ratio but does not fall below 64. At a ratio of 1.5, a width of 120
// gives 80, while a width of 60 would give 40 and is raised to 64.
int AssetTypeItemWidget::heightForWidth(int width) const { return std::max(64, int(width / _ratio)); }

QSize AssetTypeItemWidget::sizeHint() const { return {int(72 * _ratio), 72}; }

int AssetTypeGroupWidget::columns() { return assetTypeGroupChinese() ? 5 : 4; }

double AssetTypeGroupWidget::cellRatio() { return assetTypeGroupChinese() ? 1.0 : 1.5; }

AssetTypeGroupWidget::AssetTypeGroupWidget(const AssetTypeGroup& group, std::function<void(const AssetType&)> onSelect,
                                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("AssetTypeGroupCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    auto* title = new QLabel(group.name, this);
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title);
    auto* grid = new QGridLayout();
    grid->setSpacing(6);
    const int count = columns();
    // The cells share one callback through this pointer instead of each holding a copy.
    auto select = std::make_shared<std::function<void(const AssetType&)>>(std::move(onSelect));
    for (int i = 0; i < group.types.size(); ++i) {
        // Copied for the click handler, which runs long after the caller's group may be gone.
        const AssetType type = group.types.at(i);
        auto* cell = new AssetTypeItemWidget(type, cellRatio(), this);
        connect(cell, &QToolButton::clicked, this, [select, type] {
            if (*select) (*select)(type);
        });
        // Fills the rows from left to right: with 4 columns, the type at index 5 lands in row 1,
        // column 1.
        grid->addWidget(cell, i / count, i % count);
    }
    // Equal stretch also reserves the columns that have no cell, so a group of two types keeps
    // cells of the usual width instead of spreading them over the card.
    for (int c = 0; c < count; ++c) grid->setColumnStretch(c, 1);
    layout->addLayout(grid);
    base::followTheme(this, [this, title] {
        const ThemeData& theme = base::theme();
        base::styleLabel(title, theme.bodyMedium.size, 700, theme.textMain);
        // Set on the card but selecting only QToolButton, so it styles the cells and leaves the
        // card's background to paintEvent.
        setStyleSheet(QStringLiteral("QToolButton { color: %1; border-radius: 8px; padding: 4px; background: %2; }"
                                     " QToolButton:hover, QToolButton:focus { background: %3; }")
                          .arg(theme.textMain.name(QColor::HexArgb),
                               base::withOpacity(theme.textMain, theme.colorScheme.dark ? 0.05 : 0.03).name(QColor::HexArgb),
                               base::withOpacity(theme.colorScheme.secondary, 0.12).name(QColor::HexArgb)));
        update();
    });
}

void AssetTypeGroupWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(card, base::theme().cardColor);
}
