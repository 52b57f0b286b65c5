#pragma once

#include <QWidget>

#include "configkit/config_kit_notice.h"

class OverlayRoute;
class QLabel;
class QPushButton;

// The notice of the remote configuration: its title and content, a close
// button and, when the notice has a link, a button that closes the dialog
// and opens it.
class ConfigKitNoticeDialog : public QWidget {
    Q_OBJECT
public:
    explicit ConfigKitNoticeDialog(ConfigKitNotice notice, QWidget* parent = nullptr);

    // Shows the dialog in the shared dialog frame.
    static OverlayRoute* show(QWidget* context, const ConfigKitNotice& notice);

    QPushButton* closeButton() const { return _close; }
    // Nullptr when the notice has no link.
    QPushButton* linkButton() const { return _link; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void restyle();

    ConfigKitNotice _notice;
    QLabel* _title = nullptr;
    QLabel* _content = nullptr;
    QPushButton* _close = nullptr;
    QPushButton* _link = nullptr;
};
