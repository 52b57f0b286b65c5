/*
 * Shows a year card that can be restyled, copied to the clipboard or saved as a PNG. The config is
 * loaded once, in the constructor; without one the page holds only an error text, and _card and
 * _bottomBar stay null, which the actions test for. Save and Share are coroutines that both write
 * their file through _capturePNG(); Share then reads it back and hands the picture to
 * ImageSharer::current(). _busy spans the capture and turns away a further Save or Share. The page
 * can close during a wait, so each coroutine checks a QPointer to it before going on.
 */
#include "ui/share/share_card_page.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>

#include <qcoro/qcorotimer.h>

#include "appupkit/log_event_handler.h"
#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/common/file_selector.h"
#include "ui/share/yearcard/year_card_widget.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"

namespace {

class ClipboardImageSharer final : public ImageSharer {
public:
    // Uses only the image; path, type and subject are for other sharers. Returns false without a
    // clipboard or with a null image, and the caller then shows the failure toast.
    bool share(const QString&, const QImage& image, const QString&, const QString&) override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard || image.isNull()) return false;
        clipboard->setImage(image);
        functions::toast(S::current().common_copied());
        return true;
    }
};

// Returns a reference to the one static pointer, so install() can assign through it and current()
// can read it. Null means that nothing is installed.
ImageSharer*& installedImageSharer() {
    static ImageSharer* sharer = nullptr;
    return sharer;
}

constexpr int kShareCardMaxWidth = 400;

}  // namespace

ImageSharer& ImageSharer::current() {
    static ClipboardImageSharer clipboard;
    return installedImageSharer() ? *installedImageSharer() : clipboard;
}

// Keeps the bare pointer: the sharer must outlive its use, or be replaced with nullptr before it
// is destroyed.
void ImageSharer::install(ImageSharer* sharer) { installedImageSharer() = sharer; }

ShareCardPage::ShareCardPage(const ShareCardParams& params, QWidget* parent)
    : QWidget(parent), _params(params), _config(year_card::loadConfig(params)) {
    setObjectName(QStringLiteral("ShareCardPage"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The spinner stands in the bar's title place and is made even when the config is missing, so
    // _setBusy() needs no null check.
    _spinner = new ZTActivityIndicator(QColor(), 10);
    _spinner->hide();
    ZTAppBar::Options bar;
    bar.closeIcon = base::Glyph::Close;
    bar.titleWidget = _spinner;
    bar.centerTitle = true;
    column->addWidget(ZTAppBar::build(std::move(bar), this));

    if (!_config) {
        auto* error = new QLabel(S::current().share_card_image_failed(), this);
        error->setObjectName(QStringLiteral("ShareCardError"));
        error->setAlignment(Qt::AlignCenter);
        error->setWordWrap(true);
        base::followTheme(error, [error] { base::styleLabel(error, base::theme().bodyMedium.size, 0, base::theme().hintColor); });
        column->addWidget(error, 1);
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("ShareCardScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto* host = new QWidget(scroll);
        host->setObjectName(QStringLiteral("ShareCardHost"));
        auto* hostRow = new QHBoxLayout(host);
        hostRow->setContentsMargins(16, 16, 16, 16);
        hostRow->addStretch(1);
        _card = new YearCardWidget(*_config, YearCardTheme::getTheme(0), host);
        _card->setMaximumWidth(kShareCardMaxWidth);
        _card->setMinimumWidth(std::min(kShareCardMaxWidth, 280));
        // The stretch of 100 against 1 on each side gives the card nearly all the width until its
        // maximum stops it; what is left is shared by the sides and centres it. In a host 1000
        // wide, 968 remain inside the margins: the card gets 400 and each side 284.
        hostRow->addWidget(_card, 100, Qt::AlignTop);
        hostRow->addStretch(1);
        scroll->setWidget(host);
        column->addWidget(scroll, 1);

        _bottomBar = new QWidget(this);
        _bottomBar->setObjectName(QStringLiteral("ShareCardBar"));
        _bottomBar->setAutoFillBackground(true);
        QPalette palette = _bottomBar->palette();
        palette.setColor(QPalette::Window, QColor(0x1A, 0x1A, 0x1A));
        _bottomBar->setPalette(palette);
        auto* row = new QHBoxLayout(_bottomBar);
        row->setContentsMargins(8, 6, 8, 6);
        row->setSpacing(0);
        QColor white = Qt::white;
        white.setAlphaF(0.8);
        QPointer<ShareCardPage> self(this);
        const S& s = S::current();
        const struct {
            const char* name;
            QString label;
            const char* glyph;
            std::function<void()> action;
        } buttons[] = {
            {"ShareCardData", s.share_card_data(), "visibility", [self] { if (self) self->_toggleData(); }},
            {"ShareCardTheme", s.common_theme(), "palette", [self] { if (self) self->_toggleStyle(); }},
            {"ShareCardShare", s.common_share(), "share", [self] { if (self) self->_onShare(); }},
            {"ShareCardSave", s.common_save(), "file_download", [self] { if (self) self->_onSave(); }},
        };
        for (const auto& b : buttons) {
            auto* button = new QToolButton(_bottomBar);
            button->setObjectName(QString::fromLatin1(b.name));
            button->setText(b.label);
            button->setIcon(QIcon(AppIcons::glyphPixmap(QString::fromLatin1(b.glyph), 22, white, devicePixelRatioF())));
            button->setIconSize(QSize(22, 22));
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setAutoRaise(true);
            button->setCursor(Qt::PointingHandCursor);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // HexArgb keeps the alpha in the colour name: white at 0.8 becomes #ccffffff. The
            // plain name() would drop it and give opaque text.
            button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; padding: 4px; }"
                                                 "QToolButton:focus { background: rgba(255,255,255,30); border-radius: 6px; }")
                                      .arg(white.name(QColor::HexArgb)));
            // The Task that Save and Share return is dropped here; the coroutine still runs on
            // after its first wait.
            connect(button, &QToolButton::clicked, this, b.action);
            row->addWidget(button, 1);
        }
        column->addWidget(_bottomBar);
    }
    base::followTheme(this, [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, base::theme().cardColor);
        setPalette(palette);
    });
}

