#include "app/corecfg/core_schema.h"

#include "app/corecfg/xray_schema.tsv.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <limits>
#include <memory>

namespace kivo {
namespace {

constexpr qsizetype kShownLength = 40;

// What the table says in words, and where it names a type by the core's name for it rather than by where it stands.
// Each of these is a fact of the core's source that the table states only in prose.

/// Rows that the table lacks, in its own form, read after it: the keys of a VLESS or VMess user that its account
/// reads, the keys of the weights of a balancer's strategy, and the one setting that a burst observatory cannot do
/// without.
constexpr char16_t kMoreRows[] = u"User\tid\tstring\t\n"
                                 u"User\tflow\tstring\t\n"
                                 u"User\tencryption\tstring\t\n"
                                 u"User\tsecurity\tstring\t\n"
                                 u"StrategyWeight\tregexp\tbool\t\n"
                                 u"StrategyWeight\tmatch\tstring\t\n"
                                 u"StrategyWeight\tvalue\tfloat64\t\n"
                                 u"burstObservatory\tpingConfig\tobject (healthCheckSettings)\trequired\n";

/// Types that the table calls objects, though the core reads them as texts, or as any JSON.
enum class Reading { table, text, duration, hosts, poolOrPools, anything };
const QHash<QString, Reading> kReadings = {
    {"Bandwidth", Reading::text},             // "100 mbps"
    {"Duration", Reading::duration},          // Go's durations, "10s"
    {"HostsWrapper", Reading::hosts},         // domain to an address or a list of them
    {"FakeDNSConfig", Reading::poolOrPools},  // one pool or a list of pools
    {"interface{}", Reading::anything},
};

/// Where the core's type names stand in the table, when their place does not tell.
const QHash<QString, QString> kObjectOf = {
    {"OutboundDetourConfig", "outbound"},
    {"StreamConfig", "streamSettings"},
    {"SocketConfig", "streamSettings.sockopt"},
    {"TLSConfig", "streamSettings.tlsSettings"},
    {"TCPConfig", "streamSettings.rawSettings"},
    {"SplitHTTPConfig", "streamSettings.xhttpSettings"},
    {"Mask", "streamSettings.finalmask.udp[]/tcp[]"},
    {"BalancingRule", "routing.balancer"},
    {"StrategyConfig", "balancer.strategy"},
    {"Policy", "policy.levels.<n>"},
    {"dns.servers", "dns.server"},
    {"VLessOutboundVnext.users", "User"},
    {"VMessOutboundTarget.users", "User"},
    {"streamSettings.xhttpSettings.extra", "streamSettings.xhttpSettings"},
    {"streamSettings.finalmask.udp[]/tcp[].settings(salamander)", "Salamander"},
    {"streamSettings.finalmask.udp[]/tcp[].settings(noise)", "NoiseMask"},
    {"streamSettings.finalmask.udp[]/tcp[].settings(fragment)", "FragmentMask"},
    {"outbound.settings(socks)", "SocksClientConfig"},
    {"outbound.settings(http)", "HTTPClientConfig"},
};

/// Enumerations that the core reads in any case, or with more names, than the table says.
struct MoreValues {
    const char* object;
    const char* key;
    QStringList names;
};
const MoreValues kMoreValues[] = {
    {"outbound", "protocol", {}},
    {"outbound.settings(shadowsocks).servers[]",
     "method",
     {"aead_aes_128_gcm", "aead_aes_256_gcm", "aead_chacha20_poly1305", "aead_xchacha20_poly1305"}},
    {"outbound.settings(shadowsocks)",
     "method",
     {"aead_aes_128_gcm", "aead_aes_256_gcm", "aead_chacha20_poly1305", "aead_xchacha20_poly1305"}},
};

/// Enumerations that the table lists but the core does not hold a document to: it takes any value.
const std::pair<const char*, const char*> kUncheckedValues[] = {
    {"dns", "queryStrategy"},
    {"dns.server", "queryStrategy"},
};

/// Settings that the core reads by the protocol or type of the object that holds them, as the table's "per type"
/// objects, such as "outbound.settings(vless)", name them.
constexpr const char* kDiscriminators[] = {"protocol", "type"};

struct Type {
    enum class Kind {
        anything,
        text,
        boolean,
        integer,
        real,
        textOrList,
        textOrObject,
        portList,
        intRange,
        list,
        map,
        object,
        perType
    };
    Kind kind = Kind::anything;
    qint64 low = 0;
    qint64 high = 0;
    std::shared_ptr<const Type> item;  ///< Of a list, or the values of a map.
    bool numberKeys = false;
    QString reference;  ///< The core's name of an object's type.
};

struct Values {
    QStringList names;
    bool anyCase = false;

