/*
 * Checks a JSON value against a table of the keys and types that the core reads, and gives the
 * first reason to refuse it. The table is embedded text, parsed once on first use into a Schema,
 * whose object types are then linked to the tables that describe them. A stateless Judge walks the
 * value and those tables together, carrying a chain of Where links that becomes a path only when
 * there is a reason to write. Keys are matched in any case, and a key or object that the table
 * does not name passes unjudged.
 */
#include "app/corecfg/core_schema.h"

#include "app/corecfg/xray_schema.tsv.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kivo {
namespace {

// Counted in UTF-16 units of the encoded JSON; shown() cuts a longer value here and adds an
// ellipsis.
constexpr qsizetype kShownLength = 40;

// What the table says in words, and where it names a type by the core's name for it rather than by where it stands.
// Each of these is a fact of the core's source that the table states only in prose.

/// Rows that the table lacks, in its own form, read after it: the keys of a server's user, which the core reads as its
/// protocol's user (level and email) and as the protocol's account, the keys of the weights of a balancer's strategy,
/// and the one setting that a burst observatory cannot do without.
constexpr char16_t kMoreRows[] = u"VlessUser\tid\tstring\t\n"
                                 u"VlessUser\tlevel\tuint32\t\n"
                                 u"VlessUser\temail\tstring\t\n"
                                 u"VlessUser\tflow\tstring\t\n"
                                 u"VlessUser\tencryption\tstring\t\n"
                                 u"VmessUser\tid\tstring\t\n"
                                 u"VmessUser\tlevel\tuint32\t\n"
                                 u"VmessUser\temail\tstring\t\n"
                                 u"VmessUser\tsecurity\tstring\t\n"
                                 u"VmessUser\texperiments\tstring\t\n"
                                 u"ProxyUser\tuser\tstring\t\n"
                                 u"ProxyUser\tpass\tstring\t\n"
                                 u"ProxyUser\tlevel\tuint32\t\n"
                                 u"ProxyUser\temail\tstring\t\n"
                                 u"StrategyWeight\tregexp\tbool\t\n"
                                 u"StrategyWeight\tmatch\tstring\t\n"
                                 u"StrategyWeight\tvalue\tfloat64\t\n"
                                 u"burstObservatory\tpingConfig\tobject (healthCheckSettings)\trequired\n";

/// Types that the table calls objects, though the core reads them as texts, or as any JSON.
enum class Reading { table, text, duration, hosts, poolOrPools, anything };
// Looked up with the exact name inside "object (...)", while a type is parsed. A name that is not
// here, or one written with "*", keeps Reading::table and is judged as a JSON object.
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
    {"Noise", "outbound.settings(freedom).noises[]"},
    {"VLessOutboundVnext.users", "VlessUser"},
    {"VMessOutboundTarget.users", "VmessUser"},
    {"SocksRemoteConfig.users", "ProxyUser"},
    {"HTTPRemoteConfig.users", "ProxyUser"},
    {"streamSettings.xhttpSettings.extra", "streamSettings.xhttpSettings"},
    {"streamSettings.finalmask.udp[]/tcp[].settings(salamander)", "Salamander"},
    {"streamSettings.finalmask.udp[]/tcp[].settings(noise)", "NoiseMask"},
    {"streamSettings.finalmask.udp[]/tcp[].settings(fragment)", "FragmentMask"},
    {"outbound.settings(socks)", "SocksClientConfig"},
    {"outbound.settings(http)", "HTTPClientConfig"},
};

/// Enumerations that the core reads in any case, or with more names, than the table says.
struct MoreValues {
    // Object and key together name one field of the table; an entry whose field is missing or has
    // no enumeration changes nothing.
    const char* object;
    const char* key;
    // Added to the table's names. An empty list only makes the comparison ignore case.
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

// A Type points to a Table, whose fields hold Types in turn, so the name must be known before
// either is complete.
struct Table;

// One parsed entry of the type column. The kind decides which of the other members mean anything:
// bounds for an integer, an item for a list or a map, a reference, reading and table for an
// object.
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
    // The default matters: a type text that parseType does not recognise ends as this, and its
    // values pass unjudged.
    Kind kind = Kind::anything;
    // Both bounds are inclusive and read for integers alone.
    qint64 low = 0;
    qint64 high = 0;
    std::shared_ptr<Type> item;  ///< Of a list, or the values of a map.
    // Set for a map such as "map of uint32→string", whose member names must then parse as numbers.
    bool numberKeys = false;
    QString reference;  ///< The core's name of an object's type.
    Reading reading = Reading::table;
    const Table* table = nullptr;  ///< Of an object, once the whole table is read.
};

