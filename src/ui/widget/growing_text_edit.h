#pragma once

#include <QPlainTextEdit>
#include <QString>

// A text field of several lines without a frame: it starts one line high
// (or `minLines`), grows with the text (wrapped at the width or broken by
// Shift+Enter) up to `maxLines` and scrolls beyond them. Enter alone
// submits, as in a one-line field, so the form's keyboard order stays;
// Tab leaves the field. Text past `maxLength` is dropped where it was typed
// or pasted.
class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    struct Options {
        int minLines = 1;
        int maxLines = 3;
        int maxLength = -1;  // none when not above 0
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    explicit GrowingTextEdit(Options options, QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text);
    // The lines the field is high now.
    int shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Enter without Shift.
    void submitted();
    void textEdited(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _limit();
    void _fitHeight();
    int _heightFor(int lines) const;
    // The lines of the text as wrapped now, at least 1.
    int _textLines() const;

    Options _options;
    bool _limiting = false;
};
