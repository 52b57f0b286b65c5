/*
 * Holds the pieces the asset record pages share: a list that grows to its full height inside a
 * page's scroll area, a card background, and helpers for chart options, titles, dialogs, colours
 * and help links. The list leaves scrolling to the page, so its owner has to call fitRows after
 * the rows change; a change of width does so from resizeEvent. A few pictures are drawn by code on
 * a fixed canvas and scaled to the wanted size, while other names go to base::assetPicture. Card
 * and bill colours are read from the theme at the paint or call, not stored.
 */
#include "ui/assetrecord/asset_record_ui_support.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>

#include "asset/records/asset_trend_chart_data.h"
#include "core/theme/decorations.h"
#include "responsive/responsive.h"
#include "ui/chart/line_chart_view.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/goto/goto_handler.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/client_settings.h"

AssetRecordContentList::AssetRecordContentList(QScrollArea* page, QWidget* parent) : QListView(parent), _page(page) {
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
}

void AssetRecordContentList::setOnActivate(std::function<void(int row)> onActivate) {
    installRowActivationKeys(this, std::move(onActivate));
}

QSize AssetRecordContentList::sizeHint() const { return QSize(QListView::sizeHint().width(), _height); }

// Adds up the size hint of each row: three rows of 60 give a list 180 high, and no model or no
// rows gives 0. The height is set only when the sum differs, but the layout and repaint run
// regardless, because rows can change while their total stays the same.
void AssetRecordContentList::fitRows() {
    int total = 0;
    if (model()) {
        const int rows = model()->rowCount();
        for (int row = 0; row < rows; ++row) total += sizeHintForRow(row);
    }
    if (total != _height) {
        _height = total;
        setFixedHeight(total);
        updateGeometry();
    }
    doItemsLayout();
    viewport()->update();
}

void AssetRecordContentList::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    if (!current.isValid() || !_page || !_page->widget()) return;
    const QRect row = visualRect(current);
    // visualRect speaks in viewport coordinates, which match the list's own because the frame is
    // off. mapTo needs the page's content widget to be an ancestor of the list.
    const QPoint top = mapTo(_page->widget(), row.topLeft());
    // Aims at the middle of the row with a margin of half its height plus 8, so the whole row
    // comes into view. A row 60 high at 300 gives the point 330 and a margin of 38, which asks for
    // 292 to 368 to be visible.
    _page->ensureVisible(top.x(), top.y() + row.height() / 2, 0, row.height() / 2 + 8);
}

// fitRows can change the height and so cause another resize event. Only a change of width calls
// it, which keeps that second event from starting the work again.
void AssetRecordContentList::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Row heights may follow the width.
    if (event->oldSize().width() != event->size().width()) fitRows();
}

void AssetRecordCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    asset_record_ui::paintCard(&painter, QRectF(rect()), 12, 12);
}

namespace asset_record_ui {

// Joins base address and path as they are, so the path brings the slash between them. An address
// that fails to parse, or whose scheme is neither https nor http, is dropped without a message.
void openHelp(QWidget* context, const QString& path) {
    const QUrl url(ClientSettings::current().docsSiteBaseUrl + path);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) return;
    GotoHandler::openGoto(context, url.toString());
}

namespace {

QColor pictureBlue() { return QColor::fromRgba(0xFF3792FA); }
QColor pictureOrange() { return QColor::fromRgba(0xFFFCAD52); }

// On a 240 x 150 canvas.
void drawGuideStart(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(base::withOpacity(pictureBlue(), 0.12));
    p.drawEllipse(QPointF(120, 75), 70, 70);
    // A calendar page of months with a rising line.
    p.setBrush(QColor(Qt::white));
    p.setPen(QPen(base::withOpacity(pictureBlue(), 0.6), 2));
    p.drawRoundedRect(QRectF(72, 36, 96, 80), 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(pictureBlue());
    QPainterPath head;
    head.addRoundedRect(QRectF(72, 36, 96, 20), 10, 10);
    // Squares off the lower half of the page's head, leaving round corners at the top only. The
    // two shapes overlap from 46 to 56; simplified merges them, as the path's odd-even fill would
    // otherwise leave that band empty.
    head.addRect(QRectF(72, 46, 96, 10));
    p.drawPath(head.simplified());
    QPen line(pictureOrange(), 4);
    line.setCapStyle(Qt::RoundCap);
    line.setJoinStyle(Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(86, 102), QPointF(108, 84), QPointF(126, 94), QPointF(154, 68)}));
    p.setPen(Qt::NoPen);
    p.setBrush(pictureOrange());
    p.drawEllipse(QPointF(154, 68), 5, 5);
}