// The texts that an enumeration allows. The empty text is allowed only when it is one of the
// names.
struct Values {
    QStringList names;
    bool anyCase = false;

    bool contains(const QString& value) const
    {
        return names.contains(value, anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
};

// One row of the table: a key of an object, the type of its value and what the row's last column
// demands of it.
struct Field {
    QString name;
    Type type;
    std::optional<Values> values;
    // Null counts as missing here, so a required key needs a value that is not null.
    bool required = false;
    bool noNulls = false;  ///< Of the items of a list or the values of a map: the core dereferences them.
    std::optional<qint64> mustBe;
    // Makes a reason name the kind of JSON found instead of its text.
    bool secret = false;
    bool perTypeWhenAbsent = false;  ///< Settings read by the protocol, which the core reads when absent too.
};

// The rows of one object. Types and whenAbsent point into these containers, which works because
// neither std::map nor std::unordered_map moves its elements when others are added.
struct Table {
    QString name;
    std::unordered_map<std::string, Field> fields;  ///< By the name in lower case.
    // The hash map has no order of its own; this list keeps the order of whenAbsent, and so which
    // missing key is reported first, the same from run to run.
    std::vector<std::string> order;                 ///< Of the names in lower case, as the table gives them.
    std::vector<const Field*> whenAbsent;           ///< What the core reads of the object when the key is absent.

    const Field* find(std::string_view key) const
    {
        std::string lower(key);
        // The cast to uchar is needed: std::tolower is undefined for a negative char, which a byte
        // of a UTF-8 name can be.
        std::ranges::transform(lower, lower.begin(), [](char c) { return char(std::tolower(uchar(c))); });
        const auto found = fields.find(lower);
        return found == fields.end() ? nullptr : &found->second;
    }
};

// Must agree with the lowering in Table::find, or a field is stored under a name that no lookup
// produces. For the ASCII names of keys the two give the same result.
std::string lowerKey(const QString& name)
{
    return name.toLower().toStdString();
}

Type integerType(qint64 low, qint64 high)
{
    return {.kind = Type::Kind::integer, .low = low, .high = high};
}

// Keyed by the whole text of the type column, once parseType has removed a remark. Bounds are held
// as signed 64-bit numbers, so "uint64" ends at 9223372036854775807 and a larger number is
// refused.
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
    // Recursive: "list of object (Noise)" becomes a list whose item is parsed from "object
    // (Noise)". The prefixes are tried before the scalars, because what follows them is a type of
    // its own.
    text = text.trimmed();
    // A remark such as "(network)" after a scalar says what its texts mean, not what JSON it is.
    if (const qsizetype remark = text.indexOf(" (");
        remark > 0 && !text.startsWith(u"object") && !text.contains(u"of object") && !text.contains(u"→"))
        text.truncate(remark);

    if (text.startsWith(u"list of "))
        return {.kind = Type::Kind::list, .item = std::make_shared<Type>(parseType(text.mid(8)))};
    // The arrow parts the type of the names from that of the values and must be there. "map of
    // string→string or list" gives items of "string or list"; the names are numbers only if the
    // text before the arrow contains "int".
    if (text.startsWith(u"map of ")) {
        const qsizetype arrow = text.indexOf(u"→");
        return {.kind = Type::Kind::map,
                .item = std::make_shared<Type>(parseType(text.mid(arrow + 1))),
                .numberKeys = text.mid(7, arrow - 7).contains(u"int")};
    }
    // The star is dropped and the rest is the reference, resolved like that of "object (X)".
    if (text.startsWith(u'*'))
        return {.kind = Type::Kind::object, .reference = text.mid(1)};
    if (text.startsWith(u"object (") && text.endsWith(u')')) {
        // Eight characters open the text and one closes it: "object (Noise)" has 14, so 5 are
        // taken from position 8, "Noise".
        const QString inner = text.mid(8, text.size() - 9);
        // No table can be chosen yet: it depends on the protocol or type that stands beside the
        // value in the document, unless kObjectOf fixes one.
        if (inner == u"read per type/protocol")
            return {.kind = Type::Kind::perType};
        // A scalar may be written in the object form too; it is then judged as the scalar, without
        // a reference.
        if (kScalars.contains(inner))
            return kScalars[inner];
        return {.kind = Type::Kind::object, .reference = inner, .reading = kReadings.value(inner, Reading::table)};
    }
    // An unknown text gives a default Type, which accepts anything, so a new wording in the table
    // loosens the check rather than refusing documents.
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
    // A list that names what happens to other values, or says that they are not refused, is no
    // closed enumeration, so the field gets no values to be held to.
    if (!text.startsWith(u"enum: ") || text.contains(u"(other =") || text.contains(u"not refused"))
        return;

    QString names = text.mid(6);
    if (names.startsWith(u"as "))
        return;  // Another key's values, resolved once the whole table is read.
    // Cuts off the prose after the names, at the earliest of the three marks: "none http (any
    // case)" leaves "none http", which is then split at its spaces.
    for (const QChar end : {u'(', u';', u','}) {
        if (const qsizetype at = names.indexOf(end); at >= 0)
            names.truncate(at);
    }
    // Read from the whole column, not from the names, since the remark about case stands in the
    // part that was cut off.
    Values values{.anyCase = text.contains(u"any case") || text.contains(u"lower")};
    for (const QString& name : names.split(' ', Qt::SkipEmptyParts))
        values.names.append(name == u"\"\"" ? QString() : name);
    // Some rows say what an empty text means instead of listing it as "\"\""; either way it
    // becomes an allowed value.
    if (text.contains(u"empty ="))
        values.names.append(QString());
    field.values = values;
}

// Values whose text a reason must not show.
bool isSecret(const QString& key)
{
    // In lower case, compared with the whole key and whatever the object that holds it. A key
    // added to the table that carries a secret must be added here as well, or its value can appear
    // in a reason.
    static const QStringList kSecrets = {"id",         "password",   "pass",          "auth",         "user",
                                         "publickey",  "privatekey", "secretkey",     "presharedkey", "encryption",
                                         "decryption", "seed",       "mldsa65verify", "mldsa65seed",  "shortid"};
    return kSecrets.contains(key.toLower());
}

// The whole table, linked. It is built in passes that depend on their order: rows, borrowed
// enumerations, nulls, corrections to the enumerations, and last the links between types and
// tables. Its types point into its own map, so a copy would still point into the original;
// schema() keeps the one instance.
class Schema {
public:
    explicit Schema(const QString& tsv)
    {
        QHash<QString, QString> references;  // Of "enum: as <object>.<key>", resolved once all is read.
        for (const QStringView line : QStringView(tsv).split(u'\n')) {
            // A row needs four columns, even if the last is empty. That is why the rows of
            // kMoreRows end in a tab: without it they would split into three and be skipped.
            // Comment lines and the heading, whose first column is "object", are skipped too.
            const QList<QStringView> columns = line.split(u'\t');
            if (line.startsWith(u'#') || columns.size() < 4 || columns[0] == u"object")
                continue;
            Field field{.name = columns[1].toString(), .type = parseType(columns[2].toString())};
            parseFacts(columns[3].toString(), field);
            field.secret = isSecret(field.name);
            const QString object = columns[0].toString();
            // The first word after "enum: as " is the source, such as "<object>.<key>". It waits
            // in the list because its row may come later than this one.
            if (columns[3].startsWith(u"enum: as "))
                references.insert(object + '\t' + field.name, columns[3].mid(9).toString().section(' ', 0, 0));
            Table& table = tables_[object];
            table.name = object;
            // A second row for the same key replaces the field but keeps its first place in the
            // order. The rows of kMoreRows are read last, so they win over the table's own.
            if (!table.fields.contains(lowerKey(field.name)))
                table.order.push_back(lowerKey(field.name));
            table.fields[lowerKey(field.name)] = field;
            objectNames_.insert(object.toLower(), object);
        }
        for (const auto& [where, reference] : references.asKeyValueRange()) {
            // The last dot parts the key from its object, as the object's name may hold dots
            // itself.
            const qsizetype dot = reference.lastIndexOf('.');
            for (const auto& [object, table] : tables_) {
                const Field* source = table.find(reference.mid(dot + 1).toStdString());
                // The object may be written in short: a source "server.key" also matches a table
                // whose name ends in ".server". The field written to exists, because the row that
                // recorded the reference also stored it.
                if (source && source->values &&
                    (object == reference.left(dot) || object.endsWith('.' + reference.left(dot))))
                    field(where.section('\t', 0, 0), where.section('\t', 1))->values = source->values;
            }
        }
        // "A null item panics", said of the items of a list, holds for the list.
        for (const auto& [object, table] : tables_) {
            const bool noNulls =
                std::ranges::any_of(table.fields, [](const auto& entry) { return entry.second.noNulls; });
            // For an object "a.b[]" the parent is the object "a" and the key "b", the last two
            // characters being chopped off. The mark moves there because Judge looks for null
            // items while it judges the field that holds the list.
            if (const qsizetype dot = object.lastIndexOf('.'); noNulls && object.endsWith(u"[]") && dot > 0) {
                if (Field* parent = field(object.left(dot), object.mid(dot + 1).chopped(2)))
                    parent->noNulls = true;
            }
        }
        // After the borrowing, so that an enumeration taken from another key is dropped as well.
        for (const auto& [object, key] : kUncheckedValues) {
            if (Field* unchecked = field(object, key))
                unchecked->values.reset();
        }
        for (const MoreValues& more : kMoreValues) {
            if (Field* more_ = field(more.object, more.key); more_ && more_->values) {
                // Case is ignored for the table's own names too, not only for the ones added here.
                more_->values->anyCase = true;
                more_->values->names += more.names;
            }
        }
        // Last, when no more rows are added and the fields have their final facts: from here on
        // the tables are linked by pointer.
        for (auto& [object, table] : tables_) {
            for (const std::string& key : table.order) {
                Field& field = table.fields[key];
                resolve(field.type, object, field.name, false);
                // Settings with a fixed table in kObjectOf are left out: they need no protocol to
                // be judged, and typed() takes them by their linked table.
                field.perTypeWhenAbsent =
                    field.type.kind == Type::Kind::perType && !kObjectOf.contains(object + '.' + field.name);
                // Judge::object visits the keys that a document holds by itself; this list is how
                // it learns of the ones that are missing.
                if (field.required || field.mustBe || field.perTypeWhenAbsent)
                    table.whenAbsent.push_back(&field);
            }
        }
    }

