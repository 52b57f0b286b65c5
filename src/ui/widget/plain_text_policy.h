#pragma once

#include <QObject>
#include <QString>

// Names, remarks, nicknames and server messages are shown as the characters
// they are, never read as markup. Installed once on the application, the
// policy gives every QLabel that has not chosen a text format of its own
// Qt::PlainText before it is first shown, and rewrites a tooltip that Qt
// would read as rich text into an escaped one that shows the same
// characters. A label that shows markup of its own sets Qt::RichText itself
// (and escapes the data it puts in it); a widget with a rich tooltip of its
// own sets the property kRichToolTip.
class PlainTextPolicy final : public QObject {
public:
    // The dynamic property that keeps a widget's tooltip as it was written.
    static constexpr const char* kRichToolTip = "zeltoRichToolTip";

    // Installs the policy on the application; a second call does nothing.
    static void install();
    static bool isInstalled();

    // A tooltip that Qt shows as exactly the characters of `text`: the text
    // itself when Qt would not take it for rich text, else the text escaped
    // inside a paragraph that keeps its spaces and line breaks.
    static QString toolTip(const QString& text);
    // A button text that shows the characters of `text`: its "&" are not
    // taken for the marks of keyboard shortcuts.
    static QString buttonText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
