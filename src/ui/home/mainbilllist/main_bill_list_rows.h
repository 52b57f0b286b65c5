#pragma once

#include <QWidget>

#include "bean/filter/date_filter.h"

class QLabel;

// The month header card of the phone list: the home header for the shown
// period; a tap opens the statistics of the period.
class MainBillListTopHeaderMobile : public QWidget {
    Q_OBJECT
public:
    explicit MainBillListTopHeaderMobile(QWidget* parent = nullptr);
    void setFilter(const DateFilter& filter) { _filter = filter; }
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DateFilter _filter;
};

// The reimbursement row of the phone list: the title, what is not yet
// reimbursed (or done) and the total; a tap opens the reimbursements.
class BaoXiaoEntryWidget : public QWidget {
    Q_OBJECT
public:
    explicit BaoXiaoEntryWidget(QWidget* parent = nullptr);
    void setValues(double total, double notYet, const DateFilter& filter);
    QString titleText() const;
    QString valueText() const;
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* _title;
    QLabel* _value;
};

// The empty view of the phone list.
class MainBillListEmptyWidget : public QWidget {
    Q_OBJECT
public:
    explicit MainBillListEmptyWidget(QWidget* parent = nullptr);
};

// The login hint row for a logged-out user: the note and an arrow; a tap
// opens the login page.
class LoginTipsRow : public QWidget {
    Q_OBJECT
public:
    explicit LoginTipsRow(QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The welcome panel for a logged-out user: the greeting, what an account
// brings, the login button, a button that records a bill without logging
// in, and the note.
class LoginTipsWidget : public QWidget {
    Q_OBJECT
public:
    explicit LoginTipsWidget(QWidget* parent = nullptr);
};