    // Takes the table's exact spelling, unlike the lookups through objectNames_. Null for an
    // unknown name, the empty one that objectFor may give included.
    const Table* table(const QString& object) const
    {
        const auto found = tables_.find(object);
        return found == tables_.end() ? nullptr : &found->second;
    }

    /// The table of settings read per the holder's protocol or type, as "outbound.settings(vless)".
    const Table* perTypeTable(const QString& holder, const QString& key, const QString& type) const
    {
        // Two spellings are tried: for "outbound", "settings" and "vless" they are
        // "outbound.settings(vless)" and "outbound(vless).settings". The table's names are
        // compared in lower case, but the aliases of kObjectOf exactly, so the type must come in
        // lower case.
        for (const QString& form : {holder + '.' + key + '(' + type + ')', holder + '(' + type + ")." + key}) {
            if (const QString found = objectNames_.value(form.toLower()); !found.isEmpty())
                return table(found);
            if (const QString alias = kObjectOf.value(form); !alias.isEmpty())
                return table(alias);
        }
        // A type without a table of its own: the caller lets its settings pass.
        return nullptr;
    }

private:
    // For the constructor's passes, which correct fields after they are read. Null when the object
    // or the key is unknown, which the entries of the lists above may be.
    Field* field(const QString& object, const QString& key)
    {
        const auto table = tables_.find(object);
        const auto found =
            table == tables_.end() ? decltype(Table::fields)::iterator() : table->second.fields.find(lowerKey(key));
        return table == tables_.end() || found == table->second.fields.end() ? nullptr : &found->second;
    }

