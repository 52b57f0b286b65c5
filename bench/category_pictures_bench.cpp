// The category grid of the entry page with 60 categories: one repaint of
// every round icon with its picture, once from a warm picture cache (every
// later repaint) and once from a cold one (the first), beside plain
// letters in circles (what the grid drew before it had pictures).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "ui/category/category_item.h"
#include "ui/widget/app_icons.h"

namespace {

constexpr int kCategoryPicturesBenchCells = 60;

QStringList categoryPicturesBenchIcons() {
    const QStringList names = AppIcons::names();
    QStringList icons;
    for (int i = 0; i < kCategoryPicturesBenchCells; ++i)
        icons.append(QStringLiteral("assets/category/%1.png").arg(names.at(i % names.size())));
    return icons;
}

// A grid of 10 columns of 60-pixel cells, as the desktop entry page lays it.
QRectF categoryPicturesBenchCell(int index) { return QRectF((index % 10) * 60 + 12, (index / 10) * 64 + 4, 36, 36); }

void BM_CategoryGridPictures(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    const QStringList icons = categoryPicturesBenchIcons();
    QImage image(620, 400, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            AppIcons::clearCacheForTests();
            state.ResumeTiming();
        }
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < icons.size(); ++i)
            category_item::paintCategoryIcon(painter, categoryPicturesBenchCell(i), QStringLiteral("Food"), icons.at(i));
    }
    state.SetItemsProcessed(state.iterations() * icons.size());
}
BENCHMARK(BM_CategoryGridPictures)->Arg(0)->Arg(1)->ArgNames({"cold"})->Unit(benchmark::kMicrosecond);

void BM_CategoryGridLettersBaseline(benchmark::State& state) {
    QImage image(620, 400, QImage::Format_ARGB32_Premultiplied);
    QFont font;
    font.setPixelSize(15);
    font.setWeight(QFont::Bold);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font);
        for (int i = 0; i < kCategoryPicturesBenchCells; ++i) {
            const QRectF circle = categoryPicturesBenchCell(i);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 26));
            painter.drawEllipse(circle);
            painter.setPen(Qt::black);
            painter.drawText(circle, Qt::AlignCenter, QStringLiteral("F"));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCategoryPicturesBenchCells);
}
BENCHMARK(BM_CategoryGridLettersBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
