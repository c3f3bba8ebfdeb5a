// What a bare Qt program holds after showing and closing many error boxes,
// the way the lesson shows them (a critical QMessageBox with one OK button),
// with none of the toolkit in it. Prints the anonymous resident size after a
// warm-up and after each further round, read as it is and once more after
// emptying Qt's pixmap cache and giving freed heap back to the system:
//
//   QT_QPA_PLATFORM=offscreen message_box_memory [boxes per round] [rounds]
//
// On Qt 6.8 each new box's stop icon adds a scaled pixmap to QPixmapCache
// (bounded by QPixmapCache::cacheLimit()); Qt 6.4 adds none.
#include <malloc.h>

#include <QApplication>
#include <QMessageBox>
#include <QPixmapCache>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

long anonymousKiB() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "RssAnon: %ld kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib;
}

void showBoxes(int count) {
  for (int i = 0; i < count; ++i) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("tetrad"),
                    QStringLiteral("Invalid input value.  Use escape key to abandon changes."),
                    QMessageBox::Ok);
    QTimer::singleShot(0, &box, &QMessageBox::accept);
    box.exec();
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int perRound = argc > 1 ? std::atoi(argv[1]) : 500;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 8;
  std::printf("Qt %s, %d boxes a round\n", qVersion(), perRound);
  showBoxes(50);
  const long warm = anonymousKiB();
  QPixmapCache::clear();
  malloc_trim(0);
  const long warmSettled = anonymousKiB();
  for (int r = 1; r <= rounds; ++r) {
    showBoxes(perRound);
    const long now = anonymousKiB();
    QPixmapCache::clear();
    malloc_trim(0);
    const long settled = anonymousKiB();
    std::printf("after %5d boxes: anonymous %+6ld KiB, %+6ld KiB with the pixmap cache emptied\n",
                50 + r * perRound, now - warm, settled - warmSettled);
  }
  return 0;
}
