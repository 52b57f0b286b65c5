#pragma once

#include <QAbstractButton>

#include "core/eventbus/base_state.h"

// The book button in the title of the desktop home's app bar: a small cover
// thumbnail (a grey square for a plain cover), the current book's name and
// a down arrow on a rounded surface; a click opens the book list. Logged
// out it is an empty box. It follows logins, logouts, book switches and the
// current book being saved under a new name or cover.
class BookEntryForPC : public QAbstractButton, public BaseState {
    Q_OBJECT
public:
    static constexpr int kThumbSize = 22;
    static constexpr int kHeight = 36;

    explicit BookEntryForPC(QWidget* parent = nullptr);
    ~BookEntryForPC() override;

    // Reads the login and the current book again.
    void rebuild();
    // The cover the thumbnail shows; empty while logged out.
    QString shownCover() const { return _cover; }
    bool thumbnailIsPlain() const { return _plain; }
    int buildCount() const { return _buildCount; }

    std::optional<EventMap> initEventBus() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString _cover;
    bool _plain = false;
    bool _hover = false;
    int _buildCount = 0;
};