    bool contains(const QString& value) const
    {
        return names.contains(value, anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
};

struct Field {
    QString name;
    Type type;
    std::optional<Values> values;
    bool required = false;
    bool noNulls = false;  ///< Of the items of a list or the values of a map: the core dereferences them.
    std::optional<qint64> mustBe;
};

struct Table {
    QHash<QString, Field> fields;  ///< By the name in lower case.
    QStringList order;             ///< Of the names in lower case, as the table gives them.
};

Type integerType(qint64 low, qint64 high)
{
    return {.kind = Type::Kind::integer, .low = low, .high = high};
}

const QHash<QString, Type> kScalars = {
    {"string", {.kind = Type::Kind::text}},
    {"address", {.kind = Type::Kind::text}},
    {"bool", {.kind = Type::Kind::boolean}},
    {"float64", {.kind = Type::Kind::real}},
    {"port list", {.kind = Type::Kind::portList}},
    {"int or range string", {.kind = Type::Kind::intRange}},
    {"string or list", {.kind = Type::Kind::textOrList}},
    {"string or object", {.kind = Type::Kind::textOrObject}},
    {"int16", integerType(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max())},
    {"int", integerType(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max())},
    {"int32", integerType(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())},
    {"int64", integerType(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max())},
    {"uint8", integerType(0, std::numeric_limits<quint8>::max())},
    {"uint16", integerType(0, std::numeric_limits<quint16>::max())},
    {"uint32", integerType(0, std::numeric_limits<quint32>::max())},
    {"uint64", integerType(0, std::numeric_limits<qint64>::max())},
};

/// The table's type column: "string", "int32", "list of object (X)", "map of string→string or list", "object (X)"...
Type parseType(QString text)
{
    text = text.trimmed();
    // A remark such as "(network)" after a scalar says what its texts mean, not what JSON it is.
    if (const qsizetype remark = text.indexOf(" (");
        remark > 0 && !text.startsWith(u"object") && !text.contains(u"of object") && !text.contains(u"→"))
        text.truncate(remark);

    if (text.startsWith(u"list of "))
        return {.kind = Type::Kind::list, .item = std::make_shared<Type>(parseType(text.mid(8)))};
    if (text.startsWith(u"map of ")) {
        const qsizetype arrow = text.indexOf(u"→");
        return {.kind = Type::Kind::map,
                .item = std::make_shared<Type>(parseType(text.mid(arrow + 1))),
                .numberKeys = text.mid(7, arrow - 7).contains(u"int")};
    }
    if (text.startsWith(u'*'))
        return {.kind = Type::Kind::object, .reference = text.mid(1)};
    if (text.startsWith(u"object (") && text.endsWith(u')')) {
        const QString inner = text.mid(8, text.size() - 9);
        if (inner == u"read per type/protocol")
            return {.kind = Type::Kind::perType};
        return kScalars.contains(inner) ? kScalars[inner] : Type{.kind = Type::Kind::object, .reference = inner};
    }
    return kScalars.value(text);
}

/// The allowed-values column: "enum: a b c (any case)", "must be 2", "required: …", "a null item panics".
void parseFacts(const QString& text, Field& field)
{
    static const QRegularExpression kMustBe(R"(\bmust be (-?\d+)\b)");
    field.required = text.startsWith(u"required");
    field.noNulls = text.contains(u"null item panics") || text.contains(u"null value panics");
    if (const auto must = kMustBe.match(text); must.hasMatch())
        field.mustBe = must.captured(1).toLongLong();
    if (!text.startsWith(u"enum: ") || text.contains(u"(other =") || text.contains(u"not refused"))
        return;

    QString names = text.mid(6);
    if (names.startsWith(u"as "))
        return;  // Another key's values, resolved once the whole table is read.
    for (const QChar end : {u'(', u';', u','}) {
        if (const qsizetype at = names.indexOf(end); at >= 0)
            names.truncate(at);
    }
    Values values{.anyCase = text.contains(u"any case") || text.contains(u"lower")};
    for (const QString& name : names.split(' ', Qt::SkipEmptyParts)) {
        values.names.append(name == u"\"\"" ? QString() : name);
    }
    if (text.contains(u"empty ="))
        values.names.append(QString());
    field.values = values;
}

class Schema {
public:
    explicit Schema(const QString& tsv)
    {
        QHash<QString, QString> references;  // Of "enum: as <object>.<key>", resolved once all is read.
        for (const QStringView line : QStringView(tsv).split(u'\n')) {
            const QList<QStringView> columns = line.split(u'\t');
            if (line.startsWith(u'#') || columns.size() < 4 || columns[0] == u"object")
                continue;
            Field field{.name = columns[1].toString(), .type = parseType(columns[2].toString())};
            parseFacts(columns[3].toString(), field);
            const QString object = columns[0].toString();
            if (columns[3].startsWith(u"enum: as "))
                references.insert(object + '\t' + field.name, columns[3].mid(9).toString().section(' ', 0, 0));
            Table& table = tables_[object];
            if (!table.fields.contains(field.name.toLower()))
                table.order.append(field.name.toLower());
            table.fields.insert(field.name.toLower(), field);
            objectNames_.insert(object.toLower(), object);
        }
        for (const auto& [where, reference] : references.asKeyValueRange()) {
            const qsizetype dot = reference.lastIndexOf('.');
            for (const auto& [object, table] : tables_.asKeyValueRange()) {
                const Field* source = table.fields.contains(reference.mid(dot + 1).toLower())
                                          ? &table.fields[reference.mid(dot + 1).toLower()]
                                          : nullptr;
                if (source && source->values &&
                    (object == reference.left(dot) || object.endsWith('.' + reference.left(dot)))) {
                    tables_[where.section('\t', 0, 0)].fields[where.section('\t', 1).toLower()].values = source->values;
                }
            }
        }
        // "A null item panics", said of the items of a list, holds for the list.
        for (const auto& [object, table] : tables_.asKeyValueRange()) {
            const bool noNulls = std::ranges::any_of(table.fields, &Field::noNulls);
            if (const qsizetype dot = object.lastIndexOf('.'); noNulls && object.endsWith(u"[]") && dot > 0) {
                const auto parent = tables_.find(object.left(dot));
                const QString key = object.mid(dot + 1).chopped(2).toLower();
                if (parent != tables_.end() && parent->fields.contains(key))
                    parent->fields[key].noNulls = true;
            }
        }
        for (const auto& [object, key] : kUncheckedValues)
            tables_[object].fields[QString(key).toLower()].values.reset();
        for (const MoreValues& more : kMoreValues) {
            Field& field = tables_[more.object].fields[QString(more.key).toLower()];
            if (field.values) {
                field.values->anyCase = true;
                field.values->names += more.names;
            }
        }
    }

    const Table* table(const QString& object) const
    {
        const auto found = tables_.constFind(object);
        return found == tables_.cend() ? nullptr : &*found;
    }

    /// The table of an object's type, from its name or from where it stands; empty when the table has none.
    QString objectFor(const QString& reference, const QString& holder, const QString& key, bool item) const
    {
        if (tables_.contains(reference))
            return reference;
        for (const QString& name : {holder + '.' + key, key}) {
            for (const QString& form : {item ? name + "[]" : name, name}) {
                if (const QString found = objectNames_.value(form.toLower()); !found.isEmpty())
                    return found;
            }
        }
        return kObjectOf.value(reference, kObjectOf.value(holder + '.' + key));
    }

    /// The table of settings read per the holder's protocol or type, as "outbound.settings(vless)".
    QString perTypeObject(const QString& holder, const QString& key, const QString& type) const
    {
        for (const QString& form : {holder + '.' + key + '(' + type + ')', holder + '(' + type + ")." + key}) {
            if (const QString found = objectNames_.value(form.toLower()); !found.isEmpty())
                return found;
            if (const QString alias = kObjectOf.value(form); !alias.isEmpty())
                return alias;
        }
        return {};
    }

private:
    QHash<QString, Table> tables_;
    QHash<QString, QString> objectNames_;  ///< In lower case, to the table's spelling.
};

const Schema& schema()
{
    static const Schema kSchema(QString::fromUtf8(embedded::xray_schema_tsv) + '\n' + QString::fromUtf16(kMoreRows));
    return kSchema;
}

// Values whose text a reason must not show.
bool isSecret(const QString& key)
{
    static const QStringList kSecrets = {"id",         "password",   "pass",          "auth",         "user",
                                         "publickey",  "privatekey", "secretkey",     "presharedkey", "encryption",
                                         "decryption", "seed",       "mldsa65verify", "mldsa65seed",  "shortid"};
    return kSecrets.contains(key.toLower());
}

QString shown(const Json& value, bool secret)
{
    if (secret) {
        const char* kinds[] = {"null",     "a JSON object", "a list",   "a text", "true or false",
                               "a number", "a number",      "a number", "binary", "nothing"};
        return kinds[int(value.type())];
    }
    QString text = QString::fromUtf8(json::encode(value));
    if (text.size() > kShownLength)
        text = text.left(kShownLength) + "…";
    return text;
}

bool isWholeNumber(const Json& value)
{
    return value.is_number_integer() || value.is_number_unsigned();
}

/// A whole number of 32 bits, or a text of one or of a range "a-b" of them.
bool isIntRange(const Json& value)
{
    static const QRegularExpression kRange(R"(\A\s*(-?\d+)\s*(?:-\s*(-?\d+)\s*)?\z)");
    const auto fits = [](qint64 number) {
        return number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max();
    };
    if (isWholeNumber(value))
        return !value.is_number_unsigned() || value.get<quint64>() <= quint64(std::numeric_limits<qint32>::max())
                   ? fits(value.get<qint64>())
                   : false;
    if (!value.is_string())
        return false;
    const auto range = kRange.match(QString::fromStdString(value.get<std::string>()));
    return value == "" || (range.hasMatch() && fits(range.captured(1).toLongLong()) &&
                           (!range.hasCaptured(2) || fits(range.captured(2).toLongLong())));
}

bool isPortList(const Json& value)
{
    if (isWholeNumber(value))
        return value.get<qint64>() >= 0 && value.get<qint64>() <= 65535;
    return value.is_string();
}

// Go's time.ParseDuration.
bool isDuration(const Json& value)
{
    static const QRegularExpression kDuration(R"(\A[-+]?(0|((\d+\.?\d*|\.\d+)(ns|us|µs|μs|ms|s|m|h))+)\z)");
    return value.is_string() && QString::fromStdString(value.get<std::string>()).contains(kDuration);
}

bool isTextList(const Json& value)
{
    return value.is_array() &&
           std::ranges::all_of(value, [](const Json& item) { return item.is_string() || item.is_null(); });
}

QString joined(const QString& path, const QString& key)
{
    return path.isEmpty() ? key : path + '.' + key;
}

class Judge {
public:
    std::optional<QString> object(const QString& name, const Json& value, const QString& path)
    {
        const Table* table = schema().table(name);
        if (!table)
            return std::nullopt;
        for (const auto& [key, item] : json::members(value)) {
            const QString written = QString::fromStdString(key);
            const auto found = table->fields.constFind(written.toLower());
            if (found == table->fields.cend())
                continue;
            if (auto refusal = field(*found, name, item, joined(path, written), value))
                return refusal;
        }
        for (const QString& key : table->order) {
            const Field& field = table->fields[key];
            const Json* item = memberAnyCase(value, field.name);
            if ((field.required || field.mustBe) && (!item || item->is_null()))
                return joined(path, field.name) + ": " +
                       (field.mustBe ? "must be " + QString::number(*field.mustBe) : "is needed");
            // Settings read by the protocol are read when they are absent too, as an empty object.
            if (!item && field.type.kind == Type::Kind::perType && !kObjectOf.contains(name + '.' + field.name)) {
                if (auto refusal = perType(field, name, Json::object(), joined(path, field.name), value))
                    return refusal;
            }
        }
        return std::nullopt;
    }

private:
    static const Json* memberAnyCase(const Json& object, const QString& name)
    {
        const Json* found = nullptr;
        for (const auto& [key, value] : json::members(object)) {
            if (QString::fromStdString(key).compare(name, Qt::CaseInsensitive) == 0)
                found = &value;
        }
        return found;
    }

    std::optional<QString> field(const Field& field, const QString& holder, const Json& value, const QString& path,
                                 const Json& container)
    {
        if (field.type.kind == Type::Kind::perType)
            return perType(field, holder, value, path, container);
        if (auto refusal = typed(field.type, holder, field.name, value, path, isSecret(field.name), false))
            return refusal;
        if (field.noNulls) {
            for (const Json& item : json::elements(value)) {
                if (item.is_null())
                    return path + ": an item that is null crashes the core";
            }
            for (const auto& [key, item] : json::members(value)) {
                if (item.is_null())
                    return joined(path, QString::fromStdString(key)) + ": null crashes the core";
            }
        }
        if (field.values && value.is_string() &&
            !field.values->contains(QString::fromStdString(value.get<std::string>())))
            return path + ": " + shown(value, isSecret(field.name)) + " is not a value that the core knows";
        if (field.mustBe && !value.is_null() && value != *field.mustBe)
            return path + ": must be " + QString::number(*field.mustBe) + ", not " + shown(value, false);
        return std::nullopt;
    }

    std::optional<QString> perType(const Field& field, const QString& holder, const Json& value, const QString& path,
                                   const Json& container)
    {
        if (kObjectOf.contains(holder + '.' + field.name))
            return typed(field.type, holder, field.name, value, path, false, false);
        for (const char* discriminator : kDiscriminators) {
            const Json* type = memberAnyCase(container, discriminator);
            if (!type || !type->is_string())
                continue;
            const QString object =
                schema().perTypeObject(holder, field.name, QString::fromStdString(type->get<std::string>()).toLower());
            if (object.isEmpty())
                return std::nullopt;
            if (value.is_null())
                return this->object(object, Json::object(), path);  // The core reads null as no settings.
            if (!value.is_object())
                return path + ": a JSON object is needed, not " + shown(value, false);
            return this->object(object, value, path);
        }
        return std::nullopt;
    }

    std::optional<QString> typed(const Type& type, const QString& holder, const QString& key, const Json& value,
                                 const QString& path, bool secret, bool item)
    {
        const auto needed = [&](const QString& what) {
            return std::optional<QString>(path + ": " + what + " is needed, not " + shown(value, secret));
        };
        if (value.is_null() && type.kind != Type::Kind::textOrObject)
            return std::nullopt;
        switch (type.kind) {
        case Type::Kind::anything:
            return std::nullopt;
        case Type::Kind::perType:
            if (const QString read = kObjectOf.value(holder + '.' + key); !read.isEmpty()) {
                if (!value.is_object())
                    return needed("a JSON object");
                return object(read, value, path);
            }
            return std::nullopt;
        case Type::Kind::text:
            return value.is_string() ? std::nullopt : needed("a text");
        case Type::Kind::boolean:
            return value.is_boolean() ? std::nullopt : needed("true or false");
        case Type::Kind::real:
            return value.is_number() ? std::nullopt : needed("a number");
        case Type::Kind::integer:
            if (!value.is_number())
                return needed("a number");
            if (!isWholeNumber(value) || (value.is_number_unsigned() && value.get<quint64>() > quint64(type.high)) ||
                (value.is_number_integer() && (value.get<qint64>() < type.low || value.get<qint64>() > type.high)))
                return needed(QString("a whole number from %1 to %2").arg(type.low).arg(type.high));
            return std::nullopt;
        case Type::Kind::portList:
            return isPortList(value) ? std::nullopt : needed("a port or a text of ports");
        case Type::Kind::intRange:
            return isIntRange(value) ? std::nullopt : needed("a number or a range such as \"1-3\"");
        case Type::Kind::textOrList:
            return value.is_string() || isTextList(value) ? std::nullopt : needed("a text or a list of texts");
        case Type::Kind::textOrObject:
            if (value.is_string())
                return std::nullopt;
            if (!value.is_object())
                return needed("a text or a JSON object");
            return object(schema().objectFor({}, holder, key, item), value, path);
        case Type::Kind::list:
            if (!value.is_array())
                return needed("a list");
            for (size_t i = 0; i < value.size(); ++i) {
                if (auto refusal =
                        typed(*type.item, holder, key, value[i], QString("%1[%2]").arg(path).arg(i), secret, true))
                    return refusal;
            }
            return std::nullopt;
        case Type::Kind::map:
            if (!value.is_object())
                return needed("a JSON object");
            for (const auto& [name, member] : json::members(value)) {
                bool number = true;
                QString::fromStdString(name).toUInt(&number);
                if (type.numberKeys && !number)
                    return joined(path, QString::fromStdString(name)) + ": the name is not a number";
                if (auto refusal = typed(*type.item, holder, key, member, joined(path, QString::fromStdString(name)),
                                         secret, true))
                    return refusal;
            }
            return std::nullopt;
        case Type::Kind::object:
            return referenced(type.reference, holder, key, value, path, item);
        }
        return std::nullopt;
    }

    std::optional<QString> referenced(const QString& reference, const QString& holder, const QString& key,
                                      const Json& value, const QString& path, bool item)
    {
        const auto needed = [&](const QString& what) {
            return std::optional<QString>(path + ": " + what + " is needed, not " + shown(value, false));
        };
        switch (kReadings.value(reference, Reading::table)) {
        case Reading::anything:
            return std::nullopt;
        case Reading::text:
            return value.is_string() ? std::nullopt : needed("a text");
        case Reading::duration:
            return isDuration(value) ? std::nullopt : needed("a duration such as \"10s\"");
        case Reading::hosts:
            if (!value.is_object())
                return needed("a JSON object");
            for (const auto& [name, addresses] : json::members(value)) {
                const QString at = joined(path, QString::fromStdString(name));
                if (addresses.is_null())
                    return at + ": null crashes the core";
                if (!addresses.is_string() && !isTextList(addresses))
                    return at + ": an address or a list of addresses is needed, not " + shown(addresses, false);
            }
            return std::nullopt;
        case Reading::poolOrPools:
            if (value.is_array()) {
                const QString object = schema().objectFor(reference, holder, key, true);
                for (size_t i = 0; i < value.size(); ++i) {
                    const QString at = QString("%1[%2]").arg(path).arg(i);
                    if (!value[i].is_object())
                        return at + ": a JSON object is needed, not " + shown(value[i], false);
                    if (auto refusal = this->object(object, value[i], at))
                        return refusal;
                }
                return std::nullopt;
            }
            if (!value.is_object())
                return needed("a JSON object or a list of them");
            return object(schema().objectFor(reference, holder, key, true), value, path);
        case Reading::table:
            break;
        }
        if (!value.is_object())
            return needed("a JSON object");
        return object(schema().objectFor(reference, holder, key, item), value, path);
    }
};

}  // namespace

std::optional<QString> schemaRefusal(std::string_view object, const Json& value, const QString& path)
{
    return Judge().object(QString::fromUtf8(object.data(), qsizetype(object.size())), value, path);
}

}  // namespace kivo
