#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include <QLineEdit>

// The outlined frame of the account forms around a text field: corners of
// 8, the border in the rest colour, the focus colour while the field has the
// focus, the error colour while an error is set (also when focused). The
// label sits in the field while it is empty and unfocused, and otherwise
// floats on the top border; the hint (size 12) shows in the empty field
// while the label floats. An error text, when given, stands under the frame.
class AccountInputDecoration : public QWidget {
    Q_OBJECT
public:
    AccountInputDecoration(QLineEdit* field, const QString& label, const QString& hint, QWidget* parent = nullptr);

    QLineEdit* field() const { return _field; }
    QString label() const { return _label; }
    QString hint() const { return _hint; }
    // Replaces the label and the hint (a language switch), keeping what was
    // typed and the error state.
    void setTexts(const QString& label, const QString& hint);
    std::optional<QString> errorText() const { return _error; }
    // None (or an empty text without the error state) clears the error.
    void setErrorText(const std::optional<QString>& error);
    bool hasError() const { return _error.has_value(); }

    bool labelFloats() const;
    bool hintShown() const;
    // The border's colour in the present state.
    QColor borderColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF _boxRect() const;
    QRectF _floatingLabelRect() const;
    void _layoutField();

    QPointer<QLineEdit> _field;
    QString _label;
    QString _hint;
    std::optional<QString> _error;
};

namespace base {

// Decorates an account form's field (taken over) with its label and hint
// (see AccountInputDecoration); the result takes the field's place.
AccountInputDecoration* buildAccountInputDecoration(QLineEdit* field, const QString& label, const QString& hint,
                                                    QWidget* parent = nullptr);

}  // namespace base
