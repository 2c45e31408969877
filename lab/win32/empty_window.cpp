// The floor of the benchmark: an empty Qt window of the app's size, in the colour of the app's text.

#include <QApplication>
#include <QWidget>

int main(int count, char** arguments)
{
    const QApplication application(count, arguments);
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setPalette(QPalette({}, QColor(0xEE, 0xF3, 0xFC)));
    window.setGeometry(10, 10, 420, 700);
    window.show();
    return QApplication::exec();
}
