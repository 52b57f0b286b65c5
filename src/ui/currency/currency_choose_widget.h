#pragma once

#include <QAbstractButton>
#include <functional>

// The tappable currency code: the code (weight 500) and a right arrow in a
// rounded area. Enabled, a tap (or Space, Enter, Return) calls the callback;
// disabled, it shows in the disabled colour and taps do nothing.
class CurrencyChooseWidget : public QAbstractButton {
    Q_OBJECT
public:
    CurrencyChooseWidget(const QString& code, std::function<void()> onTap, bool enabled, QWidget* parent = nullptr);

    void setCode(const QString& code);
    QString code() const { return text(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::function<void()> _onTap;
    bool _hovered = false;
};
