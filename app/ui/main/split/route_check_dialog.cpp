/*
 * Takes a site or address, runs it through the route check and shows the verdict as tinted cards.
 * The Enter key and the button both lead to check(), which parses the text, awaits runRouteCheck()
 * and hands the result to resultViews(); that builds a card per verdict and adds the notes that
 * apply. Failures go through fail() to the field instead, so an answer and an error are not shown
 * together. The free functions keep no state, and the dialog's `running_` holds off a second
 * check.
 */
#include "app/ui/main/split/route_check_dialog.h"

#include "app/base/log.h"
#include "app/controller/route_check.h"
#include "app/ui/kit/kit.h"
#include "app/ui/main/split/geo_presets_sheet.h"

namespace kivo::ui {
namespace {

// Has three forms: no entry, an entry by itself when it has no description, and an entry with one.
QString serviceRuleText(const std::optional<QString>& entry)
{
    if (!entry)
        return i18n::tr("Правило сервиса");
    const QString about = geoEntryDescription(*entry);
    return i18n::trArgs(about.isEmpty() ? "Правило сервиса: {entry}" : "Правило сервиса: {entry} — {about}",
                        {{"entry", *entry}, {"about", about}});
}

QString routeReasonText(const RouteVerdict& verdict, const QList<UserRule>& rules)
{
    switch (verdict.reason) {
    case RouteReason::userRule: {
        // The index counts from 0 and the text from 1: index 2 reads as number 3, with the value
        // of rules[2]. If `rules` holds only two, the verdict's own entry is shown instead.
        const int index = verdict.userRuleIndex.value_or(0);
        const QString rule = index < rules.size() ? rules[index].value : verdict.entry.value_or(QString());
        return i18n::trArgs("Своё правило № {n}: {rule}", {{"n", index + 1}, {"rule", rule}});
    }
    case RouteReason::serviceRule:
        return serviceRuleText(verdict.entry);
    case RouteReason::localNetwork:
        return i18n::tr("Адрес локальной сети: такие всегда идут напрямую");
    case RouteReason::everythingElse:
    case RouteReason::chosenApp:
        return i18n::tr("Отдельного правила нет: идёт, как весь остальной трафик");
    case RouteReason::onlyChosen:
        return i18n::tr("Через VPN идут только выбранные программы");
    case RouteReason::excludedApp:
        return i18n::tr("Программа в списке «мимо VPN»");
    case RouteReason::ipv6:
        return i18n::tr("Адрес IPv6: через VPN такие не работают");
    // Leads to an empty text. As there is no default case, a compiler can warn about a new
    // RouteReason that is not handled here.
    case RouteReason::other:
        break;
    }
    return {};
}

QWidget* routeAnswerCard(const RouteVerdict& verdict, const ServerEntry& mainServer, const QList<UserRule>& rules,
                         Text caption)
{
    const struct {
        Icon icon;
        QColor color;
        Text text;
    } looks[] = {{Icon::shield, color::kSuccess, "Через VPN"_tr},  // In the order of RouteKind.
                 {Icon::public_, color::kAmber, "Напрямую, мимо VPN"_tr},
                 {Icon::block, color::kError, "Заблокирован"_tr}};
    // The kind is used as a plain index, so a new RouteKind needs its look at the matching
    // position, or this reads past the end.
    const auto& look = looks[int(verdict.kind)];
    // A verdict without a server of its own shows the main one. The name is captured by value,
    // since the label can ask for the text after `verdict` has gone.
    const Text server = [name = verdict.server.value_or(mainServer).nameWithoutFlag()] {
        return i18n::trArgs("Сервер: {name}", {{"name", name}});
    };
    auto* answer = column(6, {label(std::move(caption), type::kCaption),
                              row(10, {icon(look.icon, 22, look.color), label(look.text, type::kTitle.in(look.color))}),
                              verdict.kind == RouteKind::vpn ? label(server) : nullptr});
    return column(4, {answer, label([verdict, rules] { return routeReasonText(verdict, rules); }, type::kCaption)
                                  ->selectable()})  // The rule, to be copied into a question to support.
        ->pad(12)
        ->on(surface::tinted(look.color, 0.08, 0.35, radius::kTile));
}

// With a verdict for the chosen programs there are two cards, each under a caption; without it
// there is one, with an empty caption. The notes are tested one by one, so several can follow: a
// result without `tun` while the VPN is off gets both of the last two.
Widgets resultViews(const RouteCheckResult& result, const QList<UserRule>& rules, bool connected)
{
    const auto& chosen = result.chosenVerdict;
    Widgets views;
    if (chosen) {
        views.push_back(
            named(routeAnswerCard(*chosen, result.server, rules, "В выбранных программах"_tr), "route answer chosen"));
    }
    const Text others = chosen ? "В остальных программах"_tr : Text();
    views.push_back(named(routeAnswerCard(result.verdict, result.server, rules, others), "route answer"));

    const std::pair<bool, Text> notes[] = {
        {result.unresolved, "Адрес сайта узнать не удалось: проверены только правила по имени сайта."_tr},
        {result.variesByAddress, "У сайта несколько адресов, и идут они по-разному. Ответ — для первого из них."_tr},
        {result.verdict.approximate || (chosen && chosen->approximate),
         "Ответ примерный: в правилах есть условия, которые проверка не учитывает."_tr},
        {!result.tun, "В режиме «Системный прокси» так идут программы, которые им пользуются, например браузеры."_tr},
        {!connected, "VPN сейчас выключен: так сайт пойдёт, когда он включён."_tr},
    };
    for (const auto& [applies, text] : notes) {
        if (applies)
            views.push_back(label(text, type::kCaption));
    }
    return views;
}

class RouteCheckDialog : public DialogSheet {
public:
    RouteCheckDialog(AppController& controller, bool unsaved)
        : DialogSheet("Проверка маршрута"_tr),
          controller_(controller),
          field_(new TextField({.hint = "youtube.com",
                                .icon = Icon::search,
                                .autofocus = true,
                                .onEdited = [this](const QString&) { field_->setError({}); },
                                .onSubmit = [this] { spawn(check()); }})),
          result_(named(column(8), "route check result")),
          run_(named(filledButton("Проверить"_tr, [this] { spawn(check()); }), "route check run"))
    {
        const Text intro = "Введите сайт или адрес — и увидите, пойдёт он через VPN, напрямую или будет заблокирован и "
                           "какое правило так решило."_tr;
        const Text reminder = "Проверяются сохранённые правила. Изменения в окне раздельного туннелирования учтутся "
                              "после сохранения."_tr;
        setShown(result_, false);
        // The label for unsaved edits is made in either case, with an empty text when there are
        // none.
        setContent(column(
            8, {label(intro, type::kBody.muted()), named(field_, "route check field"),
                named(label(unsaved ? reminder : Text(), type::kSmall.in(color::kWarning)), "route check unsaved"),
                result_->pad(0, 8, 0, 0)}));  // 16 above the answer.
        setButtons({textButton("Закрыть"_tr, [this] { finish(); }), run_});
    }

private:
    Task<> check()
    {
        // Enter in the field gets here without the button, so making the button busy would not be
        // enough to keep a second check out.
        if (running_)
            co_return;
        const auto target = parseRouteCheckInput(field_->text());
        if (!target)
            co_return fail("Введите имя сайта или адрес, например youtube.com"_tr);

        field_->setError({});
        setRunning(true);
        // An answer, an empty result and a std::exception all carry on to setRunning(false) below.
        // A co_return added inside would leave the dialog busy, and later calls would stop at the
        // check of `running_`.
        try {
            if (const auto result = co_await whileAlive(this, runRouteCheck(controller_, *target))) {
                // Read after the await, like the user's rules below, so the note fits the VPN's
                // state when the answer appears and not when the check began.
                const bool connected = controller_.connection.status() == VpnStatus::connected;
                result_->setChildren(resultViews(*result, controller_.settings.userRules, connected));
                setShown(result_, true);
            } else {
                fail("Проверять не на чем: в подписке нет серверов."_tr);
            }
        } catch (const std::exception& error) {
            logLine("route check: failed: " + errorText(error));
            fail("Проверить не удалось. Попробуйте ещё раз."_tr);
        }
        setRunning(false);
    }

    // Removes the previous answer too, so that it is not taken for an answer to the text that
    // failed. The next edit clears the error through onEdited.
    void fail(Text error)
    {
        result_->clear();
        setShown(result_, false);
        field_->setError(std::move(error));
    }

    void setRunning(bool running)
    {
        running_ = running;
        run_->setBusy(running);
    }

    AppController& controller_;
    TextField* field_;
    Box* result_;
    Button* run_;
    bool running_ = false;
};

}  // namespace

void showRouteCheckDialog(AppController& controller, bool unsaved)
{
    (new RouteCheckDialog(controller, unsaved))->open();
}

}  // namespace kivo::ui