    /// The table of an object's type, from its name or from where it stands; empty when the table has none.
    QString objectFor(const QString& reference, const QString& holder, const QString& key, bool item) const
    {
        // The core's own name for the type wins, then the place, then the aliases. For an item of
        // "rules" in "routing", the places tried are "routing.rules[]", "routing.rules", "rules[]"
        // and "rules", so the more exact one is found first.
        if (tables_.contains(reference))
            return reference;
        for (const QString& name : {holder + '.' + key, key}) {
            for (const QString& form : {item ? name + "[]" : name, name}) {
                if (const QString found = objectNames_.value(form.toLower()); !found.isEmpty())
                    return found;
            }
        }
        // An alias of the type's name goes before an alias of its place.
        return kObjectOf.value(reference, kObjectOf.value(holder + '.' + key));
    }

    // Sets the table that judges an object's members. A type left without one is still held to its
    // kind, but its members are not looked at.
    void resolve(Type& type, const QString& holder, const QString& key, bool item)
    {
        // An item has no key of its own: it is resolved under the key of its list or map, with the
        // "[]" forms tried first. The item is shared by copies of the Type, so they see the link
        // too.
        if (type.item)
            resolve(*type.item, holder, key, true);
        if (type.kind == Type::Kind::perType)
            type.table = table(kObjectOf.value(holder + '.' + key));
        else if (type.kind == Type::Kind::textOrObject)
            type.table = table(objectFor({}, holder, key, item));
        else if (type.kind == Type::Kind::object)
            type.table = table(objectFor(type.reference, holder, key, item || type.reading == Reading::poolOrPools));
    }

