#pragma once

#include "app/base/error.h"

#include <optional>
#include <variant>

namespace kivo {

class RegistryError : public Error {
public:
    using Error::Error;
};

/// The Windows registry, in Unicode. Only an absent key or value is none; every other failure throws RegistryError.
class Registry {
public:
    enum class Root { currentUser, localMachine, classes };

    struct Key {
        Root root;
        QString path;
    };

    /// REG_SZ or REG_DWORD.
    using Value = std::variant<QString, quint32>;

    virtual ~Registry() = default;

    virtual bool exists(const Key& key) const = 0;
    /// The empty name is the key's default value.
    virtual std::optional<Value> read(const Key& key, const QString& name) const = 0;
    /// Creates the key when it is missing.
    virtual void write(const Key& key, const QString& name, const Value& value) = 0;
    /// A value that is not there is no error.
    virtual void remove(const Key& key, const QString& name) = 0;

    /// None also when the value is a number.
    std::optional<QString> readText(const Key& key, const QString& name) const
    {
        const auto value = read(key, name);
        const auto* text = value ? std::get_if<QString>(&*value) : nullptr;
        return text ? std::optional(*text) : std::nullopt;
    }
};

}  // namespace kivo
