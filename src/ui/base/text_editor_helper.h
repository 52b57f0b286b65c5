#pragma once

class QLineEdit;

// Caret placement of text fields.
class TextEditorHelper {
public:
    // Whenever the field takes the focus (by Tab, a shortcut or the mouse),
    // its selection becomes a caret at the end of its text, so a field never
    // opens with its text selected. Lasts as long as the field.
    static void resetSelectOnFocus(QLineEdit* field);
};
