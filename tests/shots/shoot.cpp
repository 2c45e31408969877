#include "tests/shots/shoot.h"

#include "app/core/i18n.h"

#include <gtest/gtest.h>

namespace kivo {

void shoot(UiDriver& ui, const QString& name, int height)
{
    const QString folder = qEnvironmentVariable("KIVO_SHOTS_FOLDER");
    const QSize sizeBefore = ui.window().size();
    const int percent = qRound(100 * ui.window().devicePixelRatioF());
    ui.moveTo({1, 1});
    ui.advance(600ms);

    for (const auto& [size, width] : {std::pair(UiDriver::kWide, "wide"), std::pair(UiDriver::kNarrow, "narrow")}) {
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
