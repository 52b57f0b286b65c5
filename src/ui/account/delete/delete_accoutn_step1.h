#pragma once

#include <QWidget>

class ProcessButton;

// The risk notice before an account deletion; its button gives its place
// to the page that proves the user's identity.
class DeleteAccoutnStep1 : public QWidget {
    Q_OBJECT
public:
    explicit DeleteAccoutnStep1(QWidget* parent = nullptr);
    ProcessButton* nextButton() const { return _next; }
    void next();

private:
    ProcessButton* _next = nullptr;
};
