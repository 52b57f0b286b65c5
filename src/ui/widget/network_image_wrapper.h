#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

// A picture slot of a fixed size for a picture address. Pictures of the
// application's own assets are drawn at once; other addresses show a
// neutral placeholder in the hint colour (nothing is fetched here).
class NetworkImageWrapper : public QWidget {
    Q_OBJECT
public:
    NetworkImageWrapper(const QString& address, const QSize& size, QWidget* parent = nullptr);
    QString address() const { return _address; }
    QSize sizeHint() const override { return _size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _address;
    QSize _size;
};
