/*
 * Shows one invite in a sheet: its code or link, a QR code, and a message to share.
 * `InvitesDialog` owns the flow, and each change of it runs `refresh`, which picks between error,
 * spinner and invite and then updates `KeyView` and the message. Buttons don't redraw anything
 * themselves: they act on the flow, and its change brings the new look.
 */
#include "app/ui/account/invites/invites_dialog.h"

#include "app/ui/account/invites/invite_texts.h"
#include "app/ui/kit/kit.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>

namespace kivo::ui {
namespace {

using Copied = InvitesFlow::Copied;

void copyShareText(InvitesFlow& flow, Copied what, const QString& text)
{
    // The flow remembers a single copied item, so the key and the message are never both marked as
    // copied.
    QGuiApplication::clipboard()->setText(text);
    flow.markCopied(what);
}

/// The code or link as a chip that copies it, with its status and its QR code. The chip and the QR code fade once the
/// code has run out; the status that says so stays clear.
class KeyView : public Box {
public:
    explicit KeyView(InvitesFlow& flow) : Box(8), flow_(flow)
    {
        const bool isCode = flow.kind() == InviteKind::subscription;
        // A code is set large and spaced in a centred chip that fits it; a link is longer, so its
        // text expands and the chip fills the width.
        key_ = label({}, isCode ? type::kDisplay.spaced(4) : type::kBody.semibold())->centered();
        // The action is left empty as the key is not known yet; `refresh` sets it.
        chip_ = tappable(row(12, {isCode ? key_ : expanded(key_), mark_})->pad(18, 12), {});
        chip_->on(surface::tinted(color::kAccent));
        setTooltip(named(chip_, "invite key"), "Нажмите, чтобы скопировать"_tr);
        setChildren({aligned(chip_, isCode ? Align::center : Align::fill),
                     withHeight(column(0, {named(status_, "invite status")}), 22),
                     aligned(named(qr_, "invite qr"), Align::center)});
        for (QWidget* part : Widgets{chip_, qr_}) {
            // Each part needs its own effect, since Qt allows an effect on one widget only. The
            // widget owns it; `fades_` just keeps pointers, so that `refresh` can switch the
            // effects on and off.
            auto* fade = new QGraphicsOpacityEffect;
            fade->setOpacity(0.35);
            part->setGraphicsEffect(fade);
            fades_.push_back(fade);
        }
    }

    void refresh()
    {
        const bool expired = flow_.expired();
        const bool copied = flow_.copied() == Copied::code;
        const QString key = inviteKey(flow_);
        key_->setText(key);
        // The key is captured by value, so a press copies the one shown. An expired code gets an
        // empty action and can't be copied from the chip.
        chip_->setAction(expired ? Action() : [this, key] { copyShareText(flow_, Copied::code, key); });
        mark_->setIcon(copied ? Icon::check : Icon::contentCopy);
        mark_->setColor(copied ? color::kSuccess : color::kAccent);
        status_->setText(inviteStatus(flow_));
        // Copied comes before expired, in the same order as in `inviteStatus`, so colour and words
        // agree.
        status_->setColor(copied ? color::kSuccess : expired ? color::kError : color::kMuted);
        // The QR code holds the link even where the chip shows a code. The link is read unchecked,
        // so this method may run only once it has loaded.
        qr_->setText(*flow_.link());
        for (QGraphicsOpacityEffect* fade : fades_)
            fade->setEnabled(expired);
    }

private:
    InvitesFlow& flow_;
    Label* key_;
    IconView* mark_ = icon(Icon::contentCopy, 20);
    Tappable* chip_;
    Label* status_ = label({}, type::kBody.sized(13))->centered();
    QrView* qr_ = new QrView({}, 200);
    std::vector<QGraphicsOpacityEffect*> fades_;
};

QWidget* iphoneWarning()
{
    return named(new Notice(color::kAmber, Icon::warningAmber,
                            "Такую подписку нельзя будет забрать обратно: кто получил ссылку, пользуется вашей "
                            "подпиской, пока она действует. Делитесь только с теми, кому доверяете."_tr),
                 "iphone warning");
}

class InvitesDialog : public SheetFrame {
public:
    // The title is made from `kind` and not from `flow_`, as the base class is constructed before
    // the members.
    InvitesDialog(Context context, Invites& invites, InviteKind kind)
        : SheetFrame([kind] { return inviteTitle(kind); }, 760), flow_(context, invites, kind)
    {
        auto* message = column(6, {label("Сообщение для приглашённого"_tr, type::kLabel.muted()),
                                   column(0, {named(message_, "invite message")})->pad(12)->on(surface::kPanel)});
        invite_ = column(16, {lead_, kind == InviteKind::iphone ? iphoneWarning() : nullptr, key_, message});
        auto* body = column(16, {named(error_, "invite error"), spinner_, invite_});
        // The actions follow the body, and stay in sight when it has to scroll.
        auto* sheet = column(
            0, {expanded(scrolling(padded({20, 8, 20, 4}, limited(420, body)))->fadeBottomEdge()), makeActions()});
        setBody(row(0, {expanded(sheet)})->align(Align::start));
        // `refresh` uses the three buttons without a null check, so `makeActions` has to run
        // before this.
        keepFresh(this, [this] { refresh(); }).onChanged(flow_);
    }

private:
    QWidget* makeActions()
    {
        // Made with an empty action because the menu needs the button first; the action that opens
        // the menu is set after both exist.
        share_ = named(filledButton("Поделиться"_tr, {}, Icon::share), "invite share");
        auto* menu = new PopupMenu(share_, [this] { return shareMenu(); });
        menu->setRowHeight(48);
        share_->setAction([this, menu] { menu->openAt(share_->mapToGlobal(QPoint())); });
        copy_ = named(textButton({}, [this] { copyMessage(); }), "invite copy");
        again_ = named(textButton(flow_.kind() == InviteKind::subscription ? "Новый код"_tr : "Повторить"_tr,
                                  [this] { flow_.createInvite(); }),
                       "invite again");
        return wrap(8, {share_, copy_, again_})->justify(Align::center)->pad(20, 12, 20, 16);
    }

