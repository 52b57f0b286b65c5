/*
 * Shows how one image was loaded and offers a button that drops its cached copy. The log is read
 * once while building, so later progress does not appear. Without a log only the title and the
 * button remain, and the button then just runs the caller's callback.
 */
#include "ui/common/imagepreview/image_load_log_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "imageupload/network_image_cache.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_widget_support.h"

ImageLoadLogWidget::ImageLoadLogWidget(std::shared_ptr<ImageLoadLog> log, std::function<void()> afterClear,
                                       QWidget* parent)
    : QWidget(parent), _log(std::move(log)) {
    const ThemeData& theme = base::theme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* tile = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(S::current().image_load_log_title(), this);
    base::styleLabel(title, 16, 700, theme.textMain);
    titles->addWidget(title);
    _subtitle = new QLabel(this);
    base::styleLabel(_subtitle, 13, 0, theme.textSubtitle);
    // The time is known only once the load has an end: a start of 1000 and an end of 1350 give
    // 350. Otherwise the text stays empty and the label is hidden.
    if (_log && _log->endTime())
        _subtitle->setText(S::current().image_load_log_took(QString::number(*_log->endTime() - _log->startTime())));
    _subtitle->setVisible(!_subtitle->text().isEmpty());
    titles->addWidget(_subtitle);
    tile->addLayout(titles, 1);
    auto clear = [this, afterClear = std::move(afterClear)] {
        if (_log) {
            // Both calls use the log's url, so they concern the same image. afterClear comes last,
            // so a reload started there begins after the removal.
            NetworkImageCache::instance().removeFile(_log->url());
            NetworkImageCache::instance().evict(_log->url());
        }
        if (afterClear) afterClear();
    };
    auto* button = ZTSecondaryButton::small(S::current().image_clear_cache(), std::move(clear), this);
    _clear = button;
    tile->addWidget(button, 0, Qt::AlignVCenter);
    column->addLayout(tile);
    if (_log) {
        // The host comes first, so with a log lines() has at least this entry, followed by the
        // progress in its own order.
        QStringList texts{QStringLiteral("Host: ") + _log->host()};
        for (const ImageLoadProgress& progress : _log->progressList()) texts.append(progress.toString());
        for (const QString& text : texts) {
            auto* line = new QLabel(text, this);
            line->setWordWrap(true);
            line->setTextInteractionFlags(Qt::TextSelectableByMouse);
            base::styleLabel(line, 12, 0, theme.textMain);
            column->addWidget(line);
            _lines.append(line);
        }
    }
}

// Reads the texts back from the labels, so it returns what is shown.
QStringList ImageLoadLogWidget::lines() const {
    QStringList out;
    for (QLabel* line : _lines) out.append(line->text());
    return out;
}
