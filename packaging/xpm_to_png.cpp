// Converts one icon image from XPM to PNG at build time, so that the package's
// icons are drawn from the same pictures the window shows.
// Usage: xpm_to_png INPUT.xpm OUTPUT.png SIZE [OUTPUT_SIZE]
// Fails unless the image is SIZE by SIZE pixels: an icon put in the wrong
// hicolor size folder is ignored or blurred by desktops. With OUTPUT_SIZE the
// picture is scaled to that size pixel by pixel (nearest neighbour), so that
// it keeps its crisp blocks instead of blurring.
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s INPUT.xpm OUTPUT.png SIZE [OUTPUT_SIZE]\n", argv[0]);
    return 2;
  }
  const QString input = QString::fromLocal8Bit(argv[1]);
  const QString output = QString::fromLocal8Bit(argv[2]);
  const int size = std::atoi(argv[3]);
  const int outputSize = argc == 5 ? std::atoi(argv[4]) : size;
  if (size <= 0 || outputSize <= 0) {
    std::fprintf(stderr, "xpm_to_png: sizes must be positive numbers\n");
    return 2;
  }

  const QImage image(input, "XPM");
  if (image.isNull()) {
    std::fprintf(stderr, "xpm_to_png: cannot read %s as XPM\n", argv[1]);
    return 1;
  }
  if (image.width() != size || image.height() != size) {
    std::fprintf(stderr, "xpm_to_png: %s is %dx%d, expected %dx%d\n", argv[1], image.width(),
                 image.height(), size, size);
    return 1;
  }
  // Qt::FastTransformation is nearest-neighbour sampling.
  const QImage scaled =
      outputSize == size
          ? image
          : image.scaled(outputSize, outputSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (!scaled.save(output, "PNG")) {
    std::fprintf(stderr, "xpm_to_png: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
