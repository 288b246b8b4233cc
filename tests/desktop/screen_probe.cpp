// Saves what an X display shows as a PNG and prints the colours of a few
// points of it, for the desktop test to check what a user would see.
//
//   screen_probe OUT.png [X,Y ...]
//
// Each point prints one line "X,Y R G B". Exits 1 when the screen cannot be
// grabbed or written.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: screen_probe OUT.png [X,Y ...]\n");
        return 2;
    }
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "screen_probe: can't grab the screen into %s\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const QStringList xy = QString::fromLatin1(argv[i]).split(QLatin1Char(','));
        const int x = xy.value(0).toInt(), y = xy.value(1).toInt();
        const QColor c = shot.valid(x, y) ? shot.pixelColor(x, y) : QColor(0, 0, 0);
        std::printf("%d,%d %d %d %d\n", x, y, c.red(), c.green(), c.blue());
    }
    return 0;
}