void drawGuideBalanceSheet(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(base::withOpacity(pictureBlue(), 0.12));
    p.drawEllipse(QPointF(120, 75), 70, 70);
    // Two columns of a sheet: assets in blue, liabilities in orange.
    p.setBrush(QColor(Qt::white));
    p.setPen(QPen(base::withOpacity(pictureBlue(), 0.6), 2));
    p.drawRoundedRect(QRectF(70, 30, 100, 90), 10, 10);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(pictureBlue());
        p.drawRoundedRect(QRectF(82, 46 + i * 22, 34, 10), 5, 5);
        p.setBrush(i == 2 ? base::withOpacity(pictureOrange(), 0.3) : pictureOrange());
        p.drawRoundedRect(QRectF(124, 46 + i * 22, 34, 10), 5, 5);
    }
    p.setBrush(base::withOpacity(pictureBlue(), 0.5));
    p.drawRect(QRectF(119.5, 42, 1, 64));
}

void drawGuideAssetLine(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(base::withOpacity(pictureBlue(), 0.12));
    p.drawEllipse(QPointF(120, 75), 70, 70);
    QPainterPath area;
    const QPolygonF points({QPointF(70, 100), QPointF(92, 80), QPointF(114, 90), QPointF(140, 58), QPointF(170, 66)});
    area.moveTo(points.first());
    for (const QPointF& point : points) area.lineTo(point);
    area.lineTo(170, 118);
    area.lineTo(70, 118);
    area.closeSubpath();
    // The fade runs from 58, the height of the highest point, to nothing at the base of 118.
    QLinearGradient fade(QPointF(0, 58), QPointF(0, 118));
    fade.setColorAt(0, base::withOpacity(pictureBlue(), 0.5));
    fade.setColorAt(1, base::withOpacity(pictureBlue(), 0.0));
    p.setBrush(fade);
    p.drawPath(area);
    QPen line(pictureBlue(), 4);
    line.setCapStyle(Qt::RoundCap);
    line.setJoinStyle(Qt::RoundJoin);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(points);
    p.setPen(Qt::NoPen);
    p.setBrush(pictureBlue());
    for (const QPointF& point : points) p.drawEllipse(point, 4.5, 4.5);
}

// On a 24 x 24 canvas: a round orange mark with "!".
void drawAlertRound(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0xFFFF8A3D));
    p.drawEllipse(QRectF(1, 1, 22, 22));
    p.setBrush(QColor(Qt::white));
    p.drawRoundedRect(QRectF(10.6, 5.5, 2.8, 9), 1.4, 1.4);
    p.drawEllipse(QPointF(12, 17.6), 1.6, 1.6);
}

}  // namespace

QPixmap picture(const QString& name, const QSize& size) {
    // The alert mark is matched by the end of its name, so a folder may stand before it; the three
    // guide pictures need the exact path.
    const bool alert = name.endsWith(QLatin1String("ic_alert_round.svg"));
    const bool start = name == QLatin1String("assets/icons/asset_record_guide_start.svg");
    const bool sheet = name == QLatin1String("assets/icons/asset_record_guide_balance_sheet.svg");
    const bool line = name == QLatin1String("assets/icons/asset_record_guide_asset_line.svg");
    if (!alert && !start && !sheet && !line) return base::assetPicture(name, size);
    const qreal ratio = 2.0;
    // Twice the pixels with a device ratio of 2: a size of 240 by 150 gets 480 by 300 pixels, and
    // the painter still works in the units of `size`.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    // A pixmap without area is null, and a painter cannot begin on it.
    if (size.isEmpty()) return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF canvas = alert ? QSizeF(24, 24) : QSizeF(240, 150);
    // The smaller ratio keeps the drawing whole, and the space left over is split between both
    // sides. In 300 by 150 the 240 by 150 canvas scales by min(1.25, 1) = 1 and moves 30 to the
    // right; the shift comes before the scale so that it counts in target units.
    const double scale = std::min(size.width() / canvas.width(), size.height() / canvas.height());
    painter.translate((size.width() - canvas.width() * scale) / 2, (size.height() - canvas.height() * scale) / 2);
    painter.scale(scale, scale);
    if (alert) drawAlertRound(painter);
    else if (start) drawGuideStart(painter);
    else if (sheet) drawGuideBalanceSheet(painter);
    else drawGuideAssetLine(painter);
    return pixmap;
}