    std::vector<PopupMenuItem> shareMenu()
    {
        // The text is read from the label when an item is picked, so what is sent is the message
        // as shown at that moment.
        return {{"telegram", Icon::send, "Telegram", [this] { flow_.openTelegramShare(message_->text()); }},
                {"mail", Icon::mailOutline, "Почта"_tr, [this] { flow_.openMailShare(message_->text()); }},
                {"copy", Icon::contentCopy, "Скопировать текст"_tr, [this] { copyMessage(); }}};
    }

    void copyMessage() { copyShareText(flow_, Copied::text, message_->text()); }

    void refresh()
    {
        const bool failed = !flow_.error().isEmpty();
        const bool loaded = flow_.link().has_value();
        error_->setText(flow_.error());
        // The spinner stands only while there is neither a link nor an error. An error that comes
        // after the link is shown together with the invite.
        setShown(spinner_, !failed && !loaded);
        setShown(invite_, loaded);
        // The texts below read the link, so they are made only when there is one.
        if (loaded) {
            lead_->setText(inviteLead(flow_));
            key_->refresh();
            message_->setText(shareText(flow_));
        }

        // After expiry the invite stays in sight, faded, while sharing and copying give way to the
        // button for a new one.
        const bool usable = loaded && !flow_.expired();
        const bool copied = flow_.copied() == Copied::text;
        setShown(share_, usable);
        setShown(copy_, usable);
        // The width has to be read before the label changes, while the button still has the size
        // of the longer text. Later refreshes in the copied state keep that width, and 0 releases
        // it.
        copy_->setMinimumWidth(copied ? copy_->width() : 0);  // The shorter word must not move the buttons.
        copy_->setLabel(copied ? "Скопировано"_tr : "Скопировать текст"_tr);
        setShown(again_, failed || flow_.expired());
    }

    // Must be declared before `key_`, whose initializer passes it to `KeyView`, and that
    // constructor already asks it for the kind.
    InvitesFlow flow_;
    Label* error_ = label({}, type::kBody.in(color::kError))->centered();
    QWidget* spinner_ = centered(new Spinner)->pad(48);
    QWidget* invite_;
    Label* lead_ = label({}, type::kBody.muted())->centered();
    KeyView* key_ = new KeyView(flow_);
    Label* message_ = label({}, type::kBody.sized(13))->selectable();
    Button* share_ = nullptr;
    Button* copy_ = nullptr;
    Button* again_ = nullptr;
};

}  // namespace

Task<> showInvitesDialog(AppController& controller, InviteKind kind)
{
    co_await showDialog(new InvitesDialog(controller.context, controller.invites, kind));
}

}  // namespace kivo::ui
