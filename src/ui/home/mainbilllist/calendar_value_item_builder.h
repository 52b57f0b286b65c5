#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>

class AbsBillGroup;
class QFontMetrics;
class QPainter;
class QRect;

// The value lines cut to a cell's width, kept for the next paint of the same
// cells: measuring a line to cut it costs as much as drawing it.
class CalendarLineFitter {
public:
    const QString& fitted(const QString& text, const QFont& font, const QFontMetrics& metrics, int width);

private:
    static constexpr int kKept = 512;
    QFont _font;
    // By the width and the line: the cells of a row differ by a pixel.
    QHash<std::pair<int, QString>, QString> _fitted;
};

// What a day cell shows under its number: lines of text in their colours,
// or an empty box of a size.
struct CalendarValueItem {
    struct Line {
        QString text;
        QColor color;
    };
    QList<Line> lines;
    QSize emptySize;  // without lines
    static constexpr int kFontSize = 9;

    // Draws the lines centred from the top of the rectangle, each cut to its
    // width (through the fitter when given).
    void paint(QPainter& painter, const QRect& rect, CalendarLineFitter* fitter = nullptr) const;
};

// Builds the values of a day cell from the day's group (none for a day
// without bills).
class CalendarValueItemBuilder {
public:
    virtual ~CalendarValueItemBuilder() = default;
    virtual CalendarValueItem build(const AbsBillGroup* group, bool selected) const = 0;
};

// The day's spending and income: "-" and the spending, "+" and the income,
// each only when above 0, in the spending and income colours (the
// secondary colour on the selected day). No group: an empty 4 by 4 box;
// nothing above 0: an empty 0 by 0 box.
class CalendarValueItemBuilderDetails : public CalendarValueItemBuilder {
public:
    CalendarValueItem build(const AbsBillGroup* group, bool selected) const override;
};
