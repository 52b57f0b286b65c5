#pragma once

#include <QLabel>
#include <QMargins>

// A word-wrapped text label that remembers its height for the last widths it
// was asked about. QLabel lays its whole text out again for every
// heightForWidth() question, and each layout pass asks a wrapped label
// several times for the same width (its minimum and its preferred height, once
// more after every change below it); the answer changes only with the text,
// the font and the label's own settings, which the remembered answers are
// checked against.
class ZTWrapLabel : public QLabel {
public:
    explicit ZTWrapLabel(QWidget* parent = nullptr);
    explicit ZTWrapLabel(const QString& text, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;

private:
    // What QLabel's answer depends on besides the width.
    struct Inputs {
        QString text;
        QFont font;
        QMargins margins;
        QSize minimum;
        QSize maximum;
        int margin = 0;
        int indent = 0;
        int frameWidth = 0;
        int alignment = 0;
        int format = 0;
        bool wordWrap = false;
        bool rightToLeft = false;
        bool operator==(const Inputs&) const = default;
    };
    Inputs _inputs() const;

    static constexpr int kRemembered = 4;
    struct Answer {
        int width = 0;
        int height = 0;
    };
    mutable Inputs _answered;
    mutable Answer _answers[kRemembered];
    mutable int _answerCount = 0;
    mutable int _nextAnswer = 0;
};
