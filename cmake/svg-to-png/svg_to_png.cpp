// Build-machine tool of the Windows build (Qt for Windows has no SVG module here): draws each SVG
// icon into a PNG of EDGE × EDGE pixels with Qt's SVG renderer. The PNGs keep the icons' .svg
// names in the program's resources; Qt reads a picture by its content when no reader matches its
// suffix. Usage: svg_to_png EDGE OUTPUT_FOLDER SVG...
#include <cstdio>
#include <cstdlib>

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: svg_to_png EDGE OUTPUT_FOLDER SVG...\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const int edge = std::atoi(argv[1]);
  const QString folder = QString::fromLocal8Bit(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const QString source = QString::fromLocal8Bit(argv[i]);
    QSvgRenderer renderer(source);
    if (!renderer.isValid()) {
      std::fprintf(stderr, "svg_to_png: cannot read %s\n", argv[i]);
      return 1;
    }
    QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    const QString target = folder + QLatin1Char('/') + QFileInfo(source).fileName();
    if (!image.save(target, "PNG")) {
      std::fprintf(stderr, "svg_to_png: cannot write %s\n", qPrintable(target));
      return 1;
    }
  }
  return 0;
}
