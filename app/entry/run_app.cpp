#include "app/entry/host.h"
#include "app/platform/native_window.h"
#include "app/platform/window_channel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>

namespace kivo {

int runApp(const Host& host)
{
    host.view.setPalette(QColor(16, 16, 20));
    host.view.setAutoFillBackground(true);
    auto* field = new QLineEdit;
    (new QVBoxLayout(&host.view))->addWidget(field);
    field->setFocus();
    QObject::connect(&host.channel, &WindowChannel::link, field, &QLineEdit::setText);

    host.window.hideTitleBar();
    if (!HasOption(host.arguments, "--autostart")) {
        host.window.show();
        host.window.focus();
    }
    return QApplication::exec();
}

}  // namespace kivo
