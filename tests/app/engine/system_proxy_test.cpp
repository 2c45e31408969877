#include "app/engine/system_proxy.h"
#include "app/model/errors.h"
#include "tests/fakes/platform/fake_platform.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

struct SystemProxyTest : testing::Test, FakePlatform {
    using Values = QMap<QString, Registry::Value>;

    void store(const Values& values)
    {
        for (const auto& [name, value] : values.asKeyValueRange())
            registry.write(key, name, value);
    }

    Values stored() const
    {
        Values values;
        for (const char* name : {"ProxyEnable", "ProxyServer", "ProxyOverride"}) {
            if (const auto value = registry.read(key, name))
                values.insert(name, *value);
        }
        return values;
    }

    const Registry::Key key{Registry::Root::currentUser,
                            R"(Software\Microsoft\Windows\CurrentVersion\Internet Settings)"};
    const Values usersOwn{{"ProxyEnable", 1U}, {"ProxyServer", QString("прокси.рф:8080")}};
    const QString backup = root.filePath("proxy-backup.json");
    SystemProxy proxy{platform, root.path()};
};

TEST_F(SystemProxyTest, TheUsersValuesSurviveRepeatedChangesAndACrash)
{
    store(usersOwn);
    proxy.setSystemProxy(1000);
    proxy.setSystemProxy(2000);
    EXPECT_EQ(proxy.activeServer(), "127.0.0.1:2000");
    EXPECT_EQ(readFile(backup), R"({"ProxyEnable":"0x1","ProxyServer":"прокси.рф:8080","ProxyOverride":null})");

    SystemProxy(platform, root.path()).restoreSystemProxy();
    EXPECT_EQ(stored(), usersOwn);
    EXPECT_FALSE(QFile::exists(backup));
    EXPECT_EQ(system.proxyAnnouncements, 3);
}

TEST_F(SystemProxyTest, NothingChangesUnlessTheBackupIsWhole)
{
    store(usersOwn);
    registry.unreadable = {"ProxyServer"};
    EXPECT_THROW(proxy.setSystemProxy(1000), VpnError);
    registry.unreadable.clear();
    disk.failingWrites = 1;
    EXPECT_THROW(proxy.setSystemProxy(1000), VpnError);

    proxy.restoreSystemProxy();
    EXPECT_EQ(stored(), usersOwn);
}

TEST_F(SystemProxyTest, AValueThatCannotBeDeletedDoesNotHoldUpTheRestore)
{
    store(usersOwn);
    proxy.setSystemProxy(1000);
    registry.unwritable = {"ProxyOverride"};
    proxy.restoreSystemProxy();
    EXPECT_EQ(registry.read(key, "ProxyServer"), usersOwn["ProxyServer"]);
    EXPECT_FALSE(QFile::exists(backup));
}

TEST_F(SystemProxyTest, ADamagedBackupSwitchesTheProxyOff)
{
    proxy.setSystemProxy(1000);
    writeFile(backup, "{broken");
    proxy.restoreSystemProxy();
    EXPECT_EQ(stored(), (Values{{"ProxyEnable", 0U}}));
}

}  // namespace
}  // namespace kivo
