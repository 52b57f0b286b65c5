#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class OverlayRoute;
class QPlainTextEdit;
class QPushButton;
class TextInputFormatter;

// What the text-input dialog shows.
struct TextFieldAlertOptions {
    QString title;                    // empty: no title
    QString initialText;
    QString hint;
    std::function<void(const QString&)> onConfirm;
    bool barrierDismissible = false;
    std::optional<QColor> confirmColor;  // none: the scheme's secondary colour
    QList<std::shared_ptr<TextInputFormatter>> inputFormatters;
    bool keepDialogIfConfirm = false;
    Qt::InputMethodHints keyboardType = Qt::ImhMultiLine;
    std::optional<int> maxLength;
    std::optional<QString> message;
    QWidget* textField = nullptr;               // the caller's own field (taken over)
};

// The input field of the text-input dialog: one to six lines, centred text;
// Enter submits (Shift+Enter breaks the line).
class ZTDialogTextField : public QWidget {
    Q_OBJECT
public:
    explicit ZTDialogTextField(const TextFieldAlertOptions& options, QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& text);
    void clear() { setText(QString()); }
    QPlainTextEdit* editor() const { return _edit; }

Q_SIGNALS:
    void submitted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEdited();
    void fitHeight();

    QPlainTextEdit* _edit;
    QList<std::shared_ptr<TextInputFormatter>> _formatters;
    std::optional<int> _maxLength;
    QString _lastText;
    int _lastCursor = 0;
    bool _applying = false;
};

// The frame of the text-input dialog.
class TextFieldAlertDialog : public QWidget {
    Q_OBJECT
public:
    explicit TextFieldAlertDialog(TextFieldAlertOptions options, QWidget* parent = nullptr);

    // The built field, or nullptr with a caller's own field.
    ZTDialogTextField* field() const { return _field; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* confirmButton() const { return _confirm; }
    QString currentText() const;
    // What the confirm button does.
    void confirm();
    QRect placeIn(const QSize& area) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextFieldAlertOptions _options;
    ZTDialogTextField* _field = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _confirm = nullptr;
};

// Opens the text-input dialog; the typed text reaches the caller only
// through onConfirm.
OverlayRoute* openTextFieldAlertDialog(QWidget* context, TextFieldAlertOptions options);
// The same, completing when the dialog has closed.
QCoro::Task<> showTextFieldAlertDialog(QWidget* context, TextFieldAlertOptions options);

// The loading card: a spinner on a 100 x 100 card in the middle of the
// window. A tap anywhere closes it and runs onCancel when
// cancelOnTouchOutSide is set; otherwise taps do nothing.
class LoadingDialog : public QWidget {
    Q_OBJECT
public:
    LoadingDialog(bool cancelOnTouchOutSide, std::function<void()> onCancel, QWidget* parent = nullptr);
    QRect cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void tapped();

    bool _cancelOnTouchOutSide;
    std::function<void()> _onCancel;
    int _angle = 0;
};

// Opens the loading dialog and returns at once; the caller closes the route
// when its work is done.
OverlayRoute* showLoadingDialog(QWidget* context, std::function<void()> onCancel, bool cancelOnTouchOutSide = true);

// Guards a destructive action: the action runs only after the shown
// four-digit code was typed exactly. Returns at once.
OverlayRoute* showConfirmCodeDialog(QWidget* context, std::function<void()> action,
                                    const std::optional<QString>& msgPrefix = std::nullopt,
                                    const std::optional<QString>& title = std::nullopt);
// Tells that bills wait for the sync and that the action needs them pushed
// first ("Tips", one OK button). Returns at once.
void showUnsyncedBillsDialog();
// The code of an opening: 1000 plus a uniformly drawn number below 9000.
QString drawConfirmCode();
