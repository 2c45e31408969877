#include "app/ui/kit/text.h"

#include "app/core/i18n.h"

#include <QWidget>

#include <utility>

namespace kivo::ui {

BoundText::BoundText(QObject* owner, std::function<void(const QString&)> apply)
    : owner_(owner), apply_(std::move(apply))
{}

void BoundText::set(Text text)
{
    text_ = std::move(text);
    if (!text_.isFixed() && !std::exchange(listening_, true))
        QObject::connect(&i18n::languageNotifier(), &i18n::LanguageNotifier::changed, owner_, [this] { evaluate(); });
    evaluate();
}

void BoundText::evaluate()
{
    if (QString value = text_(); value != value_) {
        value_ = std::move(value);
        apply_(value_);
    }
}

BoundText paintedText(QWidget* owner)
{
    return {owner, [owner](const QString& value) {
                owner->setAccessibleName(value);
                owner->updateGeometry();
                owner->update();
            }};
}

}  // namespace kivo::ui

kivo::ui::Text kivo::operator""_tr(const char* russian, std::size_t)
{
    return [russian] { return i18n::tr(russian); };
}