    // Must stay a container that keeps its elements in place, as types hold pointers to these
    // tables.
    std::map<QString, Table> tables_;
    QHash<QString, QString> objectNames_;  ///< In lower case, to the table's spelling.
};

const Schema& schema()
{
    // Built on the first call rather than at start-up, because the constructor reads the constant
    // tables above. The line break between the two texts keeps the first added row from joining
    // the table's last line.
    static const Schema kSchema(QString::fromUtf8(embedded::xray_schema_tsv) + '\n' + QString::fromUtf16(kMoreRows));
    return kSchema;
}

// The value as a reason may quote it. A secret is described by its kind alone, so not even its
// length shows.
QString shown(const Json& value, bool secret)
{
    if (secret) {
        // Indexed by the JSON library's value type, so the order is that of its enumeration: null,
        // object, array, string, boolean, signed, unsigned, float, binary, discarded.
        const char* kinds[] = {"null",     "a JSON object", "a list",   "a text", "true or false",
                               "a number", "a number",      "a number", "binary", "nothing"};
        return kinds[int(value.type())];
    }
    QString text = QString::fromUtf8(json::encode(value));
    // Cut after encoding, so a long text keeps its opening quote and loses the closing one.
    if (text.size() > kShownLength)
        text = text.left(kShownLength) + "…";
    return text;
}

// Goes by how the number is stored: 10 is whole, while 10.0 is parsed as a float and is not.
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
    // Must come before the signed test, which holds for unsigned numbers as well:
    // 18446744073709551615 read as signed is -1 and would seem to fit.
    if (value.is_number_unsigned())
        return value.get<quint64>() <= quint64(std::numeric_limits<qint32>::max());
    if (value.is_number_integer())
        return fits(value.get<qint64>());
    if (!value.is_string())
        return false;
    const auto range = kRange.match(QString::fromStdString(value.get<std::string>()));
    // The empty text passes, as does a single number. Either end may be negative: "-5--1" is read
    // as -5 to -1.
    return value == "" || (range.hasMatch() && fits(range.captured(1).toLongLong()) &&
                           (!range.hasCaptured(2) || fits(range.captured(2).toLongLong())));
}

/// A number of 32 bits, or a text of ports and ranges "a-b" of them, parted by commas, where a part may be empty.
bool isPortList(const Json& value)
{
    static const QRegularExpression kPart(R"(\A\s*([0-9]+)(?:-([0-9]+))?\s*\z)");
    const auto isPort = [](const QString& digits) {
        bool number = false;
        // The flag is needed besides the comparison: for digits too long for 32 bits toUInt gives
        // 0, which would pass as a port. It is read only after the conversion has set it.
        return digits.toUInt(&number) <= 65535 && number;
    };
    if (value.is_number_unsigned())
        return value.get<quint64>() <= std::numeric_limits<quint32>::max();
    if (value.is_number_integer())
        return value.get<qint64>() >= 0 && value.get<qint64>() <= std::numeric_limits<quint32>::max();
    if (!value.is_string())
        return false;
    // "80,,443-500" passes: its parts are 80, an empty one and a range. "70000" fails, since the
    // limit of 65535 holds for ports in a text, while a bare number may use all 32 bits. An empty
    // text is one empty part and passes.
    for (const QString& part : QString::fromStdString(value.get<std::string>()).split(',')) {
        const auto ports = kPart.match(part);
        if (part.trimmed().isEmpty())
            continue;
        if (!ports.hasMatch() || !isPort(ports.captured(1)) || (ports.hasCaptured(2) && !isPort(ports.captured(2))))
            return false;
    }
    return true;
}