void ShareCardPage::open(QWidget* context, const ShareCardParams& params) { gotoPage(context, new ShareCardPage(params)); }

// Finds a button by the object name set in the constructor, such as "ShareCardSave". Null for an
// unknown name, and for every name when the page shows the error text.
QToolButton* ShareCardPage::button(const QString& name) const {
    return _bottomBar ? _bottomBar->findChild<QToolButton*>(name) : nullptr;
}

void ShareCardPage::_setBusy(bool busy) {
    _busy = busy;
    _spinner->setVisible(busy);
}

void ShareCardPage::_toggleData() {
    if (!_config || !_card) return;
    // Mode 1 becomes 2, and any other value becomes 1. The card holds its own copy of the config,
    // so the change must be passed on with setConfig().
    _config->dataMode = _config->dataMode == 1 ? 2 : 1;
    _card->setConfig(*_config);
}

void ShareCardPage::_toggleStyle() {
    if (!_card) return;
    // The index is not wrapped here: getTheme() receives 1, 2, 3 and so on with each press.
    ++_themeIndex;
    _card->setTheme(YearCardTheme::getTheme(_themeIndex));
}

// The path is taken by value because the coroutine outlives the caller's expression; a reference
// could dangle after the wait.
QCoro::Task<std::optional<QString>> ShareCardPage::_capturePNG(QString path) {
    QPointer<ShareCardPage> self(this);
    // Returns to the event loop for a moment, so the spinner that the callers have just shown can
    // be painted before the grab and the PNG encoding block the thread.
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    if (!self || !self->_card) co_return std::nullopt;
    // The whole card, at the screen's pixel ratio, however far it is scrolled.
    const QImage image = self->_card->grab().toImage();
    const QFileInfo info(path);
    // The steps run in order and stop at the first failure: no folder is made for a null image,
    // and nothing is written without the folder. mkpath() also succeeds when the folder exists.
    const bool written = !image.isNull() && QDir().mkpath(info.absolutePath()) && image.save(path, "PNG");
    if (!written) {
        functions::toast(S::current().share_card_image_failed());
        co_return std::nullopt;
    }
    co_return path;
}

QCoro::Task<> ShareCardPage::_onSave() {
    if (_busy || !_card) co_return;
    QPointer<ShareCardPage> self(this);
    const std::optional<QString> chosen =
        FileSelector::current().saveFile(this, year_card::getSavedFileName(_config ? _config->year : _params.year));
    // A cancelled dialog ends here, before _setBusy(true), so there is no busy state to undo.
    if (!self || !chosen || chosen->isEmpty()) co_return;
    _setBusy(true);
    const std::optional<QString> saved = co_await _capturePNG(*chosen);
    if (!self) co_return;
    logEvent(QStringLiteral("ShareYearCard"),
             {{QStringLiteral("type"), QStringLiteral("save")}, {QStringLiteral("theme"), self->_card->theme().name}});
    if (saved) functions::toast(S::current().share_card_save_success_pc());
    self->_setBusy(false);
}

QCoro::Task<> ShareCardPage::_onShare() {
    if (_busy || !_card) co_return;
    QPointer<ShareCardPage> self(this);
    // Created at the first share and kept as a member, so the file stays on disk after this
    // coroutine ends and goes with the page. The file name depends on the year, so sharing again
    // overwrites the same file.
    if (!_temp) _temp = std::make_unique<QTemporaryDir>();
    if (!_temp->isValid()) {
        functions::toast(S::current().common_share_failed());
        co_return;
    }
    _setBusy(true);
    const QString path = _temp->filePath(year_card::getSavedFileName(_config ? _config->year : _params.year));
    const std::optional<QString> written = co_await _capturePNG(path);
    if (!self) co_return;
    logEvent(QStringLiteral("ShareYearCard"),
             {{QStringLiteral("type"), QStringLiteral("share")}, {QStringLiteral("theme"), self->_card->theme().name}});
    // When the capture failed, _capturePNG() has already shown its toast, so only a refusal by the
    // sharer is reported here.
    if (written) {
        const QImage image(*written);
        if (!ImageSharer::current().share(*written, image, QStringLiteral("image/png"), S::current().common_share()))
            functions::toast(S::current().common_share_failed());
    }
    self->_setBusy(false);
}
