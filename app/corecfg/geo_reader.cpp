#include "app/corecfg/geo_reader.h"

#include "app/corecfg/geo_catalog.h"
#include "app/corecfg/geo_format.h"

#include <QRegularExpression>

#include <protozero/exception.hpp>

namespace kivo {
namespace {

using namespace geo_format;

void decodeInto(std::vector<GeoDomainEntry>& entries, protozero::pbf_reader message)
{
    GeoDomainEntry& entry = entries.emplace_back();
    while (message.next()) {
        switch (message.tag_and_type()) {
        case kDomainKind: {
            const uint64_t kind = message.get_uint64();
            const bool known = kind <= static_cast<uint64_t>(GeoDomainKind::full);
            entry.kind = known ? static_cast<GeoDomainKind>(kind) : GeoDomainKind::keyword;
            break;
        }
        case kDomainValue:
            entry.value = takeText(message);
            break;
        case kDomainAttribute:
            for (auto attribute = message.get_message(); attribute.next();) {
                if (attribute.tag_and_type() == kAttributeKey)
                    entry.attributes.append(takeText(attribute));
                else
                    attribute.skip();
            }
            break;
        default:
            message.skip();
        }
    }
}

void decodeInto(std::vector<IpNetwork>& ranges, protozero::pbf_reader message)
{
    protozero::data_view address;
    uint64_t prefix = 0;
    while (message.next()) {
        if (message.tag_and_type() == kRangeAddress)
            address = message.get_view();
        else if (message.tag_and_type() == kRangePrefix)
            prefix = message.get_uint64();
        else
            message.skip();
    }
    const auto first = IpAddress::fromBytes({address.data(), std::ssize(address)});
    if (first && prefix <= 8 * address.size())
        ranges.push_back({*first, static_cast<int>(prefix)});
}

std::optional<protozero::pbf_reader> findCategory(const QByteArray& bytes, const QString& name)
{
    for (protozero::pbf_reader file(bytes.constData(), bytes.size()); file.next();) {
        if (file.tag_and_type() != kCategory)
            file.skip();
        else if (const auto category = file.get_message(); categoryName(category) == name)
            return category;
    }
    return std::nullopt;
}

template <class Entry>
std::optional<std::vector<Entry>> decodeCategory(const QByteArray& bytes, const QString& name)
try {
    auto category = findCategory(bytes, name);
    if (!category)
        return std::nullopt;

    std::vector<Entry> entries;
    while (category->next()) {
        if (category->tag_and_type() == kCategoryEntry)
            decodeInto(entries, category->get_message());
        else
            category->skip();
    }
    return entries;
} catch (const protozero::exception&) {
    return std::nullopt;
}

}  // namespace

RuleMatch GeoDomainEntry::matches(const QString& host) const
{
    if (kind == GeoDomainKind::regex) {
        const QRegularExpression pattern(value);
        return pattern.isValid() ? matchIf(pattern.match(host).hasMatch()) : RuleMatch::undecidable;
    }
    const QString lowered = value.toLower();
    if (kind == GeoDomainKind::keyword)
        return matchIf(host.contains(lowered));
    return matchIf(host == lowered || (kind == GeoDomainKind::domain && host.endsWith('.' + lowered)));
}

template <class Entry>
const std::vector<Entry>* GeoDataReader::File<Entry>::category(const QString& name)
{
    const auto [slot, isNew] = decoded.try_emplace(name.toLower());
    auto& [key, entries] = *slot;
    if (isNew)
        entries = decodeCategory<Entry>(bytes, key);
    return entries ? &*entries : nullptr;
}

GeoDataReader::GeoDataReader(QByteArray siteData, QByteArray addressData)
    : sites_{.bytes = std::move(siteData)}, addresses_{.bytes = std::move(addressData)}
{}

GeoDataReader GeoDataReader::open(const QString& folder)
{
    return {readGeoFile(folder + '/' + kGeoSiteFile).value_or(""), readGeoFile(folder + '/' + kGeoIpFile).value_or("")};
}

const std::vector<GeoDomainEntry>* GeoDataReader::geositeEntries(const QString& name)
{
    return sites_.category(name);
}

const std::vector<IpNetwork>* GeoDataReader::cidrList(const QString& name)
{
    return addresses_.category(name);
}

}  // namespace kivo
