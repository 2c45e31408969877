#include "app/core/programs/program_icons.h"
#include "tests/fakes/platform/fake_platform.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace kivo {
namespace {

class ProgramIconsTest : public testing::Test, public FakePlatform {
protected:
    QString folder = root.filePath("icons");
    ProgramIcons icons{platform, folder};

    void save(const QString& name) const
    {
        QDir().mkpath(folder);
        QFile file(folder + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

// The picker asks for an icon at every row that it shows: it reads the folder once, not the disk at each row.
TEST_F(ProgramIconsTest, ReadsTheFolderOnceUntilTheIconsChange)
{
    save("firefox.exe.png");
    save("notes.exe.txt");
    EXPECT_EQ(icons.programIconFile(R"(C:\Programs\Firefox.EXE)"), folder + "/firefox.exe.png");
    EXPECT_EQ(icons.programIconFile("notes.exe"), "");

    save("telegram.exe.png");  // Not yet looked for, but the folder has been read.
    EXPECT_EQ(icons.programIconFile("telegram.exe"), "");

    icons.deleteAll();  // The icons have changed: the folder is read again.
    save("telegram.exe.png");
    EXPECT_EQ(icons.programIconFile("Telegram.exe"), folder + "/telegram.exe.png");
    EXPECT_EQ(icons.programIconFile("firefox.exe"), "");
}

}  // namespace
}  // namespace kivo
