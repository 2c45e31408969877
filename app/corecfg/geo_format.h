#pragma once

// The fields of the geo data files' Protocol Buffers messages that we read. Damaged data throws `protozero::exception`.

#include <QString>

#include <protozero/pbf_reader.hpp>

#include <optional>

namespace kivo::geo_format {

constexpr uint32_t bytesField(uint32_t number)
{
    return protozero::tag_and_type(number, protozero::pbf_wire_type::length_delimited);
}

constexpr uint32_t numberField(uint32_t number)
{
    return protozero::tag_and_type(number, protozero::pbf_wire_type::varint);
}

inline constexpr uint32_t kCategory = bytesField(1);
inline constexpr uint32_t kCategoryName = bytesField(1);
inline constexpr uint32_t kCategoryEntry = bytesField(2);

inline constexpr uint32_t kDomainKind = numberField(1);
inline constexpr uint32_t kDomainValue = bytesField(2);
inline constexpr uint32_t kDomainAttribute = bytesField(3);
inline constexpr uint32_t kAttributeKey = bytesField(1);

inline constexpr uint32_t kRangeAddress = bytesField(1);
inline constexpr uint32_t kRangePrefix = numberField(2);

inline QString takeText(protozero::pbf_reader& message)
{
    const auto bytes = message.get_view();
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

/// In lower case. The name is a category's first field, so finding it costs nothing however long the list is.
inline std::optional<QString> categoryName(protozero::pbf_reader category)
{
    if (!category.next() || category.tag_and_type() != kCategoryName)
        return std::nullopt;
    return takeText(category).toLower();
}

}  // namespace kivo::geo_format