// Go's time.ParseDuration.
bool isDuration(const Json& value)
{
    // One or more numbers, each with its unit, after an optional sign: "1h30m" and "1.5s" pass.
    // Only "0" may stand without a unit, so "10" fails. Both Unicode forms of the micro sign are
    // taken.
    static const QRegularExpression kDuration(R"(\A[-+]?(0|((\d+\.?\d*|\.\d+)(ns|us|µs|μs|ms|s|m|h))+)\z)");
    return value.is_string() && QString::fromStdString(value.get<std::string>()).contains(kDuration);
}

bool isTextList(const Json& value)
{
    // Null items and an empty list pass here; where null is harmful, the field's noNulls refuses
    // it.
    return value.is_array() &&
           std::ranges::all_of(value, [](const Json& item) { return item.is_string() || item.is_null(); });
}

/// A map's key that the core reads as a 32-bit number.
bool isNumberName(std::string_view name)
{
    bool number = false;
    // Only the flag counts: it is set when the whole name is a number from 0 to 4294967295.
    [[maybe_unused]] const uint value = QByteArrayView(name).toUInt(&number);
    return number;
}

/// Where a value stands, written out only for a reason: most values pass.
struct Where {
    // A link lives on the stack of the call that made it and points to its caller's, so a Where
    // must not be kept after the judging call returns.
    const Where* up = nullptr;
    std::string_view key;  ///< Empty for an item of a list.
    size_t index = 0;
    // Set on the topmost link alone, which has no link above it and stands for the path that the
    // caller gave.
    const QString* root = nullptr;

    // Builds the path from the top down: the root "outbounds[0]", then "settings", "servers" and
    // item 2 give "outbounds[0].settings.servers[2]". With an empty root the first name gets no
    // dot before it.
    QString text() const
    {
        if (!up)
            return *root;
        const QString above = up->text();
        if (key.empty())
            return QString("%1[%2]").arg(above).arg(index);
        const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
        return above.isEmpty() ? name : above + '.' + name;
    }
};

using Refusal = std::optional<QString>;

// Where the path is finally written out; each reason that Judge gives passes through here.
Refusal refusedAt(const Where& where, const QString& why)
{
    return where.text() + ": " + why;
}

// For a value of the wrong kind. The value is quoted unless the caller says that it is secret, so
// the flag must be handed down wherever a secret field is judged.
Refusal neededAt(const Where& where, const QString& what, const Json& value, bool secret = false)
{
    return refusedAt(where, what + " is needed, not " + shown(value, secret));
}

// Walks a value by recursion and stops at the first refusal, so a document with several faults
// shows one at a time. It has no state: all that it needs comes as arguments.
class Judge {
public:
    // Two rounds: the members that the value has, in their order, then the keys that the core
    // reads or demands even when they are missing.
    Refusal object(const Table& table, const Json& value, const Where& where)
    {
        for (const auto& [key, item] : json::members(value)) {
            if (const Field* found = table.find(key)) {
                if (auto refusal = field(*found, table, item, {&where, key}, value))
                    return refusal;
            }
        }
        for (const Field* field : table.whenAbsent) {
            // Where only views the name, so this string has to outlive the links made from it
            // below.
            const std::string name = field->name.toStdString();
            const Json* item = findMemberAnyCase(value, name);
            // Null is the same as missing here. The first round lets it through, so this is where
            // a required key with a null value is refused.
            if ((field->required || field->mustBe) && (!item || item->is_null()))
                return refusedAt({&where, name},
                                 field->mustBe ? "must be " + QString::number(*field->mustBe) : "is needed");
            // Missing settings are judged as an empty object, so that a key which they require is
            // still reported. Present ones, null included, were judged in the first round.
            if (!item && field->perTypeWhenAbsent) {
                if (auto refusal = perType(*field, table, Json::object(), {&where, name}, value))
                    return refusal;
            }
        }
        return std::nullopt;
    }

private:
    // The container is the object around the value; per-type settings need it to find the protocol
    // or type that stands beside them.
    Refusal field(const Field& field, const Table& holder, const Json& value, const Where& where, const Json& container)
    {
        if (field.perTypeWhenAbsent)
            return perType(field, holder, value, where, container);
        // The type goes first, so the checks below meet only a value of the right kind, or null.
        if (auto refusal = typed(field.type, value, where, field.secret))
            return refusal;
        if (field.noNulls) {
            for (const Json& item : json::elements(value)) {
                if (item.is_null())
                    return refusedAt(where, "an item that is null crashes the core");
            }
            for (const auto& [key, item] : json::members(value)) {
                if (item.is_null())
                    return refusedAt({&where, key}, "null crashes the core");
            }
        }
        // Only a text is held to the enumeration; null and values of other kinds have been left to
        // the type.
        if (field.values && value.is_string() &&
            !field.values->contains(QString::fromStdString(value.get<std::string>())))
            return refusedAt(where, shown(value, field.secret) + " is not a value that the core knows");
        // Null is passed over because the round over whenAbsent refuses it, with a reason of its
        // own.
        if (field.mustBe && !value.is_null() && value != *field.mustBe)
            return refusedAt(where, "must be " + QString::number(*field.mustBe) + ", not " + shown(value, false));
        return std::nullopt;
    }

