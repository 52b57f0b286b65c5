#pragma once

#include <QWidget>

class DebtFormRows;

// The frame of the debt and loan forms, the asset editor and the
// balance-difference page: the app bar (a close control in the dialog
// form), the scrolling rows, the saving flag with the save button's busy
// look, Escape to close.
class DebtFormPage : public QWidget {
    Q_OBJECT
public:
    DebtFormRows* rows() const { return _rows; }
    bool saving() const { return _saving; }

protected:
    explicit DebtFormPage(const QString& objectName, QWidget* parent = nullptr);
    // The app bar and the rows' scroll area; fill rows() afterwards.
    void buildFrame(const QString& title, bool asDialog);
    // The same frame around a form of the page's own (rows() stays none).
    void buildFrame(const QString& title, bool asDialog, QWidget* content);
    // False while a save runs; else the flag goes on.
    bool startSaving();
    // A stored save closes the page; otherwise Save works again.
    void endSave(bool saved);
    void closePage();
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    DebtFormRows* _rows = nullptr;
    bool _saving = false;
};
