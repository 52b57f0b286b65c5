/*
 * Shows a credit limit as one or two right-aligned lines with an arrow. setValue takes its texts
 * from SetCreditLimitTexts and remembers whether a limit is set, and applyTheme uses that flag to
 * colour the first line, both after a new value and after a theme change.
 */
#include "ui/asset/submit/set_credit_limit_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "asset/submit_asset_presenter_impl.h"
#include "core/theme/theme_helper.h"
#include "ui/widget/zt_widget_support.h"

SetCreditLimitWidget::SetCreditLimitWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SubmitAssetLimit"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    _value = new QLabel(this);
    // Plain text, so a name containing markup characters is shown literally.
    _value->setTextFormat(Qt::PlainText);
    _value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _second = new QLabel(this);
    _second->setTextFormat(Qt::PlainText);
    _second->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(_value);
    column->addWidget(_second);
    row->addLayout(column);
    _arrow = new QLabel(this);
    row->addWidget(_arrow);
    // Registered after all three labels exist, because applyTheme uses each of them.
    base::followTheme(this, [this] { applyTheme(); });
    setValue(std::nullopt, std::nullopt);
}

void SetCreditLimitWidget::setValue(const std::optional<double>& limit, const std::optional<Asset>& shareLimitAsset) {
    const SetCreditLimitTexts texts = SetCreditLimitTexts::of(limit, shareLimitAsset);
    // Stored before applyTheme runs, which picks the hint or main colour from it.
    _notSet = texts.notSet;
    _value->setText(texts.value);
    _second->setText(texts.second);
    // A hidden label takes no height, so a single line stays centred.
    _second->setVisible(!texts.second.isEmpty());
    applyTheme();
}

void SetCreditLimitWidget::applyTheme() {
    const ThemeData& theme = base::theme();
    base::styleLabel(_value, theme.bodyLarge.size, 0, _notSet ? theme.hintColor : theme.textMain);
    base::styleLabel(_second, 12, 0, theme.textCaption);
    _arrow->setPixmap(base::glyphPicture(base::Glyph::ChevronRight, 18, theme.hintColor));
}
