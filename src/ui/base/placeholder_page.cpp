#include "ui/base/placeholder_page.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "ui/base/navigation.h"
#include "ui/widget/zt_app_bar.h"

PlaceholderPage::PlaceholderPage(const QString& target, bool withBack, QWidget* parent)
    : QWidget(parent), _target(target) {
    setObjectName(QStringLiteral("PlaceholderPage"));
    setAccessibleName(target);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = ZTAppBar::build({.title = target, .automaticallyImplyLeading = withBack}, this);
    column->addWidget(_bar);
    auto* name = new QLabel(target, this);
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    column->addWidget(name, 1);
}

void PlaceholderPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), base::theme().scaffoldBackground);
}
