#pragma once

#include <QWidget>
#include <functional>

#include "stat/year_card_config.h"
#include "ui/widget/zt_tap_surface.h"

class QLabel;

// The year card, painted in its theme: the header with the year, the
// stars, the registration line and the avatar; the tiles two by two; the
// footer with the name and slogan. As high as its content for its width.
class YearCardWidget : public QWidget {
    Q_OBJECT
public:
    YearCardWidget(const YearCardConfig& config, const YearCardTheme& theme, QWidget* parent = nullptr);
    void setConfig(const YearCardConfig& config);
    void setTheme(const YearCardTheme& theme);
    const YearCardConfig& config() const { return _config; }
    const YearCardTheme& theme() const { return _theme; }
    // The registration line: "Since 2023-01-05, I've been using Zelto for 500 days!".
    QString registrationLine() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool _small() const;
    YearCardConfig _config;
    YearCardTheme _theme;
};

// The statistics header's entry to the year card: shown only for a whole
// year around the turn of the year; a tap opens the card's page.
class ShareCardEntryWidget : public ZTTapSurface {
    Q_OBJECT
public:
    explicit ShareCardEntryWidget(QWidget* parent = nullptr);
    // Shows the entry when the year (from year_card::shareVisibleYear) is
    // above 0, with the params the page gets.
    void setParams(int visibleYear, const ShareCardParams& params);
    QString text() const;

private:
    ShareCardParams _params;
    QLabel* _label;
};
