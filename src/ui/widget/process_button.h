#pragma once

#include <QColor>
#include <QIcon>
#include <QPushButton>
#include <functional>
#include <optional>

class QLabel;
class ZTActivityIndicator;

// The common raised button: the secondary colour, corners of 8, the icon
// (when given) directly before the text in the onSecondary colour.
class ZTButtonCommon : public QPushButton {
    Q_OBJECT
public:
    ZTButtonCommon(const QString& text, std::function<void()> onPressed, const QIcon& icon = QIcon(),
                   QWidget* parent = nullptr);
};

// The settings of ProcessButton.
struct ProcessButtonOptions {
    std::optional<QColor> bgColor;    // none: the scheme's secondary colour
    bool fullWidth = true;            // full width and at least 36 high
    QWidget* icon = nullptr;          // before the text with a gap of 4 (taken over)
    bool loading = false;
    std::optional<QColor> textColor;  // none: the scheme's onSecondary colour
    int sidePadding = 16;             // left and right of the icon and text
};

// The main button of a form. The owner keeps its busy flag and passes it
// with setLoading(): while loading only a spinner shows and taps do nothing,
// so the operation cannot start twice from the button. The button always
// looks enabled.
class ProcessButton : public QPushButton {
    Q_OBJECT
public:
    using Options = ProcessButtonOptions;

    ProcessButton(const QString& text, std::function<void()> onPressed, Options options = {},
                  QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool loading() const { return _loading; }
    void setLabel(const QString& text);
    QString label() const;
    void setOnPressed(std::function<void()> onPressed) { _onPressed = std::move(onPressed); }

    QWidget* labelPart() const { return _labelPart; }
    ZTActivityIndicator* spinner() const { return _spinner; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void _callback();
    void applyTheme();

    std::function<void()> _onPressed;
    Options _options;
    bool _loading = false;
    QWidget* _labelPart;
    QLabel* _text;
    ZTActivityIndicator* _spinner;
};

// The base of the tinted buttons.
class AbsZTButton : public QPushButton {
    Q_OBJECT
public:
    bool isSmall() const { return _small; }

protected:
    AbsZTButton(const QString& text, bool small, std::function<void()> onPressed, QWidget* parent);
    bool _small;
    std::function<void()> _onPressed;
};

// A raised button on its role colour at 15 %, the text in the role colour;
// the small form is at least 56 by 32 with the small body text size.
class AbsZTColoredButton : public AbsZTButton {
    Q_OBJECT
protected:
    AbsZTColoredButton(const QString& text, bool small, std::function<void()> onPressed, QWidget* parent);
    // The role colour of the theme in force.
    virtual QColor roleColor() const = 0;
    // Styles the button; subclasses call it once constructed.
    void followRoleColor();
};

// Tinted with the scheme's secondary colour.
class ZTSecondaryButton : public AbsZTColoredButton {
    Q_OBJECT
public:
    ZTSecondaryButton(const QString& text, std::function<void()> onPressed, QWidget* parent = nullptr);
    static ZTSecondaryButton* small(const QString& text, std::function<void()> onPressed, QWidget* parent = nullptr);

protected:
    ZTSecondaryButton(const QString& text, bool small, std::function<void()> onPressed, QWidget* parent);
    QColor roleColor() const override;
};

// Tinted with the scheme's error colour; only the small form exists (the
// delete, remove or quit button at the end of a row).
class ZTAlertButton : public AbsZTColoredButton {
    Q_OBJECT
public:
    static ZTAlertButton* small(const QString& text, std::function<void()> onPressed, QWidget* parent = nullptr);

protected:
    ZTAlertButton(const QString& text, std::function<void()> onPressed, QWidget* parent);
    QColor roleColor() const override;
};