    Refusal perType(const Field& field, const Table& holder, const Json& value, const Where& where,
                    const Json& container)
    {
        // The first of the two keys that holds a text decides. If neither does, nothing says which
        // table applies and the settings pass.
        for (const char* discriminator : kDiscriminators) {
            const Json& type = memberAnyCase(container, discriminator);
            if (!type.is_string())
                continue;
            const Table* table = schema().perTypeTable(holder.name, field.name,
                                                       QString::fromStdString(type.get<std::string>()).toLower());
            // No table for this protocol or type: whether its name is allowed is for the
            // enumeration of that key to say, not for its settings.
            if (!table)
                return std::nullopt;
            if (value.is_null())
                return object(*table, Json::object(), where);  // The core reads null as no settings.
            if (!value.is_object())
                return neededAt(where, "a JSON object", value);
            return object(*table, value, where);
        }
        return std::nullopt;
    }

    // Judges a value by its kind and goes down into lists, maps and objects. The secret flag
    // follows into items and members, while an object's keys bring their own.
    Refusal typed(const Type& type, const Json& value, const Where& where, bool secret)
    {
        // Null passes for each kind but this one, where it falls through to the refusal below. A
        // key that may not be null is caught by required, mustBe or noNulls instead.
        if (value.is_null() && type.kind != Type::Kind::textOrObject)
            return std::nullopt;
        switch (type.kind) {
        case Type::Kind::anything:
            return std::nullopt;
        case Type::Kind::perType:
            // Reached for settings whose table is fixed by kObjectOf; the ones that depend on a
            // protocol have gone to perType().
            if (!type.table)
                return std::nullopt;
            return value.is_object() ? object(*type.table, value, where) : neededAt(where, "a JSON object", value);
        case Type::Kind::text:
            return value.is_string() ? std::nullopt : neededAt(where, "a text", value, secret);
        case Type::Kind::boolean:
            return value.is_boolean() ? std::nullopt : neededAt(where, "true or false", value, secret);
        case Type::Kind::real:
            return value.is_number() ? std::nullopt : neededAt(where, "a number", value, secret);
        case Type::Kind::integer:
            if (!value.is_number())
                return neededAt(where, "a number", value, secret);
            // The unsigned comparison must come first: a number above the signed range would turn
            // negative when read as signed and could then pass the lower bound. The bounds in
            // kScalars are never negative at the top, so the cast keeps their value.
            if (!isWholeNumber(value) || (value.is_number_unsigned() && value.get<quint64>() > quint64(type.high)) ||
                (value.is_number_integer() && (value.get<qint64>() < type.low || value.get<qint64>() > type.high)))
                return neededAt(where, QString("a whole number from %1 to %2").arg(type.low).arg(type.high), value,
                                secret);
            return std::nullopt;
        case Type::Kind::portList:
            return isPortList(value) ? std::nullopt : neededAt(where, "a port or a text of ports", value, secret);
        case Type::Kind::intRange:
            return isIntRange(value) ? std::nullopt
                                     : neededAt(where, "a number or a range such as \"1-3\"", value, secret);
        case Type::Kind::textOrList:
            return value.is_string() || isTextList(value) ? std::nullopt
                                                          : neededAt(where, "a text or a list of texts", value, secret);
        case Type::Kind::textOrObject:
            if (value.is_string())
                return std::nullopt;
            if (!value.is_object())
                return neededAt(where, "a text or a JSON object", value, secret);
            return type.table ? object(*type.table, value, where) : std::nullopt;
        case Type::Kind::list:
            if (!value.is_array())
                return neededAt(where, "a list", value, secret);
            for (size_t i = 0; i < value.size(); ++i) {
                // The empty key marks an item, so that the path shows its index.
                if (auto refusal = typed(*type.item, value[i], {&where, {}, i}, secret))
                    return refusal;
            }
            return std::nullopt;
        case Type::Kind::map:
            if (!value.is_object())
                return neededAt(where, "a JSON object", value, secret);
            for (const auto& [name, member] : json::members(value)) {
                // The name is judged before the value, and the reason points at that member.
                if (type.numberKeys && !isNumberName(name))
                    return refusedAt({&where, name}, "the name is not a number");
                if (auto refusal = typed(*type.item, member, {&where, name}, secret))
                    return refusal;
            }
            return std::nullopt;
        case Type::Kind::object:
            return referenced(type, value, where);
        }
        return std::nullopt;
    }

