// Saves the window's picture as the program's icon for the desktop:
//   minimo_makeicon window.ico minimo.png
// The icon themes take PNG, not the Windows icon format the game keeps.

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv); // the .ico reader is a plugin
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s picture.ico icon.png\n", argv[0]);
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    // An icon file may hold several pictures: take the 32x32 one.
    QImage picture;
    do {
        QImage candidate = reader.read();
        if (candidate.size() == QSize(32, 32)) {
            picture = candidate;
            break;
        }
    } while (reader.jumpToNextImage());
    if (picture.isNull()) {
        std::fprintf(stderr, "%s: no 32x32 picture in %s (%s)\n", argv[0], argv[1],
                     qPrintable(reader.errorString()));
        return 1;
    }
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    if (!picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
