#include "tests/shots/shoot.h"

#include "app/core/i18n.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace kivo {

void shoot(UiDriver& ui, const QString& name, int height)
{
    const QString folder = qEnvironmentVariable("KIVO_SHOTS_FOLDER");
    const QSize sizeBefore = ui.window().size();
    const int percent = qRound(100 * ui.window().devicePixelRatioF());
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        ui.moveTo({1, 1});  // A drag goes on where the scene holds it.
    ui.advance(600ms);

    // The scenes are set up narrow, and a state such as a scroll position may not survive the wide layout.
    for (const auto& [size, width] : {std::pair(UiDriver::kNarrow, "narrow"), std::pair(UiDriver::kWide, "wide")}) {
        ui.resize({size.width(), height > 0 ? height : size.height()});
        for (const auto& [language, code] :
             {std::pair(i18n::Language::en, "en"), std::pair(i18n::Language::ru, "ru")}) {
            i18n::setUiLanguage(language);
            ui.advance(300ms);
            const QPixmap picture = ui.window().grab();
            const QString file = QString("%1/%2-%3-%4-%5.png").arg(folder, name, code, width).arg(percent);
            if (!folder.isEmpty())
                EXPECT_TRUE(picture.save(file, nullptr, 80)) << file.toStdString();
        }
    }
    ui.resize(sizeBefore);
}

}  // namespace kivo
