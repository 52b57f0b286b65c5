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

// How a value line fits a cell's width: the amount whole, in the largest
// font up to the cell's that holds it; where even the smallest does not,
// its shorter form, never cut with an ellipsis.
struct CalendarFittedLine {
    QString text;
    QFont font;
    static CalendarFittedLine of(const QString& text, const QString& shorter, const QFont& font, int width);
    // The shorter form of an amount's size: whole units below 10,000, then
    // thousands ("23.5K") and millions ("1.23M"), as the chart axes write them.
    static QString shortAmount(double value);
};

// The value lines fitted to a cell's width, kept for the next paint of the
// same cells: measuring a line to fit it costs as much as drawing it.
class CalendarLineFitter {
public:
    const CalendarFittedLine& fitted(const QString& text, const QString& shorter, const QFont& font, int width);

private:
    static constexpr int kKept = 512;
    QFont _font;
    // By the width and the line: the cells of a row differ by a pixel.
    QHash<std::pair<int, QString>, CalendarFittedLine> _fitted;
};

// What a day cell shows under its number: lines of text in their colours,
// or an empty box of a size.
struct CalendarValueItem {
    struct Line {
        QString text;
        QColor color;
        QString shorter;  // the amount's shorter form, for a narrow cell
    };
    QList<Line> lines;
    QSize emptySize;  // without lines
    static constexpr int kFontSize = 9;

    // Draws the lines centred from the top of the rectangle, each fitted to
    // its width (through the fitter when given).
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