LineChartOptions monthChartOptions(const QObject* context, const QStringList& months, const QList<double>& values,
                                   const QString& valueTitle, const QStringList& valueTexts) {
    LineChartOptions options;
    const int count = int(months.size());
    // One entry per month, empty where no label shows, so that label and point keep the same
    // index.
    for (int i = 0; i < count; ++i) options.labels.append(AssetTrendChartData::isLabeled(i, count) ? months[i] : QString());
    options.showValueLabels = true;
    options.rightReserved = 24;
    options.aspectRatio = getChartRatio(context);
    options.valueLabel = [](double value) { return base::beautyValue(value); };
    const AssetTrendChartData::Axis axis = AssetTrendChartData::axisOf(values);
    options.minY = axis.minY;
    options.maxY = axis.maxY;
    options.interval = axis.interval;
    // The texts are captured by value because the tooltip is asked for after this function has
    // returned. A point outside either list gives an empty text.
    options.tooltipText = [months, valueTexts, valueTitle](int point) {
        if (point < 0 || point >= months.size() || point >= valueTexts.size()) return QString();
        return months[point] + QLatin1Char('\n') + valueTitle + QStringLiteral(": ") + valueTexts[point];
    };
    return options;
}

QWidget* twoLineTitle(const QString& title, const QString& caption, const QString& captionName) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QLabel(title, box);
    auto* below = new QLabel(caption, box);
    below->setObjectName(captionName);
    column->addWidget(top);
    column->addWidget(below);
    base::followTheme(box, [top, below] {
        const ThemeData& t = base::theme();
        base::styleLabel(top, t.appBarTitle.size, 700, t.appBarForeground);
        base::styleLabel(below, t.bodySmall.size, 0, t.textCaption);
    });
    return box;
}

QFont fontOf(const QFont& base, int pixelSize, bool bold) {
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void showInfoDialog(QWidget* context, const QString& title, const QString& message) {
    ZTDialogReact::Options options;
    options.title = title;
    options.message = message;
    options.withConfirm = true;
    options.confirmText = S::current().common_close();
    showDialogRoute(context, new ZTDialogReact(options), true);
}

QColor billColor(int billType) {
    const ThemeData& t = base::theme();
    return base::getBillColor(billType, t.isDark, t.textMain);
}

// Each corner is a quadratic curve with the rectangle's own corner as its control point, so a
// radius of 0 leaves it square. The radii are not limited here: along a side, the two together
// must fit its length.
void paintCard(QPainter* painter, const QRectF& rect, double topRadius, double bottomRadius) {
    QPainterPath path;
    const double t = topRadius;
    const double b = bottomRadius;
    path.moveTo(rect.left() + t, rect.top());
    path.lineTo(rect.right() - t, rect.top());
    path.quadTo(rect.topRight(), QPointF(rect.right(), rect.top() + t));
    path.lineTo(rect.right(), rect.bottom() - b);
    path.quadTo(rect.bottomRight(), QPointF(rect.right() - b, rect.bottom()));
    path.lineTo(rect.left() + b, rect.bottom());
    path.quadTo(rect.bottomLeft(), QPointF(rect.left(), rect.bottom() - b));
    path.lineTo(rect.left(), rect.top() + t);
    path.quadTo(rect.topLeft(), QPointF(rect.left() + t, rect.top()));
    path.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(base::theme().cardColor);
    painter->drawPath(path);
    painter->restore();
}

}  // namespace asset_record_ui
