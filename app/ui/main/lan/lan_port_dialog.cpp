/*
 * Asks for the port of the LAN sharing, starting from the current one. The save button and the
 * field's submit action both go through save, which closes the dialog only if the sharing accepts
 * the number.
 */
#include "app/ui/main/lan/lan_port_dialog.h"

#include "app/ui/kit/kit.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace kivo::ui {
namespace {

class LanPortDialog : public DialogSheet {
public:
    LanPortDialog(LanSharing& sharing, int currentPort)
        : DialogSheet("Порт раздачи"_tr),
          sharing_(sharing),
          field_(new TextField({.autofocus = true, .onSubmit = [this] { save(); }}))
    {
        field_->setText(QString::number(currentPort));
        // Allows at most five digits, so the number cannot overflow an int. The range is not
        // checked here: 99999 can be typed, and save leaves the verdict to setLanPort.
        field_->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), field_));
        // With everything selected, typing replaces the old port at once.
        field_->edit()->selectAll();
        const Text about = [] {
            return i18n::trArgs("Этот порт вписывают в настройках прокси на другом устройстве. Обычно подходит {port}; "
                                "другой нужен, если этот занят другой программой.",
                                {{"port", kDefaultLanPort}});
        };
        setContent(column(12, {label(about, type::kBody.muted()), named(field_, "lan port field")}));
        setButtons({textButton("Отмена"_tr, [this] { finish(); }),
                    named(filledButton("Сохранить"_tr, [this] { save(); }), "lan port save")});
    }

private:
    void save()
    {
        // An empty field is read as 0. After a refusal the dialog stays open with the typed text,
        // and the error names the valid range.
        if (sharing_.setLanPort(field_->text().toInt()))
            finish();
        else
            field_->setError("Порт — число от 1024 до 65535"_tr);
    }

    LanSharing& sharing_;
    TextField* field_;
};

}  // namespace

// The current port only fills the field; cancelling leaves the sharing as it is.
void showLanPortDialog(LanSharing& sharing, int currentPort)
{
    (new LanPortDialog(sharing, currentPort))->open();
}

}  // namespace kivo::ui
