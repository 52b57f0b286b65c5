#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

class OverlayRoute;
class ProcessButton;
class QLabel;
class QToolButton;
class ZTActivityIndicator;

// Shows the owner a fresh invitation code for one book (asked at every
// opening; the server keeps it valid for 5 minutes), with a copy button
// and a link to the help page on shared books. A tap anywhere on the
// sheet copies the code once it is there.
class BookInviteCodeSheet : public QWidget {
    Q_OBJECT
public:
    enum class State { Loading, Shown, LoadError, Failed };

    explicit BookInviteCodeSheet(qint64 bookId, QWidget* parent = nullptr);
    static OverlayRoute* show(QWidget* context, qint64 bookId);

    State state() const { return _state; }
    const std::optional<QString>& shownCode() const { return _code; }
    QLabel* codeLabel() const { return _codeLabel; }
    QToolButton* guideButton() const { return _guide; }
    ProcessButton* copyButton() const { return _copy; }

    void _onClick();
    // The help page on shared books, when it is a web address.
    void _openGuide();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<> load();
    void refresh();

    qint64 _bookId;
    State _state = State::Loading;
    std::optional<QString> _code;
    ZTActivityIndicator* _indicator = nullptr;
    QLabel* _codeLabel = nullptr;
    QToolButton* _guide = nullptr;
    ProcessButton* _copy = nullptr;
};
