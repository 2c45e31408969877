/*
 * Backs the fake computer's system, registry and disk. Registry values live in a map, while files
 * are real ones on the disk. Settings such as `unwritable` or `failingWrites` make chosen
 * operations throw before or halfway through their work. The `FakePlatform` constructor lays down
 * the basics: program path, folders, machine id and a default route.
 */
#include "tests/fakes/platform/fake_platform.h"

#include <QFile>

#include <filesystem>

namespace kivo {

std::optional<QString> FakeSystem::environmentVariable(const QString& name) const
{
    // A variable that is set but empty is returned as an empty text, distinct from one that is
    // missing.
    return environment.contains(name) ? std::optional(environment.value(name)) : std::nullopt;
}

QByteArray FakeSystem::dpapiTransform(const QByteArray& bytes, Dpapi direction) const
{
    // The user's name is the key: user "a" protects "hi" as "a:6869", and another user fails to
    // open it. An empty user fails in both directions.
    const QByteArray owner = user + ':';
    if (user.isEmpty() || (direction == Dpapi::unprotect && !bytes.startsWith(owner)))
        throw Error("DPAPI failed");
    return direction == Dpapi::protect ? owner + bytes.toHex() : QByteArray::fromHex(bytes.sliced(owner.size()));
}

std::optional<Registry::Value> FakeRegistry::read(const Key& key, const QString& name) const
{
    // Matched by the value's name alone, whatever the key.
    if (unreadable.contains(name))
        throw RegistryError("Access is denied. (5)");
    const auto values = keys_.value({key.root, key.path});
    return values.contains(name) ? std::optional(values.value(name)) : std::nullopt;
}

void FakeRegistry::write(const Key& key, const QString& name, const Value& value)
{
    if (unwritable.contains(name))
        throw RegistryError("Access is denied. (5)");
    keys_[{key.root, key.path}].insert(name, value);
}

void FakeRegistry::remove(const Key& key, const QString& name)
{
    if (unwritable.contains(name))
        throw RegistryError("Access is denied. (5)");
    // Indexing would create a missing key, so the check keeps a removal from leaving an empty one
    // behind.
    if (exists(key))
        keys_[{key.root, key.path}].remove(name);
}

void FakeDisk::writeDurably(const QString& path, const QByteArray& bytes)
{
    if (failingWrites > 0) {
        --failingWrites;
        // Leaves the first half in place, as an interrupted write would: 5 bytes become 2. Each
        // failure uses up one count, so a value of 2 spoils the next two writes.
        writeFile(path, bytes.first(bytes.size() / 2));
        throw FileError("the disk is full");
    }
    writeFile(path, bytes);
}

void FakeDisk::replace(const QString& source, const QString& target)
{
    if (failingReplaces > 0) {
        --failingReplaces;
        throw FileError("the file is in use");
    }
    // An existing target file is replaced. The failing branch above throws earlier and leaves both
    // files as they were.
    std::filesystem::rename(source.toStdString(), target.toStdString());
}

namespace {

class QtSharedFile final : public SharedFile {
public:
    explicit QtSharedFile(const QString& path) : file_(path) {}

    // Unbuffered, so a write does not wait in this object while another handle reads the file.
    // Opening for both directions creates a missing file.
    bool open() { return file_.open(QIODevice::ReadWrite | QIODevice::Unbuffered); }

    std::optional<qint64> size() override { return file_.size(); }
    std::optional<QByteArray> read(qint64 position, qint64 length) override
    {
        return file_.seek(position) ? std::optional(file_.read(length)) : std::nullopt;
    }
    bool write(qint64 position, const QByteArray& bytes) override
    {
        return file_.seek(position) && file_.write(bytes) == bytes.size();
    }
    bool resize(qint64 length) override { return file_.resize(length); }

private:
    QFile file_;
};

}  // namespace

std::unique_ptr<SharedFile> FakeDisk::openShared(const QString& path)
{
    auto file = std::make_unique<QtSharedFile>(path);
    return file->open() ? std::move(file) : nullptr;
}

FakePlatform::FakePlatform()
{
    system.program = root.filePath("program/kivovpn.exe");
    system.environment.insert("APPDATA", root.filePath("appdata"));
    system.environment.insert("TMP", root.filePath("temp"));
    registry.write({Registry::Root::localMachine, R"(SOFTWARE\Microsoft\Cryptography)"}, "MachineGuid",
                   QString("0f8fad5b-d9cb-469f-a165-70867728950e"));
    // The interface address in this route is that of the default adapter in `FakeNetwork`; change
    // them together.
    processes.install("route", "          0.0.0.0          0.0.0.0      192.168.1.1     192.168.1.10     25\r\n");
}

}  // namespace kivo
