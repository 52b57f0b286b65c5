#include "ui/base/text_editor_helper.h"

#include <QEvent>
#include <QLineEdit>

namespace {

// Lets the field take its focus first (Tab there selects the whole text),
// then leaves a caret at the end.
class TextEditorHelperCaretAtEnd final : public QObject {
public:
    explicit TextEditorHelperCaretAtEnd(QLineEdit* field) : QObject(field), _field(field) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != _field || event->type() != QEvent::FocusIn) return false;
        _field->event(event);
        _field->deselect();
        _field->end(false);
        return true;  // delivered above
    }

private:
    QLineEdit* _field;
};

}  // namespace

void TextEditorHelper::resetSelectOnFocus(QLineEdit* field) {
    if (!field) return;
    field->installEventFilter(new TextEditorHelperCaretAtEnd(field));
}
