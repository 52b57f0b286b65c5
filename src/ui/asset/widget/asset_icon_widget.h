#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

// The 28 by 28 picture of an asset, asset type or bank: a local picture of
// the program when given, else the network picture (from the picture
// cache), else nothing, its place kept.
class AssetIconWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 28;

    AssetIconWidget(QString network, QString local = QString(), QWidget* parent = nullptr);
    QSize sizeHint() const override { return {kSize, kSize}; }

    // The picture the icon shows: the local path, else the network address;
    // empty for none.
    static QString sourceOf(const QString& network, const QString& local);
    // Paints it into `box`; `view` is repainted when a network picture
    // arrives. False when nothing was drawn.
    static bool paint(QPainter& painter, const QRectF& box, const QString& network, const QString& local, QWidget* view);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _network;
    QString _local;
};
