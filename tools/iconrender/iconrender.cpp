// zelto-iconrender: renders the application icon's SVG as the PNG files of
// the icon theme's fixed sizes.
//
//   zelto-iconrender ICON.svg OUT_DIR NAME SIZE...
// writes OUT_DIR/SIZExSIZE/apps/NAME.png for each size.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// Loads the SVG once and draws it anew for each requested size, so no PNG is scaled from another.
// Sizes are checked inside the loop, so files written before a bad size remain on disk.
int main(int argc, char** argv) {
    // Must come before the QGuiApplication, which picks its platform plugin on construction;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    // The program name counts too, so one size makes five arguments.
    if (arguments.size() < 5) {
        std::fprintf(stderr, "usage: zelto-iconrender ICON.svg OUT_DIR NAME SIZE...\n");
        return 2;
    }
    QSvgRenderer renderer(arguments[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "zelto-iconrender: cannot read %s\n", qPrintable(arguments[1]));
        return 1;
    }
    for (const QString& sizeText : arguments.mid(4)) {
        bool ok = false;
        const int size = sizeText.toInt(&ok);
        if (!ok || size <= 0 || size > 1024) {
            std::fprintf(stderr, "zelto-iconrender: not a size: %s\n", qPrintable(sizeText));
            return 2;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(arguments[2]).arg(size);
        QImage image(size, size, QImage::Format_ARGB32);
        // A new QImage has uninitialised pixels, which would show wherever the drawing leaves
        // gaps.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // Ends painting before save reads the pixels.
        painter.end();
        const QString file = dir + QLatin1Char('/') + arguments[3] + QStringLiteral(".png");
        if (!QDir().mkpath(dir) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "zelto-iconrender: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
