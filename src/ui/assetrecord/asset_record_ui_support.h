#pragma once

#include <QColor>
#include <QFont>
#include <QListView>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <functional>

class QAbstractItemModel;
struct LineChartOptions;
class QScrollArea;
class QPainter;
class QRectF;

// A list that shows all its rows at once inside a scrolling page (its
// height follows its rows, it has no scroll bar of its own) and keeps the
// current row in view of the page while the keys move it. Only the rows in
// view are painted. Enter on a row runs the activation.
class AssetRecordContentList : public QListView {
    Q_OBJECT
public:
    AssetRecordContentList(QScrollArea* page, QWidget* parent = nullptr);
    void setOnActivate(std::function<void(int row)> onActivate);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Recomputes the height after the rows changed.
    void fitRows();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QScrollArea* _page;
    int _height = 0;
};

// A container on the card colour with corners of 12.
class AssetRecordCard : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

namespace asset_record_ui {

// The help page of the documentation host at `path`; only a web address
// reaches the browser.
void openHelp(QWidget* context, const QString& path);
// The pictures of the asset records ("assets/icons/asset_record_guide_*.svg",
// "app/ic_alert_round.svg"), drawn at the size; any other name goes to the
// program's own pictures.
QPixmap picture(const QString& name, const QSize& size);
// The options of a chart by month: the months labelled by the asset
// records' rule, the value axis in round steps and short values, the
// shared chart ratio, and a tooltip of the month and "title: value text".
LineChartOptions monthChartOptions(const QObject* context, const QStringList& months, const QList<double>& values,
                                   const QString& valueTitle, const QStringList& valueTexts);
// The app bar title of two lines: the title over a small caption (named
// `captionName`).
QWidget* twoLineTitle(const QString& title, const QString& caption, const QString& captionName);
// The font at a pixel size, bold or regular.
QFont fontOf(const QFont& base, int pixelSize, bool bold);
// A dialog of a title, a message and one "Close"; a tap outside closes it.
void showInfoDialog(QWidget* context, const QString& title, const QString& message);
// The colour of an amount of the bill type in the theme in force.
QColor billColor(int billType);
// A card in the theme's card colour with rounded corners.
void paintCard(QPainter* painter, const QRectF& rect, double topRadius, double bottomRadius);

}  // namespace asset_record_ui