    // Judges a type that the table calls an object, by the way the core reads it. Null never comes
    // here, as typed() has already let it pass.
    Refusal referenced(const Type& type, const Json& value, const Where& where)
    {
        switch (type.reading) {
        case Reading::anything:
            return std::nullopt;
        case Reading::text:
            return value.is_string() ? std::nullopt : neededAt(where, "a text", value);
        case Reading::duration:
            return isDuration(value) ? std::nullopt : neededAt(where, "a duration such as \"10s\"", value);
        case Reading::hosts:
            if (!value.is_object())
                return neededAt(where, "a JSON object", value);
            // A domain's value is one text or a list of texts. A null in its place is refused,
            // though a null inside the list passes isTextList.
            for (const auto& [name, addresses] : json::members(value)) {
                if (addresses.is_null())
                    return refusedAt({&where, name}, "null crashes the core");
                if (!addresses.is_string() && !isTextList(addresses))
                    return neededAt({&where, name}, "an address or a list of addresses", addresses);
            }
            return std::nullopt;
        case Reading::poolOrPools:
            // Each item is judged by pool(), not by this method again, so a list inside the list
            // is refused.
            if (value.is_array()) {
                for (size_t i = 0; i < value.size(); ++i) {
                    if (auto refusal = pool(type, value[i], {&where, {}, i}))
                        return refusal;
                }
                return std::nullopt;
            }
            return value.is_object() ? pool(type, value, where)
                                     : neededAt(where, "a JSON object or a list of them", value);
        case Reading::table:
            break;
        }
        if (!value.is_object())
            return neededAt(where, "a JSON object", value);
        // Without a linked table, being a JSON object is enough.
        return type.table ? object(*type.table, value, where) : std::nullopt;
    }

    Refusal pool(const Type& type, const Json& value, const Where& where)
    {
        if (!value.is_object())
            return neededAt(where, "a JSON object", value);
        return type.table ? object(*type.table, value, where) : std::nullopt;
    }
};

}  // namespace

// Goes by the exact name of a table, such as "outbound" or "document". An unknown name refuses
// nothing, so a misspelt one switches the check off without a sign. The path begins the reason and
// is only pointed to, which is enough as the judging ends within this call.
std::optional<QString> schemaRefusal(std::string_view object, const Json& value, const QString& path)
{
    const Table* table = schema().table(QString::fromUtf8(object.data(), qsizetype(object.size())));
    return table ? Judge().object(*table, value, Where{.root = &path}) : std::nullopt;
}

// Null when the key is absent, which sets it apart from a key that holds null. The pointer leads
// into the object and lasts no longer than it does.
const Json* findMemberAnyCase(const Json& object, std::string_view name)
{
    const Json* found = nullptr;
    for (const auto& [key, value] : json::members(object)) {
        // No early exit: if a key stands in several spellings, such as "Tag" and "tag", the last
        // one visited wins.
        if (QByteArrayView(key).compare(QByteArrayView(name), Qt::CaseInsensitive) == 0)
            found = &value;
    }
    return found;
}

// For callers to whom a missing key and a null are the same. It gives a reference in either case,
// so lookups can be nested without a test at each step; the object must outlive the result.
const Json& memberAnyCase(const Json& object, std::string_view name)
{
    // Shared by all calls and static, so the reference to it stays valid after the return.
    static const Json kAbsent;
    const Json* found = findMemberAnyCase(object, name);
    return found ? *found : kAbsent;
}

}  // namespace kivo
