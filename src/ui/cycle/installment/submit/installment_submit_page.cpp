/*
 * Runs the steps of adding an installment plan inside one widget and draws the numbered step
 * indicator. The constructor puts an app bar at the top of a column and then shows step 0. Steps 0
 * and 1 return their input through a callback, which writes it into the shared _plan and then
 * calls showStep() for the next step. Step 2 gets a pointer to _plan instead and works on it
 * directly. The column holds one step page at a time, and showStep() builds a new one on each
 * call.
 */
#include "ui/cycle/installment/submit/installment_submit_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/theme_helper.h"
#include "cycle/installment/installment_submit_presenter_impl.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/cycle/installment/submit/installment_submit_page2.h"
#include "ui/cycle/installment/submit/installment_submit_steps.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"

namespace {

// The line between the circles.
class InstallmentStepLine : public QWidget {
public:
    explicit InstallmentStepLine(QWidget* parent) : QWidget(parent) {
        // The height equals that of the step circles, so with both aligned to the top the line
        // drawn at y = 12 meets the circles at their centres.
        setFixedHeight(24);
        setMinimumWidth(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(base::withOpacity(base::theme().hintColor, 0.5), 1));
        painter.drawLine(0, 12, width(), 12);
    }
};

}  // namespace

QWidget* BaseInstallmentSubmitState::buildPageIndicator(int step, QWidget* parent) {
    const S& s = S::current();
    const ThemeData& theme = base::theme();
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("InstallmentStepIndicator"));
    row->setAttribute(Qt::WA_StyledBackground, true);
    // The rule selects by object name so that the card colour applies to this row and does not
    // cascade into the cells and labels inside it.
    row->setStyleSheet(QStringLiteral("#InstallmentStepIndicator { background: %1; }").arg(theme.cardColor.name()));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(8);
    const QString labels[] = {s.installment_step_1(), s.repeattast_sort_type(), s.installment_step_3()};
    for (int i = 0; i < 3; ++i) {
        // Steps count from 0 while the circles show i + 1: for step 2 the circle reading "3" gets
        // the accent colour and the other two the faded hint colour.
        const QColor color = i == step ? theme.colorScheme.secondary : base::withOpacity(theme.hintColor, 0.8);
        auto* cell = new QWidget(row);
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* circle = new QLabel(QString::number(i + 1), cell);
        circle->setObjectName(QStringLiteral("InstallmentStep%1").arg(i));
        circle->setProperty("current", i == step);
        circle->setFixedSize(24, 24);
        circle->setAlignment(Qt::AlignCenter);
        circle->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 12px; font-size: 12px; }")
                                  .arg(color.name(QColor::HexArgb)));
        auto* label = new QLabel(labels[i], cell);
        label->setAlignment(Qt::AlignCenter);
        base::styleLabel(label, 12, 0, color);
        column->addWidget(circle, 0, Qt::AlignHCenter);
        column->addWidget(label, 0, Qt::AlignHCenter);
        layout->addWidget(cell, 0, Qt::AlignTop);
        // Only the gaps between cells get a line, two for three circles. The stretch of 1 gives
        // the lines the spare width, while the cells keep their own.
        if (i < 2) layout->addWidget(new InstallmentStepLine(row), 1, Qt::AlignTop);
    }
    return row;
}

InstallmentSubmitPage::InstallmentSubmitPage(QWidget* parent) : QWidget(parent), _plan(Installment::newInstance()) {
    setObjectName(QStringLiteral("InstallmentSubmitPage"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    ZTAppBarOptions bar;
    bar.title = S::current().installment_submit_title();
    bar.withDivider = false;
    _column->addWidget(ZTAppBar::build(std::move(bar), this));
    // Must come last: showStep() appends to _column, so the app bar has to be in place above it
    // already.
    showStep(0);
}

void InstallmentSubmitPage::open(QWidget* context) { gotoPage(context, new InstallmentSubmitPage); }

void InstallmentSubmitPage::showStep(int step) {
    _step = step;
    if (_stepPage) {
        _column->removeWidget(_stepPage);
        // Deletion is deferred because showStep() is usually reached from a callback of this very
        // page, which must survive until that callback returns.
        _stepPage->deleteLater();
    }
    QPointer<InstallmentSubmitPage> self(this);
    QWidget* page = nullptr;
    if (step == 0) {
        page = new InstallmentSubmitPage0([self](const QString& name, const Asset& card) {
            if (!self) return;
            // The plan is filled before the step changes, since building step 1 reads the start
            // remark from _plan.
            InstallmentSubmitPresenterImpl::applyStep1(self->_plan, name, card);
            self->showStep(1);
        }, this);
    } else if (step == 1) {
        page = new InstallmentSubmitPage1(
            [self](const Category& category, const QString& remark, const QStringList& images, int flag,
                   const QList<Tag>& tags) {
                if (!self) return;
                InstallmentSubmitPresenterImpl::applyStep2(self->_plan, category, remark, flag, tags, images);
                self->showStep(2);
            },
            InstallmentSubmitPresenterImpl::startRemark(_plan), this);
    } else {
        page = new InstallmentSubmitPage2(&_plan, this);
    }
    _stepPage = page;
    _column->addWidget(page, 1);
    page->show();
    // During construction the wizard is not visible yet, so step 0 takes no focus here; later
    // steps do.
    if (QWidget* first = page->nextInFocusChain(); first && isVisible()) first->setFocus(Qt::TabFocusReason);
}

void InstallmentSubmitPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), base::theme().scaffoldBackground);
}
