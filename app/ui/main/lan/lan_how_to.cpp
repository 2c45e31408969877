/*
 * Builds a sheet of instructions for sending another device's traffic through this one, and opens
 * it. The body is a column of remarks and numbered steps, put together anew on each call. Only the
 * third step depends on the arguments.
 */
#include "app/ui/main/lan/lan_how_to.h"

#include "app/core/i18n.h"
#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

// The number has a fixed width, so the texts of all steps start at the same column, and the top
// alignment keeps it beside the first line of a long text.
QWidget* step(int number, Text text)
{
    auto* mark = withWidth(label(QString("%1.").arg(number), type::kBody.bold()), 24);
    return row(0, {mark, expanded(label(std::move(text)))})->align(Align::start)->pad(0, 0, 0, 10);
}

QWidget* remark(Text text)
{
    return label(std::move(text), type::kBody.muted());
}

}  // namespace

void showLanShareHowTo(const std::optional<QString>& host, int port)
{
    // Copies the host and the port, so the text does not hold on to the caller's reference. The
    // open sheet keeps the values it was given, even if the shared port changes meanwhile.
    const auto proxyStep = [host, port] {
        // Without a host, the step points to the address on the main screen instead, while the
        // port is still given as a number.
        return i18n::trArgs("Прокси → Вручную (Manual). Имя хоста: {host}. Порт: {port}.",
                            {{"host", host.value_or(i18n::tr("адрес с главного экрана"))}, {"port", port}});
    };
    auto* body = column(0)->pad(16, 8, 16, 16);
    body->add(remark(
        "Устройство, на которое KivoVPN не поставить (игровая приставка, телевизор, VR-шлем), выходит в интернет через VPN этого устройства. Оба должны быть в одной сети: в одной домашней Wi‑Fi или в точке доступа этого телефона."_tr));
    body->add(gap(14));
    body->add(step(1, "Включите VPN в KivoVPN: пока он выключен, раздачи нет."_tr));
    body->add(step(
        2,
        "На другом устройстве откройте настройки Wi‑Fi и выберите ту же сеть. Настройки прокси обычно открываются кнопкой «Дополнительно» (Advanced) рядом с паролем; у уже подключённой сети — нажмите на неё и откройте её настройки."_tr));
    body->add(step(3, proxyStep));
    body->add(step(4, "Сохраните и подключитесь к сети."_tr));
    body->add(gap(6));
    body->add(remark(
        "Пока устройство скачивает обновления, не давайте компьютеру или телефону с KivoVPN уснуть. Когда VPN выключен, устройство с прокси остаётся без интернета: чтобы оно работало без VPN, верните в настройках его Wi‑Fi «Прокси → Нет»."_tr));
    body->add(gap(6));
    body->add(remark(
        "На компьютере сеть должна быть «Частной»: в «Общедоступной» Windows не пускает к раздаче другие устройства."_tr));

    auto* sheet = new SheetFrame("Раздача на другое устройство"_tr, 760);
    // The column is made scrollable, as the long texts may not fit a small window.
    sheet->setBody(scrolling(body));
    sheet->open();
}

}  // namespace kivo::ui
