// The memory one row thumbnail takes: decodes one photo the way the window does and prints the
// process's peak resident size before and after, in kilobytes. Run by bench/thumbnail-bench.sh,
// one process per photo, so each peak is that photo's own.
#include <cstdio>

#include <sys/resource.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include "thumbnails.hpp"

namespace {

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PHOTO|-\n", argv[0]);
    return 2;
  }
  // Qt's image plugins loaded before the first figure, so both figures count them.
  (void)clarvo::decodeThumbnail(QByteArray("/nonexistent"), 72);
  QImage warm(8, 8, QImage::Format_RGB32);
  warm.fill(Qt::white);
  const long before = peakKilobytes();
  QSize size;
  if (QByteArray(argv[1]) != "-") size = clarvo::decodeThumbnail(QByteArray(argv[1]), 72).size();
  std::printf("%ld %ld %dx%d\n", before, peakKilobytes(), size.width(), size.height());
  return 0;
}
