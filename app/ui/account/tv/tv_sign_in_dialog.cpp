/*
 * Shows a dialog that goes from entering a code, through the details of the device, to a closing
 * message. Edits and approvals go to the flow, and refresh sets the widgets from the flow's state
 * after each change, so the dialog keeps no step of its own. Whether the code came from a link
 * affects only the focus and the lead text.
 */
#include "app/ui/account/tv/tv_sign_in_dialog.h"

#include "app/account/pages/tv_sign_in_flow.h"
#include "app/core/i18n.h"
#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

/// "Android TV 12 · код ABCD-EFGH".
QString detailsLine(const TvDetails& details, const QString& code)
{
    // Either part may be missing: with a version "12" alone, trimming removes the leading space,
    // and with neither only the code is shown.
    const QString system = (details.platform.value_or("") + ' ' + details.osVersion.value_or("")).trimmed();
    const QString codeText = i18n::trArgs("код {code}", {{"code", code}});
    return system.isEmpty() ? codeText : system + " · " + codeText;
}

class TvSignInDialog : public DialogSheet {
public:
    TvSignInDialog(TvPairing& pairing, const std::optional<QString>& code)
        : DialogSheet("Вход на телевизоре"_tr), flow_(pairing, code), fromLink_(code.has_value())
    {
        // Enter in the field and the button share this action at both steps; the flow knows which
        // step it is.
        const Action approve = [this] { flow_.approveTvCode(); };
        field_ = new TextField({.label = "Код с экрана телевизора"_tr,
                                .hint = "ABCD-EFGH",
                                .icon = Icon::tv,
                                .autofocus = !fromLink_,
                                .onEdited = [this](const QString& text) { flow_.editCode(text); },
                                .onSubmit = approve});
        // The field is given the flow's code only here. refresh does not write the text back, so
        // it does not disturb typing.
        field_->filtered([](const QString& text) { return text.toUpper(); })->setText(flow_.code());
        auto* tv = row(12, {icon(Icon::tv, 24, color::kAccent)->onTile(44, radius::kControl),
                            expanded(column(2, {model_, details_}))});
        device_ = column(8, {named(tv->pad(14)->on(surface::kTile), "pair device"), error_});
        close_ = named(textButton({}, [this] { requestClose(); }), "pair close");
        approve_ = named(filledButton({}, approve), "pair approve");

        setContent(column(16, {lead_, named(field_, "pair code"), device_}));
        setButtons({close_, approve_});
        // Comes last, because refresh uses the field, the tile and the buttons that are made
        // above.
        keepFresh(this, [this] { refresh(); }).onChanged(flow_);
    }

private:
    // Without details the code field is shown, with details the device tile takes its place, and
    // once done both are hidden along with the approve button.
    void refresh()
    {
        const bool done = flow_.done();
        const auto& details = flow_.details();
        lead_->setText(leadText());

        setShown(field_, !done && !details);
        field_->setEnabled(!flow_.busy());
        // The same error is also set on the tile's label below, so it is seen whichever of the two
        // is shown.
        field_->setError(flow_.error());

        setShown(device_, !done && details);
        // Without details the tile is hidden, so its old texts can stay.
        if (details) {
            model_->setText(details->model.value_or(i18n::tr("Модель не известна")));
            details_->setText(detailsLine(*details, flow_.code()));
            error_->setText(flow_.error());
        }

        close_->setLabel(done ? "Закрыть"_tr : "Отмена"_tr);
        setShown(approve_, !done);
        approve_->setLabel(details ? "Разрешить доступ"_tr : "Подключить"_tr);
        approve_->setBusy(flow_.busy());
    }

    // The order matters: details may still be there when the flow is done, so that is asked first.
    // The instructions for typing a code come last, once a linked code and a looked-up one are
    // ruled out.
    Text leadText() const
    {
        if (flow_.done())
            return "Готово. Телевизор подключится к вашей подписке через несколько секунд и появится в списке устройств."_tr;
        if (flow_.details())
            return "Доступ к вашей подписке просит это устройство. Оно займёт место в списке устройств. Разрешайте, только если это ваш телевизор."_tr;
        if (fromLink_ || flow_.lookedUp())
            return "Устройство с этим кодом получит доступ к вашей подписке и займёт место в списке устройств. Подтверждайте, только если этот код показан на вашем телевизоре."_tr;
        return "Откройте KivoVPN на телевизоре: на экране появятся QR-код и код. Введите код здесь — телевизор подключится к вашей подписке и займёт место в списке устройств."_tr;
    }

    TvSignInFlow flow_;
    bool fromLink_;
    // Labels with an initialiser here exist before the constructor's body, which puts them into
    // the layout. The pointers without one are set in that body.
    Label* lead_ = label();
    TextField* field_;
    QWidget* device_;
    Label* model_ = label({}, type::kTitle)->lines(2);
    Label* details_ = label({}, type::kCaption)->lines(2);
    Label* error_ = label({}, type::kBody.in(color::kError));
    Button* close_;
    Button* approve_;
};

}  // namespace

Task<> showTvSignInDialog(AppController& controller, std::optional<QString> code)
{
    co_await showDialog(new TvSignInDialog(controller.tvPairing, code));
}

}  // namespace kivo::ui
