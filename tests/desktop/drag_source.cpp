// A small window from which a press drags one file, as a file manager would,
// for the desktop test to drop it on Quorlin with real X events:
//
//   drag_source FILE
//
// FILE is taken as bytes (a name need not be UTF-8). The window is titled
// "Drag Source" and placed at (1100, 850); it stays until it is ended (the
// program dropped on may still ask it for the file's name).
#include <QApplication>
#include <QByteArray>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource final : public QWidget {
public:
    explicit DragSource(QUrl url) : m_url(std::move(url)) {}

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls({m_url});
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }

private:
    QUrl m_url;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: drag_source FILE\n");
        return 2;
    }
    const QUrl url = QUrl::fromEncoded("file://" + QByteArray(argv[1]).toPercentEncoding("/"));
    DragSource source(url);
    source.setWindowTitle(QStringLiteral("Drag Source"));
    source.setGeometry(1100, 850, 150, 100);
    source.show();
    return app.exec();
}
