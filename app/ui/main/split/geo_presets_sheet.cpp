/*
 * Shows the entries of the geo catalog in a scrolling sheet, with a description for those found in
 * a fixed table. showGeoPresetsSheet hands the entries to an EntryList, which makes EntryRow
 * widgets on request and rebinds them to other entries. Heights come from a hidden extra row that
 * is bound and laid out like a visible one, so bind and fit decide both what is seen and what is
 * measured.
 */
#include "app/ui/main/split/geo_presets_sheet.h"

#include "app/ui/kit/kit.h"
#include "app/ui/kit/windowed_column.h"
#include "app/ui/main/split/split_draft.h"

namespace kivo::ui {
namespace {

// A key must match the catalog's entry exactly, prefix included. The texts go through i18n::tr in
// geoEntryDescription, so they are what translations are looked up by.
const QHash<QString, const char*> kDescriptions{
    {"geosite:whitelist", "Белый список сайтов России"},
    {"geosite:category-ru", "Российские сайты и сервисы"},
    {"geosite:category-geoblock-ru", "Российские сайты, закрытые для зарубежных адресов"},
    {"geosite:apple", "Сервисы Apple, включая пуш-уведомления"},
    {"geosite:google-play", "Google Play"},
    {"geosite:google-deepmind", "Сервисы ИИ от Google (Gemini)"},
    {"geosite:microsoft", "Сервисы и обновления Microsoft"},
    {"geosite:github", "GitHub"},
    {"geosite:telegram", "Telegram"},
    {"geosite:youtube", "YouTube"},
    {"geosite:twitch", "Twitch: все адреса сервиса"},
    {"geosite:twitch-ads", "Twitch: адреса рекламы; через VPN реклама пропадает"},
    {"geosite:pinterest", "Pinterest"},
    {"geosite:steam", "Steam"},
    {"geosite:epicgames", "Epic Games Store"},
    {"geosite:riot", "Riot Games (League of Legends, Valorant)"},
    {"geosite:escapefromtarkov", "Escape from Tarkov"},
    {"geosite:faceit", "FACEIT"},
    {"geosite:push", "Пуш-уведомления"},
    {"geosite:category-ads", "Реклама в сервисах VK и Mail.ru"},
    {"geosite:win-spy", "Телеметрия и слежка Windows"},
    {"geosite:torrent", "Торрент-трекеры и DHT"},
    {"geosite:private", "Локальные и внутренние сети"},
    {"geoip:private", "Локальные и внутренние сети"},
    {"geoip:direct", "Адреса России и Беларуси, кроме заблокированных и зарубежных CDN"},
    {"geoip:whitelist", "Белый список адресов России"},
};

constexpr int kSpacing = 8;
constexpr qsizetype kWidthsKept = 64;

/// The entry, and beside it or under it what it holds when that is known.
class EntryRow : public Box {
public:
    EntryRow()
    {
        add(name_);
        add(about_);
        onResize(this, [this](QSize size) { fit(size.width()); });
    }

    void bind(const QString& entry)
    {
        name_->setText(entry);
        described_ = kDescriptions.contains(entry);
        setShown(about_, described_);
        if (described_)
            about_->setText([entry] { return geoEntryDescription(entry); });
        // The width may be the same while described_ is not, and then no resize would come to lay
        // the row out again.
        fit(width());
    }

    /// Lays the row out for a width.
    void fit(int width)
    {
        // At a width of 600 the name gets 200, the gap 8 and the description the other 392; at 399
        // the description goes under the name, which takes the full width.
        const bool sideBySide = described_ && width >= 400;
        if (described_) {
            name_->setFixedWidth(sideBySide ? 200 : width);
        } else {
            // Undoes the fixed width that an earlier, described entry may have left on this row.
            name_->setMinimumWidth(0);
            name_->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        expanded(about_, sideBySide ? 1 : 0);
        setFlex(sideBySide ? Flex{Flex::Direction::row, 8, Align::center} : Flex{});
    }

private:
    Label* const name_ = label({}, type::kLabel)->selectable();
    Label* const about_ = label({}, type::kCaption);
    bool described_ = false;
};

/// Only the rows in and near the view exist, so a geo file of thousands of lists opens as fast as one of a few.
class EntryList : public WindowedColumn {
public:
    explicit EntryList(QStringList entries) : WindowedColumn(kSpacing), entries_(std::move(entries))
    {
        measure_->setParent(this);
        measure_->hide();
    }

    QSize sizeHint() const override { return {0, heightForWidth(width())}; }

private:
    qsizetype rowCount() const override { return entries_.size(); }
    // An id is the place plus one, which holds because entries_ does not change after
    // construction.
    Id idAt(qsizetype index) const override { return Id(index) + 1; }
    qsizetype indexOf(Id id) const override { return id >= 1 && id <= Id(entries_.size()) ? qsizetype(id) - 1 : -1; }

    /// Every row without a description is as high as the others; the few with one are measured each.
    int heightAt(qsizetype index, int width) const override
    {
        // Clearing has to come before the reference below is taken, as it would leave that
        // reference dangling. A width that is already known does not cause it.
        if (!heights_.contains(width) && heights_.size() >= kWidthsKept)  // A window resized by hand passes many.
            heights_.clear();
        QHash<QString, int>& known = heights_[width];
        const QString& entry = entries_[index];
        // Entries without a description share the empty key, so 3000 entries of which 5 are
        // described need 6 measurements for a width.
        const QString key = kDescriptions.contains(entry) ? entry : QString();
        auto height = known.constFind(key);
        if (height == known.cend()) {
            // geosite:x stands for any undescribed entry. It must not be added to kDescriptions,
            // or the shared height would become that of a described row.
            measure_->bind(key.isEmpty() ? "geosite:x" : entry);
            measure_->fit(width);
            height = known.insert(key, heightFor(measure_, width));
        }
        return *height;
    }

    QWidget* makeRow(qsizetype index) override
    {
        auto* line = new EntryRow;
        line->setParent(this);
        bindRow(line, index);
        return line;
    }

    void bindRow(QWidget* row, qsizetype index) override { static_cast<EntryRow*>(row)->bind(entries_[index]); }

    QStringList entries_;
    EntryRow* measure_ = new EntryRow;
    mutable QHash<int, QHash<QString, int>> heights_;
};

}  // namespace

QString geoEntryDescription(const QString& entry)
{
    // For an entry not in the table, value would give a null pointer without the fallback.
    return i18n::tr(kDescriptions.value(entry, ""));
}

void showGeoPresetsSheet(const GeoCatalog& catalog)
{
    const TextStyle note = type::kLabel.weighted(400).muted();
    auto* entries = new EntryList(geoCatalogEntries(catalog));

    auto* body = column(
        10,
        {label("Готовые списки сайтов (geosite) и адресов (geoip). Впишите запись в своё правило: geosite — в правило "
               "«Домен», geoip — в правило «IP». Списки обновляются вместе с приложением."_tr,
               note),
         label("Списки адресов (geoip) полностью работают в режиме «Весь трафик»."_tr, note), divider(), entries,
         divider(), label("Списки: domain-list-community (github.com/v2fly)"_tr, type::kCaption)});
    auto* sheet = new SheetFrame("Записи из геофайлов"_tr, 760);
    sheet->setBody(scrolling(body->pad(20, 8, 20, 20)));
    sheet->open();
}

}  // namespace kivo::ui
