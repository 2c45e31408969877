/*
 * Declares the Windows registry behind the general Registry interface; it holds no state, so each
 * call names its full key.
 */
#pragma once

#include "app/platform/registry.h"

namespace kivo {

class Win32Registry final : public Registry {
public:
    bool exists(const Key& key) const override;
    std::optional<Value> read(const Key& key, const QString& name) const override;
    void write(const Key& key, const QString& name, const Value& value) override;
    void remove(const Key& key, const QString& name) override;
};

}  // namespace kivo
