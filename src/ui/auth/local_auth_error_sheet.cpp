/*
 * Builds the sheet with the logout and close buttons and puts it into one of two hosts. When the
 * caller sits inside the lock page, the sheet goes into a barrier widget laid over that page;
 * otherwise it is opened as a route of the window. Both open and closeSheet tell the cases apart
 * by object name, so the names "LocalAuthPage" and "LocalAuthSheetBarrier" must stay the same
 * where they are set and where they are compared.
 */
#include "ui/auth/local_auth_error_sheet.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/auth/local_auth_kit.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/logger.h"

namespace {

// The sheet's barrier inside the lock page, which stands above every route
// of the window: a dim cover with the sheet centred on desktop widths and
// at the bottom otherwise; a tap outside or Escape closes it.
class LocalAuthSheetBarrier : public QWidget {
public:
    // Takes the sheet over as a child, so deleting the barrier deletes the sheet too. The sheet
    // needs its new parent before place() runs, because its geometry is set in the barrier's
    // coordinates. Raising the barrier and giving it the focus takes mouse and keyboard away from
    // the panel below.
    LocalAuthSheetBarrier(QWidget* host, QWidget* sheet) : QWidget(host), _sheet(sheet) {
        setObjectName(QStringLiteral("LocalAuthSheetBarrier"));
        setFocusPolicy(Qt::StrongFocus);
        sheet->setParent(this);
        sheet->setAutoFillBackground(true);
        host->installEventFilter(this);
        place();
        show();
        raise();
        setFocus();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The barrier is not in the host's layout, so it has to follow the host's size itself. The
        // event is passed on, and the host still handles its own resize.
        if (watched == parent() && event->type() == QEvent::Resize) place();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 100)); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release on a plain part of the sheet can bubble up to the barrier as well, hence the
        // test against the sheet's rectangle.
        if (!_sheet->geometry().contains(event->position().toPoint())) deleteLater();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) deleteLater();
        else QWidget::keyPressEvent(event);
    }

private:
    // On desktop widths the sheet is at least 420 wide and centred: with a hint of 360 in a window
    // 1000 wide it gets 420 at x = 290. Otherwise it spans the full width at the bottom, and its
    // height is asked for that width because the guide text wraps; without such a height the size
    // hint is used.
    void place() {
        setGeometry(parentWidget()->rect());
        QPalette palette = _sheet->palette();
        palette.setColor(QPalette::Window, base::theme().cardColor);
        _sheet->setPalette(palette);
        const QSize hint = _sheet->sizeHint();
        if (Responsive::isDesktop(this)) {
            const int w = std::max(hint.width(), 420);
            _sheet->setGeometry((width() - w) / 2, (height() - hint.height()) / 2, w, hint.height());
        } else {
            const int h = _sheet->heightForWidth(width()) > 0 ? _sheet->heightForWidth(width()) : hint.height();
            _sheet->setGeometry(0, height() - h, width(), h);
        }
    }

    QWidget* _sheet;
};

}  // namespace

LocalAuthErrorSheet::LocalAuthErrorSheet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LocalAuthErrorSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* picture = new QLabel(this);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(base::assetPicture(QStringLiteral("assets/guide/error.svg"), QSize(120, 120)));
    column->addWidget(picture);
    auto* guide = new QLabel(S::current().auth_failed_guide(), this);
    guide->setWordWrap(true);
    guide->setAlignment(Qt::AlignCenter);
    base::followTheme(this, [guide] { base::styleLabel(guide, base::theme().bodyMedium); });
    column->addWidget(guide);
    auto* logout = new ZTButtonCommon(S::current().logout(), [this] { _clearAndLogOut(); }, QIcon(), this);
    logout->setObjectName(QStringLiteral("AuthErrorLogout"));
    logout->setMinimumHeight(44);
    column->addWidget(logout);
    auto* close = new ZTSecondaryButton(S::current().common_close(), [this] { closeSheet(); }, this);
    close->setObjectName(QStringLiteral("AuthErrorClose"));
    close->setMinimumHeight(44);
    close->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(close);
    setMinimumWidth(360);
}

// Starts with the context itself and climbs its parents, so a panel of the lock page can simply
// pass itself.
void LocalAuthErrorSheet::open(QWidget* context) {
    // Over the lock page the sheet stays inside it: the window's routes lie
    // below the lock.
    for (QWidget* w = context; w; w = w->parentWidget()) {
        if (w->objectName() == QLatin1String("LocalAuthPage")) {
            // No pointer is kept: the lock page owns the barrier and the barrier owns the sheet.
            new LocalAuthSheetBarrier(w, new LocalAuthErrorSheet);
            return;
        }
    }
    openSheet(context, [](QWidget*) { return new LocalAuthErrorSheet; });
}

void LocalAuthErrorSheet::closeSheet() {
    if (QWidget* barrier = parentWidget(); barrier && barrier->objectName() == QLatin1String("LocalAuthSheetBarrier")) {
        QWidget* host = barrier->parentWidget();
        // Hidden at once because deleteLater waits for the event loop. A direct delete would
        // destroy the clicked button while its handler is still running.
        barrier->hide();
        barrier->deleteLater();
        // The lock page passes the focus on to its panel through its focus proxy, so typing works
        // again.
        if (host) host->setFocus();
        return;
    }
    popRoute(this);
}

void LocalAuthErrorSheet::_clearAndLogOut() {
    // Saved before the logout starts, so whatever that sets off already finds no lock type stored.
    LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_NONE);
    logger::logd(QStringLiteral("LocalAuth: the lock is cleared and the account logged out"));
    // The sheet closes first: the logout's "account.change" takes the lock
    // page away.
    closeSheet();
    AccountManager::instance().onLogout();
}
