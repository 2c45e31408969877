#include "app/platform/win32/win32_service_pipe.h"
#include "common/win32_handle.h"
#include "tests/fakes/base/fake_clock.h"
#include "tests/fakes/base/printers.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <sddl.h>

#include <thread>

namespace kivo {
namespace {

constexpr wchar_t kName[] = LR"(\\.\pipe\KivoVPNTest)";

/// The test plays the service.
struct ServicePipeTest : testing::Test {
    void listenAs(const std::wstring& owner)
    {
        win32::LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
        ConvertStringSecurityDescriptorToSecurityDescriptorW((L"O:" + owner + L"D:(A;;GA;;;WD)").c_str(),
                                                             SDDL_REVISION_1, descriptor.put(), nullptr);
        SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
        server.reset();
        server.reset(CreateNamedPipeW(kName, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 1024, 1024, 0, &attributes));
        ASSERT_TRUE(server);
    }

    QByteArray receive(qsizetype size)
    {
        QByteArray bytes;
        char buffer[1000];
        for (DWORD count = 0; bytes.size() < size && ReadFile(server.get(), buffer, sizeof buffer, &count, nullptr);)
            bytes.append(buffer, count);
        return bytes;
    }

    void reply(const QByteArray& bytes)
    {
        DWORD count = 0;
        WriteFile(server.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr);
    }

    FakeClock clock;
    Win32ServicePipe pipe{kName};
    win32::Handle server;
};

TEST_F(ServicePipeTest, TrustsOnlyAPipeThatTheSystemOwns)
{
    EXPECT_FALSE(clock.await(pipe.open()));
    listenAs(L"BU");
    EXPECT_FALSE(clock.await(pipe.open()));
    listenAs(L"SY");
    EXPECT_TRUE(clock.await(pipe.open()));
}

TEST_F(ServicePipeTest, WaitsForAPipeThatIsBusy)
{
    listenAs(L"BA");
    const auto first = clock.await(pipe.open());
    const std::jthread service([this] {
        Sleep(300);
        DisconnectNamedPipe(server.get());
        ConnectNamedPipe(server.get(), nullptr);
    });
    EXPECT_TRUE(clock.await(pipe.open()));
}

TEST_F(ServicePipeTest, CarriesRequestsAndRepliesLargerThanItsBuffers)
{
    listenAs(L"BA");
    const auto connection = clock.await(pipe.open());
    const QByteArray request = QByteArray("0123456789").repeated(10'000);
    const std::jthread service([&] {
        reply(receive(request.size()));
        reply("end\n");
    });
    EXPECT_EQ(clock.await(connection->exchange(request, 30s)), QByteArray(request + "end"));
}

TEST_F(ServicePipeTest, FailsWhenTheServiceIsSilentOrGone)
{
    listenAs(L"BA");
    const auto connection = clock.await(pipe.open());
    EXPECT_FALSE(clock.await(connection->exchange("PING\n", 50ms)));
    EXPECT_FALSE(clock.await(connection->exchange(QByteArray(100'000, 'x'), 50ms)));
    server.reset();
    EXPECT_FALSE(clock.await(connection->exchange("PING\n", 1h)));
}

TEST_F(ServicePipeTest, ClosingEndsAnExchangeAndFreesThePipe)
{
    listenAs(L"BA");
    auto connection = clock.await(pipe.open());
    auto exchange = connection->exchange("PING\n", 1h);
    connection.reset();
    EXPECT_FALSE(clock.await(std::move(exchange)));
    EXPECT_EQ(receive(100), "PING\n");
}

}  // namespace
}  // namespace kivo
